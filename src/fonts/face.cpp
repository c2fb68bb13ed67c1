#include "fonts/face.h"

#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "fonts/font_file.h"
#include "fonts/sfnt.h"

namespace pm {

using sfnt::Bytes;
using sfnt::fits;
using sfnt::i16;
using sfnt::u16;

FontData FontData::compiled_in(const std::uint8_t* p, std::size_t n) {
  FontData d;
  d.p_ = p;
  d.n_ = n;
  return d;
}

FontData FontData::owned(std::vector<std::uint8_t> bytes) {
  FontData d;
  d.owned_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  d.p_ = d.owned_->data();
  d.n_ = d.owned_->size();
  return d;
}

FontFace::~FontFace() {
  if (reader_) hb_font_destroy(reader_);
  if (shaper_instance) hb_font_destroy(shaper_instance);
  if (shaper_data) hb_face_destroy(shaper_data);
}

namespace {

std::atomic<std::uint32_t> next_face_id{1};

struct Metrics {
  double upem = 1, ascender = 0, descender = 0;
  std::optional<double> cap, xh;
};

Metrics read_metrics(const sfnt::Face& f) {
  Metrics m;
  auto head = f.table(font_tag("head"));
  auto os2 = f.table(font_tag("OS/2"));
  auto hhea = f.table(font_tag("hhea"));
  if (head.size() >= 54) m.upem = u16(head, 18);
  if (m.upem == 0) m.upem = 1;
  bool has_os2 = os2.size() >= 78;
  if (has_os2 && (u16(os2, 62) & 0x80)) {
    m.ascender = i16(os2, 68);
    m.descender = i16(os2, 70);
  } else {
    if (hhea.size() >= 36) {
      m.ascender = i16(hhea, 4);
      m.descender = i16(hhea, 6);
    }
    if (m.ascender == 0 && m.descender == 0 && has_os2) {
      if (i16(os2, 68) != 0 || i16(os2, 70) != 0) {
        m.ascender = i16(os2, 68);
        m.descender = i16(os2, 70);
      } else {
        m.ascender = u16(os2, 74);
        m.descender = -double(u16(os2, 76));
      }
    }
  }
  if (has_os2 && u16(os2, 0) >= 2) {
    if (os2.size() >= 88) m.xh = i16(os2, 86);
    if (os2.size() >= 90) m.cap = i16(os2, 88);
  }
  return m;
}

// Weight and style bits: (weight, italic attributes, bold bit, present).
struct Attributes {
  float weight = 400;
  bool italic = false;
};

Attributes read_attributes(const sfnt::Face& f) {
  Attributes a;
  auto os2 = f.table(font_tag("OS/2"));
  auto head = f.table(font_tag("head"));
  if (os2.size() >= 78) {
    a.weight = u16(os2, 4);
    a.italic = (u16(os2, 62) & 0x0201) != 0;
  } else if (head.size() >= 54) {
    std::uint16_t mac = u16(head, 44);
    a.weight = (mac & 1) ? 700 : 400;
    a.italic = (mac & 2) != 0;
  }
  return a;
}

bool is_alphanumeric(char32_t c) {
  if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)) return true;
  auto t = u_charType(UChar32(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

// (top, bottom) of the face's ideographic em box in font units, y up: from
// BASE, else OS/2's typographic ascender and descender, else the face's own.
std::pair<double, double> compute_ideographic_em_box(const FontFace& face) {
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

// A HarfBuzz blob over the face data's bytes (the data must outlive it).
hb_blob_t* blob_of(const FontData& data) {
  return hb_blob_create(reinterpret_cast<const char*>(data.data()), unsigned(data.size()),
                        HB_MEMORY_MODE_READONLY, nullptr, nullptr);
}

}  // namespace

FaceRef build_face(FontData data, FaceSource source, std::uint32_t face_index, std::string family,
                   std::string style, std::vector<VariationSetting> variations) {
  auto sf = sfnt::Face::open(data.bytes(), face_index);
  if (!sf) return nullptr;
  // A value that is not a number (or infinite) places the face nowhere.
  for (const auto& v : variations) {
    if (!std::isfinite(v.value)) return nullptr;
  }

  hb_blob_t* blob = blob_of(data);
  hb_face_t* hbface = hb_face_create(blob, face_index);
  hb_blob_destroy(blob);

  std::vector<hb_variation_t> hbvars;
  for (const auto& v : variations) hbvars.push_back({hb_tag_t(v.tag), v.value});

  std::shared_ptr<FontFace> face(new FontFace());
  if (!variations.empty() && sf->table(font_tag("fvar")).size() >= 16) {
    unsigned axes = hb_ot_var_get_axis_count(hbface);
    face->coords.assign(axes, 0);
    if (axes)
      hb_ot_var_normalize_variations(hbface, hbvars.data(), unsigned(hbvars.size()), face->coords.data(),
                                     axes);
  }

  hb_font_t* reader = hb_font_create(hbface);
  if (!face->coords.empty()) {
    hb_font_set_var_coords_normalized(reader, face->coords.data(), unsigned(face->coords.size()));
  }

  Metrics m = read_metrics(*sf);
  bool moved = false;
  for (int c : face->coords) moved = moved || c != 0;
  if (moved && sf->table(font_tag("MVAR")).size() >= 12) {
    m.ascender += hb_ot_metrics_get_variation(reader, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
    m.descender += hb_ot_metrics_get_variation(reader, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
    if (m.cap) *m.cap += hb_ot_metrics_get_variation(reader, HB_OT_METRICS_TAG_CAP_HEIGHT);
    if (m.xh) *m.xh += hb_ot_metrics_get_variation(reader, HB_OT_METRICS_TAG_X_HEIGHT);
  }
  Attributes attrs = read_attributes(*sf);

  face->shaper_data = hbface;
  face->reader_ = reader;
  if (!variations.empty()) {
    face->shaper_instance = hb_font_create(hbface);
    hb_font_set_variations(face->shaper_instance, hbvars.data(), unsigned(hbvars.size()));
  }

  float weight = attrs.weight;
  if (!variations.empty()) {
    weight = style_weight(style);
    for (const auto& v : variations) {
      if (v.tag == font_tag("wght")) {
        weight = v.value;
        break;
      }
    }
  }
  std::optional<bool> italic;
  for (const auto& v : variations) {
    if (v.tag == font_tag("ital")) {
      italic = v.value >= 0.5f;
      break;
    }
  }
  if (!italic) {
    for (const auto& v : variations) {
      if (v.tag == font_tag("slnt")) {
        italic = std::fabs(v.value) > 0.1f;
        break;
      }
    }
  }
  if (!italic) italic = attrs.italic ? true : style_is_italic(style);

  face->face_id = next_face_id.fetch_add(1);
  face->data = std::move(data);
  face->face_index = face_index;
  face->source = std::move(source);
  face->family = std::move(family);
  face->style = std::move(style);
  face->variations = std::move(variations);
  face->units_per_em = m.upem;
  face->ascent = m.ascender;
  face->descent = -m.descender;
  face->cap_height = (m.cap && *m.cap > 0) ? *m.cap : 0.72 * face->ascent;
  face->x_height = (m.xh && *m.xh > 0) ? *m.xh : 0.5 * face->ascent;
  face->weight = weight;
  face->italic = *italic;
  return face;
}

const std::array<std::uint64_t, 1024>& FontFace::bmp_coverage() const {
  std::call_once(coverage_once_, [&] {
    auto sf = sfnt::Face::open(data.bytes(), face_index);
    if (!sf) return;
    sfnt::walk_cmap(*sf, [&](std::uint32_t cp, std::uint32_t g) {
      if (cp <= 0xFFFF && g != 0) coverage_[cp / 64] |= std::uint64_t(1) << (cp % 64);
    });
  });
  return coverage_;
}

std::pair<double, double> FontFace::ideographic_em_box() const {
  std::call_once(em_box_once_, [&] { em_box_ = compute_ideographic_em_box(*this); });
  return em_box_;
}

FontScriptClass FontFace::script_class() const {
  std::call_once(script_once_, [&] {
    if (!sfnt::Face::open(data.bytes(), face_index)) return;
    auto [c, loc] = script_class_and_localized_family(data.bytes(), face_index, family);
    script_class_ = c;
    localized_family_ = std::move(loc);
  });
  return script_class_;
}

const std::optional<std::string>& FontFace::localized_family() const {
  script_class();
  return localized_family_;
}

std::string style_key(std::string_view style) {
  std::string out;
  for (auto [off, cp] : utf8::chars(style)) {
    (void)off;
    if (!is_alphanumeric(cp)) continue;
    UChar in[2];
    int32_t n = 0;
    if (cp >= 0x10000) {
      in[n++] = UChar(0xD800 + ((cp - 0x10000) >> 10));
      in[n++] = UChar(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      in[n++] = UChar(cp);
    }
    UChar low[8];
    UErrorCode err = U_ZERO_ERROR;
    int32_t m = u_strToLower(low, 8, in, n, "", &err);
    if (U_FAILURE(err)) {
      utf8::append(out, cp);
      continue;
    }
    for (int32_t i = 0; i < m; ++i) {
      char32_t c = low[i];
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < m) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low[i + 1] - 0xDC00);
        ++i;
      }
      utf8::append(out, c);
    }
  }
  return out;
}

bool style_is_italic(std::string_view style) {
  std::string k = style_key(style);
  return k.find("italic") != std::string::npos || k.find("oblique") != std::string::npos || k == "it";
}

float style_weight(std::string_view style) {
  static constexpr std::pair<std::string_view, float> table[] = {{"extralight", 200},
                                                                 {"ultralight", 200},
                                                                 {"semibold", 600},
                                                                 {"demibold", 600},
                                                                 // clang-format off
      {"extrabold", 800},  {"ultrabold", 800},  {"hairline", 100}, {"thin", 100},
      {"light", 300},      {"medium", 500},     {"bold", 700},     {"black", 900},
      {"heavy", 900}};
  // clang-format on
  std::string k = style_key(style);
  for (auto [word, w] : table) {
    if (k.find(word) != std::string::npos) return w;
  }
  return 400;
}

const FontFace& static_face_ref(const FaceRef& face) {
  // Never destroyed: detached threads may still use it at exit.
  static auto* mutex = new std::shared_mutex;
  static auto* table = new std::vector<FaceRef>;
  std::size_t id = face->face_id;
  {
    std::shared_lock lock(*mutex);
    if (id < table->size() && (*table)[id]) return *(*table)[id];
  }
  std::unique_lock lock(*mutex);
  if (table->size() <= id) table->resize(id + 1);
  if (!(*table)[id]) (*table)[id] = face;
  return *(*table)[id];
}

}  // namespace pm
