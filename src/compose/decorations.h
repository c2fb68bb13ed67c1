#pragma once
// Per-paragraph services of the composer: text that is not in the story but
// takes room on a paragraph's first line (list labels, a note's number), the
// language ranges hyphenation must leave alone, and the shading and border
// rectangles of a placed paragraph.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "compose/cluster.h"
#include "compose/cluster_style.h"
#include "compose/composed.h"
#include "compose/support.h"
#include "doc/story.h"
#include "doc/styles.h"
#include "doc/text/resolve.h"
#include "fonts/catalogue.h"

namespace pm {

// Shapes `text` in the paragraph's character format and puts its clusters in
// front of `clusters`, each standing at `offset` with no text of its own.
void shape_generated_text(const FontSet& fonts, std::vector<ShapedCluster>& clusters, std::string_view text,
                          std::uint64_t offset, const CharProps& para_chars,
                          const TextShapingSettings& settings, ClusterStyleTable& style_table);

// The ranges of paragraph [start, end) whose runs hyphenation must treat as
// not English; empty at once when the paragraph and all its runs are plainly
// English.
std::vector<ByteRange> paragraph_non_english_ranges(const Styles& styles, const CharProps& para_chars,
                                                    std::span<const CharRun> runs, std::uint64_t start,
                                                    std::uint64_t end);

// Adds the shading (under everything else) and border rectangles of
// paragraph `paragraph` to the frames holding its lines; a paragraph split
// over columns or frames is boxed as one figure.
void add_paragraph_shading_and_borders(std::span<ComposedFrame> frames, std::uint64_t paragraph,
                                       const ParaProps& para);

}  // namespace pm
