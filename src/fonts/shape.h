#pragma once
// Shaping a text that has been assigned to one face (HarfBuzz inside).
// Results are in font units, in logical order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/face.h"

namespace pm {

struct ShapedGlyph {
  std::uint64_t cluster = 0;  // byte offset of the cluster's first character in the given text
  std::uint32_t glyph = 0;    // 0: the face cannot map the character
  std::int32_t x_advance = 0;
  std::int32_t y_advance = 0;  // 0 in horizontal results; negative (downwards) in vertical ones
  std::int32_t x_offset = 0;
  std::int32_t y_offset = 0;
  std::uint8_t safe_to_insert_tatweel = 0;
  std::uint8_t right_to_left = 0;
  friend bool operator==(const ShapedGlyph&, const ShapedGlyph&) = default;
};

struct RunContext {
  std::string_view pre_context;
  std::string_view post_context;
  std::optional<std::string_view> language;  // absent or empty: none
};

// An OpenType feature over a range of cluster values (start included, end
// excluded); value 0 turns the feature off.
struct FeatureSetting {
  std::uint32_t tag = 0;
  std::uint32_t value = 1;
  std::uint32_t start = 0;
  std::uint32_t end = 0xFFFFFFFFu;
  friend bool operator==(const FeatureSetting&, const FeatureSetting&) = default;
};

std::vector<ShapedGlyph> shape_horizontal(const FontFace& face, std::string_view text,
                                          const std::vector<FeatureSetting>& features, bool all_caps,
                                          const RunContext& context);
// Upright glyphs of vertical text; offsets relative to the vertical origin.
std::vector<ShapedGlyph> shape_vertical(const FontFace& face, std::string_view text,
                                        const std::vector<FeatureSetting>& features, bool all_caps,
                                        const RunContext& context);

// The character the all-caps flag shapes in place of `c`: one character,
// the first of its full upper-case mapping.
char32_t all_caps_char(char32_t c);

}  // namespace pm
