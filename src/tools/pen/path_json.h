#pragma once
// The JSON forms in which tools send anchors and point lists to the path
// commands. Coordinates that are not finite are written as null.

#include <span>

#include "base/json/value.h"
#include "geom/path.h"
#include "geom/point.h"

namespace pm {

// One anchor as the pen keeps it, in the coordinates of its spread.
struct PenAnchor {
  Point p;
  Point in;
  Point out;
  static PenAnchor corner(Point at) { return {at, at, at}; }
  friend bool operator==(const PenAnchor&, const PenAnchor&) = default;
};

// {"in": [x, y], "out": [x, y], "p": [x, y]}
json::Value anchor_to_json(const PenAnchor& anchor);
json::Value anchors_to_json(std::span<const PenAnchor> anchors);
// Geometry anchors in the same form; their smooth flag is not written.
json::Value geom_anchors_to_json(std::span<const Anchor> anchors);
// [[x, y], ...]
json::Value points_to_json(std::span<const Point> points);

}  // namespace pm
