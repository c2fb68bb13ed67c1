// Colour conversion and item geometry shared by the canvas overlays.

#include "ui/canvas/overlays/overlay_common.h"

#include <gtest/gtest.h>

#include "doc/edit/doc_geometry.h"
#include "overlay_test_fixtures.h"

namespace pm::overlay {
namespace {

using testing::add_rect;
using testing::plain_document;
using testing::view_at;

TEST(OverlayColors, PremultipliedBecomeStraightInOnePlace) {
  struct Case {
    CanvasColor in;
    ImU32 out;
  };
  const Case cases[] = {
      {{74, 227, 255, 255}, IM_COL32(74, 227, 255, 255)},    // opaque: unchanged
      {{99, 13, 13, 110}, IM_COL32(230, 30, 30, 110)},       // the flattener's red
      {{170, 170, 170, 170}, IM_COL32(255, 255, 255, 170)},  // the centre rings
      {{0, 0, 0, 0}, IM_COL32(0, 0, 0, 0)},
      {{200, 0, 0, 100}, IM_COL32(255, 0, 0, 100)},  // out of range clamps instead of wrapping
  };
  for (const Case& c : cases) EXPECT_EQ(to_imgui(c.in), c.out) << int(c.in.r) << "," << int(c.in.a);
  EXPECT_EQ(at_percent({173, 216, 230}, 75), (CanvasColor{130, 162, 173, 191}));
  EXPECT_EQ(at_percent({173, 216, 230}, 80), (CanvasColor{138, 173, 184, 204}));
}

TEST(OverlayOutline, PolylinesFollowPathGroupPlacementAndView) {
  Document doc = plain_document();
  const Id rect = add_rect(doc, {10, 10, 50, 30});
  const OverlayView view = view_at(2, 100, 100);

  std::optional<Affine> parent = item_parent_transform(doc, {}, rect);
  ASSERT_TRUE(parent.has_value());
  auto outline = item_screen_outline(*item_by_id(doc, rect), view, *parent);
  ASSERT_EQ(outline.size(), 1u);
  ASSERT_EQ(outline[0].size(), 5u);
  EXPECT_EQ(outline[0][0].x, 120.0f);
  EXPECT_EQ(outline[0][0].y, 120.0f);
  EXPECT_EQ(outline[0][4].x, outline[0][0].x);
  EXPECT_EQ(outline[0][4].y, outline[0][0].y);

  EXPECT_FALSE(item_parent_transform(doc, {}, 999999).has_value());

  Item empty = new_item(1, std::nullopt, Shape::Rectangle, PathData{});
  EXPECT_TRUE(item_screen_outline(empty, view, Affine{}).empty());
  Item lone =
      new_item(2, std::nullopt, Shape::Rectangle, PathData{{SubPath{{Anchor::corner({5, 5})}, false}}});
  EXPECT_TRUE(item_screen_outline(lone, view, Affine{}).empty());
}

TEST(OverlayOutline, ItemInsideARotatedGroupOnAPlacedSpread) {
  Document doc = plain_document();
  const Id member = issue_id(doc);
  Item inner = new_item(member, doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 10, 10}));
  Item group = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, PathData{});
  group.content = Group{{share(inner)}};
  group.xf = Affine{0, 1, -1, 0, 100, 0};  // a quarter turn, then 100 to the right
  ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(group)).has_value());

  const SpreadPlacement placement{SpreadRef{SpreadList::Doc, 0}, Affine::translate(0, 500), {}, 0};
  std::optional<Affine> parent = item_parent_transform(doc, std::span(&placement, 1), member);
  ASSERT_TRUE(parent.has_value());
  // The member's (10, 0) turns to (0, 10), moves to (100, 10), then down by 500.
  Point p = parent->apply({10, 0});
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.y, 510, 1e-9);
  // A quarter-turned view turns the outline once more.
  OverlayView view = view_at(1, 0, 0);
  view.layout_to_screen = Affine{0, 1, -1, 0, 1000, 0};
  auto outline = item_screen_outline(*item_by_id(doc, member), view, *parent);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_NEAR(outline[0][1].x, 1000 - 510, 1e-3);
  EXPECT_NEAR(outline[0][1].y, 100, 1e-3);
}

TEST(OverlayView, CullingMeetsTheVisibleArea) {
  OverlayView view = view_at(1, 0, 0);
  view.visible = {0, 0, 100, 100};
  Item near = new_item(1, std::nullopt, Shape::Rectangle, rect_path({90, 90, 120, 120}));
  Item far = new_item(2, std::nullopt, Shape::Rectangle, rect_path({500, 500, 520, 520}));
  EXPECT_TRUE(item_visible(near, view, Affine{}));
  EXPECT_FALSE(item_visible(far, view, Affine{}));
  EXPECT_TRUE(item_visible(far, view, Affine::translate(-450, -450)));
}

}  // namespace
}  // namespace pm::overlay
