#pragma once
// Unicode white space, as the importers trim values (tag values, cell
// values).

#include <string_view>

#include "base/utf8.h"

namespace pm {

inline bool is_unicode_space(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

inline std::string_view trim_leading_unicode_space(std::string_view s) {
  while (!s.empty()) {
    const utf8::Decoded d = utf8::decode(s, 0);
    if (!is_unicode_space(d.cp)) break;
    s.remove_prefix(d.size);
  }
  return s;
}

inline std::string_view trim_unicode_space(std::string_view s) {
  s = trim_leading_unicode_space(s);
  while (!s.empty()) {
    const std::size_t start = utf8::prev_char(s, s.size());
    if (!is_unicode_space(utf8::decode(s, start).cp)) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

}  // namespace pm
