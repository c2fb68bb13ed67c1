#include "tools/snap/snap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "snap_fixtures.h"

namespace pm {
namespace {

using test::kAllEdges;
using test::kEndEdge;
using test::kNoEdges;
using test::kStartEdge;
using test::rect_query;
using test::snap_context;
using test::SnapSwitches;

constexpr double kSnapInf = std::numeric_limits<double>::infinity();

void add_guide(Document& doc, std::size_t spread, std::size_t page, Guide guide) {
  test::page_mut(doc, spread, page).guides.push_back(guide);
}

Guide vertical_guide(double x, bool spread = false, std::optional<Id> layer = std::nullopt) {
  Guide g;
  g.orientation = Orientation::Vertical;
  g.position = x;
  g.spread = spread;
  g.layer = layer;
  return g;
}

// The offset along one axis, or none when the outcome is no snap there.
std::optional<double> snapped(const SnapOutcome& out, int axis) {
  const double d = axis == 0 ? out.dx : out.dy;
  if (d != 0) return d;
  return std::nullopt;
}

TEST(SnapRect, ZoneIsScreenPixelsAndBadInputNeverSnaps) {
  struct Case {
    double zoom, zone, x;
    std::optional<double> dx;
  };
  const Case cases[] = {
      {2, 4, 102, -2},           // zoom 2, zone 4: 2 points
      {2, 4, 102.5, {}},         //
      {0.5, 4, 108, -8},         // zoom 0.5: 8 points
      {0.5, 4, 108.5, {}},       //
      {1, 4, 97, 3},             // from either side
      {1, 0, 101, {}},           // a zone of 0,
      {1, -4, 101, {}},          // a negative one
      {1, test::kNaN, 101, {}},  // or one that is not finite disables snapping
      {1, kSnapInf, 101, {}},    //
      {1, 4, test::kNaN, {}},    // so does a rectangle that is not finite
      {1, 4, kSnapInf, {}},      //
  };
  test::ToolWorld world(test::tool_document());
  add_guide(world.doc, 0, 0, vertical_guide(100));
  for (const Case& c : cases) {
    world.zoom = c.zoom;
    const ToolContext ctx = snap_context(world, {.guides = true}, c.zone);
    const SnapOutcome out = snap_rect(ctx, rect_query({c.x, 300, c.x, 300}, kAllEdges, kNoEdges));
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " zone " << c.zone << " x " << c.x);
    EXPECT_EQ(out.kind, SnapOutcome::Kind::Offsets);
    EXPECT_EQ(snapped(out, 0), c.dx);
    EXPECT_EQ(out.dy, 0);
    EXPECT_TRUE(out.overlays.empty());  // guides draw no feedback
  }
}

TEST(SnapRect, NothingSnapsWithEverySwitchOff) {
  test::ToolWorld world(test::tool_document());
  add_guide(world.doc, 0, 0, vertical_guide(100));
  const ToolContext ctx = snap_context(world, {});
  const SnapOutcome out = snap_rect(ctx, rect_query({101, 300, 101, 300}, kAllEdges, kAllEdges));
  EXPECT_EQ(out.dx, 0);
  EXPECT_EQ(out.dy, 0);
}

TEST(SnapRect, ClosestEdgeWinsAndTiesKeepTheStart) {
  struct Case {
    Rect rect;
    SnapEdges edges;
    double dx;
  };
  const Case cases[] = {
      {{12, 0, 29, 10}, {true, false, true}, 1},   // start 2 away, end 1 away
      {{11, 0, 29, 10}, {true, false, true}, -1},  // both 1 away: the start's
      {{12, 0, 29, 10}, kStartEdge, -2},           // only the flagged edges
      {{13, 0, 24, 10}, {false, true, false}, 1.5},
  };
  test::ToolWorld world(test::tool_document());
  world.doc.settings.grid.vertical = 10;
  world.doc.settings.grid.subdivisions = 1;
  const ToolContext ctx = snap_context(world, {.grid = true});
  for (const Case& c : cases) {
    const SnapOutcome out = snap_rect(ctx, rect_query(c.rect, c.edges, kNoEdges));
    EXPECT_DOUBLE_EQ(out.dx, c.dx) << c.rect.x0 << ".." << c.rect.x1;
  }
}

TEST(SnapAxis, DocumentGridSubdivisionsAndOrigins) {
  struct Case {
    double spacing;
    std::uint32_t subdivisions;
    double page_x;
    int axis;
    double edge;
    std::optional<double> offset;
  };
  const Case cases[] = {
      {72, 4, 0, 0, 20, -2},         // lines every 18 points
      {72, 4, 0, 0, 25, {}},         // 7 from 18, 11 from 36
      {72, 0, 0, 0, 70, 2},          // 0 subdivisions counts as 1
      {72, 4, 5, 0, 25, -2},         // columns start at the page's left edge
      {72, 4, 5, 1, 37, -1},         // rows start at the spread's top
      {72, 1, 0, 0, -70, -2},        // the grid goes on beyond the page
      {0, 4, 0, 0, 1, {}},           // no grid without a spacing
      {-72, 4, 0, 0, 1, {}},         //
      {test::kNaN, 4, 0, 0, 1, {}},  //
  };
  for (const Case& c : cases) {
    test::ToolWorld world(test::tool_document());
    DocumentGrid& grid = world.doc.settings.grid;
    grid.vertical = grid.horizontal = c.spacing;
    grid.subdivisions = c.subdivisions;
    test::page_mut(world.doc, 0, 0).x = c.page_x;
    const ToolContext ctx = snap_context(world, {.grid = true});
    const Rect r = c.axis == 0 ? Rect{c.edge, 300, c.edge, 300} : Rect{100, c.edge, 100, c.edge};
    const AxisSnap got = snap_axis(ctx, rect_query(r, kAllEdges, kAllEdges), c.axis, 4);
    SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << "/" << c.subdivisions << " edge "
                                    << c.edge);
    ASSERT_EQ(got.kind != AxisSnap::Kind::None, c.offset.has_value());
    if (c.offset) {
      EXPECT_EQ(got.kind, AxisSnap::Kind::Plain);
      EXPECT_DOUBLE_EQ(got.offset, *c.offset);
    }
  }
}

TEST(SnapAxis, BaselineGridLinesOnThePage) {
  struct Case {
    double start;
    double zone;
    Point at;
    int axis;
    std::optional<double> offset;
  };
  // 36, 48, … 780 on a 792-point page.
  const Case cases[] = {
      {36, 10, {100, 790}, 1, -10},  // below the last line
      {36, 9, {100, 790}, 1, {}},    //
      {36, 6, {100, 30}, 1, 6},      // above the first
      {36, 5, {100, 30}, 1, {}},     //
      {36, 4, {100, 50}, 1, -2},     //
      {36, 4, {100, 48}, 0, {}},     // x never snaps to it
      {36, 4, {700, 50}, 1, {}},     // beside the page
      {36, 4, {612, 50}, 1, -2},     // touching the page counts
      {-5, 6, {100, 2}, 1, 5},       // a negative start: the first line is 7
  };
  for (const Case& c : cases) {
    test::ToolWorld world(test::tool_document(1, 612, 792));
    world.doc.settings.baselineGrid.start = c.start;
    world.doc.settings.baselineGrid.increment = 12;
    const ToolContext ctx = snap_context(world, {.guides = true, .show_guides = false}, c.zone);
    const SnapEdges on_axis = kAllEdges;
    const SnapOutcome out =
        snap_rect(ctx, rect_query({c.at.x, c.at.y, c.at.x, c.at.y}, c.axis == 0 ? on_axis : kNoEdges,
                                  c.axis == 1 ? on_axis : kNoEdges));
    SCOPED_TRACE(testing::Message() << "start " << c.start << " at " << c.at.x << "," << c.at.y);
    EXPECT_EQ(snapped(out, c.axis), c.offset);
  }
}

TEST(SnapAxis, TheFirstStageThatFindsALineEndsTheSearch) {
  test::ToolWorld world(test::tool_document());
  world.doc.settings.grid.vertical = 72;
  world.doc.settings.grid.subdivisions = 1;
  add_guide(world.doc, 0, 0, vertical_guide(76));
  const SnapQuery q = rect_query({75, 300, 75, 300}, kAllEdges, kNoEdges);
  // The gridline is 3 away, the guide 1: the grid stage runs first.
  EXPECT_DOUBLE_EQ(snap_rect(snap_context(world, {.guides = true, .grid = true}), q).dx, -3);
  EXPECT_DOUBLE_EQ(snap_rect(snap_context(world, {.guides = true}), q).dx, 1);
  // With guides hidden, the grid and smart guides still work.
  EXPECT_DOUBLE_EQ(snap_rect(snap_context(world, {.guides = true, .grid = true, .show_guides = false}), q).dx,
                   -3);
}

TEST(SnapAxis, RulerGuidesSnapWhereTheyAreDrawn) {
  // A facing spread whose right page is half as tall as the left one.
  struct Case {
    bool spread_guide;
    double y0, y1;
    bool snaps;
  };
  const Case cases[] = {
      {false, 290, 310, true},  {false, 300, 310, true},  // touching counts
      {false, 350, 360, false}, {true, 350, 360, true},   // a spread guide reaches the tallest page's foot
      {true, 610, 620, false},
  };
  for (const Case& c : cases) {
    test::ToolWorld world(test::tool_document(3, 400, 600, true));
    Page& right = test::page_mut(world.doc, 1, 1);
    right.height = 300;
    const double gx = right.x + 100;
    add_guide(world.doc, 1, 1, vertical_guide(gx, c.spread_guide));
    const ToolContext ctx = snap_context(world, {.guides = true});
    SnapQuery q = rect_query({gx + 2, c.y0, gx + 12, c.y1}, kStartEdge, kNoEdges);
    q.spread.index = 1;
    const SnapOutcome out = snap_rect(ctx, q);
    EXPECT_EQ(out.dx, c.snaps ? -2 : 0) << (c.spread_guide ? "spread guide " : "page guide ") << c.y0;
  }
}

TEST(SnapAxis, GuidesOnHiddenLayersOrHiddenGuidesNeverSnap) {
  struct Case {
    bool layer_visible, layer_guides, show_guides, known_layer, vertical;
    bool snaps;
  };
  const Case cases[] = {
      {true, true, true, true, true, true},    //
      {false, true, true, true, true, false},  // hidden layer
      {true, false, true, true, true, false},  // the layer's guides hidden
      {true, true, false, true, true, false},  // all guides hidden
      {false, true, true, false, true, true},  // a layer not found keeps the guide
      {true, true, true, true, false, false},  // a horizontal guide never snaps x
  };
  for (const Case& c : cases) {
    test::ToolWorld world(test::tool_document());
    Layer& layer = world.doc.layers.front();
    layer.visible = c.layer_visible;
    layer.showGuides = c.layer_guides;
    Guide g = vertical_guide(100, false, c.known_layer ? layer.id : Id{999999});
    if (!c.vertical) g.orientation = Orientation::Horizontal;
    add_guide(world.doc, 0, 0, g);
    const ToolContext ctx = snap_context(world, {.guides = true, .show_guides = c.show_guides});
    const SnapOutcome out = snap_rect(ctx, rect_query({101, 300, 101, 300}, kAllEdges, kNoEdges));
    EXPECT_EQ(out.dx, c.snaps ? -1 : 0)
        << c.layer_visible << c.layer_guides << c.show_guides << c.known_layer;
  }
}

TEST(SnapAxis, MarginsFollowThePageSide) {
  struct Case {
    std::size_t page;  // of the facing spread: 0 left, 1 right
    int axis;
    double offset_in_page;  // from the page's left edge, or its top
    std::optional<double> offset;
  };
  // inside 30, outside 10, top 20, bottom 30 on 400 × 600 pages.
  const Case cases[] = {
      {0, 0, 12, -2},  // on a left page the outside margin is on the left
      {0, 0, 32, {}},  //
      {0, 0, 368, 2},  // and the inside one on the right
      {1, 0, 32, -2},  // a right page has it the other way round
      {1, 0, 388, 2},  //
      {0, 1, 22, -2},  // top
      {0, 1, 568, 2},  // bottom
  };
  for (const Case& c : cases) {
    test::ToolWorld world(test::tool_document(3, 400, 600, true));
    for (std::size_t p = 0; p < 2; ++p) test::page_mut(world.doc, 1, p).margins = Margins{20, 30, 30, 10};
    world.doc.settings.baselineGrid.start = 1000;  // no baseline falls on the page
    const double page_x = world.doc.spreads[1]->pages[c.page].x;
    const Point at =
        c.axis == 0 ? Point{page_x + c.offset_in_page, 300} : Point{page_x + 100, c.offset_in_page};
    SnapQuery q = rect_query({at.x, at.y, at.x, at.y}, c.axis == 0 ? kAllEdges : kNoEdges,
                             c.axis == 1 ? kAllEdges : kNoEdges);
    q.spread.index = 1;
    const SnapOutcome out = snap_rect(snap_context(world, {.guides = true}), q);
    SCOPED_TRACE(testing::Message() << "page " << c.page << " axis " << c.axis << " at " << c.offset_in_page);
    EXPECT_EQ(snapped(out, c.axis), c.offset);
  }
}

TEST(SnapAxis, ColumnEdgesSnapXOnly) {
  test::ToolWorld world(test::tool_document());
  Page& page = test::page_mut(world.doc, 0, 0);
  page.columns.count = 3;
  page.columns.gutter = 12;
  const ToolContext ctx = snap_context(world, {.guides = true}, 2);
  // Three columns of (400 − 24) / 3 between the margins at 0 and 400.
  const double w = 376.0 / 3;
  for (const double edge : {0.0, w, w + 12, 2 * w + 12, 2 * w + 24, 400.0}) {
    const SnapOutcome out =
        snap_rect(ctx, rect_query({edge + 1.5, 300, edge + 1.5, 300}, kAllEdges, kNoEdges));
    EXPECT_NEAR(out.dx, -1.5, 1e-9) << edge;
  }
  EXPECT_EQ(snap_rect(ctx, rect_query({100, w + 1, 100, w + 1}, kNoEdges, kAllEdges)).dy, 0);
}

TEST(SnapFeedback, AlignmentLineReachesPastBothRectangles) {
  test::ToolWorld world(test::tool_document());
  test::add_rect(world.doc, {100, 100, 200, 200});
  world.relayout();
  const ToolContext ctx = snap_context(world, {.smart = true});
  const SnapOutcome out = snap_rect(ctx, rect_query({101, 300, 151, 350}, kAllEdges, kNoEdges));
  EXPECT_DOUBLE_EQ(out.dx, -1);
  ASSERT_EQ(out.overlays.size(), 1u);
  const auto* line = std::get_if<overlay::SnapLine>(&out.overlays[0]);
  ASSERT_NE(line, nullptr);
  // In canvas points, 6 points beyond the item's top and the moved bottom.
  EXPECT_EQ(line->a, world.canvas({100, 94}));
  EXPECT_EQ(line->b, world.canvas({100, 356}));

  const AxisSnap axis = snap_axis(ctx, rect_query({101, 300, 151, 350}, kAllEdges, kNoEdges), 0, 4);
  EXPECT_EQ(axis.kind, AxisSnap::Kind::Aligned);
  EXPECT_EQ(axis.target_rect, (Rect{100, 100, 200, 200}));
  EXPECT_DOUBLE_EQ(axis.target, 100);
}

}  // namespace
}  // namespace pm
