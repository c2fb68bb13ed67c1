#pragma once
// Paths of the basic shapes. Rectangles take their corners in any order.

#include <cstddef>

#include "geom/path.h"

namespace pm {

// One closed subpath of four corner anchors: (min x, min y), (max x, min y),
// (max x, max y), (min x, max y).
PathData rect_path(const Rect& r);
// One closed subpath of four smooth anchors at the middles of the left, top,
// right and bottom sides, handles at 0.5522847498307936 of the half sides.
PathData ellipse_path(const Rect& r);
// One open subpath of two corner anchors.
PathData line_path(Point a, Point b);
// One closed subpath of n corner anchors (n below 3 counts as 3), anchor k at
// the angle 2πk/n + rotation − π/2: the first lies straight above the centre
// and the others follow clockwise on the page.
PathData polygon_path_regular(Point centre, double radius, std::size_t sides, double rotation_degrees);
// One closed subpath of 2n corner anchors (n below 3 counts as 3), alternately
// at the outer and inner radius, anchor k at the angle 2πk/(2n) + rotation − π/2.
PathData star_path(Point centre, double outer_radius, double inner_radius, std::size_t points,
                   double rotation_degrees);

// A regular polygon of `points` corners, or a star when `inset` is above 0
// (inner radius 1 − inset, not below 0), stretched to fill the box.
PathData polygon_in_box(const Rect& box, std::size_t points, double inset);

}  // namespace pm
