#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "path_tool_fixtures.h"
#include "tools/lib/tool_kinds.h"
#include "tools/pen/path_json.h"

namespace pm {
namespace {

using test::drive;
using test::event;
using K = PointerKind;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct PenWorld {
  test::ToolWorld w{test::tool_document(2)};
  std::unique_ptr<Tool> pen = make_pen_tool();

  // A click at a point of spread 0 (or another spread).
  std::string click(Point at, Mods mods = {}, std::size_t spread = 0) {
    const Point c = w.canvas(at, spread);
    return drive(*pen, test::quiet_ctx(w), {event(K::Press, c, mods), event(K::Release, c, mods)});
  }
  // What the engine does on "path.create": a new path item, selected alone.
  Id engine_creates_path() {
    const Id id = test::add_path(w.doc, test::open_path({Anchor::corner({0, 0}), Anchor::corner({1, 1})}));
    w.selection.items = {id};
    return id;
  }
};

// The anchors of the first command's arguments.
json::Array sent_anchors(const ToolCommands& commands) {
  const json::Value all = tool_commands_to_json(commands);
  return all.as_array().at(0).find("args")->find("anchors")->as_array();
}

Point anchor_point(const json::Value& anchor, const char* part = "p") {
  const json::Array& xy = anchor.find(part)->as_array();
  return {xy.at(0).as_f64(), xy.at(1).as_f64()};
}

TEST(PenTool, TwoClicksCreateAnOpenPathOfTwoCorners) {
  PenWorld t;
  EXPECT_EQ(t.click({100, 100}), "[]");
  EXPECT_TRUE(t.pen->is_active());
  EXPECT_EQ(t.click({200, 150}),
            R"([{"args":{"anchors":[{"in":[100.0,100.0],"out":[100.0,100.0],"p":[100.0,100.0]},)"
            R"({"in":[200.0,150.0],"out":[200.0,150.0],"p":[200.0,150.0]}],"closed":false,"notifyPen":true,)"
            R"("spread":{"index":0,"kind":"doc"}},"run":"path.create"}])");

  // The created item, selected by the engine, takes the later anchors.
  const Id made = t.engine_creates_path();
  EXPECT_EQ(t.click({250, 300}),
            R"([{"args":{"anchor":{"in":[250.0,300.0],"out":[250.0,300.0],"p":[250.0,300.0]},"id":)" +
                std::to_string(made) + R"(},"run":"path.appendAnchor"}])");
}

TEST(PenTool, NeverAppendsToAnUnrelatedSelectedItem) {
  PenWorld t;
  const Id other = test::add_rect(t.w.doc, {10, 10, 50, 50});
  t.w.selection.items = {other};
  t.click({100, 100});
  const std::string second = t.click({200, 100});
  EXPECT_NE(second.find("path.create"), std::string::npos) << second;

  // "path.create" failed: the old item is still selected, so the next
  // release asks for the whole path again instead of extending that item.
  const std::string third = t.click({200, 200});
  EXPECT_NE(third.find("path.create"), std::string::npos) << third;
  EXPECT_EQ(third.find(std::to_string(other)), std::string::npos) << third;
  EXPECT_TRUE(t.pen->pointer(test::quiet_ctx(t.w), event(K::Press, t.w.canvas({300, 200}))).empty());
  const ToolCommands fourth = t.pen->pointer(test::quiet_ctx(t.w), event(K::Release, t.w.canvas({300, 200})));
  EXPECT_EQ(sent_anchors(fourth).size(), 4u);

  // Once it succeeds, the new item is the target.
  const Id made = t.engine_creates_path();
  EXPECT_NE(t.click({300, 300}).find("\"id\":" + std::to_string(made)), std::string::npos);
}

TEST(PenTool, DragPullsSymmetricHandlesAndKeepsTheAnchor) {
  PenWorld t;
  const ToolContext ctx = test::quiet_ctx(t.w);
  drive(*t.pen, ctx,
        {event(K::Press, t.w.canvas({100, 100})), event(K::Drag, t.w.canvas({130, 110})),
         event(K::Drag, t.w.canvas({120, 90})), event(K::Release, t.w.canvas({120, 90}))});
  t.pen->pointer(ctx, event(K::Press, t.w.canvas({200, 100})));
  const json::Array anchors = sent_anchors(t.pen->pointer(ctx, event(K::Release, t.w.canvas({200, 100}))));
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchor_point(anchors[0]), (Point{100, 100}));
  EXPECT_EQ(anchor_point(anchors[0], "out"), (Point{120, 90}));
  EXPECT_EQ(anchor_point(anchors[0], "in"), (Point{80, 110}));
}

TEST(PenTool, PressNearTheFirstAnchorClosesWithinSixScreenPixels) {
  struct Case {
    double offset;  // points right of the first anchor, at zoom 2
    std::string press;
    bool still_drawing;
  };
  for (const Case& c : std::vector<Case>{{2.9, "path.close", false}, {3.1, "", true}}) {
    PenWorld t;
    t.w.zoom = 2;
    t.click({100, 100});
    t.click({200, 100});
    const Id made = t.engine_creates_path();
    t.click({200, 200});
    const ToolCommands press =
        t.pen->pointer(test::quiet_ctx(t.w), event(K::Press, t.w.canvas({100 + c.offset, 100})));
    if (c.press.empty()) {
      EXPECT_TRUE(press.empty()) << c.offset;
    } else {
      EXPECT_EQ(test::commands_text(press),
                R"([{"args":{"id":)" + std::to_string(made) + R"(},"run":"path.close"}])")
          << c.offset;
    }
    EXPECT_EQ(t.pen->is_active(), c.still_drawing) << c.offset;
    const std::string release = test::commands_text(
        t.pen->pointer(test::quiet_ctx(t.w), event(K::Release, t.w.canvas({100 + c.offset, 100}))));
    EXPECT_EQ(release.find("appendAnchor") != std::string::npos, c.still_drawing) << c.offset << release;
  }
}

TEST(PenTool, ClosingNeedsTwoAnchors) {
  PenWorld t;
  const ToolContext ctx = test::quiet_ctx(t.w);
  t.click({100, 100});
  EXPECT_TRUE(t.pen->pointer(ctx, event(K::Press, t.w.canvas({100, 100}))).empty());
  const json::Array anchors = sent_anchors(t.pen->pointer(ctx, event(K::Release, t.w.canvas({100, 100}))));
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchor_point(anchors[1]), (Point{100, 100}));
}

TEST(PenTool, ShiftTurnsTheNewAnchorToMultiplesOf45Degrees) {
  struct Case {
    Point offset;  // pointer from the last anchor
    Point want;    // the placed anchor from the last one
  };
  const double r45 = std::sqrt(181.0) * std::sqrt(0.5);
  for (const Case& c : std::vector<Case>{{{10, 4}, {std::sqrt(116.0), 0}},
                                         {{10, 9}, {r45, r45}},
                                         {{-3, -10}, {0, -std::sqrt(109.0)}},
                                         {{0, 0}, {0, 0}}}) {
    PenWorld t;
    t.click({100, 100});
    const json::Array anchors = sent_anchors([&] {
      const Point at{100 + c.offset.x, 100 + c.offset.y};
      Mods shift;
      shift.shift = true;
      t.pen->pointer(test::quiet_ctx(t.w), event(K::Press, t.w.canvas(at), shift));
      return t.pen->pointer(test::quiet_ctx(t.w), event(K::Release, t.w.canvas(at), shift));
    }());
    ASSERT_EQ(anchors.size(), 2u);
    const Point p = anchor_point(anchors[1]);
    EXPECT_NEAR(p.x, 100 + c.want.x, 1e-9) << c.offset.x << "," << c.offset.y;
    EXPECT_NEAR(p.y, 100 + c.want.y, 1e-9) << c.offset.x << "," << c.offset.y;
  }
}

TEST(PenTool, EnterOrEscapeEndsThePathAndDeselects) {
  struct Case {
    ToolKey key;
    int anchors;
    std::string want;
    bool active_after;
  };
  const std::string deselect = R"([{"args":{"ids":[]},"run":"selection.set"}])";
  for (const Case& c : std::vector<Case>{{ToolKey::Enter, 3, deselect, false},
                                         {ToolKey::Escape, 1, deselect, false},
                                         {ToolKey::Enter, 0, "[]", false},
                                         {ToolKey::Tab, 2, "[]", true}}) {
    PenWorld t;
    for (int i = 0; i < c.anchors; ++i) t.click({100.0 + 50 * i, 100});
    EXPECT_EQ(test::commands_text(t.pen->key(test::quiet_ctx(t.w), c.key, {})), c.want) << c.anchors;
    EXPECT_EQ(t.pen->is_active(), c.active_after) << c.anchors;
  }
}

TEST(PenTool, APathKeepsItsSpreadWhenThePointerMovesToAnother) {
  PenWorld t;
  t.click({100, 100}, {}, 0);
  const Point canvas = t.w.canvas({100, 100}, 1);
  const std::optional<Affine> to_first = affine_invert(t.w.layout.placements.at(0).transform);
  ASSERT_TRUE(to_first);
  const Point want = to_first->apply(canvas);
  ASSERT_GT(want.y, 600);

  t.pen->pointer(test::quiet_ctx(t.w), event(K::Press, canvas));
  const ToolCommands create = t.pen->pointer(test::quiet_ctx(t.w), event(K::Release, canvas));
  EXPECT_NE(test::commands_text(create).find(R"("spread":{"index":0,"kind":"doc"})"), std::string::npos);
  const json::Array anchors = sent_anchors(create);
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchor_point(anchors[1]), want);
}

TEST(PenTool, PointerPositionsThatAreNotFiniteAreIgnored) {
  PenWorld t;
  const ToolContext ctx = test::quiet_ctx(t.w);
  for (const Point bad : {Point{test::kNaN, 10}, Point{10, kInf}, Point{-kInf, test::kNaN}})
    for (const K kind : {K::Press, K::Drag, K::Release, K::Hover}) {
      EXPECT_TRUE(t.pen->pointer(ctx, event(kind, bad)).empty());
      EXPECT_FALSE(t.pen->is_active());
    }
  t.click({100, 100});
  for (const K kind : {K::Press, K::Drag, K::Release, K::Hover})
    t.pen->pointer(ctx, event(kind, {test::kNaN, 5}));
  const std::string create = t.click({200, 100});
  EXPECT_EQ(create.find("null"), std::string::npos) << create;
  EXPECT_TRUE(t.pen->pointer(ctx, event(K::Release, t.w.canvas({200, 100}))).empty())
      << "a release without a press sends nothing";
}

TEST(PenTool, AnAnchorWhoseReleaseIsLostIsTakenBack) {
  PenWorld t;
  const ToolContext ctx = test::quiet_ctx(t.w);
  t.pen->pointer(ctx, event(K::Press, t.w.canvas({100, 100})));
  EXPECT_TRUE(t.pen->pointer_lost(ctx).empty());
  EXPECT_FALSE(t.pen->is_active());
  t.click({120, 100});
  t.pen->pointer(ctx, event(K::Press, t.w.canvas({140, 100})));
  EXPECT_TRUE(t.pen->pointer_lost(ctx).empty());
  EXPECT_TRUE(t.pen->is_active());
  const json::Array anchors = sent_anchors([&] {
    t.pen->pointer(ctx, event(K::Press, t.w.canvas({160, 100})));
    return t.pen->pointer(ctx, event(K::Release, t.w.canvas({160, 100})));
  }());
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchor_point(anchors[0]), (Point{120, 100}));
  EXPECT_EQ(anchor_point(anchors[1]), (Point{160, 100}));
}

TEST(PenTool, NothingHappensWithoutSpreads) {
  PenWorld t;
  t.w.layout.placements.clear();
  EXPECT_EQ(t.click({100, 100}), "[]");
  EXPECT_EQ(t.click({200, 100}), "[]");
  EXPECT_FALSE(t.pen->is_active());
}

TEST(PenTool, OverlayShowsTheRubberBandAndTheFirstAnchorsHandles) {
  PenWorld t;
  const ToolContext ctx = test::quiet_ctx(t.w);
  EXPECT_TRUE(t.pen->overlay(ctx).empty());
  t.pen->pointer(ctx, event(K::Press, t.w.canvas({100, 100})));
  t.pen->pointer(ctx, event(K::Drag, t.w.canvas({110, 100})));
  // Pressed with a single anchor: its handle line twice, no rubber band.
  EXPECT_EQ(t.pen->overlay(ctx).size(), 2u);
  t.pen->pointer(ctx, event(K::Release, t.w.canvas({110, 100})));
  t.pen->pointer(ctx, event(K::Hover, t.w.canvas({150, 160})));
  const OverlayShapes shapes = t.pen->overlay(ctx);
  ASSERT_EQ(shapes.size(), 2u);
  const auto* band = std::get_if<overlay::Line>(&shapes[0]);
  ASSERT_NE(band, nullptr);
  EXPECT_TRUE(band->dashed);
  EXPECT_EQ(band->a, t.w.canvas({100, 100}));
  EXPECT_EQ(band->b, t.w.canvas({150, 160}));
  const auto* handles = std::get_if<overlay::Line>(&shapes[1]);
  ASSERT_NE(handles, nullptr);
  EXPECT_FALSE(handles->dashed);
  EXPECT_EQ(handles->a, t.w.canvas({90, 100}));
  EXPECT_EQ(handles->b, t.w.canvas({110, 100}));
  EXPECT_EQ(t.pen->cursor(ctx, 0, 0, {}), ToolCursor::Pen);
}

TEST(PathJson, WritesCoordinatesThatAreNotFiniteAsNull) {
  const PenAnchor a{{1, test::kNaN}, {kInf, 2}, {3, 4}};
  EXPECT_EQ(json::to_compact(anchor_to_json(a)), R"({"in":[null,2.0],"out":[3.0,4.0],"p":[1.0,null]})");
  const std::vector<Point> points{{1.5, 2}, {test::kNaN, 0}};
  EXPECT_EQ(json::to_compact(points_to_json(points)), "[[1.5,2.0],[null,0.0]]");
  const std::vector<Anchor> anchors{Anchor{{0, 0}, {-1, 0}, {1, 0}, true}};
  EXPECT_EQ(json::to_compact(geom_anchors_to_json(anchors)),
            R"([{"in":[-1.0,0.0],"out":[1.0,0.0],"p":[0.0,0.0]}])");
}

}  // namespace
}  // namespace pm
