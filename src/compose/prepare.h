#pragma once
// Preparing a paragraph for line breaking, once per paragraph: shaping with
// its marker texts and style overlays (nested line styles need breaking
// passes of their own), the list label and lead text in front, bidi levels
// and mirrored glyphs, the cluster rules and hyphenation points, the
// paragraph leading and the line breakers' parameters; and the choice of
// line breaker.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compose/cluster.h"
#include "compose/cluster_style.h"
#include "compose/hyphen_points.h"
#include "compose/linebreak.h"
#include "compose/lines.h"
#include "doc/document.h"
#include "doc/story.h"
#include "doc/text/resolve.h"
#include "fonts/catalogue.h"
#include "geom/point.h"

namespace pm {

struct PreparedParagraph {
  std::vector<ShapedCluster> clusters;  // lead text and list label first
  std::vector<std::uint8_t> hyphens;    // one per cluster: a hyphen may break after it
  std::string bidiText;                 // what the clusters contributed, with direction overrides
  ParagraphBidi bidi;                   // levels of bidiText
  BreakParams params;
  double leading = 0;   // the paragraph leading
  double size = 0;      // the paragraph size
  bool hasTab = false;  // some cluster is a TAB
};

// The line breakers' parameters of a paragraph of size `s`.
BreakParams paragraph_break_params(const ParaProps& para, double s);
// The paragraph-level leading: its point value, else autoLeading × size.
double paragraph_leading(const ParaProps& para, const CharProps& chars);
// The shaping settings of the document for a paragraph.
TextShapingSettings paragraph_shaping_settings(const Document& doc, const ParaProps& para);

struct ParagraphText {
  std::uint64_t start = 0;  // byte range in the story text, without its line feed
  std::uint64_t end = 0;
  std::string_view listLabel;                // bullet or number with its separator; empty for none
  std::optional<std::string_view> leadText;  // before everything on the story's first paragraph
  std::optional<Rect> column;                // the current column when the flow is inside the frame chain
};

// Prepares story paragraph [text.start, text.end), resolved as `para` and
// `chars`. New run styles go into `style_table`.
PreparedParagraph prepare_paragraph(const Document& doc, const Story& story, const ParagraphText& text,
                                    const ParaProps& para, const CharProps& chars,
                                    const StoryShapeContext& markers, const FontSet& fonts,
                                    ClusterStyleTable& style_table, const HyphenationExceptions& exceptions);

using LineBreakerFn = std::vector<LineBreak> (*)(std::span<const ShapedCluster>,
                                                 std::span<const std::uint8_t>, const BreakParams&,
                                                 LineWidth);

// The single-line breaker for single-line composition, a paragraph with a
// tab or more than 4000 clusters to break; else the balanced breaker for a
// ragged paragraph that asks for it; else total fit.
LineBreakerFn choose_line_breaker(Composer composer, Align align, bool balance_ragged, bool has_tab,
                                  std::size_t remaining);

}  // namespace pm
