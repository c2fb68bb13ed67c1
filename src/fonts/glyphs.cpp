#include "fonts/glyphs.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fonts/catalogue.h"
#include "fonts/internal.h"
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
  static_cast<Collector*>(d)->out->push_back(CurveTo{{c1x, -double(c1y)}, {c2x, -double(c2y)}, {x, -double(y)}});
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
  return GlyphOutline{
      MoveTo{{left, top}},           LineTo{{right, top}},          LineTo{{right, bottom}},
      LineTo{{left, bottom}},        ClosePath{},                   MoveTo{{left + t, top + t}},
      LineTo{{left + t, bottom - t}}, LineTo{{right - t, bottom - t}}, LineTo{{right - t, top + t}},
      ClosePath{}};
}

Shared<GlyphOutline> FontCatalogue::glyph_outline(const FaceRef& face, std::uint32_t glyph) {
  std::uint64_t key = (std::uint64_t(face->face_id) << 32) | glyph;
  {
    std::lock_guard lock(outline_cache_lock);
    if (!outline_cache.empty()) {
      auto it = outline_cache.find(key);
      if (it != outline_cache.end()) return it->second;
    }
  }
  GlyphOutline els = build_glyph_outline(*face, glyph);
  if (glyph == 0 && els.empty()) els = notdef_box_outline(*face).value_or(GlyphOutline{});
  auto shared = share(std::move(els));
  std::lock_guard lock(outline_cache_lock);
  if (outline_cache.size() >= 50000) outline_cache.clear();
  outline_cache[key] = shared;
  return shared;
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

std::pair<double, double> internal::compute_ideographic_em_box(const FontFace& face) {
  double em = face.units_per_em;
  auto sf = sfnt::Face::open(face.data.bytes(), face.face_index);
  if (sf) {
    // BASE, horizontal axis.
    Bytes base = sf->table(font_tag("BASE"));
    auto from_base = [&]() -> std::optional<std::pair<double, double>> {
      if (base.size() < 8) return std::nullopt;
      std::size_t axis_off = u16(base, 4);
      if (axis_off == 0 || !fits(base.size(), axis_off, 4)) return std::nullopt;
      Bytes axis = base.subspan(axis_off);
      std::size_t tag_list_off = u16(axis, 0);
      if (tag_list_off == 0 || !fits(axis.size(), tag_list_off, 2)) return std::nullopt;
      Bytes tags = axis.subspan(tag_list_off);
      std::size_t ntags = u16(tags, 0);
      std::optional<std::size_t> ideo, idtp;
      for (std::size_t i = 0; i < ntags && fits(tags.size(), 2 + 4 * i, 4); ++i) {
        std::uint32_t t = sfnt::u32(tags, 2 + 4 * i);
        if (t == font_tag("ideo") && !ideo) ideo = i;
        if (t == font_tag("idtp") && !idtp) idtp = i;
      }
      if (!ideo && !idtp) return std::nullopt;
      std::size_t list_off = u16(axis, 2);
      if (list_off == 0 || !fits(axis.size(), list_off, 2)) return std::nullopt;
      Bytes list = axis.subspan(list_off);
      std::size_t nscripts = u16(list, 0);
      if (!fits(list.size(), 2, 6 * nscripts)) return std::nullopt;
      std::vector<std::pair<int, std::size_t>> order;
      for (std::size_t i = 0; i < nscripts; ++i) {
        std::uint32_t t = sfnt::u32(list, 2 + 6 * i);
        int key = t == font_tag("hani") ? 0 : t == font_tag("kana") ? 1 : t == font_tag("DFLT") ? 2 : 3;
        order.emplace_back(key, i);
      }
      std::stable_sort(order.begin(), order.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto [key, i] : order) {
        (void)key;
        std::size_t so = u16(list, 2 + 6 * i + 4);
        if (so == 0 || !fits(list.size(), so, 6)) continue;
        Bytes script = list.subspan(so);
        std::size_t vo = u16(script, 0);
        if (vo == 0 || !fits(script.size(), vo, 4)) continue;
        Bytes values = script.subspan(vo);
        std::size_t ncoords = u16(values, 2);
        auto coord = [&](std::optional<std::size_t> idx) -> std::optional<double> {
          if (!idx || *idx >= ncoords || !fits(values.size(), 4, 2 * ncoords)) return std::nullopt;
          std::size_t co = u16(values, 4 + 2 * *idx);
          if (co == 0 || !fits(values.size(), co, 4)) return std::nullopt;
          std::uint16_t fmt = u16(values, co);
          if (fmt < 1 || fmt > 3) return std::nullopt;
          return double(i16(values, co + 2));
        };
        auto lo = coord(ideo), hi = coord(idtp);
        if (lo && hi) {
          if (*lo < *hi) return std::pair{*hi, *lo};
          continue;
        }
        if (hi) return std::pair{*hi, *hi - em};
        if (lo) return std::pair{*lo + em, *lo};
      }
      return std::nullopt;
    }();
    if (from_base) return *from_base;
    Bytes os2 = sf->table(font_tag("OS/2"));
    if (os2.size() >= 78) {
      double a = i16(os2, 68), d = i16(os2, 70), h = a - d;
      if (h > 0) {
        double top = a - (h - em) * 0.5;
        return {top, top - em};
      }
    }
  }
  double s = face.ascent + face.descent;
  if (std::isfinite(s) && s > 0) {
    double top = face.ascent - (s - em) * 0.5;
    return {top, top - em};
  }
  return {0.88 * em, -0.12 * em};
}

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
        if (g < glyph) lo = mid + 1; else hi = mid;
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
