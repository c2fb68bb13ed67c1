#include "fonts/shape.h"

#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <limits>

#include "base/utf8.h"
#include "fonts/bidi.h"
#include "fonts/glyphs.h"

namespace pm {

namespace {

struct BufferHolder {
  hb_buffer_t* b = hb_buffer_create();
  ~BufferHolder() { hb_buffer_destroy(b); }
};
struct FontHolder {
  hb_font_t* f = nullptr;
  ~FontHolder() {
    if (f) hb_font_destroy(f);
  }
};

// The face's font for shaping: its variation instance when it has one; the
// face's own reader otherwise (the same data, at the default scale, which
// is the em in font units).
hb_font_t* shaping_font(const FontFace& face) {
  return face.shaper_instance ? face.shaper_instance : face.reader();
}

std::vector<hb_feature_t> hb_features(const std::vector<FeatureSetting>& features) {
  std::vector<hb_feature_t> out;
  out.reserve(features.size());
  for (const auto& f : features) out.push_back({hb_tag_t(f.tag), f.value, f.start, f.end});
  return out;
}

void set_language(hb_buffer_t* buf, const RunContext& context) {
  if (!context.language || context.language->empty()) return;
  std::string tag(*context.language);
  for (char& c : tag) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  hb_buffer_set_language(buf, hb_language_from_string(tag.data(), int(tag.size())));
}

// Adds the characters of text[start, end) with their cluster values (byte
// offsets from `start`), between the two context texts.
void fill_buffer(hb_buffer_t* buf, std::string_view text, std::size_t start, std::size_t end,
                 std::string_view pre, std::string_view post, bool all_caps) {
  hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
  if (!pre.empty()) hb_buffer_add_utf8(buf, pre.data(), int(pre.size()), unsigned(pre.size()), 0);
  for (std::size_t o = start; o < end;) {
    auto d = utf8::decode(text, o);
    char32_t c = all_caps ? all_caps_char(d.cp) : d.cp;
    hb_buffer_add(buf, hb_codepoint_t(c), unsigned(o - start));
    o += d.size;
  }
  if (!post.empty()) hb_buffer_add_utf8(buf, post.data(), int(post.size()), 0, 0);
}

// Puts the records of a right-to-left run (visual order) into logical order,
// keeping each cluster's glyphs in the shaper's order.
void to_logical_order(std::vector<ShapedGlyph>& run) {
  struct Group {
    std::uint64_t cluster;
    std::size_t first;
    std::size_t count;
  };
  std::vector<Group> groups;
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (!groups.empty() && run[groups.back().first].cluster == run[i].cluster) {
      ++groups.back().count;
    } else {
      groups.push_back({run[i].cluster, i, 1});
    }
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.cluster < b.cluster; });
  std::vector<ShapedGlyph> out;
  out.reserve(run.size());
  for (const auto& g : groups)
    out.insert(out.end(), run.begin() + std::ptrdiff_t(g.first),
               run.begin() + std::ptrdiff_t(g.first + g.count));
  run = std::move(out);
}

std::int32_t add_saturating(std::int32_t a, std::int32_t b) {
  std::int64_t s = std::int64_t(a) + std::int64_t(b);
  s = std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max());
  return std::int32_t(s);
}

// Font callbacks answering vertical advances and origins from the face's
// vertical metrics.
struct VerticalData {
  VerticalMetrics metrics;
  const FontFace* face;
};

hb_position_t v_advance(hb_font_t*, void* data, hb_codepoint_t glyph, void*) {
  auto* v = static_cast<VerticalData*>(data);
  return vertical_advance(v->metrics, glyph);
}

hb_bool_t v_origin(hb_font_t*, void* data, hb_codepoint_t glyph, hb_position_t* x, hb_position_t* y, void*) {
  auto* v = static_cast<VerticalData*>(data);
  auto [ox, oy] = vertical_origin(v->metrics, *v->face, glyph);
  *x = ox;
  *y = oy;
  return true;
}

hb_font_funcs_t* vertical_funcs() {
  static hb_font_funcs_t* funcs = [] {
    hb_font_funcs_t* f = hb_font_funcs_create();
    hb_font_funcs_set_glyph_v_advance_func(f, v_advance, nullptr, nullptr);
    hb_font_funcs_set_glyph_v_origin_func(f, v_origin, nullptr, nullptr);
    hb_font_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

char32_t all_caps_char(char32_t c) {
  if (c < 0xB5) return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  UChar src[2];
  int32_t n = 0;
  if (c >= 0x10000) {
    src[n++] = UChar(0xD7C0 + (c >> 10));
    src[n++] = UChar(0xDC00 | (c & 0x3FF));
  } else {
    src[n++] = UChar(c);
  }
  UChar dst[8];
  UErrorCode err = U_ZERO_ERROR;
  int32_t len = u_strToUpper(dst, 8, src, n, "", &err);
  if (U_FAILURE(err) || len <= 0) return c;
  UChar32 first = dst[0];
  if (U16_IS_LEAD(dst[0]) && len > 1 && U16_IS_TRAIL(dst[1])) first = U16_GET_SUPPLEMENTARY(dst[0], dst[1]);
  return char32_t(first);
}

std::vector<ShapedGlyph> shape_horizontal(const FontFace& face, std::string_view text,
                                          const std::vector<FeatureSetting>& features, bool all_caps,
                                          const RunContext& context) {
  std::vector<ShapedGlyph> result;
  if (text.empty()) return result;
  result.reserve(text.size());
  hb_font_t* font = shaping_font(face);
  if (!font) return result;
  auto feats = hb_features(features);
  // One buffer per thread, reset for each run: most calls shape a word.
  thread_local BufferHolder buffer;
  std::vector<ShapedGlyph> run_glyphs;
  for (const ShapingRun& run : itemize_runs(text)) {
    std::string_view pre = run.start > 0 ? text.substr(0, run.start) : context.pre_context;
    std::string_view post = run.end < text.size() ? text.substr(run.end) : context.post_context;
    hb_buffer_t* buf = buffer.b;
    hb_buffer_reset(buf);
    fill_buffer(buf, text, run.start, run.end, pre, post, all_caps);
    std::string_view code = script_code(run.script);
    hb_buffer_set_script(buf, hb_script_from_string(code.data(), int(code.size())));
    set_language(buf, context);
    hb_buffer_set_flags(buf, HB_BUFFER_FLAG_PRODUCE_SAFE_TO_INSERT_TATWEEL);
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_direction(buf, run.right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_shape(font, buf, feats.data(), unsigned(feats.size()));

    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    run_glyphs.clear();
    run_glyphs.reserve(run.end - run.start);
    for (unsigned i = 0; i < n; ++i) {
      ShapedGlyph g;
      g.cluster = info[i].cluster + run.start;
      g.glyph = info[i].codepoint;
      g.x_advance = pos[i].x_advance;
      g.y_advance = 0;
      g.x_offset = pos[i].x_offset;
      g.y_offset = pos[i].y_offset;
      g.safe_to_insert_tatweel =
          (hb_glyph_info_get_glyph_flags(&info[i]) & HB_GLYPH_FLAG_SAFE_TO_INSERT_TATWEEL) ? 1 : 0;
      g.right_to_left = run.right_to_left;
      run_glyphs.push_back(g);
    }
    if (run.right_to_left) to_logical_order(run_glyphs);
    result.insert(result.end(), run_glyphs.begin(), run_glyphs.end());
  }
  return result;
}

std::vector<ShapedGlyph> shape_vertical(const FontFace& face, std::string_view text,
                                        const std::vector<FeatureSetting>& features, bool all_caps,
                                        const RunContext& context) {
  std::vector<ShapedGlyph> result;
  if (text.empty()) return result;
  VerticalData vdata{vertical_metrics(face), &face};
  result.reserve(text.size());
  hb_font_t* parent = shaping_font(face);
  if (!parent) return result;
  FontHolder font{hb_font_create_sub_font(parent)};
  hb_font_set_funcs(font.f, vertical_funcs(), &vdata, nullptr);
  auto feats = hb_features(features);
  BufferHolder buffer;
  hb_buffer_t* buf = buffer.b;
  fill_buffer(buf, text, 0, text.size(), context.pre_context, context.post_context, all_caps);
  set_language(buf, context);
  hb_buffer_guess_segment_properties(buf);
  hb_buffer_set_direction(buf, HB_DIRECTION_TTB);
  hb_shape(font.f, buf, feats.data(), unsigned(feats.size()));

  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
  for (unsigned i = 0; i < n; ++i) {
    ShapedGlyph g;
    g.cluster = info[i].cluster;
    g.glyph = info[i].codepoint;
    g.x_advance = pos[i].x_advance;
    g.y_advance = pos[i].y_advance;
    auto [ox, oy] = vertical_origin(vdata.metrics, face, g.glyph);
    g.x_offset = add_saturating(pos[i].x_offset, ox);
    g.y_offset = add_saturating(pos[i].y_offset, oy);
    result.push_back(g);
  }
  return result;
}

}  // namespace pm
