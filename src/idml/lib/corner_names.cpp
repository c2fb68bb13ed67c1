#include "idml/lib/corner_names.h"

#include <algorithm>

namespace pm {

std::array<std::string_view, 4> corner_names_for_path(const PathData& path) {
  const std::array<std::string_view, 4> fallback{"TopLeft", "TopRight", "BottomRight", "BottomLeft"};
  if (path.subpaths.empty() || path.subpaths.front().anchors.size() != 4) return fallback;
  const auto bounds = path_bounds(path);
  if (!bounds) return fallback;
  const double cx = (bounds->x0 + bounds->x1) / 2, cy = (bounds->y0 + bounds->y1) / 2;
  std::array<std::string_view, 4> names;
  for (std::size_t i = 0; i < 4; ++i) {
    const Point p = path.subpaths.front().anchors[i].p;
    const bool top = p.y < cy, left = p.x < cx;
    names[i] = top ? (left ? "TopLeft" : "TopRight") : (left ? "BottomLeft" : "BottomRight");
  }
  for (std::size_t i = 0; i < 4; ++i)
    if (std::count(names.begin(), names.end(), names[i]) > 1) return fallback;
  return names;
}

}  // namespace pm
