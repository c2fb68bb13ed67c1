#pragma once
// The small values both a loaded face and the font-file readers speak of:
// table and axis tags, variation settings and the CJK class of a font.

#include <cstdint>

namespace pm {

// An axis tag (its four bytes as one big-endian number) and a user-space value.
struct VariationSetting {
  std::uint32_t tag = 0;
  float value = 0;
  friend bool operator==(const VariationSetting&, const VariationSetting&) = default;
};

constexpr std::uint32_t font_tag(const char (&s)[5]) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

// CJK class of a font: 0 none, 1 Japanese, 2 Simplified Chinese,
// 3 Traditional Chinese, 4 Korean (255 = undetermined, internal only).
using FontScriptClass = std::uint8_t;

}  // namespace pm
