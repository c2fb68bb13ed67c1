#pragma once
// The few Unicode character tests the formatting rules need: White_Space,
// letters and numbers, and lower-casing.

#include <string>
#include <string_view>

namespace pm {

// The Unicode White_Space set.
bool is_unicode_white_space(char32_t cp);
// Alphabetic, or a number of the categories Nd, Nl or No.
bool is_unicode_alphanumeric(char32_t cp);
// The full lower-case mapping of every character.
std::string unicode_lower(std::string_view text);
// The simple lower-case mapping of one character: one character for one,
// whatever stands around it.
char32_t unicode_lower_char(char32_t cp);
// The text without White_Space characters at either end.
std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace pm
