#include "base/json/literal.h"

#include <charconv>
#include <cmath>

namespace pm::json {

namespace {
template <class F>
FloatDigits digits_of(F value) {
  FloatDigits d;
  d.negative = std::signbit(value);
  char buf[64];
  // Scientific form without a precision gives the shortest round-trip digits.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  std::size_t e = s.find('e');
  std::string_view mant = s.substr(0, e);
  for (char c : mant)
    if (c != '.') d.digits += c;
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), d.exponent);
  if (d.digits == "0") d.exponent = 0;
  return d;
}

template <class F>
void append_float(std::string& out, F value, int min_plain, int max_plain) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  FloatDigits d = digits_of(value);
  if (d.negative) out += '-';
  if (d.digits == "0") {
    out += "0.0";
    return;
  }
  if (d.exponent >= min_plain && d.exponent <= max_plain) {
    append_plain(out, d);
    return;
  }
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  out += 'e';
  out += d.exponent < 0 ? '-' : '+';
  out += std::to_string(d.exponent < 0 ? -d.exponent : d.exponent);
}
}  // namespace

FloatDigits shortest_digits(double d) { return digits_of(d); }
FloatDigits shortest_digits(float f) { return digits_of(f); }

void append_plain(std::string& out, const FloatDigits& d) {
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e >= n - 1) {
    out += d.digits;
    out.append(static_cast<std::size_t>(e - n + 1), '0');
    out += ".0";
  } else if (e >= 0) {
    out.append(d.digits, 0, static_cast<std::size_t>(e + 1));
    out += '.';
    out.append(d.digits, static_cast<std::size_t>(e + 1));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += d.digits;
  }
}

void append_f64(std::string& out, double d) { append_float(out, d, -5, 15); }
void append_f32(std::string& out, float f) { append_float(out, f, -6, 12); }

void append_escaped(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the pending unescaped bytes
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case 0x08:
        out += "\\b";
        break;
      case 0x09:
        out += "\\t";
        break;
      case 0x0A:
        out += "\\n";
        break;
      case 0x0C:
        out += "\\f";
        break;
      case 0x0D:
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

}  // namespace pm::json
