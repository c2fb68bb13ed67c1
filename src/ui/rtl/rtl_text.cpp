#include "ui/rtl/rtl_text.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "base/utf8.h"
#include "fonts/bidi.h"
#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"

namespace pm::ui {

namespace {

bool is_rtl_trigger(BidiClass c) {
  switch (c) {
    case BidiClass::AL:
    case BidiClass::AN:
    case BidiClass::R:
    case BidiClass::LRE:
    case BidiClass::LRO:
    case BidiClass::RLE:
    case BidiClass::RLO:
    case BidiClass::PDF:
    case BidiClass::LRI:
    case BidiClass::RLI:
    case BidiClass::FSI:
    case BidiClass::PDI:
      return true;
    default:
      return false;
  }
}

bool is_strong_rtl(BidiClass c) { return c == BidiClass::R || c == BidiClass::AL; }

// Whether any byte of the text is above 127, a word at a time.
bool has_high_byte(std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  if (n >= 64) {
    for (; n >= 64; p += 64, n -= 64) {
      std::uint64_t w[8];
      std::memcpy(w, p, 64);
      if (((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) & kHigh) != 0) return true;
    }
  }
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if ((w & kHigh) != 0) return true;
  }
  for (; n > 0; ++p, --n)
    if (static_cast<unsigned char>(*p) > 127) return true;
  return false;
}

// Byte offsets of the grapheme-cluster boundaries of text[begin, end),
// both ends included.
std::vector<std::size_t> grapheme_bounds(std::string_view text, std::size_t begin, std::size_t end) {
  std::vector<std::size_t> out;
  std::string_view part = text.substr(begin, end - begin);
  icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(part.data(), std::int32_t(part.size())));
  // UTF-16 index → byte offset.
  std::vector<std::size_t> byte_at;
  byte_at.reserve(std::size_t(u.length()) + 1);
  for (std::size_t o = 0; o < part.size();) {
    utf8::Decoded d = utf8::decode(part, o);
    byte_at.push_back(begin + o);
    if (d.cp > 0xFFFF) byte_at.push_back(begin + o);
    o += d.size;
  }
  byte_at.push_back(end);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !it) {
    for (std::size_t o = begin; o < end; o += utf8::decode(text, o).size) out.push_back(o);
    out.push_back(end);
    return out;
  }
  it->setText(u);
  for (std::int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) {
    std::size_t at = std::size_t(b) < byte_at.size() ? byte_at[std::size_t(b)] : end;
    if (out.empty() || out.back() != at) out.push_back(at);
  }
  if (out.empty() || out.front() != begin) out.insert(out.begin(), begin);
  if (out.back() != end) out.push_back(end);
  return out;
}

bool is_white_grapheme(std::string_view text, std::size_t begin, std::size_t end) {
  if (begin >= end) return false;
  for (std::size_t o = begin; o < end;) {
    utf8::Decoded d = utf8::decode(text, o);
    if (!u_isUWhiteSpace(UChar32(d.cp))) return false;
    o += d.size;
  }
  return true;
}

// ------------------------------------------------------------------ hashing

struct Hasher {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;  // fixed seed
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 0x100000001B3ull;
    }
    h ^= h >> 29;
  }
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  void text(std::string_view s) {
    value(s.size());
    bytes(s.data(), s.size());
  }
  void real(float f) { value(std::bit_cast<std::uint32_t>(f)); }
};

void hash_format(Hasher& h, const TextFormat& f) {
  h.text(f.family);
  h.real(f.size);
  h.value(f.color);
  h.real(f.extra_letter_spacing);
  h.value(f.line_height.has_value());
  h.real(f.line_height.value_or(0));
  h.value(f.background);
  h.value(std::uint8_t(f.italics | (f.underline << 1) | (f.strikethrough << 2)));
  h.value(f.valign);
  h.value(f.variations.size());
  for (const FontVariation& v : f.variations) {
    h.text(v.axis);
    h.real(v.value);
  }
}

// -------------------------------------------------------- visual order

struct LevelRun {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::uint8_t level = 0;
};

// Runs of the row [begin, end) in visual order (rules L1 and L2).
std::vector<LevelRun> visual_runs(const BidiParagraphInfo& bidi, std::uint8_t paragraph_level,
                                  std::size_t begin, std::size_t end) {
  struct Char {
    std::size_t begin, end;
    std::uint8_t level;
  };
  std::vector<Char> chars;
  std::string_view text = bidi.text;
  for (std::size_t o = begin; o < end;) {
    std::size_t n = utf8::decode(text, o).size;
    chars.push_back({o, std::min(o + n, end), o < bidi.levels.size() ? bidi.levels[o] : paragraph_level});
    o += n;
  }
  // L1: separators, and white space before them or at the end of the row,
  // take the paragraph's level.
  auto is_trailing_class = [](BidiClass c) {
    return c == BidiClass::WS || c == BidiClass::FSI || c == BidiClass::LRI || c == BidiClass::RLI ||
           c == BidiClass::PDI || c == BidiClass::BN || c == BidiClass::LRE || c == BidiClass::RLE ||
           c == BidiClass::LRO || c == BidiClass::RLO || c == BidiClass::PDF;
  };
  auto cls = [&](std::size_t o) { return o < bidi.classes.size() ? bidi.classes[o] : BidiClass::L; };
  bool trailing = true;
  for (std::size_t i = chars.size(); i-- > 0;) {
    BidiClass c = cls(chars[i].begin);
    if (c == BidiClass::S || c == BidiClass::B) {
      chars[i].level = paragraph_level;
      trailing = true;
    } else if (trailing && is_trailing_class(c)) {
      chars[i].level = paragraph_level;
    } else {
      trailing = false;
    }
  }
  std::vector<LevelRun> runs;
  for (const Char& c : chars) {
    if (!runs.empty() && runs.back().level == c.level && runs.back().end == c.begin) {
      runs.back().end = c.end;
    } else {
      runs.push_back({c.begin, c.end, c.level});
    }
  }
  // L2: from the highest level down to the lowest odd one, reverse every
  // sequence of runs at that level or above.
  std::uint8_t highest = 0, lowest_odd = std::numeric_limits<std::uint8_t>::max();
  for (const LevelRun& r : runs) {
    highest = std::max(highest, r.level);
    if (r.level % 2 == 1) lowest_odd = std::min(lowest_odd, r.level);
  }
  for (int level = highest; level >= int(lowest_odd) && level > 0; --level) {
    for (std::size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + std::ptrdiff_t(i), runs.begin() + std::ptrdiff_t(j));
      i = j;
    }
  }
  return runs;
}

const BidiParagraph* paragraph_at(const BidiParagraphInfo& bidi, std::size_t offset) {
  for (const BidiParagraph& p : bidi.paragraphs)
    if (offset >= p.start && offset < p.end) return &p;
  return bidi.paragraphs.empty() ? nullptr : &bidi.paragraphs.back();
}

// The section holding byte `offset` (its index), or none for a gap.
std::optional<std::size_t> section_at(const LayoutJob& job, std::size_t offset) {
  for (std::size_t i = 0; i < job.sections.size(); ++i)
    if (offset >= job.sections[i].begin && offset < job.sections[i].end) return i;
  return std::nullopt;
}

TextFormat rtl_format(TextFormat f) {
  if (f.family == "semibold") {
    f.family = "arabic-semibold";
    f.variations.push_back({"wght", 600});
  } else {
    f.family = "arabic";
  }
  return f;
}

bool holds_strong_rtl(std::string_view text, std::size_t begin, std::size_t end) {
  for (std::size_t o = begin; o < end;) {
    utf8::Decoded d = utf8::decode(text, o);
    if (is_strong_rtl(bidi_class(d.cp))) return true;
    o += d.size;
  }
  return false;
}

float galley_width(const Galley& g) { return g.size().x; }

}  // namespace

// -------------------------------------------------------------- interface

bool needs_rtl_layout(std::string_view text) {
  if (!has_high_byte(text)) return false;
  for (std::size_t o = 0; o < text.size();) {
    utf8::Decoded d = utf8::decode(text, o);
    if (d.cp > 127 && is_rtl_trigger(bidi_class(d.cp))) return true;
    o += d.size;
  }
  return false;
}

std::string isolate_rtl_text(std::string_view text) {
  bool rtl = false;
  if (has_high_byte(text)) {
    for (std::size_t o = 0; o < text.size() && !rtl;) {
      utf8::Decoded d = utf8::decode(text, o);
      rtl = is_strong_rtl(bidi_class(d.cp));
      o += d.size;
    }
  }
  if (!rtl) return std::string(text);
  std::string out = "\u2068";
  out += text;
  out += "\u2069";
  return out;
}

std::uint64_t layout_job_hash(const LayoutJob& job) {
  Hasher h;
  h.text(job.text);
  h.value(job.sections.size());
  for (const LayoutSection& s : job.sections) {
    h.real(s.leading_space);
    h.value(s.begin);
    h.value(s.end);
    hash_format(h, s.format);
  }
  h.real(job.wrap.max_width);
  h.value(job.wrap.max_rows);
  h.value(job.wrap.break_anywhere);
  h.value(job.wrap.overflow_character.has_value());
  h.value(job.wrap.overflow_character.value_or(0));
  h.real(job.first_row_min_height);
  h.value(job.break_on_newline);
  h.value(job.halign);
  h.value(job.justify);
  h.value(job.round_output_to_pixels);
  return h.h;
}

LayoutJob visual_line_job(const BidiParagraphInfo& bidi, const LayoutJob& job, std::size_t begin,
                          std::size_t end) {
  LayoutJob out;
  out.break_on_newline = job.break_on_newline;
  out.round_output_to_pixels = job.round_output_to_pixels;
  out.wrap = TextWrapping{};
  out.wrap.overflow_character.reset();
  const BidiParagraph* para = paragraph_at(bidi, begin);
  std::uint8_t para_level = para ? para->level : 0;
  std::string_view text = job.text;

  if (begin >= end) {
    std::optional<std::size_t> s = section_at(job, begin);
    if (!s && begin == text.size() && !job.sections.empty()) s = job.sections.size() - 1;
    TextFormat f =
        s ? job.sections[*s].format : (job.sections.empty() ? TextFormat{} : job.sections[0].format);
    out.append("", 0, std::move(f));
    return out;
  }

  for (const LevelRun& run : visual_runs(bidi, para_level, begin, end)) {
    // Pieces: the run cut at section boundaries, in logical order.
    struct Piece {
      std::size_t begin, end;
      std::optional<std::size_t> section;
    };
    std::vector<Piece> pieces;
    for (std::size_t o = run.begin; o < run.end;) {
      std::optional<std::size_t> s = section_at(job, o);
      std::size_t stop = run.end;
      if (s) {
        stop = std::min(stop, job.sections[*s].end);
      } else {
        for (const LayoutSection& sec : job.sections)
          if (sec.begin > o && sec.begin < stop) stop = sec.begin;
      }
      pieces.push_back({o, stop, s});
      o = stop;
    }
    bool rtl = run.level % 2 == 1;
    if (rtl) std::reverse(pieces.begin(), pieces.end());
    for (const Piece& p : pieces) {
      TextFormat f = p.section ? job.sections[*p.section].format : TextFormat{};
      float lead =
          p.section && job.sections[*p.section].begin == p.begin ? job.sections[*p.section].leading_space : 0;
      if (rtl) f = rtl_format(std::move(f));
      std::string piece(text.substr(p.begin, p.end - p.begin));
      if (rtl && !holds_strong_rtl(text, p.begin, p.end)) {
        // Digits, spaces and punctuation: reversed here, brackets mirrored.
        std::vector<char32_t> cps;
        for (auto [o, cp] : utf8::chars(piece)) cps.push_back(char32_t(u_charMirror(UChar32(cp))));
        piece.clear();
        for (std::size_t i = cps.size(); i-- > 0;) utf8::append(piece, cps[i]);
      }
      out.append(piece, lead, std::move(f));
    }
  }
  return out;
}

GalleyRef layout_bidi_text(ImGuiContext& ctx, const LayoutJob& request) {
  if (!needs_rtl_layout(request.text)) return ctx_layout_job(ctx, request);
  BidiParagraphInfo bidi = bidi_paragraph(request.text);
  if (std::none_of(bidi.levels.begin(), bidi.levels.end(), [](std::uint8_t l) { return l % 2 == 1; }))
    return ctx_layout_job(ctx, request);

  auto original = std::make_shared<const LayoutJob>(request);
  LayoutJob job = request;
  if (!job.break_on_newline) {
    std::replace(job.text.begin(), job.text.end(), '\n', ' ');
    std::replace(job.text.begin(), job.text.end(), '\r', ' ');
    bidi = bidi_paragraph(job.text);
  }
  bidi.text = job.text;
  std::string_view text = job.text;

  // Lines, without their line feeds; a final line feed opens an empty line.
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  for (std::size_t start = 0;;) {
    std::size_t nl = job.break_on_newline ? text.find('\n', start) : std::string_view::npos;
    if (nl == std::string_view::npos) {
      lines.push_back({start, text.size()});
      break;
    }
    lines.push_back({start, nl});
    start = nl + 1;
  }

  auto layout_row = [&](std::size_t b, std::size_t e) {
    return ctx_layout_job(ctx, visual_line_job(bidi, job, b, e));
  };

  const float max_width = job.wrap.max_width;
  std::vector<std::pair<std::size_t, std::size_t>> rows;
  for (auto [lb, le] : lines) {
    if (!std::isfinite(max_width) || galley_width(*layout_row(lb, le)) <= max_width) {
      rows.push_back({lb, le});
      continue;
    }
    std::vector<std::size_t> bounds = grapheme_bounds(text, lb, le);
    std::size_t row_start = lb;
    std::optional<std::size_t> candidate;
    for (std::size_t g = 0; g + 1 < bounds.size(); ++g) {
      std::size_t gs = bounds[g], ge = bounds[g + 1];
      while (gs > row_start && galley_width(*layout_row(row_start, ge)) > max_width) {
        std::size_t cut = (candidate && *candidate > row_start && !job.wrap.break_anywhere) ? *candidate : gs;
        rows.push_back({row_start, cut});
        row_start = cut;
        candidate.reset();
      }
      if (is_white_grapheme(text, gs, ge)) candidate = ge;
    }
    rows.push_back({row_start, le});
  }

  bool elided = false;
  std::vector<GalleyRef> galleys;
  std::size_t keep = std::min<std::size_t>(rows.size(), job.wrap.max_rows);
  if (rows.size() > keep) elided = true;
  for (std::size_t r = 0; r < keep; ++r) {
    auto [b, e] = rows[r];
    if (!elided || r + 1 < keep) {
      galleys.push_back(layout_row(b, e));
      continue;
    }
    // The last row kept: its text with the overflow character, analysed at
    // the level of its paragraph, cut grapheme by grapheme until it fits.
    const BidiParagraph* para = paragraph_at(bidi, b);
    std::uint8_t level = para ? para->level : 0;
    std::size_t cut_end = e;
    GalleyRef built;
    for (;;) {
      LayoutJob sub;
      sub.round_output_to_pixels = job.round_output_to_pixels;
      sub.break_on_newline = job.break_on_newline;
      sub.text = std::string(text.substr(b, cut_end - b));
      const TextFormat* last_format = nullptr;
      for (const LayoutSection& s : job.sections) {
        std::size_t sb = std::max(s.begin, b), se = std::min(s.end, cut_end);
        if (sb < se) {
          sub.sections.push_back({s.begin >= b ? s.leading_space : 0, sb - b, se - b, s.format});
          last_format = &s.format;
        }
      }
      if (job.wrap.overflow_character) {
        TextFormat f =
            last_format ? *last_format : (job.sections.empty() ? TextFormat{} : job.sections[0].format);
        std::size_t ob = sub.text.size();
        utf8::append(sub.text, *job.wrap.overflow_character);
        sub.sections.push_back({0, ob, sub.text.size(), std::move(f)});
      }
      BidiParagraphInfo sub_bidi = bidi_paragraph(sub.text, level);
      sub_bidi.text = sub.text;
      built = ctx_layout_job(ctx, visual_line_job(sub_bidi, sub, 0, sub.text.size()));
      if (!std::isfinite(max_width) || galley_width(*built) <= max_width || cut_end <= b) break;
      std::vector<std::size_t> bounds = grapheme_bounds(text, b, cut_end);
      cut_end = bounds.size() >= 2 ? bounds[bounds.size() - 2] : b;
    }
    galleys.push_back(built);
  }

  auto joined = std::make_shared<Galley>(join_galleys(galleys, original));
  joined->elided = elided;
  // Rows are right-aligned to the widest row.
  float right = 0;
  for (const GalleyRow& r : joined->rows) right = std::max(right, r.max.x);
  for (GalleyRow& r : joined->rows) {
    shift_galley_row(r, right - r.max.x);
  }
  update_galley_bounds(*joined);
  return joined;
}

std::shared_ptr<RtlLayoutCache> rtl_layout_cache(ImGuiContext& ctx) {
  static const ImGuiID id = global_id("pressmere.rtl.layout-cache");
  return memory_shared<RtlLayoutCache>(ctx, id);
}

GalleyRef rtl_cache_get(RtlLayoutCache& cache, const GalleyRef& font_token, std::uint64_t key,
                        const LayoutJob& job) {
  if (cache.fonts_token != font_token) {
    cache.entries.clear();
    cache.fonts_token = font_token;
  }
  if (cache.use_counter < std::numeric_limits<std::uint64_t>::max()) ++cache.use_counter;
  auto it = cache.entries.find(key);
  // Equal keys need not mean equal jobs: a hit must be the very same request.
  if (it == cache.entries.end() || !it->second.galley || !it->second.galley->job ||
      !(*it->second.galley->job == job))
    return nullptr;
  it->second.last_use = cache.use_counter;
  return it->second.galley;
}

void rtl_cache_insert(RtlLayoutCache& cache, std::uint64_t key, GalleyRef galley) {
  if (cache.entries.size() >= RtlLayoutCache::kMaxEntries && !cache.entries.contains(key)) {
    auto oldest = cache.entries.begin();
    for (auto e = cache.entries.begin(); e != cache.entries.end(); ++e)
      if (e->second.last_use < oldest->second.last_use) oldest = e;
    cache.entries.erase(oldest);
  }
  cache.entries[key] = {std::move(galley), cache.use_counter};
}

GalleyRef layout_rtl_text(ImGuiContext& ctx, const LayoutJob& job) {
  if (!needs_rtl_layout(job.text)) return ctx_layout_job(ctx, job);
  if (job.text.size() > 4096 || job.sections.size() > 256) return layout_bidi_text(ctx, job);
  const std::uint64_t key = layout_job_hash(job);
  std::shared_ptr<RtlLayoutCache> cache = rtl_layout_cache(ctx);
  if (GalleyRef hit = rtl_cache_get(*cache, fonts_token(ctx), key, job)) return hit;
  GalleyRef galley = layout_bidi_text(ctx, job);
  rtl_cache_insert(*cache, key, galley);
  return galley;
}

GalleyRef layout_ui_label(ImGuiContext& ctx, std::string_view text, const TextFormat& format) {
  LayoutJob job = LayoutJob::single(apply_text_hook(text), format);
  job.wrap.overflow_character = U'\u2026';
  job.break_on_newline = false;
  return layout_rtl_text(ctx, job);
}

}  // namespace pm::ui
