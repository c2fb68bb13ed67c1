#include "fonts/glyphs.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fonts/sfnt.h"

namespace pm {

using sfnt::Bytes;
using sfnt::fits;
using sfnt::i16;
using sfnt::u16;

std::uint32_t glyph_for_char(const FontFace& face, std::uint32_t ch) {
  hb_codepoint_t g = 0;
  if (!face.reader() || !hb_font_get_nominal_glyph(face.reader(), ch, &g)) return 0;
  return g;
}

double glyph_advance(const FontFace& face, std::uint32_t glyph) {
  if (!face.reader() || glyph >= hb_face_get_glyph_count(face.shaper_data)) return face.units_per_em * 0.5;
  return double(hb_font_get_glyph_h_advance(face.reader(), glyph));
}

std::vector<std::pair<char32_t, std::uint32_t>> face_char_map(const FontFace& face) {
  std::vector<std::pair<char32_t, std::uint32_t>> out;
  const auto sf = sfnt::Face::open(face.data.bytes(), face.face_index);
  if (!sf) return out;
  sfnt::walk_cmap(*sf, [&](std::uint32_t cp, std::uint32_t g) {
    if (cp <= 0x10FFFF && g != 0) out.emplace_back(char32_t(cp), g);
  });
  // Subtables may list a character twice; the first mapping is the one the
  // lookup finds.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.erase(
      std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      out.end());
  return out;
}

namespace {
struct Collector {
  GlyphOutline* out;
};
void move_to(hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*) {
  static_cast<Collector*>(d)->out->push_back(MoveTo{{x, -double(y)}});
}
void line_to(hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*) {
  static_cast<Collector*>(d)->out->push_back(LineTo{{x, -double(y)}});
}
void quad_to(hb_draw_funcs_t*, void* d, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
  static_cast<Collector*>(d)->out->push_back(QuadTo{{cx, -double(cy)}, {x, -double(y)}});
}
void cubic_to(hb_draw_funcs_t*, void* d, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y,
              float x, float y, void*) {
  static_cast<Collector*>(d)->out->push_back(
      CurveTo{{c1x, -double(c1y)}, {c2x, -double(c2y)}, {x, -double(y)}});
}
void close_path(hb_draw_funcs_t*, void* d, hb_draw_state_t*, void*) {
  static_cast<Collector*>(d)->out->push_back(ClosePath{});
}

hb_draw_funcs_t* draw_funcs() {
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, move_to, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, line_to, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, quad_to, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, cubic_to, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, close_path, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}
}  // namespace

GlyphOutline build_glyph_outline(const FontFace& face, std::uint32_t glyph) {
  GlyphOutline out;
  if (!face.reader() || glyph >= hb_face_get_glyph_count(face.shaper_data)) return out;
  Collector c{&out};
  hb_font_get_glyph_shape(face.reader(), glyph, draw_funcs(), &c);
  return out;
}

std::optional<GlyphOutline> notdef_box_outline(const FontFace& face) {
  if (!build_glyph_outline(face, 0).empty()) return std::nullopt;
  double em = face.units_per_em;
  double w = glyph_advance(face, 0);
  if (!(std::isfinite(w) && w > 0)) w = em * 0.5;
  double h = face.cap_height;
  if (!(std::isfinite(h) && h > 0)) h = em * 0.7;
  double left = 0.1 * w, right = 0.9 * w, top = -h, bottom = 0;
  double t = std::min({0.05 * em, 0.25 * (right - left), 0.25 * h});
  return GlyphOutline{// clang-format off
      MoveTo{{left, top}},           LineTo{{right, top}},          LineTo{{right, bottom}},
      LineTo{{left, bottom}},        ClosePath{},                   MoveTo{{left + t, top + t}},
      LineTo{{left + t, bottom - t}}, LineTo{{right - t, bottom - t}}, LineTo{{right - t, top + t}},
      ClosePath{}};
                      // clang-format on
}

bool is_mark_glyph(const FontFace& face, std::uint32_t glyph) {
  auto sf = sfnt::Face::open(face.data.bytes(), face.face_index);
  if (!sf) return false;
  Bytes gdef = sf->table(font_tag("GDEF"));
  if (gdef.size() < 12) return false;
  std::size_t off = u16(gdef, 4);
  if (off == 0 || off >= gdef.size()) return false;
  Bytes cd = gdef.subspan(off);
  int klass = 0;
  std::uint16_t format = u16(cd, 0);
  if (format == 1) {
    if (cd.size() < 6) return false;
    std::uint32_t start = u16(cd, 2), count = u16(cd, 4);
    if (glyph >= start && glyph - start < count && fits(cd.size(), 6 + 2 * std::size_t(glyph - start), 2)) {
      klass = u16(cd, 6 + 2 * (glyph - start));
    }
  } else if (format == 2) {
    if (cd.size() < 4) return false;
    std::size_t n = u16(cd, 2);
    if (!fits(cd.size(), 4, 6 * n)) return false;
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
      std::size_t mid = (lo + hi) / 2;
      std::size_t r = 4 + 6 * mid;
      if (glyph < u16(cd, r)) {
        hi = mid;
      } else if (glyph > u16(cd, r + 2)) {
        lo = mid + 1;
      } else {
        klass = u16(cd, r + 4);
        break;
      }
    }
  } else {
    return false;
  }
  return klass == 3;
}

// --- vertical metrics ---------------------------------------------------------

std::pair<double, double> ideographic_em_box(const FontFace& face) { return face.ideographic_em_box(); }

VerticalMetrics vertical_metrics(const FontFace& face) {
  VerticalMetrics m;
  m.units_per_em = face.units_per_em;
  m.default_origin_y = face.ideographic_em_box().first;
  auto sf = sfnt::Face::open(face.data.bytes(), face.face_index);
  if (!sf) return m;
  Bytes vhea = sf->table(font_tag("vhea"));
  Bytes vmtx = sf->table(font_tag("vmtx"));
  if (vhea.size() >= 36 && !vmtx.empty()) {
    m.long_metrics = u16(vhea, 34);
    m.vmtx = vmtx;
  }
  Bytes vorg = sf->table(font_tag("VORG"));
  if (vorg.size() >= 8) m.vorg = vorg;
  m.face = &face;
  return m;
}

double vertical_origin_y(const VerticalMetrics& m, std::uint32_t glyph) {
  if (!m.vorg.empty()) {
    std::size_t n = u16(m.vorg, 6);
    if (n > 0 && fits(m.vorg.size(), 8, 4 * n)) {
      std::size_t lo = 0, hi = n;
      while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        std::uint16_t g = u16(m.vorg, 8 + 4 * mid);
        if (g == glyph) return i16(m.vorg, 8 + 4 * mid + 2);
        if (g < glyph)
          lo = mid + 1;
        else
          hi = mid;
      }
    }
    return i16(m.vorg, 4);
  }
  if (!m.vmtx.empty() && m.face) {
    std::size_t count = fits(m.vmtx.size(), 0, 4ull * m.long_metrics) ? m.long_metrics : 0;
    std::optional<double> tsb;
    if (glyph < count) {
      tsb = i16(m.vmtx, 4 * glyph + 2);
    } else if (fits(m.vmtx.size(), 4 * count + 2ull * (glyph - count), 2)) {
      tsb = i16(m.vmtx, 4 * count + 2 * (glyph - count));
    }
    hb_glyph_extents_t ext{};
    if (tsb && count > 0 && m.face->reader() && hb_font_get_glyph_extents(m.face->reader(), glyph, &ext) &&
        !(ext.width == 0 && ext.height == 0)) {
      return *tsb + double(ext.y_bearing);
    }
  }
  return m.default_origin_y;
}

namespace {
std::int32_t round_saturate(double v) {
  if (std::isnan(v)) return 0;
  v = std::round(v);
  if (v >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (v <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(v);
}
}  // namespace

std::pair<std::int32_t, std::int32_t> vertical_origin(const VerticalMetrics& m, const FontFace& face,
                                                      std::uint32_t glyph) {
  return {round_saturate(glyph_advance(face, glyph) * 0.5), round_saturate(vertical_origin_y(m, glyph))};
}

std::int32_t vertical_advance(const VerticalMetrics& m, std::uint32_t glyph) {
  double adv = m.units_per_em;
  std::size_t count = fits(m.vmtx.size(), 0, 4ull * m.long_metrics) ? m.long_metrics : 0;
  if (!m.vmtx.empty() && count > 0) {
    std::size_t i = glyph < count ? glyph : count - 1;
    adv = u16(m.vmtx, 4 * i);
  }
  return -round_saturate(adv);
}

}  // namespace pm
