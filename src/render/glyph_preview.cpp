#include "render/glyph_preview.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "fonts/bidi.h"
#include "fonts/glyphs.h"
#include "fonts/style_lookup.h"
#include "platform/processors.h"
#include "render/raster.h"

namespace pm {

namespace {

RasterPaint paint_of(std::uint32_t color) {
  return RasterPaint::solid({(color & 0xFF) / 255.f, ((color >> 8) & 0xFF) / 255.f,
                             ((color >> 16) & 0xFF) / 255.f, ((color >> 24) & 0xFF) / 255.f});
}

// One less than the processors, at most 8; the render variable does not apply.
std::uint16_t preview_threads() {
  const unsigned n = platform::available_processors();
  return static_cast<std::uint16_t>(n > 1 ? std::min(n - 1, 8u) : 0u);
}

}  // namespace

std::vector<ShapedGlyph> logical_order(std::vector<ShapedGlyph> glyphs) {
  std::vector<std::vector<ShapedGlyph>> groups;
  for (const ShapedGlyph& g : glyphs) {
    if (groups.empty() || groups.back().front().cluster != g.cluster) groups.emplace_back();
    groups.back().push_back(g);
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a.front().cluster < b.front().cluster; });
  std::vector<ShapedGlyph> out;
  out.reserve(glyphs.size());
  for (auto& g : groups) out.insert(out.end(), g.begin(), g.end());
  return out;
}

Pixmap render_glyph_preview(const FontSet& fonts, std::string_view family, std::string_view style,
                            const std::vector<char32_t>& characters, std::uint32_t columns,
                            std::uint32_t cell, std::uint32_t color) {
  const FaceRef face = face_or_fallback(fonts, family, style);
  const std::uint64_t cols = std::max<std::uint32_t>(columns, 1);
  const std::uint64_t rows = std::max<std::uint64_t>((characters.size() + cols - 1) / cols, 1);
  auto side = [](std::uint64_t v) {
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v, 1, 65535));
  };
  const std::uint32_t width = side(cols * cell), height = side(rows * cell);
  RasterContext ctx(width, height, preview_threads());
  ctx.set_paint(paint_of(color));
  if (face) {
    const double s = 0.62 * cell / std::max(face->units_per_em, 1.0);
    const double d = (face->ascent - std::abs(face->descent)) * 0.5 * s;
    FontCatalogue& catalogue = fonts.catalogue ? *fonts.catalogue : font_catalogue();
    for (std::size_t k = 0; k < characters.size(); ++k) {
      const std::uint64_t column = k % cols, row = k / cols;
      if (row * cell >= height) break;
      const std::uint32_t glyph = glyph_for_char(*face, characters[k]);
      if (glyph == 0) continue;
      const Shared<GlyphOutline> outline = catalogue.glyph_outline(face, glyph);
      if (!outline || outline->empty()) continue;
      const double advance = glyph_advance(*face, glyph);
      ctx.set_transform({s, 0, 0, s, (cell - advance * s) * 0.5 + double(column) * cell,
                         double(row) * cell + cell * 0.5 + d});
      ctx.fill_path(*outline);
    }
  }
  return ctx.render();
}

Pixmap render_font_sample(const FontSet& fonts, std::string_view family, std::string_view style,
                          std::string_view text, std::uint32_t pixel_height, std::uint32_t color) {
  const FaceRef face = face_or_fallback(fonts, family, style);
  std::vector<ShapedGlyph> glyphs;
  if (face)
    for (const ShapingRun& run : itemize_runs(text)) {
      RunContext context{text.substr(0, run.start), text.substr(run.end), std::nullopt};
      auto shaped = shape_horizontal(*face, text.substr(run.start, run.end - run.start), {}, false, context);
      for (ShapedGlyph& g : shaped) {
        g.cluster += run.start;
        g.right_to_left = run.right_to_left;
      }
      if (run.right_to_left) shaped = logical_order(std::move(shaped));
      glyphs.insert(glyphs.end(), shaped.begin(), shaped.end());
    }
  const double s = face ? pixel_height * 0.72 / std::max(face->units_per_em, 1.0) : 0.0;
  double total = 0;
  for (const ShapedGlyph& g : glyphs) total += g.x_advance * s;
  std::uint64_t width = static_cast<std::uint64_t>(std::max(0.0, std::ceil(total))) + 2;
  width = std::clamp<std::uint64_t>(width, 1, 2048);
  const std::uint32_t height = std::clamp<std::uint32_t>(pixel_height, 1, 512);
  RasterContext ctx(static_cast<std::uint32_t>(width), height, preview_threads());
  ctx.set_paint(paint_of(color));
  if (face) {
    bool draw_notdef = true;
    if (std::any_of(glyphs.begin(), glyphs.end(), [](const ShapedGlyph& g) { return g.glyph == 0; }))
      draw_notdef = !notdef_box_outline(*face).has_value();
    FontCatalogue& catalogue = fonts.catalogue ? *fonts.catalogue : font_catalogue();
    const double baseline = (face->ascent - std::abs(face->descent)) * 0.5 * s + height * 0.5;
    double pen = 1;
    for (const ShapedGlyph& g : glyphs) {
      if (g.glyph != 0 || draw_notdef) {
        const Shared<GlyphOutline> outline = catalogue.glyph_outline(face, g.glyph);
        if (outline && !outline->empty()) {
          ctx.set_transform({s, 0, 0, s, pen + g.x_offset * s, baseline - g.y_offset * s});
          ctx.fill_path(*outline);
        }
      }
      pen += g.x_advance * s;
    }
  }
  return ctx.render();
}

}  // namespace pm
