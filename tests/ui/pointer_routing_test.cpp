// Canvas pointer routing, rulers and tool feedback: the rulers' steps and
// ticks, guides dragged out of a ruler, moved and removed, double clicks,
// presses in the ruler band, the hand tool's hold, and a frame drawn with
// the frame tool. Run in an ImGui context without GL; the input of each
// frame is given as the toolkit would report it.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/tool_bridge.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/pointer/canvas_pointer.h"
#include "ui/canvas/pointer/rulers.h"
#include "ui/canvas/pointer/tool_feedback.h"
#include "ui/canvas/view_transform.h"
#include "ui_commands_fixture.h"
#include "ui_test_context.h"

namespace pm::canvas {
namespace {

using test::answer;

TEST(Rulers, StepAndSubdivisionsByUnitAndZoom) {
  struct Case {
    Unit unit;
    double zoom;
    double major;
    int subdivisions;
  };
  const Case cases[] = {
      {Unit::Points, 1, 72, 8},                             // 72 apart, ticks every 9
      {Unit::Points, 0.2, 360, 8},                          // 14.4 → 144 (28.8) → 360 (72), never 720
      {Unit::Points, 0.05, 2250, 8},                        // 2 B, 5 B, 12.5 B, 31.25 B: 112.5 screen points
      {Unit::Millimeters, 40, 28.346456692913385 / 8, 10},  // halved down to 141.7 screen points
      {Unit::Picas, 1, 12 * 5, 6},                          // 12 → 24 → 60
      {Unit::Points, 3, 36, 8},                             // 216 > 160: halved to 108
      {Unit::Q, 1, 28.34645669291339 * 2, 4},
  };
  for (const Case& c : cases) {
    const RulerStep s = ruler_step(c.unit, c.zoom);
    EXPECT_NEAR(s.major, c.major, 1e-9) << int(c.unit) << " at " << c.zoom;
    EXPECT_EQ(s.subdivisions, c.subdivisions) << int(c.unit) << " at " << c.zoom;
    EXPECT_GE(s.major * c.zoom, 50);
    EXPECT_LE(s.major * c.zoom, 160);
  }
  // Not a usable zoom: the base step, no minor ticks, no endless loop.
  EXPECT_EQ(ruler_step(Unit::Points, 0).major, 72);
  EXPECT_EQ(ruler_step(Unit::Points, std::nan("")).subdivisions, 1);
}

TEST(Rulers, TicksAndNumbersAtZoomOneAndAFifth) {
  // Zoom 1, points, the spread's corner at layout 0 and the view's origin
  // at −100: the zero tick lies 100 points right of the page-view edge.
  std::vector<RulerTick> t = ruler_ticks(Unit::Points, 1, 0, -100, 15, -100, 200);
  ASSERT_GE(t.size(), 24u);
  std::vector<std::string> labels;
  for (const RulerTick& tick : t)
    if (tick.label) labels.push_back(*tick.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"-144", "-72", "0", "72", "144"}));
  const auto zero = std::find_if(t.begin(), t.end(), [](const RulerTick& k) { return k.label == "0"; });
  ASSERT_NE(zero, t.end());
  EXPECT_DOUBLE_EQ(zero->screen, 115);
  const float lengths[] = {15, 4, 4, 4, 7, 4, 4, 4, 15};
  for (int j = 0; j < 9; ++j) {
    EXPECT_DOUBLE_EQ(zero[j].screen, 115 + 9.0 * j);
    EXPECT_EQ(zero[j].length, lengths[j]) << j;
  }
  // Zoom 0.2: numbers every 360 points, 72 screen points apart.
  t = ruler_ticks(Unit::Points, 0.2, 0, 0, 15, 0, 800);
  labels.clear();
  for (const RulerTick& tick : t)
    if (tick.label) labels.push_back(*tick.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"0", "360", "720"}));
  EXPECT_DOUBLE_EQ(t[8].screen, 15 + 72.0);
  // Millimetres at zoom 40: 1.25 mm apart, one decimal except whole values.
  t = ruler_ticks(Unit::Millimeters, 40, 0, 0, 0, 0, 4 * 28.346456692913385 / 8);
  labels.clear();
  for (const RulerTick& tick : t)
    if (tick.label) labels.push_back(*tick.label);
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(labels[2], "2.5");
  EXPECT_EQ(labels[4], "5");
  EXPECT_EQ(ruler_number(-0.0000001), "0");
}

TEST(Rulers, CountFromTheSpreadNearestTheMiddle) {
  std::vector<SpreadPlacement> p(2);
  p[0].bounds = Rect{0, 0, 400, 300};
  p[1].bounds = Rect{0, 400, 400, 700};
  EXPECT_EQ(ruler_zero_point(p, 100)->y, 0);
  EXPECT_EQ(ruler_zero_point(p, 600)->y, 400);
  EXPECT_EQ(ruler_zero_point(p, 350)->y, 0);  // equally near: the first
  EXPECT_FALSE(ruler_zero_point({}, 0));
}

TEST(ToolCursors, CodesBecomeSystemOrDrawnCursors) {
  EXPECT_EQ(cursor_for(ToolCursor::DirectArrow), (CursorChoice{ImGuiMouseCursor_Arrow, DrawnCursor::None}));
  EXPECT_EQ(cursor_for(ToolCursor::Move).system, ImGuiMouseCursor_ResizeAll);
  EXPECT_EQ(cursor_for(ToolCursor::Pen).drawn, DrawnCursor::Crosshair);
  EXPECT_EQ(cursor_for(ToolCursor::ResizeNeSw).system, ImGuiMouseCursor_ResizeNESW);
  EXPECT_EQ(cursor_for(ToolCursor::Rotate).drawn, DrawnCursor::Alias);
  EXPECT_EQ(cursor_for(ToolCursor::Text).system, ImGuiMouseCursor_TextInput);
  EXPECT_EQ(cursor_for(ToolCursor::HandGrabbing),
            (CursorChoice{ImGuiMouseCursor_None, DrawnCursor::ClosedHand}));
  EXPECT_EQ(cursor_for(ToolCursor::ZoomOut).drawn, DrawnCursor::ZoomOut);
  EXPECT_EQ(cursor_for(ToolCursor::Place).drawn, DrawnCursor::Copy);
  EXPECT_EQ(cursor_for(ToolCursor::NotAllowed).system, ImGuiMouseCursor_NotAllowed);
}

TEST(ToolFeedback, MarqueeIsDrawnAndATrailIsNot) {
  ui::testing::UiTestContext ui(false);
  ui.begin_frame();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  ViewTransform t;
  const UiPalette palette = palette_for_theme(UiTheme::Dark);
  const int before = list.VtxBuffer.Size;
  draw_tool_shapes(list, t, {overlay::Trail{{{Point{0, 0}, true}, {Point{50, 50}, false}}, std::nullopt}},
                   palette);
  EXPECT_EQ(list.VtxBuffer.Size, before);
  draw_tool_shapes(list, t, {overlay::MarqueeRect{Point{10, 10}, Point{60, 40}}}, palette);
  EXPECT_GT(list.VtxBuffer.Size, before);
  ui.end_frame();
}

// A document of two 200 × 300 pages, a view at zoom 1 with its origin at
// (−100, −100), a page-view area inside a 15-point ruler band.
class PointerRoutingTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    command("guide.add");
    command("guide.move");
    command("guide.delete");
    command("frame.create");
    command("edit.deselectAll");
    open_document(1);
    frame_.canvas_area = ScreenRect{0, 0, 815, 615};
    frame_.canvas_rect = ScreenRect{15, 15, 800, 600};
    app.canvas_rect = frame_.canvas_rect;
    app.canvas_views[*active_view_key(app)] = CanvasViewRecord{-100, -100, 1, 0, true};
    refresh();
  }
  void refresh() {
    frame_.transform = view_transform_for(*canvas::active_canvas_view(app), frame_.canvas_rect);
    frame_.layout = canvas::shared_canvas_layout(app);
  }
  // The screen point of a point of the first spread.
  ImVec2 at(double x, double y) {
    const Point l = frame_.layout->placements.at(0).transform.apply(Point{x, y});
    return view_to_screen(frame_.transform, l.x, l.y);
  }

  std::vector<PointerEvent> press(ImVec2 p, double time) {
    PointerFrameInput in = base(p, time);
    in.primary_pressed = true;
    in.press_origin = p;
    return step(in);
  }
  std::vector<PointerEvent> drag_to(ImVec2 origin, ImVec2 p, double time) {
    PointerFrameInput in = base(p, time);
    in.press_origin = origin;
    in.dragged = true;
    in.movement = ImVec2(1, 1);
    return step(in);
  }
  std::vector<PointerEvent> release(ImVec2 origin, ImVec2 p, double time) {
    PointerFrameInput in = base(p, time);
    in.primary_released = true;
    in.press_origin = origin;
    return step(in);
  }
  PointerFrameInput base(ImVec2 p, double time) {
    PointerFrameInput in;
    in.hovered = true;
    in.latest = p;
    in.time = time;
    in.region_min = ImVec2(0, 0);
    in.region_max = ImVec2(815, 615);
    return in;
  }
  std::vector<PointerEvent> step(const PointerFrameInput& in) {
    auto events = route_pointer(app, host_, frame_, in);
    refresh();
    return events;
  }
  // Press, drag and release in three frames.
  void gesture(ImVec2 from, ImVec2 to, double time = 10) {
    press(from, time);
    drag_to(from, to, time + 0.1);
    release(from, to, time + 0.2);
  }
  static std::vector<PointerKind> kinds(const std::vector<PointerEvent>& events) {
    std::vector<PointerKind> out;
    for (const PointerEvent& e : events) out.push_back(e.kind);
    return out;
  }

  ui::testing::UiTestContext ui_{false};
  CanvasHost host_;
  CanvasFrame frame_;
};

TEST_F(PointerRoutingTest, RulerDragAddsAGuideOnAPageOrThePasteboard) {
  // From the top ruler into the page: a horizontal page guide.
  gesture(ImVec2(300, 8), at(50, 120));
  ASSERT_EQ(calls_of("guide.add").size(), 1u);
  EXPECT_EQ(
      answer(calls_of("guide.add")[0]),
      R"({"at":50.0,"orientation":"horizontal","page":0,"position":120.0,"spread":{"index":0,"kind":"doc"},"spreadGuide":false})");
  // From the left ruler onto the pasteboard: a vertical spread guide.
  gesture(ImVec2(8, 300), at(240, 100), 20);
  ASSERT_EQ(calls_of("guide.add").size(), 2u);
  EXPECT_EQ(
      answer(calls_of("guide.add")[1]),
      R"({"at":240.0,"orientation":"vertical","position":240.0,"spread":{"index":0,"kind":"doc"},"spreadGuide":true})");
  // Back over the ruler, a click on a ruler, the corner square: nothing.
  gesture(ImVec2(300, 8), ImVec2(300, 5), 30);
  gesture(ImVec2(300, 8), ImVec2(300, 8), 40);
  gesture(ImVec2(7, 7), at(50, 50), 50);
  EXPECT_EQ(calls_of("guide.add").size(), 2u);
  // While a guide is dragged the tool gets nothing.
  EXPECT_TRUE(press(ImVec2(300, 8), 60).empty());
  EXPECT_TRUE(drag_to(ImVec2(300, 8), at(50, 50), 60.1).empty());
  ASSERT_TRUE(guide_drag_line(ui_.ctx()));
  EXPECT_FALSE(guide_drag_line(ui_.ctx())->vertical);
  release(ImVec2(300, 8), at(50, 50), 60.2);
  EXPECT_FALSE(guide_drag_line(ui_.ctx()));
  // Locked guides cannot be dragged out.
  app.state.guidesLocked = true;
  gesture(ImVec2(300, 8), at(50, 120), 70);
  EXPECT_EQ(calls_of("guide.add").size(), 3u);
}

TEST_F(PointerRoutingTest, AGrabbedGuideMovesOrIsRemovedWhenDraggedOut) {
  DocSlot& slot = *engine.active_slot();
  Document doc = *slot.document;
  Spread spread = *doc.spreads[0];
  Guide g;
  g.orientation = Orientation::Vertical;
  g.position = 80;
  spread.pages[0].guides.push_back(g);
  doc.spreads[0] = share(spread);
  slot.document = share(doc);
  refresh();
  const std::optional<GuideHit> hit = guide_hit_test(app, frame_.transform, at(81, 150));
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->vertical);
  EXPECT_FALSE(guide_hit_test(app, frame_.transform, at(90, 150)));
  // Moved within the spread.
  gesture(at(81, 150), at(120, 150));
  ASSERT_EQ(calls_of("guide.move").size(), 1u);
  EXPECT_EQ(answer(calls_of("guide.move")[0]),
            R"({"index":0,"page":0,"position":120.0,"spread":{"index":0,"kind":"doc"}})");
  // Dragged back over the left ruler: removed.
  gesture(at(80, 150), ImVec2(5, 200), 20);
  ASSERT_EQ(calls_of("guide.delete").size(), 1u);
  EXPECT_EQ(answer(calls_of("guide.delete")[0]), R"({"index":0,"page":0,"spread":{"index":0,"kind":"doc"}})");
  // Another tool than the selection tools presses through the guide.
  set_tool(engine, "hand");
  EXPECT_EQ(kinds(press(at(80, 150), 40)), std::vector<PointerKind>{PointerKind::Press});
}

TEST_F(PointerRoutingTest, TwoQuickClicksMakeADoubleClickAndAThirdIsAPlainPress) {
  const ImVec2 p = at(10, 10);
  std::vector<PointerKind> all;
  double t = 5;
  for (int i = 0; i < 3; ++i, t += 0.2) {
    for (PointerKind k : kinds(press(p, t))) all.push_back(k);
    for (PointerKind k : kinds(release(p, p, t + 0.05))) all.push_back(k);
  }
  EXPECT_EQ(all, (std::vector<PointerKind>{PointerKind::Press, PointerKind::Release, PointerKind::DoubleClick,
                                           PointerKind::Release, PointerKind::Press, PointerKind::Release}));
  // Too slow, or too far: two single clicks.
  all.clear();
  for (double when : {20.0, 20.5}) {
    for (PointerKind k : kinds(press(p, when))) all.push_back(k);
    (void)release(p, p, when + 0.05);
  }
  EXPECT_EQ(all, (std::vector<PointerKind>{PointerKind::Press, PointerKind::Press}));
  (void)press(p, 30);
  (void)release(p, p, 30.05);
  EXPECT_EQ(kinds(press(ImVec2(p.x + 7, p.y), 30.2)), std::vector<PointerKind>{PointerKind::Press});
}

TEST_F(PointerRoutingTest, ARulerPressGivesTheToolNothingAndAHoverFollows) {
  set_tool(engine, "hand");
  app.state.guides = false;  // no guide drag either
  EXPECT_EQ(kinds(press(ImVec2(8, 300), 1)), std::vector<PointerKind>{PointerKind::Hover});
  EXPECT_EQ(kinds(press(ImVec2(300, 8), 2)), std::vector<PointerKind>{PointerKind::Hover});
  EXPECT_EQ(kinds(drag_to(ImVec2(300, 8), at(50, 50), 2.1)), std::vector<PointerKind>{PointerKind::Hover});
  EXPECT_TRUE(calls_of("guide.add").empty());
}

TEST_F(PointerRoutingTest, HandToolHoldGivesOneReleaseAndAnAltPress) {
  set_tool(engine, "hand");
  const ImVec2 p = at(50, 50);
  (void)press(p, 1);
  PointerFrameInput held = base(p, 1.3);
  held.press_origin = p;
  EXPECT_TRUE(step(held).empty());
  held.time = 1.6;
  const std::vector<PointerEvent> fired = step(held);
  ASSERT_EQ(kinds(fired), (std::vector<PointerKind>{PointerKind::Release, PointerKind::Press}));
  EXPECT_FALSE(fired[0].mods.alt);
  EXPECT_TRUE(fired[1].mods.alt);
  held.time = 2.5;
  EXPECT_TRUE(step(held).empty());
  (void)release(p, p, 2.6);
  // Moving 3 points first prevents it.
  (void)press(p, 5);
  held = base(ImVec2(p.x + 3, p.y), 5.7);
  held.press_origin = p;
  EXPECT_TRUE(step(held).empty());
}

TEST_F(PointerRoutingTest, ARectangleDrawnWithTheFrameToolBecomesAFrame) {
  set_tool(engine, "rectangleFrame");
  gesture(at(20, 30), at(120, 90));
  const std::vector<json::Value> made = calls_of("frame.create");
  ASSERT_FALSE(made.empty());
  const json::Value* rect = made.back().find("rect");
  ASSERT_TRUE(rect);
  EXPECT_EQ(answer(*rect), "[20.0,30.0,120.0,90.0]");
}

TEST_F(PointerRoutingTest, AMoveThatArrivesWithTheReleaseEndsTheGestureThere) {
  // The window saw no motion while the button was held (as under X with the
  // pointer held): the release frame's move is given as a drag first.
  set_tool(engine, "rectangleFrame");
  (void)press(at(20, 30), 1);
  PointerFrameInput up = base(at(120, 90), 1.2);
  up.primary_released = true;
  up.press_origin = at(20, 30);
  up.movement = ImVec2(100, 60);
  EXPECT_EQ(kinds(step(up)), (std::vector<PointerKind>{PointerKind::Drag, PointerKind::Release}));
  ASSERT_FALSE(calls_of("frame.create").empty());
  EXPECT_EQ(answer(*calls_of("frame.create").back().find("rect")), "[20.0,30.0,120.0,90.0]");
}

TEST_F(PointerRoutingTest, WheelScrollsAndCtrlWheelZoomsAboutThePointer) {
  PointerFrameInput in = base(ImVec2(400, 300), 1);
  in.scroll = ImVec2(0, 40);
  step(in);
  EXPECT_DOUBLE_EQ(canvas::active_canvas_view(app)->y, -140);
  // With Shift the same notch scrolls sideways; a wheel that already goes
  // sideways keeps its own direction.
  in.mods.shift = true;
  step(in);
  EXPECT_DOUBLE_EQ(canvas::active_canvas_view(app)->x, -140);
  EXPECT_DOUBLE_EQ(canvas::active_canvas_view(app)->y, -140);
  in.scroll = ImVec2(40, 40);
  step(in);
  EXPECT_DOUBLE_EQ(canvas::active_canvas_view(app)->x, -180);
  EXPECT_DOUBLE_EQ(canvas::active_canvas_view(app)->y, -180);
  in.mods.shift = false;
  in.mods.cmd = true;
  in.scroll = ImVec2(0, 1000);  // clamped to a factor of 2
  const Point before = view_to_layout(frame_.transform, 400, 300);
  step(in);
  EXPECT_DOUBLE_EQ(canvas::active_canvas_view(app)->zoom, 2);
  const Point after = view_to_layout(frame_.transform, 400, 300);
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
}

}  // namespace
}  // namespace pm::canvas
