#pragma once
// Shaping a byte range of one paragraph into positioned clusters: pieces of
// uniform format (character runs, style overlays, composite-font parts),
// hidden text, note reference markers and tate-chu-yoko groups.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/cluster.h"
#include "compose/cluster_style.h"
#include "doc/story.h"
#include "doc/styles.h"
#include "doc/text/resolve.h"
#include "fonts/catalogue.h"

namespace pm {

// A character style laid over [start, end) of the story text.
struct StyleOverlay {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::string style;
  friend bool operator==(const StyleOverlay&, const StyleOverlay&) = default;
};

// The overlays a paragraph's nested and GREP styles give a range of the
// story text; supplied by the composer, which owns those rules.
using StyleOverlayService = std::function<std::vector<StyleOverlay>(
    std::string_view text, std::uint64_t start, std::uint64_t end, const std::vector<NestedStyle>& nested,
    const std::vector<GrepStyle>& grep)>;

ShapedRun shape_run(const FontSet& fonts, const Styles& styles, const Story& story, std::uint64_t start,
                    std::uint64_t end, const CharProps& para_props, const TextShapingSettings& settings,
                    const StoryShapeContext& context, ClusterStyleTable& style_table,
                    const std::vector<NestedStyle>& nested, const std::vector<GrepStyle>& grep,
                    const std::vector<StyleOverlay>& overlays,
                    const StyleOverlayService& apply_style_overlays = {});

}  // namespace pm
