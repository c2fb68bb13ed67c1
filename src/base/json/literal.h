#pragma once
// The literals of the written JSON form: floats as the shortest digits of
// their own width (64- or 32-bit), integral floats with ".0", non-finite
// floats as null; strings with the form's escapes. The writer and the
// values' own texts share them.

#include <string>
#include <string_view>

namespace pm::json {

// Shortest decimal digits of a float: digits d1..dn (no trailing zeros, "0"
// for zero) and the exponent E with value = d1.d2...dn x 10^E.
struct FloatDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};
FloatDigits shortest_digits(double d);
FloatDigits shortest_digits(float f);
// Appends the plain form of the digits (12.34, 100.0, 0.05).
void append_plain(std::string& out, const FloatDigits& d);
// The number rule of the written form, for each width.
void append_f64(std::string& out, double d);
void append_f32(std::string& out, float f);
// A JSON string literal with the written form's escapes.
void append_escaped(std::string& out, std::string_view s);

}  // namespace pm::json
