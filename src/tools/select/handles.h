#pragma once
// The geometry behind the selection handles: which resize handle or which
// part of the rotation zone lies under the pointer, the box a handle drag
// gives (free, proportional, from the centre), which of its edges snap, how
// a snap correction is fitted back into it, a single item's stroke
// allowance, and the two angle helpers of the rotate drag. Pure functions.

#include <cstdint>
#include <optional>
#include <utility>

#include "doc/document.h"
#include "doc/edit/selection.h"
#include "geom/point.h"
#include "tools/lib/tool.h"
#include "tools/snap/snap.h"

namespace pm {

// Clockwise from the top-left corner; the canvas y axis points down.
enum class SelectionHandle : std::uint8_t {
  TopLeft,
  TopMiddle,
  TopRight,
  MiddleRight,
  BottomRight,
  BottomMiddle,
  BottomLeft,
  MiddleLeft,
};

// Left, horizontal centre, right, top, vertical centre, bottom.
struct EdgeSnapFlags {
  bool left = false;
  bool h_center = false;
  bool right = false;
  bool top = false;
  bool v_center = false;
  bool bottom = false;

  SnapEdges x() const { return {left, h_center, right}; }
  SnapEdges y() const { return {top, v_center, bottom}; }
  friend bool operator==(const EdgeSnapFlags&, const EdgeSnapFlags&) = default;
};

// The handle's centre on a box.
Point handle_point(const Rect& box, SelectionHandle handle);
// The cursor shown over a handle.
ToolCursor handle_cursor(SelectionHandle handle);
// The handle seen on screen, renumbered for a spread turned by quarter turns.
SelectionHandle turn_handle(SelectionHandle handle, std::uint8_t quarter_turns);

// The first handle, in number order, whose 5-pixel square on the selection's
// canvas bounds holds the point.
std::optional<SelectionHandle> handle_at(const ToolContext& ctx, Point point);
// Outside the selection bounds and more than 5 but at most 18 pixels from a
// corner: answers the centre of rotation (the bounds' centre).
std::optional<Point> rotation_zone_at(const ToolContext& ctx, Point point);

// The box that dragging `handle` of `start` to `point` gives; it may come
// out inverted and is left so.
Rect resize_rect(const Rect& start, SelectionHandle handle, Point point, bool proportional, bool from_centre);
// Whether a proportional resize follows the width (else the height).
bool resize_follows_width(SelectionHandle handle, const Rect& start, const Rect& free_box);
EdgeSnapFlags handle_snap_edges(SelectionHandle handle);
// What a single selected item's stroke adds to its width and height.
std::pair<double, double> stroke_allowance(const Document& doc, const Selection& selection);
// Fits a snap correction into the resized box under the same rules.
Rect apply_resize_snap(const Rect& box, const Rect& start, SelectionHandle handle, bool proportional,
                       bool from_centre, bool follows_width, SnapEdges x_edges, SnapEdges y_edges,
                       const SnapOutcome& outcome);

// Degrees folded into (-180, 180]; none for a value that is not finite.
std::optional<double> normalize_angle(double degrees);
// The turn from angle a to angle b taken at the whole turn nearest to c.
std::optional<double> rotation_to_reach(double a, double b, double c);

}  // namespace pm
