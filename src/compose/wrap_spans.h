#pragma once
// Frame geometry the composer places lines in: the columns of a text frame
// and the room a line band has between text-wrap obstacles.

#include <optional>
#include <span>
#include <vector>

#include "compose/chain.h"
#include "geom/point.h"

namespace pm {

struct FreeSpan {
  double left = 0;
  double right = 0;
  friend bool operator==(const FreeSpan&, const FreeSpan&) = default;
};

// The widest span of the column [left, right] that the obstacles leave free
// over the band [top, bottom] and that is at least 1.5 × s wide (of equal
// widths, the rightmost); none when no text may stand beside them.
std::optional<FreeSpan> free_span_in_band(std::span<const WrapObstacle> obstacles, double left, double right,
                                          double top, double bottom, double s);

// The frame's column rectangles, left to right, inside its content rectangle.
// Fixed-width columns keep their width even past the frame's right edge.
std::vector<Rect> frame_column_rects(const FrameSlot& frame);

}  // namespace pm
