#pragma once
// Editing subpaths at positions along them: inserting an anchor, cutting a
// stretch out and re-fitting a stretch.

#include <cstddef>
#include <vector>

#include "geom/measure.h"
#include "geom/path.h"

namespace pm {

// Splits segment k at t and inserts the new anchor at k + 1; gives k + 1. A
// straight side gets a corner anchor on the line; a curved one a smooth anchor
// with the halves' handles. Positions off the subpath change nothing and give
// the anchor count.
std::size_t insert_anchor(SubPath& sub, std::size_t k, double t);

// What remains of the subpath when the stretch between two positions is cut
// out: up to two open pieces of an open subpath, one open piece of a closed
// one, smooth flags recomputed and anchors closer than 1e-6 merged.
std::vector<SubPath> erase_subpath_stretch(const SubPath& sub, SegmentPos a, SegmentPos b);

// The subpath with the stretch between two positions re-fitted through 65
// points sampled on it (fit_freehand at 2 × max(tolerance, 0.5)); unchanged
// when the fit gives fewer than two anchors.
SubPath smooth_subpath_stretch(const SubPath& sub, SegmentPos a, SegmentPos b, double tolerance);

}  // namespace pm
