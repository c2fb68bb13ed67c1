// Selected story text in inverse video: the rasterised bars and glyphs, and
// the texture kept while its key holds.

#include <gtest/gtest.h>

#include <cstdint>

#include "compose/compose_cache.h"
#include "overlay_test_fixtures.h"
#include "ui/canvas/overlays/inverse_selection.h"

namespace pm::overlay {
namespace {

using testing::add_text_frame;
using testing::OverlayCanvas;
using testing::plain_document;
using testing::view_at;

struct InverseScene {
  Document doc = plain_document();
  ComposeCache cache;
  Id frame = 0, story = 0;
  CanvasLayout layout;
  InverseScene() {
    std::tie(frame, story) = add_text_frame(doc, {20, 20, 380, 280}, "Hello world");
    layout = layout_spreads(doc, false);
  }
  Shared<ComposedStory> composed() { return compose_story_cached(cache, doc, story); }
};

TEST(OverlayInverse, BlackBarWithWhiteGlyphs) {
  InverseScene s;
  auto composed = s.composed();
  auto frames = collect_highlight(s.doc, s.layout.placements, *composed, 0, 5);
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].bars.size(), 1u);
  EXPECT_EQ(frames[0].glyphs.size(), 5u);

  // Four pixels per point over the bar's own box.
  const auto& bar = frames[0].bars[0];
  Rect box = transformed_box(frames[0].text_to_layout, {bar[0].x, bar[0].y, bar[2].x, bar[2].y});
  const double scale = 4;
  const std::uint32_t w = std::uint32_t(std::ceil(box.width() * scale)),
                      h = std::uint32_t(std::ceil(box.height() * scale));
  Affine to_pixels = affine_multiply(Affine::scale(scale, scale), Affine::translate(-box.x0, -box.y0));
  Pixmap pixels = render_inverse_selection(s.doc, *composed, frames, to_pixels, w, h);
  std::size_t black = 0, white = 0;
  for (std::size_t i = 0; i + 3 < pixels.pixels.size(); i += 4) {
    const auto* p = pixels.pixels.data() + i;
    if (p[3] == 255 && p[0] == 0 && p[1] == 0 && p[2] == 0) ++black;
    if (p[3] == 255 && p[0] > 180 && p[1] > 180 && p[2] > 180) ++white;
  }
  EXPECT_GT(black, std::size_t(w) * h / 2);  // mostly bar
  EXPECT_GT(white, std::size_t(20));         // black glyphs turned light
  // The bar's edges lie on pixels: the top-left pixel is fully covered.
  EXPECT_EQ(pixels.pixels[3], 255);

  // A glyph whose fill is "[None]" leaves only the bar.
  Story none = *s.doc.stories.at(s.story);
  for (CharRun& run : none.chars.mut()) run.format.over.fill = "[None]";
  s.doc.stories[s.story] = share(std::move(none));
  auto plain = s.composed();
  Pixmap bare = render_inverse_selection(
      s.doc, *plain, collect_highlight(s.doc, s.layout.placements, *plain, 0, 5), to_pixels, w, h);
  std::size_t bare_white = 0;
  for (std::size_t i = 0; i + 3 < bare.pixels.size(); i += 4) bare_white += bare.pixels[i] > 180;
  EXPECT_EQ(bare_white, 0u);
}

TEST(OverlayInverse, TextureKeptUntilTheKeyChanges) {
  OverlayCanvas canvas;
  InverseScene s;
  std::uintptr_t next = 1;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
  InverseSelectionContext context;
  context.load = [&](std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& rgba) {
    EXPECT_EQ(rgba.size(), std::size_t(w) * h * 4);
    sizes.emplace_back(w, h);
    return reinterpret_cast<ImTextureID>(next++);
  };
  int released = 0;
  context.release = [&](ImTextureID) { ++released; };
  TextSelection sel;
  sel.ref = text_ref_story(s.story);
  sel.anchor = 0;
  sel.focus = 5;
  auto composed = s.composed();
  auto paint = [&](const OverlayView& view) {
    paint_inverse_selection(canvas.list(), s.doc, s.layout.placements, view, *composed, sel, context);
  };
  paint(view_at(1));
  paint(view_at(1));
  EXPECT_EQ(context.renders, 1u);
  paint(view_at(1, 721, 60));  // panned by one pixel
  EXPECT_EQ(context.renders, 2u);
  EXPECT_EQ(released, 1);
  sel.focus = 4;
  paint(view_at(1, 721, 60));
  EXPECT_EQ(context.renders, 3u);

  // Huge zoom: the texture stops at 8192 device pixels a side.
  auto frames = collect_highlight(s.doc, s.layout.placements, *composed, 0, 4);
  ASSERT_EQ(frames.size(), 1u);
  const auto& bar = frames[0].bars[0];
  Rect box = transformed_box(frames[0].text_to_layout, {bar[0].x, bar[0].y, bar[2].x, bar[2].y});
  OverlayView huge = view_at(400, -400 * box.x0, -100 - 400 * box.y0);
  huge.visible = {-1e7f, 0, 1e7f, 50};
  paint(huge);
  EXPECT_EQ(sizes.back().first, 8192u);

  // A collapsed selection or a part wholly off screen: nothing.
  const std::uint64_t before = context.renders;
  OverlayView away = view_at(1, 5000, 5000);
  paint(away);
  sel.focus = sel.anchor;
  paint(view_at(1));
  EXPECT_EQ(context.renders, before);
}

}  // namespace
}  // namespace pm::overlay
