#pragma once
// Helpers of the pen that other drawing tools share.

#include "geom/point.h"

namespace pm {

// `p` turned about `origin` to the nearest multiple of 45 degrees, its
// distance kept; unchanged when it lies on the origin or is not finite.
Point constrain_to_45(Point origin, Point p);

}  // namespace pm
