#pragma once
// Appends path elements to a cairo context's current path (quadratic
// segments raised to cubics). Private to src/render/.

#include <cairo.h>

#include <cstddef>

#include "geom/path.h"

namespace pm {

void add_path(cairo_t* cr, const PathEl* els, std::size_t n);

}  // namespace pm
