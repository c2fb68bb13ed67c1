#include "doc/text/text_unicode.h"

#include <locale.h>
#include <wctype.h>

#include "base/utf8.h"

namespace pm {

namespace {

// The C library's full Unicode character tables; made once, never freed.
locale_t unicode_locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return loc;
}

// Numbers of category No, which the C library counts as neither letters nor
// digits.
bool is_other_number(char32_t c) {
  struct Range {
    char32_t lo, hi;
  };
  static constexpr Range kRanges[] = {
      {0x00B2, 0x00B3},   {0x00B9, 0x00B9},   {0x00BC, 0x00BE}, {0x09F4, 0x09F9}, {0x0B72, 0x0B77},
      {0x0BF0, 0x0BF2},   {0x0C78, 0x0C7E},   {0x0D58, 0x0D5E}, {0x0D70, 0x0D78}, {0x0F2A, 0x0F33},
      {0x1369, 0x137C},   {0x17F0, 0x17F9},   {0x19DA, 0x19DA}, {0x2070, 0x2070}, {0x2074, 0x2079},
      {0x2080, 0x2089},   {0x2150, 0x215F},   {0x2189, 0x2189}, {0x2460, 0x249B}, {0x24EA, 0x24FF},
      {0x2776, 0x2793},   {0x2CFD, 0x2CFD},   {0x3192, 0x3195}, {0x3220, 0x3229}, {0x3248, 0x324F},
      {0x3251, 0x325F},   {0x3280, 0x3289},   {0x32B1, 0x32BF}, {0xA830, 0xA835}, {0x10107, 0x10133},
      {0x1D360, 0x1D378}, {0x1F100, 0x1F10C},
  };
  for (const Range& r : kRanges)
    if (c >= r.lo && c <= r.hi) return true;
  return false;
}

}  // namespace

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_unicode_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  return iswalpha_l(static_cast<wint_t>(c), unicode_locale()) || is_other_number(c);
}

std::string unicode_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto d = utf8::decode(text, i);
    char32_t c = d.cp;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    } else if (c == 0x130) {
      // The one character whose lower case is two: i and a combining dot.
      out += "i\u0307";
    } else if (c == 0x3A3) {
      // Capital sigma is final at the end of a word: after a letter and
      // not before one.
      bool after_letter = i > 0 && is_unicode_alphanumeric(utf8::decode(text, utf8::prev_char(text, i)).cp);
      bool before_letter =
          i + d.size < text.size() && is_unicode_alphanumeric(utf8::decode(text, i + d.size).cp);
      utf8::append(out, after_letter && !before_letter ? 0x3C2 : 0x3C3);
    } else {
      utf8::append(out, static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode_locale())));
    }
    i += d.size;
  }
  return out;
}

char32_t unicode_lower_char(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode_locale()));
}

std::string_view trim_unicode_white_space(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size()) {
    auto d = utf8::decode(text, b);
    if (!is_unicode_white_space(d.cp)) break;
    b += d.size;
  }
  std::size_t e = text.size();
  while (e > b) {
    std::size_t p = utf8::prev_char(text, e);
    if (!is_unicode_white_space(utf8::decode(text, p).cp)) break;
    e = p;
  }
  return text.substr(b, e - b);
}

}  // namespace pm
