#pragma once
// Flattening of drawing elements into straight steps: every curve becomes
// line steps whose distance from the curve stays within a tolerance.

#include <functional>

#include "geom/path.h"

namespace pm {

// Calls `step` once per flattened element, in path order, with a MoveTo,
// LineTo or ClosePath only. A curve is cut into equal parameter steps,
// enough for the tolerance (never below 1e-9); a curve with a coordinate that
// is not finite becomes one line to its end.
void flatten_elements(const BezPath& path, double tolerance, const std::function<void(const PathEl&)>& step);

}  // namespace pm
