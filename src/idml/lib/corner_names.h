#pragma once
// Which IDML corner ("TopLeft", "TopRight", "BottomRight", "BottomLeft")
// each anchor of a four-point path stands at. Items keep their corners in
// path order; IDML names corner attributes by position.

#include <array>
#include <string_view>

#include "geom/path.h"

namespace pm {

// Entry i names the corner of anchor i of the first subpath; the default
// order unless the first subpath has four anchors on four distinct corners.
std::array<std::string_view, 4> corner_names_for_path(const PathData& path);

}  // namespace pm
