#pragma once
// Character classes of word hyphenation, shared with the data generator so
// that the compiled-in word list is keyed exactly as lookups are.

namespace pm::hyphen {

// U+0027, U+02BC and U+2019.
bool is_apostrophe(char32_t c);
// A to Z, a to z, and alphabetic characters from U+00AA up; never an apostrophe.
bool is_letter(char32_t c);
// A to Z, or an uppercase character from U+00C0 to U+1F3FF.
bool is_capital(char32_t c);
// Lowercase form used for lookups: apostrophes become U+0027, characters
// from U+00C0 up take the first character of their lowercase mapping.
char32_t lookup_lower(char32_t c);

}  // namespace pm::hyphen
