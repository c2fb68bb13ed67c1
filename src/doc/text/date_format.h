#pragma once
// Dates written by pattern for the date text variables, and the marker
// characters of the variables. The variables every new document starts
// with are declared with the record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doc/text_variable.h"

namespace pm {

// Seconds since 1970-01-01 UTC (negative before), in UTC, through the
// pattern's tokens: yyyy yy MMMM MMM MM M dd d HH H h mm aa. Every other
// character is copied.
std::string format_date_pattern(std::int64_t seconds, std::string_view pattern);

// The character that stands for variable `index` in story text, U+E100 +
// index; only the first 256 variables have one.
inline constexpr std::size_t kMaxVariableInstances = 256;
char32_t text_variable_marker(std::size_t index);

}  // namespace pm
