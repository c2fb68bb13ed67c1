#include "compose/ruby.h"

#include <algorithm>

#include "base/utf8.h"
#include "fonts/fallback.h"
#include "fonts/glyphs.h"
#include "fonts/shape.h"
#include "geom/path.h"

namespace pm {

namespace {

bool takes_part(const GlyphCluster& c, const std::vector<RunStyle>& styles) {
  return c.textLength != 0 && c.drawable && c.styleIndex < styles.size();
}

bool has_ruby(const RunStyle& s) { return s.ruby && !s.ruby->empty(); }

// The ink box of a glyph in font units (y down), or none for a glyph
// without ink. Marks repeat along a run, so the last answer is kept.
struct InkBoxes {
  std::uint32_t face = 0, glyph = 0;
  std::optional<Rect> box;
  bool known = false;

  const std::optional<Rect>& of(const FontFace& f, std::uint32_t g) {
    if (!known || face != f.face_id || glyph != g) {
      face = f.face_id;
      glyph = g;
      known = true;
      const GlyphOutline outline = build_glyph_outline(f, g);
      box = outline.empty() ? std::nullopt : path_bounds(elements_to_path(outline));
    }
    return box;
  }
};

std::vector<GlyphCluster> kenten_marks(const FontSet& fonts, const GlyphCluster& base, double base_size,
                                       std::string_view kenten_character, bool fallback, InkBoxes& boxes) {
  const std::string_view mark = kenten_character.empty() ? kDefaultKenten : kenten_character;
  const double size = kAnnotationScale * base_size;
  AnnotationGlyphs shaped;
  if (!fallback) {
    shaped = shape_annotation_text(base, mark, size, base_size);
  } else {
    GlyphCluster in = base;
    const char32_t first = utf8::decode(mark, 0).cp;
    if (base.face && !face_covers_char(*base.face, std::uint32_t(first)) && fonts.catalogue) {
      if (FaceRef other = find_family(fonts, std::uint32_t(first), base.face->face_id))
        in.face = &static_face_ref(other);
    }
    shaped = shape_annotation_text(in, mark, size, base_size);
    if (!shaped.glyphs.empty() && shaped.glyphs.front().glyph == 0)
      shaped = shape_annotation_text(base, kFallbackKenten, size, base_size);
  }
  if (shaped.glyphs.empty()) return {};

  const GlyphCluster& lead = shaped.glyphs.front();
  const auto& box = boxes.of(*lead.face, lead.glyph);
  if (box && box->x1 > box->x0) {
    // The ink's centre over the base's centre, its bottom at mark height.
    for (GlyphCluster& g : shaped.glyphs) {
      g.x = base.x + base.width * 0.5 - (box->x0 + box->x1) / 2 * g.xScale;
      g.yOffset = -kKentenRise * base_size - box->y1 * g.yScale;
    }
  } else {
    const double dx = base.x + (base.width - shaped.advance) / 2;
    for (GlyphCluster& g : shaped.glyphs) g.x += dx;
  }
  return std::move(shaped.glyphs);
}

}  // namespace

bool is_cjk_upright(char32_t c) {
  struct Range {
    char32_t lo, hi;
  };
  static constexpr Range kRanges[] = {
      {0x1100, 0x11FF}, {0x2E80, 0x2FFF}, {0x3000, 0x30FF}, {0x3100, 0x31FF},
      {0x3200, 0x9FFF}, {0xA960, 0xA97F}, {0xAC00, 0xD7FF}, {0xF900, 0xFAFF},
      {0xFE10, 0xFE4F}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFF},
  };
  return std::any_of(std::begin(kRanges), std::end(kRanges),
                     [c](const Range& r) { return c >= r.lo && c <= r.hi; });
}

AnnotationGlyphs shape_annotation_text(const GlyphCluster& base, std::string_view text, double size,
                                       double base_size) {
  AnnotationGlyphs out;
  if (!base.face || text.empty()) return out;
  const FontFace& face = *base.face;
  const double u = size / std::max(face.units_per_em, 1.0);
  const double rise = -(kRubyRise * base_size + 0.2 * size);
  double pen = 0;
  for (const ShapedGlyph& s : shape_horizontal(face, text, {}, false, RunContext{})) {
    const char32_t ch = s.cluster < text.size() ? utf8::decode(text, s.cluster).cp : U' ';
    GlyphCluster g;
    g.face = &face;
    g.x = pen + s.x_offset * u;
    g.yOffset = rise - s.y_offset * u;
    g.width = s.x_advance * u;
    g.xScale = g.yScale = u;
    g.textStart = base.textStart;
    g.textLength = 0;
    g.glyph = s.glyph;
    g.styleIndex = base.styleIndex;
    g.drawable = true;
    g.upright = is_cjk_upright(ch);
    g.rtl = false;
    pen += g.width;
    out.glyphs.push_back(g);
  }
  out.advance = pen;
  return out;
}

std::vector<GlyphCluster> place_kenten_marks(const FontSet& fonts, const GlyphCluster& base, double base_size,
                                             std::string_view kenten_character, bool fallback) {
  InkBoxes boxes;
  return kenten_marks(fonts, base, base_size, kenten_character, fallback, boxes);
}

void apply_ruby_and_kenten(const FontSet& fonts, const std::vector<RunStyle>& run_styles,
                           std::vector<GlyphCluster>& line, bool glyph_fallback) {
  auto annotated = [&](const GlyphCluster& c) {
    if (c.styleIndex >= run_styles.size()) return false;
    const RunStyle& s = run_styles[c.styleIndex];
    return has_ruby(s) || s.kenten != 0;
  };
  if (std::none_of(line.begin(), line.end(), annotated)) return;

  InkBoxes boxes;
  std::vector<GlyphCluster> added;
  auto add_marks = [&](const GlyphCluster& base, const RunStyle& s) {
    auto marks =
        kenten_marks(fonts, base, s.size, s.kentenCharacter, glyph_fallback || s.familyMissing, boxes);
    added.insert(added.end(), marks.begin(), marks.end());
  };
  for (std::size_t i = 0; i < line.size();) {
    const GlyphCluster& c = line[i];
    if (!takes_part(c, run_styles)) {
      ++i;
      continue;
    }
    const RunStyle& s = run_styles[c.styleIndex];
    if (s.kenten != 0 && c.width > 0) add_marks(c, s);
    if (!has_ruby(s)) {
      ++i;
      continue;
    }
    // The group: following clusters of the same ruby text; generated glyphs
    // inside it are passed over.
    std::size_t end = i + 1;
    while (end < line.size()) {
      const GlyphCluster& n = line[end];
      if (n.textLength != 0 && (n.styleIndex >= run_styles.size() || run_styles[n.styleIndex].ruby != s.ruby))
        break;
      ++end;
    }
    double lo = 0, hi = 0;
    bool any = false;
    for (std::size_t k = i; k < end; ++k) {
      if (line[k].textLength == 0) continue;
      lo = any ? std::min(lo, line[k].x) : line[k].x;
      hi = any ? std::max(hi, line[k].x + line[k].width) : line[k].x + line[k].width;
      any = true;
    }
    AnnotationGlyphs ruby = shape_annotation_text(c, *s.ruby, kAnnotationScale * s.size, s.size);
    const double n = double(std::max<std::size_t>(ruby.glyphs.size(), 1));
    if (hi - lo > ruby.advance) {
      // Narrower than its base: spread evenly, half a gap at each end.
      const double gap = (hi - lo - ruby.advance) / n;
      for (std::size_t k = 0; k < ruby.glyphs.size(); ++k) ruby.glyphs[k].x += lo + (double(k) + 0.5) * gap;
    } else {
      // Wider: centred, overhanging both neighbours alike.
      for (GlyphCluster& g : ruby.glyphs) g.x += (lo + hi - ruby.advance) / 2;
    }
    added.insert(added.end(), ruby.glyphs.begin(), ruby.glyphs.end());
    if (s.kenten != 0) {
      for (std::size_t k = i + 1; k < end; ++k)
        if (line[k].textLength != 0 && line[k].width > 0) add_marks(line[k], s);
    }
    i = end;
  }
  line.insert(line.end(), added.begin(), added.end());
}

}  // namespace pm
