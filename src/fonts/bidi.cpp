#include "fonts/bidi.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <memory>

#include "base/utf8.h"

namespace pm {

namespace {

struct BidiCloser {
  void operator()(UBiDi* b) const { ubidi_close(b); }
};

struct CharPos {
  std::uint64_t byte;
  std::uint32_t size;
  std::uint32_t u16;
};

bool removed_by_x9(BidiClass c) {
  switch (c) {
    case BidiClass::BN:
    case BidiClass::LRE:
    case BidiClass::RLE:
    case BidiClass::LRO:
    case BidiClass::RLO:
    case BidiClass::PDF:
      return true;
    default:
      return false;
  }
}

}  // namespace

BidiClass bidi_class(char32_t c) {
  auto d = u_charDirection(UChar32(c));
  if (d < 0 || d > U_POP_DIRECTIONAL_ISOLATE) return BidiClass::L;
  return static_cast<BidiClass>(d);
}

namespace {

// Classes after which a left-to-right paragraph can still hold something
// other than level 0: right-to-left letters and numbers, explicit
// embeddings and isolates, and paragraph separators.
bool can_leave_level_zero(BidiClass c) {
  switch (c) {
    case BidiClass::R:
    case BidiClass::AL:
    case BidiClass::AN:
    case BidiClass::B:
    case BidiClass::LRE:
    case BidiClass::LRO:
    case BidiClass::RLE:
    case BidiClass::RLO:
    case BidiClass::PDF:
    case BidiClass::FSI:
    case BidiClass::LRI:
    case BidiClass::RLI:
    case BidiClass::PDI:
      return true;
    default:
      return false;
  }
}

// Most paragraphs are left to right with nothing that could change that:
// every level is 0 (numbers after the paragraph's start take the left-to-
// right direction), so ICU is not needed. False when the text needs it.
bool left_to_right_only(std::string_view text, BidiParagraphInfo& info) {
  static const auto ascii = [] {
    std::array<BidiClass, 128> t{};
    for (char32_t c = 0; c < 128; ++c) t[c] = bidi_class(c);
    return t;
  }();
  info.classes.resize(text.size());
  for (std::size_t o = 0; o < text.size();) {
    const auto byte = static_cast<unsigned char>(text[o]);
    if (byte < 0x80) {
      const BidiClass c = ascii[byte];
      if (can_leave_level_zero(c)) return false;
      info.classes[o++] = c;
      continue;
    }
    const auto d = utf8::decode(text, o);
    const BidiClass c = bidi_class(d.cp);
    if (can_leave_level_zero(c)) return false;
    std::fill_n(info.classes.begin() + static_cast<std::ptrdiff_t>(o), d.size, c);
    o += d.size;
  }
  info.levels.assign(text.size(), 0);
  info.paragraphs.push_back({0, text.size(), 0});
  return true;
}

}  // namespace

std::string_view script_code(std::uint8_t script) {
  const char* name = uscript_getShortName(static_cast<UScriptCode>(script));
  if (!name) return "Zzzz";
  return name;
}

BidiParagraphInfo bidi_paragraph(std::string_view text, std::optional<std::uint8_t> base_level) {
  BidiParagraphInfo info;
  info.text = text;
  if (text.empty()) return info;
  if (base_level.value_or(0) % 2 == 0 && left_to_right_only(text, info)) return info;
  info.classes.clear();

  // Characters with their byte and UTF-16 positions; ICU's bidi is UTF-16 only.
  std::vector<CharPos> chars;
  chars.reserve(text.size());
  std::u16string u16;
  u16.reserve(text.size());
  std::vector<BidiClass> char_class;
  char_class.reserve(text.size());
  for (std::size_t o = 0; o < text.size();) {
    auto d = utf8::decode(text, o);
    chars.push_back({o, std::uint32_t(d.size), std::uint32_t(u16.size())});
    char_class.push_back(bidi_class(d.cp));
    if (d.cp >= 0x10000) {
      u16.push_back(char16_t(0xD7C0 + (d.cp >> 10)));
      u16.push_back(char16_t(0xDC00 | (d.cp & 0x3FF)));
    } else {
      u16.push_back(char16_t(d.cp));
    }
    o += d.size;
  }

  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_openSized(int32_t(u16.size()), 0, &err));
  UBiDiLevel para_level = base_level ? UBiDiLevel(*base_level & 1) : UBiDiLevel(UBIDI_DEFAULT_LTR);
  const UBiDiLevel* levels16 = nullptr;
  if (bidi && U_SUCCESS(err)) {
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(u16.data()), int32_t(u16.size()), para_level,
                  nullptr, &err);
    if (U_SUCCESS(err)) levels16 = ubidi_getLevels(bidi.get(), &err);
  }

  // Paragraphs, mapped back to bytes.
  auto byte_of_u16 = [&](std::int32_t u) -> std::uint64_t {
    // First character whose UTF-16 start is at or after u.
    std::size_t lo = 0, hi = chars.size();
    while (lo < hi) {
      std::size_t mid = (lo + hi) / 2;
      if (std::int32_t(chars[mid].u16) < u)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo < chars.size() ? chars[lo].byte : text.size();
  };
  if (levels16 && U_SUCCESS(err)) {
    std::int32_t count = ubidi_countParagraphs(bidi.get());
    for (std::int32_t p = 0; p < count; ++p) {
      std::int32_t s = 0, e = 0;
      UBiDiLevel lvl = 0;
      UErrorCode perr = U_ZERO_ERROR;
      ubidi_getParagraphByIndex(bidi.get(), p, &s, &e, &lvl, &perr);
      if (U_FAILURE(perr)) break;
      info.paragraphs.push_back({byte_of_u16(s), byte_of_u16(e), std::uint8_t(lvl)});
    }
  } else {
    info.paragraphs.push_back({0, text.size(), std::uint8_t(base_level.value_or(0) & 1)});
  }

  // A first-strong isolate shows the direction its first strong character
  // gives it.
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (char_class[i] != BidiClass::FSI) continue;
    int depth = 0;
    for (std::size_t j = i + 1; j < chars.size(); ++j) {
      BidiClass c = char_class[j];
      if (c == BidiClass::B) break;
      if (c == BidiClass::LRI || c == BidiClass::RLI || c == BidiClass::FSI) {
        ++depth;
      } else if (c == BidiClass::PDI) {
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && c == BidiClass::L) {
        char_class[i] = BidiClass::LRI;
        break;
      } else if (depth == 0 && (c == BidiClass::R || c == BidiClass::AL)) {
        char_class[i] = BidiClass::RLI;
        break;
      }
    }
  }

  info.classes.resize(text.size());
  info.levels.resize(text.size());
  std::size_t para = 0;
  std::uint8_t prev_level = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const CharPos& c = chars[i];
    while (para + 1 < info.paragraphs.size() && c.byte >= info.paragraphs[para].end) ++para;
    bool para_start = c.byte == info.paragraphs[para].start;
    std::uint8_t level = levels16 ? std::uint8_t(levels16[c.u16]) : info.paragraphs[para].level;
    // Characters the algorithm removes carry the level before them.
    if (removed_by_x9(char_class[i])) level = para_start ? info.paragraphs[para].level : prev_level;
    for (std::uint32_t k = 0; k < c.size; ++k) {
      info.classes[c.byte + k] = char_class[i];
      info.levels[c.byte + k] = level;
    }
    prev_level = level;
  }
  return info;
}

std::vector<ShapingRun> itemize_runs(std::string_view text) {
  std::vector<ShapingRun> runs;
  if (text.empty()) return runs;
  // ASCII, the most text shaped: one left-to-right run, Latin where it has
  // a letter and common script where it has none.
  bool ascii = true, letter = false;
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    ascii = ascii && b < 0x80;
    letter = letter || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
  }
  if (ascii) {
    runs.push_back(ShapingRun{0, text.size(), 0, letter ? std::uint8_t(USCRIPT_LATIN) : kScriptCommon});
    return runs;
  }
  BidiParagraphInfo info = bidi_paragraph(text);

  auto script_of = [](char32_t c) {
    UErrorCode err = U_ZERO_ERROR;
    UScriptCode s = uscript_getScript(UChar32(c), &err);
    if (U_FAILURE(err) || s < 0 || s > 255) return kScriptUnknown;
    return std::uint8_t(s);
  };
  auto weak = [](std::uint8_t s) {
    return s == kScriptCommon || s == kScriptInherited || s == kScriptUnknown;
  };

  std::uint8_t first_script = kScriptCommon;
  for (auto [o, cp] : utf8::chars(text)) {
    std::uint8_t s = script_of(cp);
    if (!weak(s)) {
      first_script = s;
      break;
    }
  }

  bool prev_rtl = (info.levels[0] & 1) != 0;
  std::uint8_t prev_script = first_script;
  ShapingRun run{0, 0, std::uint8_t(prev_rtl), prev_script};
  for (auto [o, cp] : utf8::chars(text)) {
    bool rtl = (info.levels[o] & 1) != 0;
    std::uint8_t s = script_of(cp);
    if (weak(s)) s = prev_script;
    if (o > 0 && (rtl != prev_rtl || s != prev_script)) {
      run.end = o;
      runs.push_back(run);
      run = ShapingRun{o, o, std::uint8_t(rtl), s};
    }
    run.right_to_left = std::uint8_t(rtl);
    run.script = s;
    prev_rtl = rtl;
    prev_script = s;
  }
  run.end = text.size();
  if (run.end > run.start) runs.push_back(run);
  return runs;
}

}  // namespace pm
