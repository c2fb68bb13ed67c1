#pragma once
// Questions asked of a composed story without composing anything: where a
// text offset stands (the caret), which offset a point designates, the
// writing direction at an offset, the caret's visual steps on lines with
// right-to-left text, and the turn that stands a glyph upright in vertical
// text. Pure functions; any thread may call them.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "compose/composed.h"
#include "geom/transform.h"

namespace pm {

struct CaretPosition {
  std::uint64_t frame = 0;  // index in the story's frames
  double x = 0;
  double baseline = 0;
  double ascent = 0;
  double descent = 0;
  friend bool operator==(const CaretPosition&, const CaretPosition&) = default;
};

// (text offset, x) of one place a caret may stand on a line.
using CaretStop = std::pair<std::uint64_t, double>;

// None for an offset on no line (overset text, no frames).
std::optional<CaretPosition> caret_position(const ComposedStory& story, std::uint64_t offset);
// The x of a caret at the offset, reckoned on this line.
double caret_x_in_line(const ComposedLine& line, std::uint64_t offset);
// Whether the line holding the offset is set right to left.
bool line_direction_at(const ComposedStory& story, std::uint64_t offset);
std::optional<std::uint64_t> text_offset_at_point(const ComposedStory& story, std::uint64_t frame, double x,
                                                  double y);
// In ascending offset order.
std::vector<CaretStop> line_caret_stops(const ComposedLine& line);
// The stop one visual step to the left (or right) on a line holding
// right-to-left text; none: move in text order instead.
std::optional<std::uint64_t> visual_caret_step(const ComposedStory& story, std::uint64_t offset, bool left);
// The turn applied after placing the glyph that stands it upright (or sets a
// tate-chu-yoko group) in vertical text; none for a glyph that keeps its
// orientation. The cluster is one of the line's.
std::optional<Affine> sideways_glyph_transform(const ComposedLine& line, const GlyphCluster& cluster);

}  // namespace pm
