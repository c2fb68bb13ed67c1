#pragma once
// The frame, shape and line tools' shared pieces: what each tool id draws,
// and the rule that turns a drag into a rectangle (the type tool draws its
// text frames with it too).

#include <string_view>

#include "geom/point.h"

namespace pm {

struct FrameKind {
  std::string_view shape;    // "rectangle", "ellipse", "polygon" or "line"
  std::string_view content;  // "graphic" or "unassigned"
};
// Unknown ids draw lines.
FrameKind frame_kind_for_tool(std::string_view tool_id);

// The rectangle that a drag from `start` to `pointer` spans: with `square`
// its sides are the larger travel, with `from_centre` it grows from `start`
// in both directions. x0 <= x1 and y0 <= y1 unless a coordinate is NaN.
Rect drag_rect(Point start, Point pointer, bool square, bool from_centre);

}  // namespace pm
