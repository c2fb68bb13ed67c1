#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "images/image_cache.h"
#include "images/paint.h"

namespace pm {
namespace {

ImageLevel blank(std::uint16_t w, std::uint16_t h) {
  return share(PaintImage{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 0), true});
}

ImageSource png_source(std::uint32_t w, std::uint32_t h) {
  return share(test::make_png(w, h, 8, 0, test::Buf(std::size_t{w} * h, 0x40)));
}

TEST(ImageCache, LevelForScale) {
  struct Case {
    std::uint32_t w, h;
    double natural, scale;
    std::uint16_t want_width;
  };
  const Case cases[] = {
      {4000, 3000, 400, 1.0, 500},      // density 10: level 3 (1.25 a point), not level 4 (0.625)
      {100, 60, 1, 0.001, 100},         // less than 65 high: never halved
      {4000, 200, 4000, 0.0001, 1000},  // halving stops once a level is under 65 high
  };
  for (const Case& c : cases) {
    ImageCache cache(805306368, 603979776);
    ImageSource src = png_source(c.w, c.h);
    auto level = cache.level_for_scale(src, 0, c.natural, c.scale);
    ASSERT_TRUE(level);
    EXPECT_EQ((*level)->width, c.want_width) << c.w;
  }
}

TEST(ImageCache, EvictionFailuresAndIdentity) {
  // 10 × 10 rasters are 400 bytes; the budget is 2000 down to 1000.
  ImageCache cache(2000, 1000);
  std::vector<ImageSource> sources;
  for (int i = 0; i < 5; ++i) {
    sources.push_back(share(test::Buf{static_cast<std::uint8_t>(i)}));
    cache.store(sources.back(), 0, 0, blank(10, 10));
  }
  EXPECT_EQ(cache.byte_count(), 2000u);
  ASSERT_TRUE(cache.lookup(sources[0], 0, 0));  // 0 becomes the most recent
  auto big = share(test::Buf{9});
  cache.store(big, 0, 0, blank(30, 30));  // 3600 bytes alone: stays, everything else goes
  EXPECT_TRUE(cache.lookup(big, 0, 0));
  EXPECT_EQ(cache.byte_count(), 3600u);
  EXPECT_EQ(cache.entry_count(), 1u);
  // Least recently used first: with room for some, the older ones leave.
  ImageCache lru(2000, 1200);
  for (int i = 0; i < 5; ++i) lru.store(sources[static_cast<std::size_t>(i)], 0, 0, blank(10, 10));
  (void)lru.lookup(sources[0], 0, 0);
  lru.store(sources[0], 1, 0, blank(10, 10));  // 2400 bytes: evict down to 1200
  EXPECT_TRUE(lru.lookup(sources[0], 0, 0));
  EXPECT_TRUE(lru.lookup(sources[0], 1, 0));
  EXPECT_TRUE(lru.lookup(sources[4], 0, 0));
  EXPECT_FALSE(lru.lookup(sources[1], 0, 0));
  EXPECT_EQ(lru.byte_count(), 1200u);

  // Undecodable bytes are tried once; identical bytes in another buffer are
  // another source.
  ImageCache c2(805306368, 603979776);
  auto junk = share(test::Buf{'n', 'o', 'p', 'e'});
  EXPECT_FALSE(c2.decoded(junk, 0));
  EXPECT_FALSE(c2.decoded(junk, 0));
  ImageSource a = png_source(4, 4), b = share(test::Buf(*a));
  auto la = c2.decoded(a, 0), lb = c2.decoded(b, 0);
  ASSERT_TRUE(la && lb);
  EXPECT_FALSE(same(*la, *lb));
  EXPECT_TRUE(same(*c2.decoded(a, 0), *la));
  // An entry holds its source: dropping the caller's reference cannot free
  // the address for a new buffer while the entry lives.
  std::weak_ptr<const std::vector<std::uint8_t>> weak = a;
  a.reset();
  EXPECT_FALSE(weak.expired());
}

TEST(PaintColor, ViewsAndQuantising) {
  auto& sw = render_switches();
  sw = {};
  struct Case {
    std::optional<std::uint8_t> separation;
    bool rich;
    Color color;
    float opacity;
    PaintColor want;
  };
  const Case cases[] = {
      {std::nullopt, false, Rgb{1, 0.5f, 0}, 0.3f, {1, 128 / 255.0f, 0, 77 / 255.0f}},
      {std::nullopt, true, Cmyk{0, 0, 0, 1}, 1, {0, 0, 0, 1}},
      {std::nullopt, true, Cmyk{0.0005f, 0, 0, 0.9995f}, 0.5f, {0, 0, 0, 128 / 255.0f}},
      {std::uint8_t{3},
       false,
       Cmyk{0.2f, 0.3f, 0.4f, 0.5f},
       1,
       {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
      {std::uint8_t{7},
       false,
       Cmyk{0.2f, 0.3f, 0.4f, 0.5f},
       1,
       {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
      {std::uint8_t{0},
       false,
       Cmyk{0.2f, 0.3f, 0.4f, 0.5f},
       1.7f,
       {204 / 255.0f, 204 / 255.0f, 204 / 255.0f, 1}},
      {std::nullopt, false, Gray{0.25f}, -0.2f, {191 / 255.0f, 191 / 255.0f, 191 / 255.0f, 0}},
  };
  for (const Case& c : cases) {
    sw.separation = c.separation;
    sw.richBlack = c.rich;
    PaintColor got = paint_color(c.color, c.opacity);
    for (int k = 0; k < 4; ++k)
      EXPECT_FLOAT_EQ(got[static_cast<std::size_t>(k)], c.want[static_cast<std::size_t>(k)]);
  }
  sw = {};
  Cmyk4 white = srgb_to_cmyk_cached(1, 1, 1);
  EXPECT_EQ(srgb_to_cmyk_cached(3, 2, 1.5f), white);
}

TEST(SeparationPreview, OverWhiteInkAndLimit) {
  struct Case {
    std::vector<std::uint8_t> in;
    bool show;
    std::uint8_t ink;
    bool mark;
    float limit;
    std::vector<std::uint8_t> out;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, false, 0, true, 2.5f, {255, 255, 255, 255}},
      {{0, 0, 102, 255}, false, 0, true, 2.5f, {230, 40, 40, 255}},
      {{0, 0, 102, 255}, false, 0, true, 2.7f, {0, 0, 102, 255}},
      {{0, 0, 0, 255}, false, 0, true, 3.0f, {0, 0, 0, 255}},
      {{0, 0, 102, 255}, true, 1, false, 0, {0, 0, 0, 255}},
      {{0, 0, 102, 255}, true, 9, false, 0, {102, 102, 102, 255}},
  };
  for (const Case& c : cases) {
    Pixmap p{c.in, 1, 1};
    apply_separation_preview(p, c.show, c.ink, c.mark, c.limit);
    EXPECT_EQ(p.pixels, c.out);
  }
}

}  // namespace
}  // namespace pm
