// The flattener preview's highlight.

#include <gtest/gtest.h>

#include "overlay_test_fixtures.h"
#include "ui/canvas/overlays/transparency.h"

namespace pm::overlay {
namespace {

using testing::add_rect;
using testing::mutable_item;
using testing::OverlayCanvas;
using testing::plain_document;
using testing::view_at;

constexpr CanvasColor kHighlight{99, 13, 13, 110};

TEST(OverlayTransparency, ShadowAndGlowGrowTheBox) {
  Item item = new_item(1, std::nullopt, Shape::Rectangle, rect_path({0, 0, 10, 10}));
  EXPECT_DOUBLE_EQ(transparency_margin(item), 0);
  item.effects.dropShadow.on = true;
  item.effects.dropShadow.distance = 5;
  item.effects.dropShadow.size = 10;
  EXPECT_DOUBLE_EQ(transparency_margin(item), 22);
  item.effects.dropShadow.distance = 0;
  item.effects.dropShadow.size = 5;
  item.effects.outerGlow.on = true;
  item.effects.outerGlow.size = 10;
  EXPECT_DOUBLE_EQ(transparency_margin(item), 17);
}

TEST(OverlayTransparency, WhichItemsAreHighlighted) {
  OverlayCanvas canvas;
  Document doc = plain_document();
  const Id a = add_rect(doc, {10, 10, 50, 50});
  const Id b = add_rect(doc, {100, 10, 150, 50});
  OverlayOptions options;
  options.flattenerPreview = true;
  auto draw = [&](const OverlayOptions& o) {
    canvas.reset();
    CanvasLayout layout = layout_spreads(doc, false);
    draw_transparency_highlight(canvas.list(), doc, layout.placements, view_at(1), o);
    return canvas.quads(kHighlight);
  };
  EXPECT_EQ(draw(options), 0u);
  mutable_item(doc, a).opacity = 0.99f;
  EXPECT_EQ(draw(options), 1u);
  mutable_item(doc, b).blend = BlendMode::Multiply;
  EXPECT_EQ(draw(options), 2u);
  mutable_item(doc, b).hidden = true;
  EXPECT_EQ(draw(options), 1u);
  OverlayOptions preview = options;
  preview.screenMode = ScreenMode::Preview;
  EXPECT_EQ(draw(preview), 0u);
  OverlayOptions off;
  EXPECT_EQ(draw(off), 0u);

  // A group with one translucent member: one box over the whole group.
  Item m1 = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 100, 10, 110}));
  Item m2 = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({90, 100, 100, 110}));
  m2.opacity = 0.5f;
  Item group = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, PathData{});
  group.content = Group{{share(m1), share(m2)}};
  ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(group)).has_value());
  EXPECT_EQ(draw(options), 2u);
  float widest = 0;
  for (int i = 0; i + 3 < canvas.list().VtxBuffer.Size; i += 4)
    widest = std::max(widest, canvas.list().VtxBuffer[i + 2].pos.x - canvas.list().VtxBuffer[i].pos.x);
  EXPECT_FLOAT_EQ(widest, 100);
}

}  // namespace
}  // namespace pm::overlay
