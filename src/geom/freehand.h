#pragma once
// Freehand strokes: polyline simplification and smooth fitting.

#include <span>
#include <vector>

#include "geom/path.h"

namespace pm {

// The points a Ramer-Douglas-Peucker simplification within the tolerance
// keeps, first and last included.
std::vector<Point> simplify_polyline(std::span<const Point> points, double tolerance);

// The anchors of a smooth path through a stroke: points closer than 1e-6 to
// the previous kept point count once; the rest are simplified within the
// tolerance (at least 0.001) and given smooth handles. With `close` and more
// than two points left, a last point closer than 4 × tolerance to the first
// is dropped and the handles run round the closed path.
std::vector<Anchor> fit_freehand(std::span<const Point> points, double tolerance, bool close = false);

}  // namespace pm
