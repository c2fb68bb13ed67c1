#include "doc/text/list_number.h"

#include <utility>

namespace pm {

namespace {

std::string roman(std::uint32_t n) {
  static constexpr std::pair<std::uint32_t, std::string_view> kPairs[] = {{1000, "M"},
                                                                          {900, "CM"},
                                                                          {500, "D"},
                                                                          {400, "CD"},
                                                                          {100, "C"},
                                                                          {90, "XC"},
                                                                          {50, "L"},
                                                                          // clang-format off
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  // clang-format on
  if (n == 0) return "0";
  std::string out;
  for (const auto& [value, letters] : kPairs) {
    while (n >= value) {
      out += letters;
      n -= value;
    }
  }
  return out;
}

// Repeated letters and symbols stop at ten of a kind: past that a mark grows
// with every number (the 10,000th note would be 385 letters or 1,667
// symbols long, and ten thousand of them took seconds and most of a
// gigabyte to compose), and the number itself is shorter and clearer.
constexpr std::uint32_t kMaxRepeats = 10;

std::string letters(std::uint32_t n, char first) {
  if (n == 0) return {};
  std::uint32_t m = n - 1;
  if (m / 26 + 1 > kMaxRepeats) return std::to_string(n);
  return std::string(m / 26 + 1, static_cast<char>(first + m % 26));
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

}  // namespace

std::string format_list_number(NumberStyle style, std::uint32_t n) {
  switch (style) {
    case NumberStyle::Arabic:
      return std::to_string(n);
    case NumberStyle::UpperRoman:
      return roman(n);
    case NumberStyle::LowerRoman:
      return lower_ascii(roman(n));
    case NumberStyle::UpperLetters:
      return letters(n, 'A');
    case NumberStyle::LowerLetters:
      return letters(n, 'a');
    case NumberStyle::ArabicLeadingZero:
      return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
    case NumberStyle::Symbols: {
      static constexpr std::string_view kSymbols[] = {"*", "\u2020", "\u2021", "\u00A7", "\u00B6", "\u2016"};
      std::uint32_t m = n == 0 ? 0 : n - 1;
      if (m / 6 + 1 > kMaxRepeats) return std::to_string(n);  // n = 61 on
      std::string out;
      for (std::uint32_t i = 0; i < m / 6 + 1; ++i) out += kSymbols[m % 6];
      return out;
    }
  }
  return std::to_string(n);
}

}  // namespace pm
