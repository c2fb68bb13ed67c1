// Glyphs stamped from cached coverage masks must look like their filled
// outlines, fall back to outlines where a mask cannot serve, and the cache
// must stay within its byte budget without confusing one outline for another.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "fonts/catalogue.h"
#include "fonts/glyphs.h"
#include "render/glyph_cache.h"
#include "render/glyph_mask_cache.h"
#include "render/raster.h"

namespace pm {
namespace {

struct TextLine {
  std::vector<GlyphStamp> glyphs;
};

BezPath mapped(const BezPath& outline, const Affine& g) {
  BezPath out;
  for (const PathEl& el : outline)
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, MoveTo>)
            out.emplace_back(MoveTo{g.apply(e.p)});
          else if constexpr (std::is_same_v<T, LineTo>)
            out.emplace_back(LineTo{g.apply(e.p)});
          else if constexpr (std::is_same_v<T, QuadTo>)
            out.emplace_back(QuadTo{g.apply(e.c), g.apply(e.p)});
          else if constexpr (std::is_same_v<T, CurveTo>)
            out.emplace_back(CurveTo{g.apply(e.c1), g.apply(e.c2), g.apply(e.p)});
          else
            out.emplace_back(ClosePath{});
        },
        el);
  return out;
}

// A line of text at `size` user units from (x, baseline), as the frame glyph
// cache lays it out: glyphs one by one.
TextLine text_line(std::string_view text, double size, double x, double baseline) {
  const FaceRef face = compiled_in_default_face();
  const double k = size / face->units_per_em;
  TextLine line;
  for (const char ch : text) {
    const std::uint32_t glyph = glyph_for_char(*face, static_cast<unsigned char>(ch));
    const Shared<GlyphOutline> outline = share(build_glyph_outline(*face, glyph));
    const Affine g{k, 0, 0, k, x, baseline};
    x += glyph_advance(*face, glyph) * k;
    if (outline->empty()) continue;
    const BezPath placed = mapped(*outline, g);
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const PathEl& el : placed)
      std::visit(
          [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (!std::is_same_v<T, ClosePath>) {
              x0 = std::min(x0, e.p.x), y0 = std::min(y0, e.p.y);
              x1 = std::max(x1, e.p.x), y1 = std::max(y1, e.p.y);
            }
            if constexpr (std::is_same_v<T, QuadTo>)
              x0 = std::min(x0, e.c.x), y0 = std::min(y0, e.c.y), x1 = std::max(x1, e.c.x),
              y1 = std::max(y1, e.c.y);
            if constexpr (std::is_same_v<T, CurveTo>)
              for (const Point p : {e.c1, e.c2})
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x),
                y1 = std::max(y1, p.y);
          },
          el);
    line.glyphs.push_back(GlyphStamp{outline, g, Rect{x0, y0, x1, y1}});
  }
  return line;
}

Pixmap draw(const TextLine& line, const Affine& m, bool masks, std::uint16_t threads = 0,
            RasterPaint paint = RasterPaint::solid({0.1f, 0.2f, 0.6f, 1})) {
  RasterContext ctx(240, 90, threads);
  ctx.set_glyph_masks(masks);
  ctx.set_transform(m);
  ctx.set_paint(std::move(paint));
  ctx.fill_glyphs(line.glyphs);
  return ctx.render();
}

struct Diff {
  int worst = 0;
  std::size_t over24 = 0;
  double inkA = 0, inkB = 0;
};

Diff compare(const Pixmap& a, const Pixmap& b) {
  Diff d;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const int v = std::abs(int{a.pixels[i]} - int{b.pixels[i]});
    d.worst = std::max(d.worst, v);
    d.over24 += (i % 4 == 3) && v > 24 ? 1 : 0;
    if (i % 4 == 3) d.inkA += a.pixels[i], d.inkB += b.pixels[i];
  }
  return d;
}

TEST(GlyphMasks, StampedTextMatchesFilledOutlines) {
  const TextLine line = text_line("Hamburgefonstiv @ 0123", 11, 4.3, 20.6);
  struct Case {
    const char* name;
    Affine m;
  };
  // Device scales and fractional origins as pages at 72 to 300 dpi give.
  const Case cases[] = {
      {"unit scale", Affine{1, 0, 0, 1, 0, 0}},
      {"300 dpi", Affine{300.0 / 72, 0, 0, 300.0 / 72, -3.37, -40.11}},
      {"150 dpi, mirrored", Affine{150.0 / 72, 0, 0, -150.0 / 72, 0.41, 110.7}},
  };
  for (const Case& c : cases) {
    const Pixmap outlines = draw(line, c.m, false);
    const Pixmap stamped = draw(line, c.m, true);
    const Diff d = compare(outlines, stamped);
    // Sixteenth-pixel phases move an edge by at most a thirty-second of a
    // pixel; overlapping glyphs may differ a little more where they meet.
    EXPECT_LT(d.over24, outlines.pixels.size() / 4 / 1000) << c.name << " " << d.over24;
    EXPECT_LE(d.worst, 64) << c.name;
    EXPECT_GT(d.inkA, 1000) << c.name;
    EXPECT_NEAR(d.inkA, d.inkB, d.inkA * 0.02) << c.name;
  }
}

TEST(GlyphMasks, TransformsMasksCannotServeFillTheOutlines) {
  const TextLine line = text_line("Skew", 11, 4, 20);
  const Affine cases[] = {
      Affine{std::cos(0.3) * 3, std::sin(0.3) * 3, -std::sin(0.3) * 3, std::cos(0.3) * 3, 30, 0},  // rotated
      Affine{2, 0, 0.5, 2, 0, 0},                                                                  // skewed
      Affine{40, 0, 0, 40, -100, -700},  // glyphs larger than a mask may be
  };
  for (const Affine& m : cases)
    EXPECT_EQ(draw(line, m, true).pixels, draw(line, m, false).pixels) << m.a << " " << m.c;
}

TEST(GlyphMasks, WorkersAndPaintsGiveTheSamePixels) {
  const TextLine line = text_line("Bands cut through these glyphs", 16, 2, 40);
  const Affine m{1.5, 0, 0, 1.5, 0.3, 0.7};
  EXPECT_EQ(draw(line, m, true, 0).pixels, draw(line, m, true, 3).pixels);
  // Under a clip the masks go through cairo rather than straight onto the
  // pixels; both blend alike.
  {
    RasterContext ctx(240, 90, 0);
    ctx.set_transform(m);
    ctx.push_layer(LayerOptions{
        BezPath{MoveTo{{-50, -50}}, LineTo{{500, -50}}, LineTo{{500, 500}}, LineTo{{-50, 500}}, ClosePath{}},
        Compose::SourceOver,
        0,
        1,
        {}});
    ctx.set_paint(RasterPaint::solid({0.1f, 0.2f, 0.6f, 0.7f}));
    ctx.fill_glyphs(line.glyphs);
    ctx.pop_layer();
    const Pixmap through_cairo = ctx.render();
    const Pixmap direct = draw(line, m, true, 0, RasterPaint::solid({0.1f, 0.2f, 0.6f, 0.7f}));
    EXPECT_LE(compare(through_cairo, direct).worst, 1);
  }
  // In a layer of its own (a group surface with its own origin) the masks
  // land where the outlines do.
  auto in_layer = [&](bool masks, std::uint16_t threads) {
    RasterContext ctx(240, 90, threads);
    ctx.set_glyph_masks(masks);
    ctx.set_transform(m);
    ctx.push_layer(LayerOptions{std::nullopt, Compose::SourceOver, 1, 0.5f, {}});
    ctx.set_paint(RasterPaint::solid({0.8f, 0.1f, 0.1f, 1}));
    ctx.fill_glyphs(line.glyphs);
    ctx.pop_layer();
    return ctx.render();
  };
  const Diff layered = compare(in_layer(false, 0), in_layer(true, 3));
  EXPECT_LT(layered.over24, std::size_t{240 * 90 / 1000}) << layered.over24;
  EXPECT_NEAR(layered.inkA, layered.inkB, layered.inkA * 0.02);
  // A gradient paint is placed in user space, as for outlines.
  RasterPaint ramp;
  ramp.kind = RasterPaint::Kind::Linear;
  ramp.p0 = {0, 0};
  ramp.p1 = {150, 0};
  ramp.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
  const Pixmap a = draw(line, m, false, 0, ramp), b = draw(line, m, true, 3, ramp);
  const Diff d = compare(a, b);
  EXPECT_LT(d.over24, a.pixels.size() / 4 / 1000) << d.over24;
  // Far right the glyphs are blue, far left red.
  double red = 0, blue = 0;
  for (std::uint32_t y = 0; y < 90; ++y) {
    red += b.pixels[(y * 240 + 10) * 4 + 0] + b.pixels[(y * 240 + 12) * 4 + 0];
    blue += b.pixels[(y * 240 + 210) * 4 + 2] + b.pixels[(y * 240 + 212) * 4 + 2];
  }
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, 0);
}

TEST(GlyphMaskCache, EntriesHoldTheirOutlineAndTheBudgetEvictsTheOldest) {
  const TextLine line = text_line("ab", 20, 0, 0);
  const Shared<BezPath> a = line.glyphs[0].outline, b = line.glyphs[1].outline;
  const auto one = rasterize_glyph_mask(*a, 0.02, 0.02, 0, 0);
  ASSERT_TRUE(one);
  GlyphMaskCache cache(3 * (one->coverage.size() + 300));
  const auto first = cache.mask(a, 0.02, 0.02, 0, 0);
  EXPECT_EQ(cache.mask(a, 0.02, 0.02, 0, 0), first);  // a hit is the same mask
  EXPECT_NE(cache.mask(a, 0.02, 0.02, 1, 0), first);  // another phase is not
  EXPECT_EQ(a.use_count(), 4);                        // the line, `a` and both entries
  cache.mask(b, 0.02, 0.02, 0, 0);
  cache.mask(a, 0.02, 0.02, 0, 0);  // a at phase 0 is now the most recent
  for (int p = 0; p < 4; ++p) cache.mask(b, 0.02, 0.02, 0, p);
  EXPECT_LE(cache.bytes(), 3 * (one->coverage.size() + 300));
  EXPECT_LT(cache.entry_count(), 6u);
  // A new outline at a freed one's address could not be found: the cache
  // keeps every outline it has an entry for alive.
  std::weak_ptr<const BezPath> gone;
  {
    const Shared<BezPath> temp = share(BezPath(*a));
    gone = temp;
    ASSERT_TRUE(cache.mask(temp, 0.02, 0.02, 0, 0));
  }
  EXPECT_FALSE(gone.expired());
  cache.clear();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(cache.bytes(), 0u);
}

TEST(GlyphMaskCache, PhasesShiftTheCoverageByFractionsOfAPixel) {
  const TextLine line = text_line("l", 30, 0, 0);
  const double k = 30.0 / compiled_in_default_face()->units_per_em;
  auto centre_x = [&](int phase) {
    const auto m = rasterize_glyph_mask(*line.glyphs[0].outline, k, k, phase, 0);
    EXPECT_TRUE(m);
    double sum = 0, weighted = 0;
    for (int y = 0; y < m->height; ++y)
      for (int x = 0; x < m->width; ++x) {
        const double v = m->coverage[static_cast<std::size_t>(y * m->stride + x)];
        sum += v, weighted += v * (x + m->left + 0.5);
      }
    return weighted / sum;
  };
  const double c0 = centre_x(0);
  EXPECT_NEAR(centre_x(kGlyphMaskPhases / 4) - c0, 0.25, 0.05);
  EXPECT_NEAR(centre_x(kGlyphMaskPhases * 3 / 4) - c0, 0.75, 0.05);
  // Too large a glyph has no mask.
  EXPECT_FALSE(rasterize_glyph_mask(*line.glyphs[0].outline, k * 20, k * 20, 0, 0));
}

}  // namespace
}  // namespace pm
