#pragma once
// Measuring a line (ascent, descent, leading and the leading model's
// reference line) and placing its baseline: at the top of an empty column by
// the frame's first-baseline option, else one leading below the previous
// baseline; then onto the baseline grid.

#include <span>
#include <string_view>

#include "compose/chain.h"
#include "compose/cluster.h"
#include "doc/enums.h"
#include "fonts/catalogue.h"

namespace pm {

struct LineMetrics {
  double ascent = 0;   // positive above the baseline
  double descent = 0;  // positive below it
  double leading = 0;
  double adjust = 0;  // the leading reference line's offset from the baseline
  friend bool operator==(const LineMetrics&, const LineMetrics&) = default;
};

// The line's clusters; for a line without clusters, the cluster at its start
// when there is one, else nothing: the line is measured in the paragraph's
// font at size `s` with the paragraph leading.
LineMetrics line_metrics(std::span<const ShapedCluster> line, double s, double leading, const FontSet& fonts,
                         std::string_view font_family, std::string_view font_style);

// Where the composer stands in its column when it places a line.
struct FlowPosition {
  bool hasContent = false;  // a line stands above in this column
  double lastBaseline = 0;
  double lastAdjust = 0;
  double pendingSpace = 0;  // paragraph spacing still to add
  double columnTop = 0;
};

double line_baseline(const LineMetrics& metrics, const FlowPosition& flow, const FrameSlot& frame,
                     GridAlign grid_align, bool first_line_of_paragraph);

// The first baseline before any line of the paragraph is measured, from the
// paragraph size and leading; where the text-wrap precomputation starts.
double estimated_first_baseline(const FlowPosition& flow, const FrameSlot& frame, double s, double leading);

}  // namespace pm
