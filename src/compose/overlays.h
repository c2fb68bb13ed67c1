#pragma once
// Character styles a paragraph lays over parts of its own text without
// touching the story: nested styles (stretches from the paragraph start,
// each up to a delimiter), GREP styles (pattern matches) and nested line
// styles (the first lines). The run shaper applies the overlays under each
// run's own formatting; in a list the later overlay wins.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "compose/run_shape.h"
#include "doc/text_attrs.h"

namespace pm {

// The nested style overlays, then the GREP overlays (style by style, each
// style's matches in text order) of the paragraph text[para_start,
// para_end); line feeds at the end of the range are left out. Has the
// signature of StyleOverlayService, so the shaper can call it.
std::vector<StyleOverlay> apply_style_overlays(std::string_view text, std::uint64_t para_start,
                                               std::uint64_t para_end, const std::vector<NestedStyle>& nested,
                                               const std::vector<GrepStyle>& grep);

// Where the styled content of a paragraph range ends: para_end moved back
// over the line feeds it ends with.
std::uint64_t overlay_content_end(std::string_view text, std::uint64_t para_start, std::uint64_t para_end);

// Whether `c` ends an occurrence of the delimiter; `prev` and `next` are
// its neighbours in the scanned text (none: U+FFFFFFFF).
inline constexpr char32_t kNoNeighbour = 0xFFFFFFFF;
bool nested_delimiter_at(const NestedUntil& until, char32_t prev, char32_t c, char32_t next);

// The overlays of the nested line styles after one line-breaking pass.
// `line_ends` holds, per line, the index of the cluster after its last
// one; `cluster_offsets` the story offset each cluster starts at.
std::vector<StyleOverlay> nested_line_style_overlays(const std::vector<NestedLineStyle>& styles,
                                                     std::span<const std::size_t> line_ends,
                                                     std::span<const std::uint64_t> cluster_offsets,
                                                     std::uint64_t para_start, std::uint64_t para_end);

}  // namespace pm
