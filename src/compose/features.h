#pragma once
// Shaping one font run in one face: the OpenType features of its character
// properties, upright and sideways segments of vertical text, the shared
// caches of shaped words, and the conversion of glyphs into clusters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/cluster.h"
#include "doc/text/resolve.h"
#include "fonts/face.h"
#include "fonts/shape.h"

namespace pm {

// The feature list of a run's properties; `upright` adds the vertical kana
// switch for upright segments of vertical text.
std::vector<FeatureSetting> otf_feature_list(const CharProps& props, bool upright);

// Whether a character stands upright in vertical text.
bool is_upright_in_vertical(char32_t c);

// The digits digit substitution replaces: ASCII, Arabic-Indic and extended
// Arabic-Indic.
bool is_digit_char(char32_t c);

// Appends the clusters of story text [start, end) shaped in `face`. With a
// replacement text, that text is shaped instead and every glyph of it stands
// for the range.
void otf_features_for_run(std::string_view text, std::uint64_t start, std::uint64_t end,
                          std::optional<std::string_view> replacement, const CharProps& props,
                          const FontFace& face, const TextShapingSettings& settings, std::uint32_t styleIndex,
                          std::vector<ShapedCluster>& out, bool vertical);

// Cache sizes, for tests and benchmarks.
std::size_t shaping_plan_cache_size();
void clear_shaping_caches();

}  // namespace pm
