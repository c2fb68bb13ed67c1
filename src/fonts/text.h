#pragma once
// Unicode text helpers the font lists and style names need (ICU inside).

#include <string>
#include <string_view>

namespace pm::fonttext {

// Full Unicode lower case of a text.
std::string lower(std::string_view s);
// Unicode White_Space.
bool is_white_space(char32_t c);
// The text without leading and trailing Unicode white space.
std::string_view trim(std::string_view s);
// ASCII-case-insensitive equality (equal lengths, A-Z folded onto a-z).
bool family_equal(std::string_view a, std::string_view b);

}  // namespace pm::fonttext
