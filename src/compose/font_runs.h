#pragma once
// Shaping one piece of uniform formatting: faces per character with glyph
// fallback, digit shapes, marker characters, and the CJK spacing attributes.

#include <cstdint>
#include <string_view>
#include <vector>

#include "compose/cluster.h"
#include "doc/text/resolve.h"
#include "fonts/catalogue.h"

namespace pm {

// Appends the clusters of story text [start, end); `settings.glyphFallback`
// is the piece's own fallback flag.
void shape_font_run(const FontSet& fonts, std::string_view text, std::uint64_t start, std::uint64_t end,
                    const CharProps& props, const TextShapingSettings& settings, std::uint32_t styleIndex,
                    const StoryShapeContext& context, std::vector<ShapedCluster>& out);

// A cluster that draws nothing and takes no room, standing for character `ch`
// at `offset`.
ShapedCluster marker_cluster(const FontFace& face, const CharProps& props,
                             const TextShapingSettings& settings, std::uint32_t styleIndex,
                             std::uint64_t offset, char32_t ch);

// The hyphen drawn after `source` at a hyphenated line end.
ShapedCluster hyphen_cluster(const ShapedCluster& source);

}  // namespace pm
