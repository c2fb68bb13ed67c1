#include "tools/lib/services.h"

#include <gtest/gtest.h>

#include <cmath>

#include "doc/edit/doc_items.h"
#include "geom/shapes.h"
#include "tool_fixtures.h"

namespace pm {
namespace {

// Puts two rectangles into a group moved by (dx, dy); answers the group's id.
Id add_group(Document& doc, Rect a, Rect b, double dx, double dy, std::size_t spread, Id* member) {
  const Id layer = doc.layers.front().id;
  Item group = new_item(issue_id(doc), layer, Shape::Rectangle, {});
  Group members;
  *member = issue_id(doc);
  members.items.push_back(share(new_item(*member, layer, Shape::Rectangle, rect_path(a))));
  members.items.push_back(share(new_item(issue_id(doc), layer, Shape::Rectangle, rect_path(b))));
  group.content = std::move(members);
  group.xf = Affine::translate(dx, dy);
  const Id id = group.id;
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, spread, std::move(group)).has_value());
  return id;
}

TEST(ToolServices, RectAndPointJson) {
  EXPECT_EQ(rect_to_json({1, 2.5, 3, 4}), json::Value(json::Array{1.0, 2.5, 3.0, 4.0}));
  EXPECT_EQ(rect_to_json({NAN, INFINITY, -INFINITY, 4}),
            json::Value(json::Array{json::Value(), json::Value(), json::Value(), 4.0}));
  EXPECT_EQ(point_to_json({NAN, 7}), json::Value(json::Array{json::Value(), 7.0}));
}

TEST(ToolServices, TransformsAndBoundsOnTheCanvas) {
  test::ToolWorld world(test::tool_document(2));
  const Id top = test::add_rect(world.doc, {10, 20, 110, 70}, 0);
  Id member = 0;
  const Id group = add_group(world.doc, {0, 0, 10, 10}, {20, 0, 30, 10}, 100, 50, 1, &member);
  world.relayout();
  const ToolContext ctx = world.ctx();

  // Spread 1 starts 672 points down and is centred on x = 0.
  const Point origin1 = world.canvas({0, 0}, 1);
  EXPECT_EQ(item_canvas_transform(ctx, top), world.layout.placements[0].transform);
  EXPECT_EQ(item_canvas_transform(ctx, group), world.layout.placements[1].transform);
  const std::optional<Affine> inner = item_canvas_transform(ctx, member);
  ASSERT_TRUE(inner.has_value());
  EXPECT_EQ(inner->apply({0, 0}), (Point{origin1.x + 100, origin1.y + 50}));
  EXPECT_FALSE(item_canvas_transform(ctx, 999999).has_value());

  const Point a = world.canvas({10, 20}, 0);
  const struct {
    std::vector<Id> selected;
    std::optional<Rect> bounds;
  } cases[] = {
      {{top}, Rect{a.x, a.y, a.x + 100, a.y + 50}},
      {{999999, member}, Rect{origin1.x + 100, origin1.y + 50, origin1.x + 110, origin1.y + 60}},
      {{top, group}, Rect{a.x, a.y, origin1.x + 130, origin1.y + 60}},
      {{999999}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    world.selection.items = c.selected;
    EXPECT_EQ(selection_canvas_bounds(world.ctx()), c.bounds) << c.selected.size();
    EXPECT_EQ(selection_visual_bounds(world.ctx()).has_value(), c.bounds.has_value()) << c.selected.size();
  }
}

TEST(ToolServices, ItemUnderAPoint) {
  test::ToolWorld world(test::tool_document(1));
  const Id low = test::add_rect(world.doc, {0, 0, 100, 100});
  const Id high = test::add_rect(world.doc, {50, 50, 150, 150});
  world.relayout();
  const struct {
    Point at;  // spread coordinates
    double zoom;
    std::optional<Id> item;
  } cases[] = {
      {{20, 20}, 1, low},
      {{75, 75}, 1, high},
      {{300, 300}, 1, std::nullopt},
      {{153, 100}, 1, high},  // within 4 pixels of the edge
      {{153, 100}, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    world.zoom = c.zoom;
    const Point p = world.canvas(c.at);
    const std::optional<ToolHit> hit = tool_item_at(world.ctx(), p.x, p.y);
    ASSERT_EQ(hit.has_value(), c.item.has_value()) << c.at.x << "," << c.at.y << " zoom " << c.zoom;
    if (hit) {
      EXPECT_EQ(hit->item, *c.item);
      EXPECT_EQ(hit->spread, (SpreadRef{SpreadList::Doc, 0}));
    }
  }
}

TEST(ToolServices, ItemUnderAPointOnAParentSpread) {
  test::ToolWorld world(test::tool_document(1));
  const Id below = test::add_parent_rect(world.doc, {0, 0, 100, 100});
  test::add_parent_rect(world.doc, {0, 0, 100, 100}, /*locked=*/true);
  world.parents = true;
  world.relayout();
  const Point p = world.layout.placements[0].transform.apply({50, 50});
  const std::optional<ToolHit> hit = tool_item_at(world.ctx(), p.x, p.y);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->item, below);
  EXPECT_EQ(hit->spread, (SpreadRef{SpreadList::Parent, 0}));
}

TEST(ToolServices, ParentItemUnderAPoint) {
  test::ToolWorld world(test::tool_document(3, 400, 600, /*facing=*/true));
  ASSERT_EQ(world.doc.parents.front()->pages.size(), 2u);
  const double right_parent_x = world.doc.parents.front()->pages.back().x;
  const Id on_left = test::add_parent_rect(world.doc, {10, 10, 100, 100});
  const Id on_right = test::add_parent_rect(world.doc, {right_parent_x + 10, 10, right_parent_x + 100, 100});
  test::add_parent_rect(world.doc, {10, 200, 100, 300}, /*locked=*/true);
  world.relayout();

  // Page 0 is a lone right page; pages 1 and 2 face each other.
  const auto page_point = [&](std::size_t spread, std::size_t page, Point at) {
    return world.canvas({world.doc.spreads[spread]->pages[page].x + at.x, at.y}, spread);
  };
  const struct {
    std::size_t spread, page;
    Point at;  // from the page's top-left corner
    std::optional<ParentHit> hit;
  } cases[] = {
      {0, 0, {50, 50}, ParentHit{0, on_right}}, {1, 0, {50, 50}, ParentHit{1, on_left}},
      {1, 1, {50, 50}, ParentHit{2, on_right}}, {1, 0, {50, 250}, std::nullopt},  // locked
      {1, 0, {300, 300}, std::nullopt},
  };
  for (const auto& c : cases) {
    const Point p = page_point(c.spread, c.page, c.at);
    const std::optional<ParentHit> hit = parent_item_at(world.ctx(), p.x, p.y);
    ASSERT_EQ(hit.has_value(), c.hit.has_value()) << c.spread << "/" << c.page;
    if (hit) {
      EXPECT_EQ(hit->page, c.hit->page);
      EXPECT_EQ(hit->item, c.hit->item);
    }
  }

  // A page that overrides the item no longer offers it.
  make_mut(world.doc.spreads[1]).pages[0].overridden.push_back(on_left);
  const Point p = page_point(1, 0, {50, 50});
  EXPECT_FALSE(parent_item_at(world.ctx(), p.x, p.y).has_value());
  // Nothing on a parent spread itself, nor without spreads.
  world.parents = true;
  world.relayout();
  EXPECT_FALSE(parent_item_at(world.ctx(), 0, 50).has_value());
  world.doc.spreads.clear();
  world.doc.parents.clear();
  world.relayout();
  EXPECT_FALSE(parent_item_at(world.ctx(), 0, 50).has_value());
  EXPECT_FALSE(tool_item_at(world.ctx(), 0, 50).has_value());
}

}  // namespace
}  // namespace pm
