#pragma once
// Measuring paths: segments with their arc lengths, the point at a distance
// along a path, and the nearest position on a path.

#include <cstddef>
#include <optional>
#include <vector>

#include "geom/path.h"

namespace pm {

enum class SegmentKind : std::uint8_t { Line, Quad, Cubic };

// One drawn segment: its kind, its control points (two for a line, three for
// a quadratic, four for a cubic; the rest unused) and its arc length.
struct PathSegment {
  SegmentKind kind = SegmentKind::Line;
  std::array<Point, 4> pts{};
  double length = 0;
};

// The segments of drawing elements in order, closing sides included, each
// with its arc length to 0.001 pt.
std::vector<PathSegment> collect_path_segments(const BezPath& els);

struct PointAtLength {
  Point point;
  double angle = 0;  // radians, of the tangent
};
// The point at `distance` along the segments (clamped to 0..total; counted
// from the end with flip, the angle then turned by π); none without segments.
std::optional<PointAtLength> point_at_length(const std::vector<PathSegment>& segments, double total,
                                             bool flip, double distance);

// A place on a subpath: segment k runs from anchor k to anchor k + 1 (the
// closing one from the last anchor back to anchor 0).
struct SegmentPos {
  std::size_t segment = 0;
  double t = 0;
  friend bool operator==(const SegmentPos&, const SegmentPos&) = default;
};

struct PathPosition {
  std::size_t subpath = 0;
  std::size_t segment = 0;
  double t = 0;
  Point point;
  double distance = 0;
};
// The nearest position over every segment of the subpaths of two or more
// anchors; the first of equally near ones. None when there is no segment.
std::optional<PathPosition> nearest_path_position(const PathData& path, Point q);

}  // namespace pm
