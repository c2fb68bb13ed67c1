#pragma once
// Digit shapes: the character composition shapes in place of a digit.

#include <string_view>

#include "doc/enums.h"

namespace pm {

// European, Arabic-Indic and extended Arabic-Indic digits are written in the
// chosen script; native takes the script from the language; every other
// character is returned unchanged.
char32_t substitute_digit(Digits digits, char32_t c, std::string_view language);

}  // namespace pm
