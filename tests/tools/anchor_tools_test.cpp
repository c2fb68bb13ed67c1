#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "path_tool_fixtures.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

using test::drive;
using test::event;
using K = PointerKind;

PathData line(Point a, Point b) { return test::open_path({Anchor::corner(a), Anchor::corner(b)}); }

std::string id_text(Id id) { return std::to_string(id); }

struct AnchorWorld {
  test::ToolWorld w{test::tool_document(1)};
  std::string press(Tool& tool, Point at) {
    const Point c = w.canvas(at);
    return drive(tool, test::quiet_ctx(w), {event(K::Press, c), event(K::Release, c)});
  }
};

TEST(ScissorsTool, SplitsTheFirstCandidateNearThePress) {
  AnchorWorld t;
  const Id a = test::add_path(t.w.doc, line({100, 100}, {300, 100}));
  const Id b = test::add_path(t.w.doc, line({100, 103}, {300, 103}));
  const Id far = test::add_path(t.w.doc, line({100, 300}, {300, 300}));
  struct Case {
    std::vector<Id> selected;
    Point at;
    std::optional<Id> split;
  };
  const std::vector<Case> cases{
      {{}, {200, 100.5}, b},    // nothing selected: the topmost item under the pointer
      {{}, {200, 120}, {}},     // nothing under the pointer
      {{b, a}, {200, 101}, b},  // selection order wins over nearness
      {{a, b}, {200, 102}, a},    {{a}, {200, 300}, {}},  // only the selected items count
      {{far}, {200, 304.9}, far},                         // 5 screen pixels reach
      {{far}, {200, 305.1}, {}},
  };
  for (const Case& c : cases) {
    t.w.selection.items = c.selected;
    auto scissors = make_anchor_tool("scissors");
    const std::string want = c.split ? R"([{"args":{"at":[200.0,)" + json::to_compact(json::Value(c.at.y)) +
                                           R"(],"id":)" + id_text(*c.split) + R"(},"run":"path.split"}])"
                                     : "[]";
    EXPECT_EQ(t.press(*scissors, c.at), want) << c.at.y;
  }
}

TEST(AddAnchorTool, SendsThePressAndTheFiveScreenPixelTolerance) {
  AnchorWorld t;
  const Id a = test::add_path(t.w.doc, line({100, 100}, {300, 100}));
  for (const auto& [zoom, tolerance] : std::vector<std::pair<double, std::string>>{{1, "5.0"}, {2, "2.5"}}) {
    t.w.zoom = zoom;
    auto tool = make_anchor_tool("addAnchor");
    EXPECT_EQ(t.press(*tool, {150, 101}), R"([{"args":{"at":[150.0,101.0],"id":)" + id_text(a) +
                                              R"(,"tolerance":)" + tolerance +
                                              R"(},"run":"path.addAnchor"}])")
        << zoom;
  }
}

TEST(AddAnchorTool, HitDistanceIsInScreenPixelsWhateverTheItemsScale) {
  struct Case {
    double zoom;
    double pixels;  // screen pixels from the segment
    bool hit;
  };
  for (const Case& c :
       std::vector<Case>{{1, 4, true}, {1, 6, false}, {2, 4, true}, {2, 6, false}, {0.5, 4.9, true}}) {
    AnchorWorld t;
    // Drawn at (100, 100)-(300, 100) on the spread through a 200 % scale.
    const Id item = test::add_path(t.w.doc, line({50, 50}, {150, 50}), Affine::scale(2, 2));
    t.w.selection.items = {item};
    t.w.zoom = c.zoom;
    auto tool = make_anchor_tool("addAnchor");
    const std::string out = t.press(*tool, {200, 100 + c.pixels / c.zoom});
    EXPECT_EQ(out != "[]", c.hit) << c.zoom << " " << c.pixels << " " << out;
  }
}

// A path whose middle anchor is smooth, handles 20 points either side.
Id smooth_path(Document& doc) {
  return test::add_path(
      doc, test::open_path({Anchor::corner({100, 100}), Anchor{{200, 100}, {180, 100}, {220, 100}, true},
                            Anchor::corner({300, 200})}));
}

TEST(DeleteAnchorTool, DeletesOnlyAnAnchorPointThatWasHit) {
  AnchorWorld t;
  const Id item = smooth_path(t.w.doc);
  struct Case {
    Point at;
    std::string want;
  };
  const std::string middle =
      R"([{"args":{"anchor":1,"id":)" + id_text(item) + R"(,"subpath":0},"run":"path.deleteAnchor"}])";
  for (const Case& c : std::vector<Case>{{{200, 100}, middle},
                                         {{203, 104}, middle},
                                         {{220, 100}, "[]"},  // a direction handle
                                         {{180, 101}, "[]"},
                                         {{200, 106}, "[]"}}) {
    auto tool = make_anchor_tool("deleteAnchor");
    EXPECT_EQ(t.press(*tool, c.at), c.want) << c.at.x << "," << c.at.y;
  }
}

TEST(ConvertDirectionTool, ClickConvertsAndDragPullsHandlesInOneGesture) {
  AnchorWorld t;
  const Id item = smooth_path(t.w.doc);
  const std::string anchor = R"("anchor":1,"id":)" + id_text(item) + R"(,"subpath":0)";
  const std::string click = R"([{"args":{)" + anchor + R"(},"run":"path.convertAnchor"}])";
  struct Case {
    std::vector<Point> drags;
    std::string want;
  };
  const std::vector<Case> cases{
      {{}, click},
      {{{202, 100}, {200, 102}}, click},  // jitter under 3 screen pixels is a click
      {{{205, 100}, {210, 100}},
       R"([{"begin":"Convert Direction Point"},{"args":{)" + anchor +
           R"(,"to":[205.0,100.0]},"step":"path.convertAnchor"},)" + R"({"args":{)" + anchor +
           R"(,"to":[210.0,100.0]},"step":"path.convertAnchor"},{"end":true}])"},
  };
  for (const Case& c : cases) {
    auto tool = make_anchor_tool("convertDirection");
    const ToolContext ctx = test::quiet_ctx(t.w);
    ToolCommands all = tool->pointer(ctx, event(K::Press, t.w.canvas({200, 100})));
    for (const Point d : c.drags) {
      const ToolCommands some = tool->pointer(ctx, event(K::Drag, t.w.canvas(d)));
      all.insert(all.end(), some.begin(), some.end());
    }
    EXPECT_EQ(tool->is_active(), c.drags.size() == 2 && c.want != click);
    const Point end = c.drags.empty() ? Point{200, 100} : c.drags.back();
    const ToolCommands last = tool->pointer(ctx, event(K::Release, t.w.canvas(end)));
    all.insert(all.end(), last.begin(), last.end());
    EXPECT_EQ(test::commands_text(all), c.want) << c.drags.size();
    EXPECT_FALSE(tool->is_active());
  }
}

TEST(ConvertDirectionTool, LostPointerCancelsTheGesture) {
  AnchorWorld t;
  smooth_path(t.w.doc);
  auto tool = make_anchor_tool("convertDirection");
  const ToolContext ctx = test::quiet_ctx(t.w);
  drive(*tool, ctx, {event(K::Press, t.w.canvas({200, 100})), event(K::Drag, t.w.canvas({220, 100}))});
  EXPECT_EQ(test::commands_text(tool->pointer_lost(ctx)), R"([{"cancel":true}])");
  EXPECT_FALSE(tool->is_active());
  EXPECT_EQ(test::commands_text(tool->pointer(ctx, event(K::Release, t.w.canvas({220, 100})))), "[]");
}

TEST(AnchorTools, IdsAndCursors) {
  AnchorWorld t;
  const ToolContext ctx = t.w.ctx();
  for (const auto& [id, cursor] :
       std::vector<std::pair<std::string, ToolCursor>>{{"addAnchor", ToolCursor::Pen},
                                                       {"scissors", ToolCursor::Crosshair},
                                                       {"deleteAnchor", ToolCursor::Pen},
                                                       {"convertDirection", ToolCursor::Pen}}) {
    auto tool = make_anchor_tool(id);
    EXPECT_EQ(tool->id(), id);
    EXPECT_EQ(tool->cursor(ctx, 0, 0, {}), cursor) << id;
  }
}

}  // namespace
}  // namespace pm
