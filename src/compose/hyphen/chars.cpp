#include "compose/hyphen/chars.h"

#include <unicode/uchar.h>

namespace pm::hyphen {

bool is_apostrophe(char32_t c) { return c == 0x27 || c == 0x2BC || c == 0x2019; }

bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
  if (c < 0xAA || is_apostrophe(c)) return false;
  return u_isUAlphabetic(static_cast<UChar32>(c));
}

bool is_capital(char32_t c) {
  if (c < 0x80) return c >= U'A' && c <= U'Z';
  return c >= 0xC0 && c <= 0x1F3FF && u_isUUppercase(static_cast<UChar32>(c));
}

char32_t lookup_lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (is_apostrophe(c)) return U'\'';
  if (c < 0xC0) return c;
  // The simple mapping is the first character of the full one: the only
  // unconditional multi-character lowercase mapping (U+0130) starts with it.
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

}  // namespace pm::hyphen
