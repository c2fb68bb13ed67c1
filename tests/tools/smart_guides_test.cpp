// Smart guides: alignment, equal spacing, equal size and rotation, and the
// services that go with them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "doc/edit/doc_items.h"
#include "geom/shapes.h"
#include "snap_fixtures.h"
#include "tools/snap/snap.h"

namespace pm {
namespace {

using test::kAllEdges;
using test::kEndEdge;
using test::kNoEdges;
using test::kStartEdge;
using test::rect_query;
using test::snap_context;

// Counter-clockwise on the page (y down) by `degrees`.
Affine rotation(double degrees) {
  const double r = degrees * std::numbers::pi / 180;
  return {std::cos(r), -std::sin(r), std::sin(r), std::cos(r), 0, 0};
}

Item& item_mut(Document& doc, Id id) {
  Item* item = item_by_id_mut(doc, id);
  EXPECT_NE(item, nullptr);
  return *item;
}

// A group of rectangles through `xf`; the members' ids go to `members`.
Id add_group(Document& doc, const std::vector<Rect>& rects, Affine xf, std::vector<Id>* members = nullptr,
             SpreadList list = SpreadList::Doc, std::size_t spread = 0) {
  const Id layer = doc.layers.front().id;
  Item group = new_item(issue_id(doc), layer, Shape::Group, {});
  Group content;
  for (const Rect& r : rects) {
    const Id id = issue_id(doc);
    if (members) members->push_back(id);
    content.items.push_back(share(new_item(id, layer, Shape::Rectangle, rect_path(r))));
  }
  group.content = std::move(content);
  group.xf = xf;
  const Id id = group.id;
  EXPECT_TRUE(insert_item(doc, list, spread, std::move(group)).has_value());
  return id;
}

TEST(SmartGuides, AlignmentTakesTheCloserOfEdgeAndCentre) {
  struct Case {
    bool edges, centers;
    double dx;
  };
  // The moving start edge is 1 from the item's right edge, its centre 0.5
  // from the page's centre.
  const Case cases[] = {{true, true, 0.5}, {true, false, -1}, {false, true, 0.5}, {false, false, 0}};
  test::ToolWorld world(test::tool_document());
  test::add_rect(world.doc, {50, 100, 149, 150});
  for (const Case& c : cases) {
    const ToolContext ctx = snap_context(world, {.smart = true, .edges = c.edges, .centers = c.centers});
    const SnapOutcome out = snap_rect(ctx, rect_query({150, 300, 249, 320}, kAllEdges, kNoEdges));
    EXPECT_DOUBLE_EQ(out.dx, c.dx) << "edges " << c.edges << " centres " << c.centers;
  }
  // A page edge attracts with every guide hidden.
  const ToolContext ctx = snap_context(world, {.show_guides = false, .smart = true});
  EXPECT_DOUBLE_EQ(snap_rect(ctx, rect_query({398, 300, 398, 300}, kAllEdges, kNoEdges)).dx, 2);
}

TEST(SmartGuides, MovingAndHiddenItemsAreNeverTargets) {
  struct Case {
    bool ignore_selection;
    double target;  // the left edge of the item snapped to
    bool snaps;
  };
  // A moves; A and B are selected; C is not; H is hidden; the group at 500
  // has a hidden member at 600 that its bounds leave out.
  const Case cases[] = {
      {false, 100, false}, {false, 200, true}, {false, 300, true}, {false, 400, false}, {false, 500, true},
      {false, 600, false}, {true, 100, true},  {true, 200, false}, {true, 300, true},   {true, 400, false},
  };
  test::ToolWorld world(test::tool_document(1, 1000, 600));
  const Id a = test::add_rect(world.doc, {100, 0, 150, 50});
  const Id b = test::add_rect(world.doc, {200, 0, 250, 50});
  test::add_rect(world.doc, {300, 0, 350, 50});
  const Id h = test::add_rect(world.doc, {400, 0, 450, 50});
  item_mut(world.doc, h).hidden = true;
  std::vector<Id> members;
  const Id g = add_group(world.doc, {{500, 0, 550, 50}, {600, 0, 650, 50}}, Affine{}, &members);
  const Id hidden_member = members[1];
  Item& group = item_mut(world.doc, g);
  Item member = *std::get<Group>(group.content).items[1];
  member.hidden = true;
  std::get<Group>(group.content).items[1] = share(std::move(member));
  ASSERT_EQ(item_by_id(world.doc, hidden_member)->hidden, true);
  world.selection.items = {a, b};
  const std::vector<Id> moving{a};
  const ToolContext ctx = snap_context(world, {.smart = true});
  for (const Case& c : cases) {
    SnapQuery q =
        rect_query({c.target + 1, 300, c.target + 1, 300}, kStartEdge, kNoEdges, SnapMode::Move, moving);
    q.ignore_selection = c.ignore_selection;
    EXPECT_EQ(snap_rect(ctx, q).dx, c.snaps ? -1 : 0)
        << "ignore " << c.ignore_selection << " at " << c.target;
  }
}

TEST(SmartGuides, VisualBounds) {
  Document doc = test::tool_document();
  Item stroked = new_item(1, std::nullopt, Shape::Rectangle, rect_path({0, 0, 10, 10}));
  stroked.stroke.swatch = "[Black]";
  stroked.stroke.weight = 2;
  Item hidden = stroked;
  hidden.hidden = true;  // its own flag does not matter
  const Id grouped = add_group(doc, {{0, 0, 10, 10}, {20, 0, 30, 10}}, Affine::translate(100, 50));
  Item group = *item_by_id(doc, grouped);
  Item with_hidden = group;
  {
    Item member = *std::get<Group>(with_hidden.content).items[1];
    member.hidden = true;
    std::get<Group>(with_hidden.content).items[1] = share(std::move(member));
  }
  Item all_hidden = with_hidden;
  {
    Item member = *std::get<Group>(all_hidden.content).items[0];
    member.hidden = true;
    std::get<Group>(all_hidden.content).items[0] = share(std::move(member));
  }

  struct Case {
    const Item* item;
    std::optional<Rect> bounds;
  };
  const Case cases[] = {
      {&stroked, Rect{-1, -1, 11, 11}}, {&hidden, Rect{-1, -1, 11, 11}},
      {&group, Rect{100, 50, 130, 60}}, {&with_hidden, Rect{100, 50, 110, 60}},
      {&all_hidden, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(item_visual_bounds(*c.item), c.bounds) << &c - cases;
}

TEST(SmartGuides, GroupTraversalStopsAt32Levels) {
  // A rectangle inside `levels` nested groups, each moved right by 1.
  auto nested = [](int levels) {
    Item item = new_item(1, std::nullopt, Shape::Rectangle, rect_path({0, 0, 10, 10}));
    for (int i = 0; i < levels; ++i) {
      Item group = new_item(static_cast<Id>(100 + i), std::nullopt, Shape::Group, {});
      group.content = Group{{share(std::move(item))}};
      group.xf = Affine::translate(1, 0);
      item = std::move(group);
    }
    return item;
  };
  EXPECT_EQ(item_visual_bounds(nested(32)), (Rect{32, 0, 42, 10}));
  EXPECT_EQ(item_visual_bounds(nested(33)), std::nullopt);
}

TEST(SmartGuides, EqualSpacing) {
  struct Case {
    std::vector<Rect> extra;
    double x0;  // of the moving 50-point rectangle
    double dx;
  };
  // A at 0..50 and B at 70..120 leave a gap of 20.
  const Case cases[] = {
      {{}, 139, 1},                                            // 19 right of B
      {{}, 137, 0},                                            // 17: beyond the zone
      {{{130, 100, 145, 150}}, 139, 0},                        // an item straddles the left edge
      {{{125, 100, 139, 150}}, 139, 0},                        // or touches it
      {{{130, 100, 145, 150}, {210, 100, 260, 150}}, 139, 1},  // the right side still matches
      {{{208, 100, 258, 150}}, 139, 1},                        // both sides 19: the left wins the tie
      {{{150, 400, 200, 450}}, 139, 1},                        // an item outside the band does not count
  };
  for (const Case& c : cases) {
    test::ToolWorld world(test::tool_document());
    test::add_rect(world.doc, {0, 100, 50, 150});
    test::add_rect(world.doc, {70, 100, 120, 150});
    for (const Rect& r : c.extra) test::add_rect(world.doc, r);
    const ToolContext ctx = snap_context(world, {.smart = true, .edges = false, .centers = false}, 2);
    const SnapOutcome out = snap_rect(ctx, rect_query({c.x0, 100, c.x0 + 50, 150}, kAllEdges, kNoEdges));
    EXPECT_DOUBLE_EQ(out.dx, c.dx) << &c - cases;
  }
}

TEST(SmartGuides, EqualSpacingMarksEveryEqualGap) {
  struct Case {
    int axis;
    Unit unit;
    const char* text;
  };
  const Case cases[] = {{0, Unit::Points, "20 pt"}, {1, Unit::Millimeters, "7.056 mm"}};
  for (const Case& c : cases) {
    // Along y the same row stands on end.
    auto on_axis = [&](Rect r) { return c.axis == 0 ? r : Rect{r.y0, r.x0, r.y1, r.x1}; };
    auto at = [&](Point p) { return c.axis == 0 ? p : Point{p.y, p.x}; };
    test::ToolWorld world(test::tool_document());
    test::add_rect(world.doc, on_axis({0, 100, 50, 150}));
    test::add_rect(world.doc, on_axis({70, 100, 120, 150}));
    world.relayout();
    ToolContext ctx = snap_context(world, {.smart = true});
    ctx.snap.units = static_cast<std::uint8_t>(c.unit);
    const SnapEdges along = kAllEdges;
    const SnapOutcome out =
        snap_rect(ctx, rect_query(on_axis({139, 100, 189, 150}), c.axis == 0 ? along : kNoEdges,
                                  c.axis == 1 ? along : kNoEdges));
    EXPECT_DOUBLE_EQ(c.axis == 0 ? out.dx : out.dy, 1);
    // The moved rectangle's gap first, then the gaps between items.
    const overlay::Measure want[] = {{c.text, world.canvas(at({120, 125})), world.canvas(at({140, 125}))},
                                     {c.text, world.canvas(at({50, 125})), world.canvas(at({70, 125}))}};
    ASSERT_EQ(out.overlays.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
      const auto& got = std::get<overlay::Measure>(out.overlays[i]);
      EXPECT_EQ(got.text, want[i].text);
      EXPECT_EQ(got.a, want[i].a);
      EXPECT_EQ(got.b, want[i].b);
    }
  }
}

TEST(SmartGuides, EqualSize) {
  struct Case {
    SnapEdges edges;
    bool list_moving;
    double wanted;
    std::optional<double> change;
    double dx;
  };
  // A 40 × 100 item; the moving item itself is 99.5 wide.
  const Case cases[] = {
      {kEndEdge, true, 99, 1, 1},               // a width matches a height
      {kStartEdge, true, 99, 1, -1},            // the start edge moves the other way
      {{true, false, true}, true, 99, 1, 0.5},  // both edges: half each
      {kAllEdges, true, 99, 1, 1},              //
      {kEndEdge, false, 99, 0.5, 0.5},          // unlisted, it attracts itself
      {kEndEdge, true, 97.5, {}, 0},            // beyond the zone
      {kEndEdge, true, test::kNaN, {}, 0},      //
  };
  test::ToolWorld world(test::tool_document());
  test::add_rect(world.doc, {300, 300, 340, 400});
  const Id moving = test::add_rect(world.doc, {10, 10, 109.5, 50});
  world.relayout();
  const std::vector<Id> ids{moving};
  const ToolContext ctx = snap_context(world, {.smart = true, .edges = false, .centers = false}, 2);
  for (const Case& c : cases) {
    SnapQuery q = rect_query({10, 10, 109, 50}, c.edges, kNoEdges, SnapMode::Resize,
                             c.list_moving ? std::span<const Id>(ids) : std::span<const Id>());
    q.wanted_width = c.wanted;
    const SnapOutcome out = snap_rect(ctx, q);
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(out.width_change, c.change);
    EXPECT_DOUBLE_EQ(out.dx, c.dx);
    EXPECT_FALSE(out.height_change.has_value());
  }

  // The feedback: the matched side along the far edge, and its size.
  SnapQuery q = rect_query({10, 10, 109, 50}, kEndEdge, kNoEdges, SnapMode::Draw, ids);
  q.wanted_width = 99;
  const SnapOutcome out = snap_rect(ctx, q);
  ASSERT_EQ(out.overlays.size(), 2u);
  const auto& side = std::get<overlay::SnapLine>(out.overlays[0]);
  EXPECT_EQ(side.a, world.canvas({10, 50}));
  EXPECT_EQ(side.b, world.canvas({110, 50}));
  const auto& label = std::get<overlay::Label>(out.overlays[1]);
  EXPECT_EQ(label.text, "100 pt");
  EXPECT_EQ(label.at, world.canvas({109, 50}));

  // Heights match widths too; move mode never matches sizes.
  q = rect_query({10, 10, 109, 49}, kNoEdges, kEndEdge, SnapMode::Resize, ids);
  q.wanted_height = 39;
  EXPECT_EQ(snap_rect(ctx, q).height_change, 1);
  q.mode = SnapMode::Move;
  EXPECT_EQ(snap_rect(ctx, q).height_change, std::nullopt);
}

TEST(SmartGuides, RotationSnapsToItemAngles) {
  struct Case {
    double item_angle;
    double angle;
    double radius;
    std::optional<double> snapped;
    const char* label;
    bool hidden = false;
    bool listed = false;
  };
  // A radius of 100 and a zone of 4 points: atan(0.04) ≈ 2.29 degrees.
  const Case cases[] = {
      {30, 28.5, 100, 30, "30"},
      {30, 27.6, 100, {}, ""},
      {30, 32.2, 100, 30, "30"},
      {30, 389, 100, 30, "30"},            // 359 degrees away is 1 away
      {-180, 179, 100, 180, "180"},        // -180 counts as 180
      {37.5, 37, 100, 37.5, "37.5"},       //
      {30, 29, 0.5, {}, ""},               // too close to the centre
      {30, test::kNaN, 100, {}, ""},       //
      {30, 29, test::kNaN, {}, ""},        //
      {30, 29, 100, {}, "", true},         // hidden
      {30, 29, 100, {}, "", false, true},  // the item being rotated
  };
  for (const Case& c : cases) {
    test::ToolWorld world(test::tool_document());
    const Id id = test::add_rect(world.doc, {100, 100, 200, 200});
    Item& item = item_mut(world.doc, id);
    item.xf = rotation(c.item_angle);
    item.hidden = c.hidden;
    world.relayout();
    const std::vector<Id> ids{id};
    SnapQuery q = rect_query({0, 0, 1, 1}, kNoEdges, kNoEdges, SnapMode::Rotate,
                             c.listed ? std::span<const Id>(ids) : std::span<const Id>());
    q.angle = c.angle;
    q.radius = c.radius;
    q.label_point = {50, 60};
    const SnapOutcome out = snap_rect(snap_context(world, {.smart = true}), q);
    SCOPED_TRACE(testing::Message() << "item " << c.item_angle << " query " << c.angle);
    if (!c.snapped) {
      EXPECT_EQ(out.kind, SnapOutcome::Kind::Offsets);
      EXPECT_TRUE(out.overlays.empty());
      continue;
    }
    EXPECT_EQ(out.kind, SnapOutcome::Kind::Angle);
    EXPECT_NEAR(out.angle, *c.snapped, 1e-9);
    EXPECT_EQ(out.dx, 0);
    ASSERT_EQ(out.overlays.size(), 1u);
    const auto& label = std::get<overlay::Label>(out.overlays[0]);
    EXPECT_EQ(label.text, c.label);
    EXPECT_EQ(label.at, world.canvas({50, 60}));
  }
}

TEST(SmartGuides, RotationSeesGroupMembersAndNeedsSmartDimensions) {
  test::ToolWorld world(test::tool_document());
  std::vector<Id> members;
  const Id group = add_group(world.doc, {{0, 0, 10, 10}}, rotation(10), &members);
  Item& g = item_mut(world.doc, group);
  Item member = *std::get<Group>(g.content).items[0];
  member.xf = rotation(45);
  std::get<Group>(g.content).items[0] = share(std::move(member));
  world.relayout();
  const std::vector<Id> ids{group};

  SnapQuery q = rect_query({0, 0, 1, 1}, kNoEdges, kNoEdges, SnapMode::Rotate);
  q.angle = 54;
  q.radius = 100;
  const ToolContext ctx = snap_context(world, {.smart = true});
  EXPECT_NEAR(snap_rect(ctx, q).angle, 55, 1e-9);  // the member's angle on the page
  q.angle = 11;
  EXPECT_NEAR(snap_rect(ctx, q).angle, 10, 1e-9);  // the group's own
  q.ids = ids;                                     // a moving group's members move with it
  EXPECT_EQ(snap_rect(ctx, q).kind, SnapOutcome::Kind::Offsets);
  q.angle = 54;
  EXPECT_EQ(snap_rect(ctx, q).kind, SnapOutcome::Kind::Offsets);
  q.ids = {};
  EXPECT_EQ(snap_rect(snap_context(world, {.smart = true, .dimensions = false}), q).kind,
            SnapOutcome::Kind::Offsets);
}

TEST(SmartGuides, ParentItemsShownOnDocumentPages) {
  struct Case {
    std::size_t parent_page;  // where the parent item lies: 0 left, 1 right
    std::size_t doc_page;     // the document page queried near
    bool overridden, show, parents_on_canvas;
    bool snaps;
  };
  const Case cases[] = {
      {0, 0, false, true, false, true},    // a left page shows the parent's left page
      {1, 1, false, true, false, true},    // a right page its right page
      {1, 0, false, true, false, false},   //
      {0, 0, true, true, false, false},    // overridden on the page
      {0, 0, false, false, false, false},  // parent items hidden on the page
      {0, 0, false, true, true, false},    // the canvas shows the parent spreads
  };
  for (const Case& c : cases) {
    test::ToolWorld world(test::tool_document(3, 400, 600, true));
    const double parent_x = world.doc.parents[0]->pages[c.parent_page].x;
    const Id parent_item = test::add_parent_rect(world.doc, {parent_x + 100, 0, parent_x + 150, 50});
    Page& page = test::page_mut(world.doc, 1, c.doc_page);
    if (c.overridden) page.overridden.push_back(parent_item);
    page.showParentItems = c.show;
    world.parents = c.parents_on_canvas;
    world.relayout();
    const double x = world.doc.spreads[1]->pages[c.doc_page].x + 101;
    const SnapQuery q = rect_query({x, 300, x, 300}, kStartEdge, kNoEdges, SnapMode::Move, {}, 1);
    EXPECT_EQ(snap_rect(snap_context(world, {.smart = true}), q).dx, c.snaps ? -1 : 0) << &c - cases;
  }
}

TEST(SmartGuides, SelectionRotationAngle) {
  struct Case {
    std::optional<Affine> xf;  // none: select an id that is not there
    std::optional<double> angle;
  };
  const Case cases[] = {
      {rotation(30), 30},
      {Affine{-1, 0, 0, -1, 0, 0}, 180},
      {Affine{0, 0, 0, 0, 0, 0}, 0},  // degenerate
      {Affine{test::kNaN, 0, 0, 1, 0, 0}, std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    test::ToolWorld world(test::tool_document());
    const Id id = test::add_rect(world.doc, {0, 0, 10, 10});
    if (c.xf) item_mut(world.doc, id).xf = *c.xf;
    world.selection.items = {c.xf ? id : Id{987654}};
    const std::optional<double> got = selection_rotation_angle(world.ctx());
    ASSERT_EQ(got.has_value(), c.angle.has_value()) << &c - cases;
    if (got) {
      EXPECT_NEAR(*got, *c.angle, 1e-9);
    }
  }
  test::ToolWorld empty(test::tool_document());
  EXPECT_FALSE(selection_rotation_angle(empty.ctx()).has_value());
}

TEST(SmartGuides, SizeFeedbackFollowsTheFinalRectangle) {
  const Affine place = Affine::translate(1000, 0);
  const overlay::Label other{"100 pt", {0, 0}};
  // The snapper drew (10, 50)–(110, 50) for an end edge grown by 1.
  const OverlayShapes drawn{other, overlay::SnapLine{{1010, 50}, {1110, 50}}};
  OverlayShapes shapes = drawn;
  update_size_overlays(shapes, place, {10, 10, 109, 50}, {10, 10, 112, 60}, kEndEdge, kNoEdges, 1.0,
                       std::nullopt);
  ASSERT_EQ(shapes.size(), 2u);
  const auto& moved = std::get<overlay::SnapLine>(shapes[1]);
  EXPECT_EQ(moved.a, (Point{1010, 60}));
  EXPECT_EQ(moved.b, (Point{1112, 60}));

  shapes = {other};
  update_size_overlays(shapes, place, {10, 10, 109, 50}, {10, 10, 112, 60}, kEndEdge, kNoEdges, 1.0,
                       std::nullopt);
  EXPECT_EQ(shapes.size(), 2u);  // nothing to move: a new line
  shapes = drawn;
  update_size_overlays(shapes, place, {10, 10, 109, 50}, {10, 10, test::kNaN, 60}, kEndEdge, kNoEdges, 1.0,
                       std::nullopt);
  EXPECT_EQ(std::get<overlay::SnapLine>(shapes[1]).b, (Point{1110, 50}));

  // The line tool: the equal-length line from the old end runs from the
  // line's start to its new end.
  shapes = {overlay::SnapLine{{1101, 0}, {1100, 0}}};
  replace_size_overlay(shapes, place, {0, 0}, {100, 0}, {101, 0}, 1.0);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(std::get<overlay::SnapLine>(shapes[0]).a, (Point{1000, 0}));
  EXPECT_EQ(std::get<overlay::SnapLine>(shapes[0]).b, (Point{1101, 0}));
  replace_size_overlay(shapes, place, {0, 0}, {100, 0}, {101, 0}, test::kNaN);
  EXPECT_EQ(shapes.size(), 1u);
}

}  // namespace
}  // namespace pm
