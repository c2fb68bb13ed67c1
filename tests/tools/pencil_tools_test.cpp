#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "path_tool_fixtures.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

using test::drive;
using test::event;
using K = PointerKind;

// The "args" of the one command sent, or null.
json::Value only_args(const ToolCommands& commands) {
  const json::Value all = tool_commands_to_json(commands);
  if (all.as_array().size() != 1) return {};
  return *all.as_array()[0].find("args");
}

struct PencilCase {
  const char* what;
  double zoom;
  std::vector<Point> drags;  // spread points between press and release
  Point release;
  bool alt;
  std::size_t anchors;  // 0: nothing sent
};

TEST(PencilTool, FitsTheStrokeIntoANewPathOnRelease) {
  const std::vector<PencilCase> cases{
      {"click without movement", 1, {}, {100, 100}, false, 0},
      {"straight stroke", 1, {{120, 100}, {140, 100}}, {160, 100}, false, 2},
      {"corner stroke", 1, {{150, 100}, {200, 100}, {200, 150}}, {200, 200}, false, 3},
      // A 1.5-point bump lies within two screen pixels at zoom 1, not at zoom 2.
      {"bump at zoom 1", 1, {{130, 101.5}}, {160, 100}, false, 2},
      {"bump at zoom 2", 2, {{130, 101.5}}, {160, 100}, false, 3},
      {"closed loop", 1, {{200, 100}, {200, 200}, {100, 200}}, {101, 101}, true, 4},
  };
  for (const PencilCase& c : cases) {
    test::ToolWorld w(test::tool_document(1));
    w.zoom = c.zoom;
    auto pencil = make_pencil_tool();
    const ToolContext ctx = w.ctx();
    pencil->pointer(ctx, event(K::Press, w.canvas({100, 100})));
    for (const Point d : c.drags) EXPECT_TRUE(pencil->pointer(ctx, event(K::Drag, w.canvas(d))).empty());
    EXPECT_TRUE(pencil->is_active());
    Mods mods;
    mods.alt = c.alt;
    const json::Value args = only_args(pencil->pointer(ctx, event(K::Release, w.canvas(c.release), mods)));
    EXPECT_FALSE(pencil->is_active());
    if (c.anchors == 0) {
      EXPECT_TRUE(args.is_null()) << c.what;
      continue;
    }
    ASSERT_TRUE(args.is_object()) << c.what;
    EXPECT_EQ(args.find("anchors")->as_array().size(), c.anchors) << c.what;
    EXPECT_EQ(args.find("closed")->as_bool(), c.alt) << c.what;
    EXPECT_EQ(json::to_compact(*args.find("spread")), R"({"index":0,"kind":"doc"})") << c.what;
    // Anchors are in spread coordinates.
    EXPECT_EQ(json::to_compact(*args.find("anchors")->as_array()[0].find("p")), "[100.0,100.0]") << c.what;
  }
}

TEST(PencilTool, PointsUnderOneScreenPixelApartAreSkippedButTheReleaseCounts) {
  test::ToolWorld w(test::tool_document(1));
  auto pencil = make_pencil_tool();
  const ToolContext ctx = w.ctx();
  drive(*pencil, ctx,
        {event(K::Press, w.canvas({100, 100})), event(K::Drag, w.canvas({100.5, 100})),
         event(K::Drag, w.canvas({100.9, 100.3}))});
  const OverlayShapes trail = pencil->overlay(ctx);
  ASSERT_EQ(trail.size(), 1u);
  const auto& segments = std::get<overlay::Trail>(trail[0]).segments;
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_TRUE(segments[0].move_to);
  EXPECT_FALSE(std::get<overlay::Trail>(trail[0]).color.has_value());
  // The release lies 0.5 pixels off and is kept: two anchors.
  const json::Value args = only_args(pencil->pointer(ctx, event(K::Release, w.canvas({100.5, 100}))));
  ASSERT_TRUE(args.is_object());
  EXPECT_EQ(args.find("anchors")->as_array().size(), 2u);
}

TEST(PencilTool, NothingWithoutSpreadsOrWithPositionsThatAreNotFinite) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  test::ToolWorld w(test::tool_document(1));
  auto pencil = make_pencil_tool();
  {
    test::ToolWorld empty(test::tool_document(1));
    empty.layout.placements.clear();
    EXPECT_EQ(drive(*pencil, empty.ctx(),
                    {event(K::Press, {0, 0}), event(K::Drag, {50, 0}), event(K::Release, {100, 0})}),
              "[]");
    EXPECT_FALSE(pencil->is_active());
  }
  const std::string out = drive(*pencil, w.ctx(),
                                {event(K::Press, w.canvas({100, 100})), event(K::Drag, {nan, 0}),
                                 event(K::Release, {0, nan}), event(K::Release, w.canvas({150, 100}))});
  EXPECT_NE(out.find("path.create"), std::string::npos);
  EXPECT_EQ(out.find("null"), std::string::npos) << out;
}

struct StrokeCase {
  const char* what;
  const char* tool;
  std::vector<int> selected;  // indexes into the two paths
  Point press;                // spread point
  const char* command;        // nullptr: nothing at all
  int target;
};

TEST(SmoothEraseTools, SendTheStrokeOverTheTargetPath) {
  const std::vector<StrokeCase> cases{
      {"erase, nothing selected: item under the pointer", "erase", {}, {200, 300}, "path.erase", 1},
      {"smooth works on the first selected item", "smooth", {0, 1}, {200, 300}, "path.smooth", 0},
      {"erase with nothing selected and nothing hit", "erase", {}, {200, 500}, nullptr, 0},
  };
  for (const StrokeCase& c : cases) {
    test::ToolWorld w(test::tool_document(1));
    const Id paths[2] = {
        test::add_path(w.doc, test::open_path({Anchor::corner({100, 100}), Anchor::corner({300, 100})})),
        test::add_path(w.doc, test::open_path({Anchor::corner({100, 300}), Anchor::corner({300, 300})}))};
    for (const int i : c.selected) w.selection.items.push_back(paths[i]);
    w.zoom = 2;
    auto tool = make_smooth_erase_tool(c.tool);
    const ToolContext ctx = w.ctx();
    drive(*tool, ctx,
          {event(K::Press, w.canvas(c.press)), event(K::Drag, w.canvas({c.press.x + 10, c.press.y}))});
    EXPECT_EQ(tool->is_active(), c.command != nullptr) << c.what;
    const std::string out =
        test::commands_text(tool->pointer(ctx, event(K::Release, w.canvas({c.press.x + 20, c.press.y}))));
    if (!c.command) {
      EXPECT_EQ(out, "[]") << c.what;
      continue;
    }
    const std::string y = json::to_compact(json::Value(c.press.y));
    EXPECT_EQ(out, R"([{"args":{"id":)" + std::to_string(paths[c.target]) + R"(,"points":[[200.0,)" + y +
                       R"(],[210.0,)" + y + R"(],[220.0,)" + y + R"(]],"tolerance":3.0},"run":")" +
                       c.command + R"("}])")
        << c.what;
  }
}

TEST(SmoothEraseTools, AClickSendsTwoEqualPointsAndTheTrailHasTheModesColour) {
  for (const auto& [id, red] :
       std::vector<std::pair<std::string, std::uint8_t>>{{"smooth", 60}, {"erase", 220}}) {
    test::ToolWorld w(test::tool_document(1));
    w.selection.items = {
        test::add_path(w.doc, test::open_path({Anchor::corner({0, 0}), Anchor::corner({9, 9})}))};
    auto tool = make_smooth_erase_tool(id);
    EXPECT_EQ(tool->id(), id);
    const ToolContext ctx = w.ctx();
    tool->pointer(ctx, event(K::Press, w.canvas({50, 60})));
    const OverlayShapes trail = tool->overlay(ctx);
    ASSERT_EQ(trail.size(), 1u);
    const auto& shape = std::get<overlay::Trail>(trail[0]);
    EXPECT_EQ(shape.color->at(0), red) << id;
    EXPECT_EQ(shape.segments.at(0).point, w.canvas({50, 60}));
    const std::string out = test::commands_text(tool->pointer(ctx, event(K::Release, w.canvas({50, 60}))));
    EXPECT_NE(out.find(R"("points":[[50.0,60.0],[50.0,60.0]])"), std::string::npos) << out;
    EXPECT_TRUE(tool->overlay(ctx).empty());
  }
}

}  // namespace
}  // namespace pm
