#include <cmath>
#include <variant>

#include "compose/compose_cache.h"
#include "fonts/catalogue.h"
#include "render/glyph_cache.h"
#include "render/glyph_preview.h"
#include "render/raster.h"

namespace pm {
namespace {

FontSet compiled_in_fonts() {
  static std::unique_ptr<FontCatalogue> catalogue =
      build_font_catalogue(std::vector<std::filesystem::path>{});
  return FontSet{catalogue.get(), nullptr};
}

TEST(GlyphPreview, GridSizes) {
  const FontSet fonts = compiled_in_fonts();
  struct Case {
    std::size_t characters;
    std::uint32_t columns, cell;
    std::uint32_t width, height;
  };
  for (const Case c : {Case{100, 8, 40, 320, 520}, Case{0, 5, 30, 150, 30}, Case{3, 0, 20, 20, 60},
                       Case{0, 70000, 1, 65535, 1}}) {
    SCOPED_TRACE(c.characters);
    std::vector<char32_t> chars;
    for (std::size_t i = 0; i < c.characters; ++i) chars.push_back(U'A' + static_cast<char32_t>(i % 26));
    const Pixmap pm =
        render_glyph_preview(fonts, "Source Sans 3", "Regular", chars, c.columns, c.cell, 0xFF000000);
    EXPECT_EQ(pm.width, c.width);
    EXPECT_EQ(pm.height, c.height);
    EXPECT_EQ(pm.pixels.size(), std::size_t{pm.width} * pm.height * 4);
  }
}

TEST(GlyphPreview, DrawsGlyphsAndLeavesMissingCellsEmpty) {
  const FontSet fonts = compiled_in_fonts();
  // A private-use character no face has, between two letters.
  const Pixmap pm =
      render_glyph_preview(fonts, "Source Sans 3", "Regular", {U'H', U'\U000F0000', U'H'}, 3, 40, 0xFF000000);
  auto ink = [&](std::uint32_t x0) {
    int n = 0;
    for (std::uint32_t y = 0; y < 40; ++y)
      for (std::uint32_t x = x0; x < x0 + 40; ++x) n += pm.pixels[(y * pm.width + x) * 4 + 3] > 0;
    return n;
  };
  EXPECT_GT(ink(0), 50);
  EXPECT_EQ(ink(40), 0);
  EXPECT_EQ(ink(0), ink(80));
}

TEST(FontSample, SizeFollowsTheAdvances) {
  const FontSet fonts = compiled_in_fonts();
  const Pixmap pm = render_font_sample(fonts, "Source Sans 3", "Regular", "Sample", 24, 0xFF000000);
  EXPECT_EQ(pm.height, 24u);
  EXPECT_GT(pm.width, 40u);
  EXPECT_LT(pm.width, 120u);
  EXPECT_EQ(render_font_sample(fonts, "Source Sans 3", "Regular", "", 0, 0xFF000000).width, 2u);
  EXPECT_EQ(render_font_sample(fonts, "Source Sans 3", "Regular", "", 0, 0xFF000000).height, 1u);
  EXPECT_EQ(render_font_sample(fonts, "Source Sans 3", "Regular", "x", 600, 0xFF000000).height, 512u);
}

TEST(FontSample, RightToLeftGroupsComeInLogicalOrder) {
  std::vector<ShapedGlyph> glyphs;
  for (const auto& [cluster, glyph] : {std::pair{8, 1}, {6, 2}, {6, 3}, {3, 4}, {0, 5}})
    glyphs.push_back(ShapedGlyph{static_cast<std::uint64_t>(cluster), static_cast<std::uint32_t>(glyph)});
  std::vector<std::uint32_t> order;
  for (const auto& g : logical_order(glyphs)) order.push_back(g.glyph);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 4, 2, 3, 1}));
}

Shared<FrameGlyphs> glyphs_of(std::uint64_t count) {
  FrameGlyphs g;
  g.glyphCount = count;
  return share(std::move(g));
}

TEST(FrameGlyphCache, BudgetTrimsOldestDownToOneMillion) {
  FrameGlyphCache cache;
  const auto s1 = share(ComposedStory{}), s2 = share(ComposedStory{}), s3 = share(ComposedStory{});
  cache.insert(1, s1, 1, glyphs_of(1000000));
  cache.insert(2, s2, 1, glyphs_of(999999));
  // Exactly 2,000,000: no trim.
  cache.insert(3, s3, 1, glyphs_of(1));
  EXPECT_EQ(cache.total_glyphs(), 2000000u);
  EXPECT_EQ(cache.entry_count(), 3u);
  // One more glyph: the oldest go until at most 1,000,000 remain.
  cache.insert(3, s3, 2, glyphs_of(1));
  EXPECT_EQ(cache.total_glyphs(), 2u);
  EXPECT_EQ(cache.entry_count(), 2u);
}

TEST(FrameGlyphCache, EntriesOfTheCurrentRenderStay) {
  FrameGlyphCache cache;
  const auto s = share(ComposedStory{});
  cache.insert(5, s, 1, glyphs_of(1500000));
  cache.insert(5, s, 2, glyphs_of(1500000));
  EXPECT_EQ(cache.total_glyphs(), 3000000u);
  EXPECT_EQ(cache.entry_count(), 2u);
}

TEST(FrameGlyphCache, EntriesOfDroppedCompositionsGoAtTheNextRender) {
  // An entry does not keep its composition: once nothing else holds it, the
  // composition's frames are freed, and the entry goes when a render starts.
  FrameGlyphCache cache;
  std::weak_ptr<const ComposedStory> watch;
  ComposedFrame frame;
  frame.frameId = 7;
  const auto kept = share(ComposedStory{std::nullopt, {frame}, {}, 1, 0, 0});
  cache.frame_glyphs(1, kept, kept->frames.front());
  {
    const auto story = share(ComposedStory{std::nullopt, {frame}, {}, 2, 0, 0});
    watch = story;
    cache.frame_glyphs(1, story, story->frames.front());
    EXPECT_EQ(cache.entry_count(), 2u);
  }
  EXPECT_TRUE(watch.expired());
  cache.frame_glyphs(2, kept, kept->frames.front());
  EXPECT_EQ(cache.entry_count(), 1u);
}

// A line an edit only moved up or down is moved, not built again: its
// geometry must be what building it at its new baseline gives, to the bit,
// and it must draw the same pixels, whichever sixteenth of a pixel the new
// baseline falls on and whatever masks the drawing context kept from the
// old place.
TEST(FrameGlyphCache, AMovedLineIsTheLineBuiltAtItsNewBaseline) {
  const FaceRef face = compiled_in_default_face();
  ASSERT_TRUE(face);
  std::vector<RunStyle> styles(3);
  styles[0].fill = "[Black]";
  styles[1].underline = styles[1].strikethrough = true;
  styles[1].underlineOffset = 1.1, styles[1].underlineWeight = 0.6;
  styles[1].strikethroughOffset = -2.9, styles[1].strikethroughWeight = 0.45;
  styles[2].skew = 11;
  styles[2].stroke = "[Black]", styles[2].strokeWeight = 0.4;
  const auto line_at = [&](double baseline) {
    ComposedLine line;
    line.baseline = baseline;
    double x = 3.3;
    for (std::uint32_t i = 0; i < 24; ++i) {
      GlyphCluster c;
      c.face = face.get();
      c.glyph = 36 + i * 7 % 60;
      c.x = x;
      c.width = 5.4;
      c.yOffset = i % 5 == 4 ? -1.7 : 0;
      c.xScale = c.yScale = 0.0113;
      c.styleIndex = i / 8;
      line.clusters.push_back(c);
      x += 5.4;
    }
    return line;
  };
  const auto story_at = [&](double baseline) {
    ComposedStory story;
    story.frames.emplace_back();
    story.frames.back().frameId = 7;
    story.frames.back().lines.push_back(line_at(baseline));
    story.runStyles = styles;
    return share(std::move(story));
  };
  const auto draw = [&](RasterContext& ctx, const LineGlyphs& g) {
    ctx.reset();
    // 150 dpi from a page origin off the pixel grid.
    ctx.set_transform(Affine{150.0 / 72, 0, 0, 150.0 / 72, 0.37, -1.21});
    ctx.set_paint(RasterPaint::solid({0.1f, 0.2f, 0.6f, 1}));
    for (const GlyphRun& run : g.runs) ctx.fill_glyphs(run.glyphs);
    for (const TextDecoration& d : g.decorations) ctx.fill_rect(d.rect);
    return ctx.render();
  };

  FrameGlyphCache cache;
  std::uint64_t render = 1;
  const auto first = story_at(20);
  auto kept = cache.frame_glyphs(render, first, first->frames.front());
  RasterContext ctx(420, 140, 1);
  (void)draw(ctx, *kept->lines.front());
  // Whole pixels, a few sixteenths, a hair, and back up.
  for (const double baseline : {32.0, 32.0 + 0.3 * 72 / 150, 45.017, 44.99, 21.5}) {
    SCOPED_TRACE(baseline);
    const auto moved = story_at(baseline);
    const std::uint64_t built = cache.lines_built();
    const LineGlyphs& got = *cache.frame_glyphs(++render, moved, moved->frames.front())->lines.front();
    EXPECT_EQ(cache.lines_built(), built);
    const LineGlyphs want = build_line_glyphs(*moved, moved->frames.front().lines[0], false);
    ASSERT_EQ(got.runs.size(), want.runs.size());
    for (std::size_t r = 0; r < want.runs.size(); ++r) {
      ASSERT_EQ(got.runs[r].glyphs.size(), want.runs[r].glyphs.size());
      for (std::size_t i = 0; i < want.runs[r].glyphs.size(); ++i) {
        const GlyphStamp &a = got.runs[r].glyphs[i], &b = want.runs[r].glyphs[i];
        EXPECT_EQ(a.outline, b.outline);
        EXPECT_EQ((std::array{a.glyph.a, a.glyph.b, a.glyph.c, a.glyph.d, a.glyph.e, a.glyph.f}),
                  (std::array{b.glyph.a, b.glyph.b, b.glyph.c, b.glyph.d, b.glyph.e, b.glyph.f}));
        EXPECT_EQ((std::array{a.box.x0, a.box.y0, a.box.x1, a.box.y1}),
                  (std::array{b.box.x0, b.box.y0, b.box.x1, b.box.y1}));
      }
    }
    ASSERT_EQ(got.decorations.size(), want.decorations.size());
    for (std::size_t i = 0; i < want.decorations.size(); ++i) {
      const Rect &a = got.decorations[i].rect, &b = want.decorations[i].rect;
      EXPECT_EQ((std::array{a.x0, a.y0, a.x1, a.y1}), (std::array{b.x0, b.y0, b.x1, b.y1}));
    }
    EXPECT_EQ((std::array{got.bounds.x0, got.bounds.y0, got.bounds.x1, got.bounds.y1}),
              (std::array{want.bounds.x0, want.bounds.y0, want.bounds.x1, want.bounds.y1}));
    EXPECT_EQ(got.glyphCount, want.glyphCount);
    // The context that drew the line at its old places, and one of another
    // size taking over its masks (as a renderer does), draw what a fresh
    // context draws of the line built afresh.
    RasterContext fresh(420, 140, 1);
    const Pixmap expected = draw(fresh, want);
    EXPECT_EQ(draw(ctx, got).pixels, expected.pixels);
    RasterContext other(420, 141, 0);
    other.adopt_glyph_masks(ctx);
    const Pixmap taller = draw(other, got);
    EXPECT_EQ(std::vector(taller.pixels.begin(), taller.pixels.begin() + 420 * 140 * 4), expected.pixels);
    ctx.adopt_glyph_masks(other);
  }
}

// A glyph's box is the box of its outline's control points mapped one by
// one, to the bit, whether it is scaled, mirrored, shifted off the grid or
// slanted.
TEST(LineGlyphs, BoxesAreTheMappedControlPointsBounds) {
  const FaceRef face = compiled_in_default_face();
  ASSERT_TRUE(face);
  struct Case {
    double x, baseline, xScale, yScale, skew;
  };
  for (const Case c :
       {Case{10, 20, 0.012, 0.012, 0}, Case{0.1 + 0.2, 1e3 / 3, 0.0137, 0.0091, 0},
        Case{-7.3, 0.7, -0.012, 0.012, 0}, Case{5, 50, 0.012, -0.02, 0}, Case{3, 40, 0.012, 0.012, 12}}) {
    SCOPED_TRACE(c.xScale);
    ComposedStory story;
    story.runStyles.emplace_back();
    story.runStyles.back().skew = c.skew;
    ComposedLine line;
    line.baseline = c.baseline;
    for (const std::uint32_t glyph : {36u, 68u, 17u, 3u, 90u}) {
      GlyphCluster cl;
      cl.face = face.get();
      cl.glyph = glyph;
      cl.x = c.x + glyph * 0.37;
      cl.yOffset = glyph % 3 * 0.25;
      cl.xScale = c.xScale;
      cl.yScale = c.yScale;
      line.clusters.push_back(cl);
    }
    const LineGlyphs built = build_line_glyphs(story, line, false);
    ASSERT_EQ(built.runs.size(), 1u);
    ASSERT_FALSE(built.runs[0].glyphs.empty());
    for (const GlyphStamp& g : built.runs[0].glyphs) {
      double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
      const auto add = [&](Point p) {
        const Point q = g.glyph.apply(p);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
      };
      for (const PathEl& el : *g.outline)
        std::visit(
            [&](const auto& e) {
              using T = std::decay_t<decltype(e)>;
              if constexpr (std::is_same_v<T, MoveTo> || std::is_same_v<T, LineTo>) add(e.p);
              if constexpr (std::is_same_v<T, QuadTo>) add(e.c), add(e.p);
              if constexpr (std::is_same_v<T, CurveTo>) add(e.c1), add(e.c2), add(e.p);
            },
            el);
      EXPECT_EQ(g.box.x0, x0);
      EXPECT_EQ(g.box.y0, y0);
      EXPECT_EQ(g.box.x1, x1);
      EXPECT_EQ(g.box.y1, y1);
    }
  }
}

}  // namespace
}  // namespace pm
