#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "path_tool_fixtures.h"
#include "tools/frame/frame_tool.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

using test::commands_text;
using test::event;
using K = PointerKind;

// One frame tool on a one-page document, driven in spread coordinates with
// snapping off.
struct FrameRun {
  test::ToolWorld w{test::tool_document()};
  std::unique_ptr<Tool> tool;

  explicit FrameRun(std::string_view id) : tool(make_frame_tool(id)) {}
  ToolContext ctx() { return test::quiet_ctx(w); }
  ToolCommands send(K kind, Point at, Mods mods = {}) {
    return tool->pointer(ctx(), event(kind, w.canvas(at), mods));
  }
  std::string text(K kind, Point at, Mods mods = {}) { return commands_text(send(kind, at, mods)); }
  std::string key(ToolKey k) { return commands_text(tool->key(ctx(), k, {})); }
};

// The numbers of one member of the last command's arguments.
std::vector<double> last_numbers(const ToolCommands& commands, std::string_view member) {
  const json::Value all = tool_commands_to_json(commands);
  std::vector<double> out;
  if (all.as_array().empty()) return out;
  for (const json::Value& v : all.as_array().back().find("args")->find(member)->as_array())
    out.push_back(v.is_null() ? test::kNaN : v.as_f64());
  return out;
}

TEST(FrameTool, DragRectFollowsShiftAndAlt) {
  struct Case {
    Point from, to;
    bool shift, alt;
    Rect want;
  };
  const Case cases[] = {
      {{10, 10}, {40, 25}, false, false, {10, 10, 40, 25}},
      {{10, 10}, {40, 25}, true, false, {10, 10, 40, 40}},
      {{10, 10}, {40, 25}, false, true, {-20, -5, 40, 25}},
      {{10, 10}, {40, 25}, true, true, {-20, -20, 40, 40}},
      {{40, 25}, {10, 10}, false, false, {10, 10, 40, 25}},
      {{40, 25}, {10, 10}, true, false, {10, -5, 40, 25}},   // the square grows towards the pointer
      {{10, 10}, {40, 10}, false, false, {10, 10, 40, 10}},  // no minimum size
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drag_rect(c.from, c.to, c.shift, c.alt), c.want)
        << c.to.x << " shift " << c.shift << " alt " << c.alt;
    // The tool sends the same rectangle.
    FrameRun t("rectangleFrame");
    t.send(K::Press, c.from);
    const ToolCommands step = t.send(K::Drag, c.to, {.shift = c.shift, .alt = c.alt});
    EXPECT_EQ(last_numbers(step, "rect"), (std::vector<double>{c.want.x0, c.want.y0, c.want.x1, c.want.y1}));
  }
  // A NaN pointer coordinate falls back to the start's.
  const Rect r = drag_rect({10, 10}, {test::kNaN, 30}, false, false);
  EXPECT_EQ(r.x0, 10);
  EXPECT_EQ(r.x1, 10);
  EXPECT_EQ(r.y1, 30);
}

TEST(FrameTool, ADragIsOneGestureAndAClickAsksForTheFrameSize) {
  FrameRun t("rectangleFrame");
  EXPECT_EQ(t.text(K::Press, {10, 10}), "[]");
  EXPECT_EQ(t.text(K::Drag, {12, 10}), "[]");  // 2 screen pixels
  EXPECT_FALSE(t.tool->is_active());
  EXPECT_EQ(t.text(K::Release, {12, 10}),
            R"([{"dialog":"frameSize","fields":{"content":"graphic","height":72.0,"shape":"rectangle",)"
            R"("spread":{"index":0,"kind":"doc"},"width":72.0,"x":10.0,"y":10.0}}])");

  EXPECT_EQ(t.text(K::Press, {10, 10}), "[]");
  EXPECT_EQ(
      t.text(K::Drag, {13, 10}),
      R"([{"begin":"Create Rectangle Frame"},{"args":{"content":"graphic",)"
      R"("rect":[10.0,10.0,13.0,10.0],"shape":"rectangle","spread":{"index":0,"kind":"doc"}},"step":"frame.create"}])");
  EXPECT_TRUE(t.tool->is_active());
  EXPECT_EQ(t.text(K::Drag, {40, 25}),
            R"([{"args":{"content":"graphic","rect":[10.0,10.0,40.0,25.0],)"
            R"("shape":"rectangle","spread":{"index":0,"kind":"doc"}},"step":"frame.create"}])");
  EXPECT_EQ(t.text(K::Hover, {50, 50}), "[]");
  EXPECT_EQ(t.text(K::DoubleClick, {50, 50}), "[]");
  EXPECT_EQ(t.text(K::Release, {40, 25}), R"([{"end":true}])");
  EXPECT_FALSE(t.tool->is_active());
  EXPECT_EQ(t.text(K::Release, {40, 25}), "[]");  // nothing pressed

  // At zoom 2 three screen pixels are 1.5 points.
  t.w.zoom = 2;
  t.send(K::Press, {10, 10});
  EXPECT_EQ(t.text(K::Drag, {11.4, 10}), "[]");
  EXPECT_EQ(t.send(K::Drag, {11.5, 10}).size(), 2u);
}

TEST(FrameTool, EachIdDrawsItsShapeUnderItsOwnLabel) {
  struct Case {
    std::string_view id, want_id, begin, shape, content;
  };
  const Case cases[] = {
      {"rectangleFrame", "rectangleFrame", "Create Rectangle Frame", "rectangle", "graphic"},
      {"ellipseFrame", "ellipseFrame", "Create Ellipse Frame", "ellipse", "graphic"},
      {"polygonFrame", "polygonFrame", "Create Polygon Frame", "polygon", "graphic"},
      {"rectangle", "rectangle", "Create Rectangle", "rectangle", "unassigned"},
      {"ellipse", "ellipse", "Create Ellipse", "ellipse", "unassigned"},
      {"polygon", "polygon", "Create Polygon", "polygon", "unassigned"},
      {"line", "line", "Create Line", "line", "unassigned"},
      {"Rectangle", "rectangleFrame", "Create Rectangle Frame", "rectangle", "graphic"},
  };
  for (const Case& c : cases) {
    FrameRun t(c.id);
    EXPECT_EQ(t.tool->id(), c.want_id);
    EXPECT_EQ(t.tool->cursor(t.ctx(), 0, 0, {}), ToolCursor::Crosshair);
    EXPECT_FALSE(t.tool->edits_text(t.ctx()));
    t.send(K::Press, {10, 10});
    const json::Value sent = tool_commands_to_json(t.send(K::Drag, {40, 25}));
    EXPECT_EQ(sent.as_array().at(0).find("begin")->as_string(), c.begin);
    if (c.shape == "line") {
      EXPECT_EQ(sent.as_array().at(1).find("step")->as_string(), "line.create");
    } else {
      const json::Value& args = *sent.as_array().at(1).find("args");
      EXPECT_EQ(args.find("shape")->as_string(), c.shape);
      EXPECT_EQ(args.find("content")->as_string(), c.content);
    }
  }
  // A click with the line tool asks for the dialog with the shape "line".
  FrameRun line("line");
  line.send(K::Press, {10, 10});
  EXPECT_NE(line.text(K::Release, {10, 10}).find(R"("shape":"line")"), std::string::npos);
}

TEST(FrameTool, ArrowKeysDuringADragMakeAGrid) {
  FrameRun t("rectangle");
  EXPECT_EQ(t.key(ToolKey::Right), "[]");  // no drag yet
  t.send(K::Press, {10, 10});
  t.send(K::Drag, {110, 60});
  EXPECT_EQ(t.key(ToolKey::Right), R"([{"args":{"cols":2,"content":"unassigned",)"
                                   R"("rect":[10.0,10.0,110.0,60.0],"rows":1,"shape":"rectangle",)"
                                   R"("spread":{"index":0,"kind":"doc"}},"step":"frame.grid"}])");
  EXPECT_NE(t.key(ToolKey::Right).find(R"("cols":3,)"), std::string::npos);
  EXPECT_NE(t.key(ToolKey::Up).find(R"("rows":2,)"), std::string::npos);
  EXPECT_NE(t.key(ToolKey::Down).find(R"("step":"frame.grid")"), std::string::npos);  // 3 × 1
  // The grid stays on the later drag steps.
  EXPECT_NE(t.text(K::Drag, {120, 60}).find(R"("cols":3,)"), std::string::npos);
  t.key(ToolKey::Left);
  t.key(ToolKey::Left);
  EXPECT_EQ(t.key(ToolKey::Left), R"([{"args":{"content":"unassigned",)"
                                  R"("rect":[10.0,10.0,120.0,60.0],"shape":"rectangle",)"
                                  R"("spread":{"index":0,"kind":"doc"}},"step":"frame.create"}])");
  EXPECT_NE(t.key(ToolKey::Down).find("frame.create"), std::string::npos);  // rows already 1: sent anyway
  EXPECT_EQ(t.key(ToolKey::Enter), "[]");
  t.send(K::Release, {120, 60});
  // The next press starts again from one frame.
  t.send(K::Press, {10, 10});
  EXPECT_NE(t.text(K::Drag, {50, 50}).find("frame.create"), std::string::npos);

  FrameRun line("line");
  line.send(K::Press, {10, 10});
  line.send(K::Drag, {50, 50});
  EXPECT_EQ(line.key(ToolKey::Right), "[]");
}

TEST(FrameTool, ShiftHoldsTheLineToMultiplesOf45Degrees) {
  struct Case {
    Point pointer;  // relative to the press
    Point want;
  };
  const double r181 = std::sqrt(181.0);
  const Case cases[] = {
      {{10, 9}, {r181 * std::cos(std::numbers::pi / 4), r181 * std::sin(std::numbers::pi / 4)}},
      {{10, 3}, {std::sqrt(109.0), 0}},
      {{-3, -10}, {0, -std::sqrt(109.0)}},
  };
  const Point a{100, 100};
  for (const Case& c : cases) {
    FrameRun t("line");
    t.send(K::Press, a);
    const ToolCommands sent = t.send(K::Drag, a + c.pointer, {.shift = true});
    EXPECT_EQ(last_numbers(sent, "a"), (std::vector<double>{100, 100}));
    const std::vector<double> b = last_numbers(sent, "b");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0], a.x + c.want.x, 1e-9);
    EXPECT_NEAR(b[1], a.y + c.want.y, 1e-9);
  }
  // Without Shift the end is the pointer.
  FrameRun t("line");
  t.send(K::Press, a);
  EXPECT_EQ(t.text(K::Drag, {110, 109}),
            R"([{"begin":"Create Line"},{"args":{"a":[100.0,100.0],"b":[110.0,109.0],)"
            R"("spread":{"index":0,"kind":"doc"}},"step":"line.create"}])");
}

TEST(FrameTool, OverlayShowsThePointerTravelInWholePoints) {
  FrameRun t("ellipse");
  EXPECT_TRUE(t.tool->overlay(t.ctx()).empty());
  t.send(K::Press, {10, 10});
  EXPECT_TRUE(t.tool->overlay(t.ctx()).empty());  // not dragging yet
  t.send(K::Drag, {40.5, 24.5});
  const OverlayShapes shapes = t.tool->overlay(t.ctx());
  ASSERT_EQ(shapes.size(), 1u);
  const auto* label = std::get_if<overlay::Label>(&shapes.back());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "W: 30 pt  H: 14 pt");  // ties go to the even number
  EXPECT_EQ(label->at, t.w.canvas({40.5, 24.5}));
  t.send(K::Release, {40.5, 24.5});
  EXPECT_TRUE(t.tool->overlay(t.ctx()).empty());
}

TEST(FrameTool, ThePressAndTheMovingEdgesSnapToAGuide) {
  FrameRun t("rectangleFrame");
  Guide guide;
  guide.orientation = Orientation::Vertical;
  guide.position = 50;
  make_mut(t.w.doc.spreads[0]).pages[0].guides.push_back(guide);
  const auto snapping = [&] {
    ToolContext ctx = t.w.ctx();
    ctx.snap.smart_guides = false;  // guides only
    return ctx;
  };
  // Between baseline grid lines; the press 1.5 points from the guide starts on it.
  t.tool->pointer(snapping(), event(K::Press, t.w.canvas({48.5, 198})));
  const std::string dialog =
      commands_text(t.tool->pointer(snapping(), event(K::Release, t.w.canvas({48.5, 198}))));
  EXPECT_NE(dialog.find(R"("x":50.0,"y":198.0)"), std::string::npos) << dialog;

  // The edge the pointer drags snaps; the edge held at the press does not.
  t.tool->pointer(snapping(), event(K::Press, t.w.canvas({10, 198})));
  const ToolCommands step = t.tool->pointer(snapping(), event(K::Drag, t.w.canvas({48, 270})));
  EXPECT_EQ(last_numbers(step, "rect"), (std::vector<double>{10, 198, 50, 270}));
  // Dragged left past it, the start edge is the one that snaps.
  const ToolCommands back = t.tool->pointer(snapping(), event(K::Drag, t.w.canvas({-20, 270})));
  EXPECT_EQ(last_numbers(back, "rect"), (std::vector<double>{-20, 198, 10, 270}));
  t.tool->pointer(snapping(), event(K::Release, t.w.canvas({-20, 270})));
  t.tool->pointer(snapping(), event(K::Press, t.w.canvas({100, 198})));
  const ToolCommands left = t.tool->pointer(snapping(), event(K::Drag, t.w.canvas({52, 270})));
  EXPECT_EQ(last_numbers(left, "rect"), (std::vector<double>{50, 198, 100, 270}));
  t.tool->pointer(snapping(), event(K::Release, t.w.canvas({52, 270})));

  // A line's free end snaps; with Shift it slides along its 45° until it
  // reaches the guide.
  const auto line = make_frame_tool("line");
  line->pointer(snapping(), event(K::Press, t.w.canvas({10, 198})));
  const ToolCommands free_end = line->pointer(snapping(), event(K::Drag, t.w.canvas({48.5, 233})));
  EXPECT_EQ(last_numbers(free_end, "b"), (std::vector<double>{50, 233}));
  const ToolCommands held = line->pointer(snapping(), event(K::Drag, t.w.canvas({47, 235}), {.shift = true}));
  const std::vector<double> b = last_numbers(held, "b");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(b[0], 50, 1e-9);
  EXPECT_NEAR(b[1], 238, 1e-9);
}

TEST(FrameTool, ALineNearAnEqualLengthTakesIt) {
  FrameRun t("line");
  test::add_rect(t.w.doc, {250, 400, 300, 450});  // 50 wide
  t.w.relayout();
  const ToolContext ctx = t.w.ctx();  // smart guides on
  t.tool->pointer(ctx, event(K::Press, t.w.canvas({100, 102})));
  const ToolCommands step = t.tool->pointer(ctx, event(K::Drag, t.w.canvas({148.5, 102})));
  const std::vector<double> b = last_numbers(step, "b");
  ASSERT_EQ(b.size(), 2u) << commands_text(step);
  EXPECT_NEAR(b[0], 150, 1e-9) << commands_text(step);
  EXPECT_NEAR(b[1], 102, 1e-9);
}

TEST(FrameTool, BrokenPositionsAndLostPointersLeaveNoOpenGesture) {
  FrameRun t("rectangleFrame");
  // A press at no real position starts nothing.
  EXPECT_EQ(commands_text(t.tool->pointer(t.ctx(), {test::kNaN, 10, K::Press, {}})), "[]");
  EXPECT_EQ(t.text(K::Release, {10, 10}), "[]");

  t.send(K::Press, {10, 10});
  t.send(K::Drag, {40, 40});
  const std::string before = commands_text(t.tool->pointer(t.ctx(), {test::kNaN, test::kNaN, K::Drag, {}}));
  EXPECT_EQ(before, "[]");
  EXPECT_EQ(commands_text(t.tool->pointer_lost(t.ctx())), R"([{"cancel":true}])");
  EXPECT_FALSE(t.tool->is_active());
  EXPECT_EQ(t.text(K::Release, {40, 40}), "[]");

  // Without any spread nothing is drawn and no dialog opens.
  test::ToolWorld empty{test::tool_document()};
  empty.doc.spreads.clear();
  empty.relayout();
  auto tool = make_frame_tool("rectangle");
  const ToolContext ctx = test::quiet_ctx(empty);
  EXPECT_EQ(test::drive(*tool, ctx,
                        {event(K::Press, {0, 0}), event(K::Drag, {50, 50}), event(K::Release, {50, 50})}),
            "[]");
}

}  // namespace
}  // namespace pm
