#include "doc/text/digits.h"

#include <optional>
#include <string>
#include <utility>

#include "base/strings.h"

namespace pm {

namespace {

std::optional<char32_t> digit_value(char32_t c) {
  if (c >= 0x30 && c <= 0x39) return c - 0x30;
  if (c >= 0x660 && c <= 0x669) return c - 0x660;
  if (c >= 0x6F0 && c <= 0x6F9) return c - 0x6F0;
  return std::nullopt;
}

std::optional<char32_t> native_zero(std::string_view language) {
  std::string lower = to_lower_ascii(language);
  if (lower == "ar") return 0x660;
  if (lower == "fa" || lower == "ur") return 0x6F0;
  if (lower.size() <= 2) return std::nullopt;
  static constexpr std::pair<std::string_view, char32_t> kPrefixes[] = {
      // clang-format off
      {"arabic", 0x660},  {"ar-", 0x660},     {"persian", 0x6F0},   {"farsi", 0x6F0},    {"urdu", 0x6F0},
      {"fa-", 0x6F0},     {"ur-", 0x6F0},     {"hindi", 0x966},     {"marathi", 0x966},  {"nepali", 0x966},
      {"sanskrit", 0x966}, {"bengali", 0x9E6}, {"gujarati", 0xAE6}, {"punjabi", 0xA66},  {"tamil", 0xBE6},
      {"telugu", 0xC66},  {"kannada", 0xCE6}, {"malayalam", 0xD66}, {"thai", 0xE50},     {"lao", 0xED0},
      {"tibetan", 0xF20}, {"burmese", 0x1040}, {"khmer", 0x17E0}};
  // clang-format on
  for (const auto& [prefix, zero] : kPrefixes)
    if (std::string_view(lower).substr(0, prefix.size()) == prefix) return zero;
  return std::nullopt;
}

}  // namespace

char32_t substitute_digit(Digits digits, char32_t c, std::string_view language) {
  auto d = digit_value(c);
  if (!d) return c;
  switch (digits) {
    case Digits::Default:
      return c;
    case Digits::Arabic:
      return 0x30 + *d;
    case Digits::Hindi:
      return 0x660 + *d;
    case Digits::Farsi:
      return 0x6F0 + *d;
    case Digits::Native: {
      if (language.empty()) return c;
      auto zero = native_zero(language);
      return zero ? *zero + *d : c;
    }
  }
  return c;
}

}  // namespace pm
