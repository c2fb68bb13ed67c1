#pragma once
// Whether a point has only finite coordinates: events and files can carry NaN
// or infinities, which must not reach the curve and hit-testing maths.

#include <cmath>

#include "geom/point.h"

namespace pm {

inline bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace pm
