#pragma once
// Setting one line: the shaped clusters the line breaker chose become the
// positioned glyphs of a composed line, with CJK character alignment, the
// automatic hyphen, tabs, margin hanging, alignment and justification (word
// and letter spacing, glyph scaling, kashidas), bidi reordering and leaders.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "compose/cluster.h"
#include "compose/composed.h"
#include "compose/linebreak.h"
#include "doc/text/resolve.h"
#include "fonts/bidi.h"

namespace pm {

// The bidi analysis of a paragraph: a level per byte of its bidi text and
// the bidi paragraphs of that text. Clusters point into it by their
// bidiStart and bidiEnd.
struct ParagraphBidi {
  std::vector<std::uint8_t> levels;
  std::vector<BidiParagraph> paragraphs;
  bool anyRightToLeft = false;  // some level is odd: lines need reordering
};

struct BuiltLine {
  std::vector<GlyphCluster> clusters;   // the line's glyphs, then leaders, then kashidas
  std::vector<TcyPlacement> tcyGroups;  // what the clusters' tcyGroup points to
  double endX = 0;                      // pen after the last glyph, before bidi reordering
  double wordSpaceRatio = 1.0;          // mean set width of the line's spaces over their natural width
};

struct LineGeometry {
  double left = 0;  // text edges, indents applied
  double right = 0;
  double tabOrigin = 0;  // where tab stops count from: the column's left edge
};

// Sets clusters [first, end) of the paragraph. `ends_with_hyphen`: the line
// breaks at a hyphenation point; `last_line`: justification other than full
// does not spread this line.
BuiltLine build_paragraph_lines(std::span<const ShapedCluster> clusters, std::size_t first, std::size_t end,
                                bool ends_with_hyphen, const LineGeometry& geometry, const ParaProps& para,
                                const BreakParams& params, bool last_line, bool left_hand_page,
                                const ParagraphBidi& bidi);

// How much of a character may hang into the left and right margins with
// optical margin alignment, as a fraction of its width.
double optical_hang_left(std::uint32_t ch);
double optical_hang_right(std::uint32_t ch);

}  // namespace pm
