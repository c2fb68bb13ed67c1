#include "compose/features.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <shared_mutex>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "base/panic.h"
#include "base/utf8.h"
#include "doc/opentype.h"
#include "fonts/bidi.h"
#include "fonts/glyphs.h"

namespace pm {

namespace {

constexpr std::uint32_t tag_of(std::string_view s) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

FeatureSetting feat(std::string_view tag, std::uint32_t value) {
  return {tag_of(tag), value, 0, 0xFFFFFFFFu};
}

// --- caches -------------------------------------------------------------------

using GlyphList = std::shared_ptr<const std::vector<ShapedGlyph>>;

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct WordShapeCache {
  std::shared_mutex lock;
  std::unordered_map<std::string, GlyphList, TextHash, std::equal_to<>> words;
};

struct PlanKey {
  std::uint32_t face_id = 0;
  bool upright = false;
  bool all_caps = false;
  std::string features;
  std::optional<std::string> language;
  friend bool operator==(const PlanKey&, const PlanKey&) = default;
};

struct PlanEntry {
  PlanKey key;
  std::shared_ptr<WordShapeCache> words;
};

struct ShapingPlanCache {
  std::shared_mutex lock;
  std::vector<PlanEntry> entries;
};

constexpr std::size_t kMaxPlans = 64;
constexpr std::size_t kMaxWords = 50000;

ShapingPlanCache& plan_cache() {
  static auto* cache = new ShapingPlanCache();
  return *cache;
}

std::shared_ptr<WordShapeCache> plan_words(const PlanKey& key) {
  ShapingPlanCache& cache = plan_cache();
  {
    std::shared_lock lock(cache.lock);
    for (const auto& e : cache.entries)
      if (e.key == key) return e.words;
  }
  std::unique_lock lock(cache.lock);
  for (const auto& e : cache.entries)
    if (e.key == key) return e.words;
  if (cache.entries.size() > kMaxPlans) cache.entries.clear();
  cache.entries.push_back({key, std::make_shared<WordShapeCache>()});
  return cache.entries.back().words;
}

std::string features_text(const std::vector<FeatureSetting>& features) {
  std::string s;
  s.reserve(features.size() * 6);
  for (const auto& f : features) {
    for (int k = 3; k >= 0; --k) s.push_back(char((f.tag >> (8 * k)) & 0xFF));
    s.push_back(f.value ? '1' : '0');
    s.push_back(',');
  }
  return s;
}

bool needs_whole_shaping(std::string_view seg) {
  if (seg.size() <= 1 || seg.find(' ') == std::string_view::npos) return true;
  for (auto [o, cp] : utf8::chars(seg)) {
    if (cp < 0x590) continue;
    BidiClass c = bidi_class(cp);
    if (c == BidiClass::AL || c == BidiClass::R) return true;
  }
  return false;
}

// Word path: each word with its trailing space is shaped alone, once per plan.
void shape_words(const FontFace& face, std::string_view seg, bool upright,
                 const std::vector<FeatureSetting>& features, bool all_caps,
                 std::optional<std::string_view> language, std::vector<ShapedGlyph>& out) {
  PlanKey key{face.face_id, upright, all_caps, features_text(features),
              language ? std::optional<std::string>(std::string(*language)) : std::nullopt};
  std::shared_ptr<WordShapeCache> cache = plan_words(key);

  // The words found cached, copied under the shared lock up to the first
  // one that is not; the rest are looked up once more and shaped if new.
  std::size_t from = 0;
  {
    std::shared_lock lock(cache->lock);
    while (from < seg.size()) {
      std::size_t sp = seg.find(' ', from);
      std::size_t e = sp == std::string_view::npos ? seg.size() : sp + 1;
      auto it = cache->words.find(seg.substr(from, e - from));
      if (it == cache->words.end()) break;
      const std::size_t at = out.size();
      out.insert(out.end(), it->second->begin(), it->second->end());
      for (std::size_t k = at; k < out.size(); ++k) out[k].cluster += from;
      from = e;
    }
  }
  if (from == seg.size()) return;

  std::vector<std::string_view> words;
  for (std::size_t o = from; o < seg.size();) {
    std::size_t sp = seg.find(' ', o);
    std::size_t e = sp == std::string_view::npos ? seg.size() : sp + 1;
    words.push_back(seg.substr(o, e - o));
    o = e;
  }
  std::vector<GlyphList> found(words.size());
  std::vector<std::size_t> missing;
  {
    std::shared_lock lock(cache->lock);
    for (std::size_t i = 0; i < words.size(); ++i) {
      auto it = cache->words.find(words[i]);
      if (it != cache->words.end())
        found[i] = it->second;
      else
        missing.push_back(i);
    }
  }
  if (!missing.empty()) {
    std::unordered_map<std::string_view, GlyphList> fresh;
    RunContext ctx{{}, {}, language};
    for (std::size_t i : missing) {
      auto [it, added] = fresh.try_emplace(words[i]);
      if (added) {
        it->second = std::make_shared<const std::vector<ShapedGlyph>>(
            upright ? shape_vertical(face, words[i], features, all_caps, ctx)
                    : shape_horizontal(face, words[i], features, all_caps, ctx));
      }
      found[i] = it->second;
    }
    std::unique_lock lock(cache->lock);
    if (cache->words.size() + fresh.size() > kMaxWords) cache->words.clear();
    for (auto& [w, g] : fresh) cache->words.try_emplace(std::string(w), g);
  }
  std::uint64_t base = from;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::size_t at = out.size();
    out.insert(out.end(), found[i]->begin(), found[i]->end());
    for (std::size_t k = at; k < out.size(); ++k) out[k].cluster += base;
    base += words[i].size();
  }
}

struct Segment {
  std::uint64_t start;  // in the shaped text
  std::uint64_t end;
  bool upright;
};

}  // namespace

bool is_digit_char(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9);
}

bool is_upright_in_vertical(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x30FF) ||
         (c >= 0x3100 && c <= 0x31FF) || (c >= 0x3200 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE4F) ||
         (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFF);
}

std::vector<FeatureSetting> otf_feature_list(const CharProps& p, bool upright) {
  std::vector<FeatureSetting> f;
  if (std::holds_alternative<KerningNone>(p.kerning) || std::holds_alternative<KerningManual>(p.kerning))
    f.push_back(feat("kern", 0));
  if (std::abs(p.tracking) > 1e-9 || !p.ligatures) {
    f.push_back(feat("liga", 0));
    f.push_back(feat("clig", 0));
  }
  switch (p.capitalization) {
    case Capitalization::AllCaps:
      f.push_back(feat("case", 1));
      break;
    case Capitalization::SmallCaps:
      f.push_back(feat("smcp", 1));
      break;
    case Capitalization::OpenTypeAllSmallCaps:
      f.push_back(feat("smcp", 1));
      f.push_back(feat("c2sc", 1));
      break;
    default:
      break;
  }
  switch (p.position) {
    case Position::OtSuperscript:
      f.push_back(feat("sups", 1));
      break;
    case Position::OtSubscript:
      f.push_back(feat("subs", 1));
      break;
    case Position::OtNumerator:
      f.push_back(feat("numr", 1));
      break;
    case Position::OtDenominator:
      f.push_back(feat("dnom", 1));
      break;
    default:
      break;
  }
  static constexpr std::pair<std::string_view, std::string_view> kForms[] = {
      // clang-format off
      {"JIS78Form", "jp78"}, {"JIS83Form", "jp83"},      {"JIS90Form", "jp90"},       {"JIS04Form", "jp04"},
      {"ExpertForm", "expt"}, {"SimplifiedForm", "smpl"}, {"TraditionalForm", "trad"}};
  // clang-format on
  for (const auto& [name, tag] : kForms)
    if (p.glyphForm == name) f.push_back(feat(tag, 1));
  for (const std::string& e : p.otfFeatures) {
    if (e.size() == 4)
      f.push_back(feat(e, 1));
    else if (e.size() == 5 && e[0] == '+')
      f.push_back(feat(std::string_view(e).substr(1), 1));
    else if (e.size() == 5 && e[0] == '-')
      f.push_back(feat(std::string_view(e).substr(1), 0));
  }
  static constexpr std::pair<std::string_view, std::string_view> kPositional[] = {// clang-format off
      {"Isolated", "isol"}, {"Initial", "init"}, {"Medial", "medi"}, {"Final", "fina"}};
                                                                                  // clang-format on
  bool known = false;
  for (const auto& [name, tag] : kPositional) known = known || p.positionalForm == name;
  if (known)
    for (const auto& [name, tag] : kPositional) f.push_back(feat(tag, p.positionalForm == name ? 1 : 0));
  if (upright && otf_feature_enabled(p.otfFeatures, "hkna")) {
    f.push_back(feat("hkna", 0));
    f.push_back(feat("vkna", 1));
  }
  return f;
}

void otf_features_for_run(std::string_view text, std::uint64_t start, std::uint64_t end,
                          std::optional<std::string_view> replacement, const CharProps& p,
                          const FontFace& face, const TextShapingSettings& settings, std::uint32_t styleIndex,
                          std::vector<ShapedCluster>& out, bool vertical) {
  if (start > end || end > text.size() || !utf8::is_char_boundary(text, start) ||
      !utf8::is_char_boundary(text, end))
    panic("shaping range off the text's character boundaries");

  // What every cluster of the run shares is set once and copied, which is
  // cheaper than building each record from scratch.
  ShapedCluster proto = run_cluster(face, p, settings, styleIndex);
  const double units_scale = proto.unitsScale;
  const double units_scale_y = proto.unitsScaleY;
  double manual =
      std::holds_alternative<KerningManual>(p.kerning) ? std::get<KerningManual>(p.kerning).value : 0;
  double tracking = (p.tracking + manual) / 1000.0 * p.size;
  bool all_caps = p.capitalization == Capitalization::AllCaps;
  const std::optional<std::string_view> lang = proto.language;

  std::string_view shaped = replacement ? *replacement : text.substr(start, end - start);
  std::uint64_t shaped_base = replacement ? 0 : start;  // story offset of shaped byte 0

  // Segments.
  std::vector<Segment> segments;
  if (!vertical || p.tateChuYoko) {
    if (!shaped.empty()) segments.push_back({0, shaped.size(), false});
  } else {
    for (auto [o, cp] : utf8::chars(shaped)) {
      bool up = is_upright_in_vertical(cp);
      bool joins = cp == 0x200C || cp == 0x200D || bidi_class(cp) == BidiClass::NSM;
      if (!segments.empty() && (joins || segments.back().upright == up)) continue;
      if (!segments.empty()) segments.back().end = o;
      segments.push_back({o, o, up});
    }
    if (!segments.empty()) segments.back().end = shaped.size();
  }

  // Glyphs of all segments, cluster values counted from the shaped text's
  // start; upright[i] tells whether glyph i comes from an upright segment.
  std::vector<ShapedGlyph> glyphs;
  glyphs.reserve(shaped.size());
  std::vector<std::pair<std::size_t, bool>> seg_glyphs;  // (first glyph, upright)
  std::vector<FeatureSetting> base_list = otf_feature_list(p, false);
  std::vector<FeatureSetting> upright_list;
  for (const Segment& seg : segments) {
    std::string_view s = shaped.substr(seg.start, seg.end - seg.start);
    if (seg.upright && upright_list.empty()) upright_list = otf_feature_list(p, true);
    const auto& list = seg.upright ? upright_list : base_list;
    const std::size_t first = glyphs.size();
    seg_glyphs.push_back({first, seg.upright});
    if (!needs_whole_shaping(s)) {
      shape_words(face, s, seg.upright, list, all_caps, lang, glyphs);
    } else {
      RunContext ctx;
      if (!replacement) {
        ctx.pre_context = text.substr(0, start + seg.start);
        ctx.post_context = text.substr(start + seg.end);
      }
      ctx.language = lang;
      auto res = seg.upright ? shape_vertical(face, s, list, all_caps, ctx)
                             : shape_horizontal(face, s, list, all_caps, ctx);
      glyphs.insert(glyphs.end(), res.begin(), res.end());
    }
    if (seg.start != 0)
      for (std::size_t i = first; i < glyphs.size(); ++i) glyphs[i].cluster += seg.start;
  }

  // Clusters.
  double em_top = 0, em_bottom = 0;
  if (std::any_of(segments.begin(), segments.end(), [](const Segment& sg) { return sg.upright; }))
    std::tie(em_top, em_bottom) = face.ideographic_em_box();
  double dx_mark = std::clamp(p.diacriticXOffset, -1000.0, 1000.0) / 1000.0 * p.size * p.hScale;
  double dy_mark = std::clamp(p.diacriticYOffset, -1000.0, 1000.0) / 1000.0 * p.size * p.vScale;
  const double face_ascent = face.ascent * units_scale_y, face_descent = face.descent * units_scale_y;
  char32_t replacement_first = 0;
  if (replacement && !replacement->empty()) replacement_first = utf8::decode(*replacement, 0).cp;

  // Grow geometrically: this runs once per font run into the same list.
  if (out.capacity() < out.size() + glyphs.size())
    out.reserve(std::max(out.size() + glyphs.size(), 2 * out.capacity()));
  const bool shift_marks = dx_mark != 0 || dy_mark != 0;
  // Story text shaped sideways as one segment without mark offsets (most
  // text) takes the loop without the tests for the other cases; what it
  // shares with the run is in the prototype.
  const bool plain = !replacement && seg_glyphs.size() == 1 && !seg_glyphs[0].second && !shift_marks;
  if (plain) {
    proto.ascent = face_ascent;
    proto.descent = face_descent;
  }
  const auto build = [&]<bool kPlain>() {
    std::size_t seg_index = 0;
    const std::size_t count = glyphs.size();
    const std::size_t first_new = out.size();
    out.resize(first_new + count, proto);
    ShapedCluster* const made = out.data() + first_new;
    bool first_of_cluster = true;  // the glyph before ended its cluster
    for (std::size_t i = 0; i < count; ++i) {
      const ShapedGlyph& g = glyphs[i];
      bool upright = false;
      if constexpr (!kPlain) {
        if (seg_glyphs.size() > 1)
          while (seg_index + 1 < seg_glyphs.size() && seg_glyphs[seg_index + 1].first <= i) ++seg_index;
        upright = seg_glyphs[seg_index].second;
      }
      ShapedCluster& c = made[i];
      const std::uint64_t offset = (!kPlain && replacement) ? start : shaped_base + g.cluster;
      const bool last_of_cluster = i + 1 == count || glyphs[i + 1].cluster != g.cluster;
      c.textOffset = offset;
      if (!kPlain && replacement) {
        c.textLength = i == 0 ? end - start : 0;
      } else if (first_of_cluster && i + 1 < count && glyphs[i + 1].cluster > g.cluster) {
        c.textLength = glyphs[i + 1].cluster - g.cluster;  // the next glyph starts the next text
      } else if (first_of_cluster) {
        std::uint64_t next = end;
        for (std::size_t k = i + 1; k < count; ++k) {
          std::uint64_t o = shaped_base + glyphs[k].cluster;
          if (o > offset) {
            next = o;
            break;
          }
        }
        c.textLength = next > offset ? next - offset : 0;
      }
      if (offset >= text.size())
        c.ch = 0x20;
      else if (std::uint8_t(text[offset]) < 0x80)
        c.ch = std::uint8_t(text[offset]);
      else
        c.ch = std::uint32_t(utf8::decode(text, offset).cp);
      if constexpr (kPlain) {
        c.displayChar = c.ch;
        c.advance = double(g.x_advance) * units_scale;
        c.xOffset = double(g.x_offset) * units_scale;
        c.yOffset = -(double(g.y_offset) * units_scale_y);
      } else {
        c.displayChar = (replacement_first && is_digit_char(c.ch)) ? std::uint32_t(replacement_first) : c.ch;
        if (upright) {
          c.advance = -double(g.y_advance) * units_scale_y;
          c.xOffset = -double(g.y_offset) * units_scale_y;
          c.yOffset = -(double(g.x_offset) * units_scale);
          c.ascent = em_top * units_scale_y;
          c.descent = -em_bottom * units_scale_y;
        } else {
          c.advance = double(g.x_advance) * units_scale;
          c.xOffset = double(g.x_offset) * units_scale;
          c.yOffset = -(double(g.y_offset) * units_scale_y);
          c.ascent = face_ascent;
          c.descent = face_descent;
        }
      }
      if (last_of_cluster) c.advance += tracking;
      if (c.ch == 0xAD) c.advance = 0;
      if constexpr (!kPlain) {
        // Marks move only when the run asks for it; the mark test reads GDEF.
        if (shift_marks && is_mark_glyph(face, g.glyph)) {
          c.xOffset += dx_mark;
          c.yOffset -= dy_mark;
        }
      }
      c.glyph = g.glyph;
      c.safeToInsertTatweel = g.safe_to_insert_tatweel != 0;
      c.rtl = g.right_to_left != 0;
      c.verticalGlyph = upright;
      first_of_cluster = last_of_cluster;
    }
  };
  if (plain)
    build.template operator()<true>();
  else
    build.template operator()<false>();
}

std::size_t shaping_plan_cache_size() {
  std::shared_lock lock(plan_cache().lock);
  return plan_cache().entries.size();
}

void clear_shaping_caches() {
  std::unique_lock lock(plan_cache().lock);
  plan_cache().entries.clear();
}

}  // namespace pm
