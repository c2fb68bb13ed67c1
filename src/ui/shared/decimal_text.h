#pragma once
// Decimal numbers as people type them into fields: trimmed of Unicode white
// space, no hexadecimal, no leading junk.

#include <optional>
#include <string_view>

namespace pm {

// The decimal number a text spells after trimming (sign, digits, fraction,
// exponent, or inf, infinity, nan in any case); none otherwise.
std::optional<double> parse_decimal_text(std::string_view text);
// Trims Unicode white space at both ends.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace pm
