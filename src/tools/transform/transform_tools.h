#pragma once
// What the rotate, scale and shear tools share with their tests: the
// selection's bounds in the coordinates of the one spread that holds it.

#include <optional>
#include <span>
#include <utility>

#include "base/id.h"
#include "doc/document.h"
#include "doc/edit/selection.h"
#include "geom/point.h"

namespace pm {

// When every item is a top-level item of one and the same spread and all
// their bounds are finite: that spread and the union of their bounds; none
// otherwise (also for no items).
std::optional<std::pair<SpreadRef, Rect>> selection_bounds_in_spread(const Document& doc,
                                                                     std::span<const Id> ids);

}  // namespace pm
