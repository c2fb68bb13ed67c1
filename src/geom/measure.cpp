#include "geom/measure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geom/bezier.h"

namespace pm {

namespace {
constexpr double kLengthAccuracy = 1e-4;  // well inside the 0.001 pt asked of lengths

CubicBez as_cubic(const PathSegment& s) {
  switch (s.kind) {
    case SegmentKind::Line:
      return CubicBez::line(s.pts[0], s.pts[1]);
    case SegmentKind::Quad:
      return CubicBez::quad(s.pts[0], s.pts[1], s.pts[2]);
    case SegmentKind::Cubic:
      break;
  }
  return {s.pts[0], s.pts[1], s.pts[2], s.pts[3]};
}
}  // namespace

std::vector<PathSegment> collect_path_segments(const BezPath& els) {
  std::vector<PathSegment> out;
  Point start, cur;
  bool open = false;
  auto push = [&](PathSegment s) {
    s.length = as_cubic(s).arclen(kLengthAccuracy);
    out.push_back(s);
  };
  for (const PathEl& el : els) {
    if (auto* m = std::get_if<MoveTo>(&el)) {
      start = cur = m->p;
      open = true;
    } else if (auto* l = std::get_if<LineTo>(&el)) {
      push({SegmentKind::Line, {cur, l->p}, 0});
      cur = l->p;
    } else if (auto* q = std::get_if<QuadTo>(&el)) {
      push({SegmentKind::Quad, {cur, q->c, q->p}, 0});
      cur = q->p;
    } else if (auto* c = std::get_if<CurveTo>(&el)) {
      push({SegmentKind::Cubic, {cur, c->c1, c->c2, c->p}, 0});
      cur = c->p;
    } else if (open) {
      // A close draws the side back to the start when it is not there yet.
      if (cur != start) push({SegmentKind::Line, {cur, start}, 0});
      cur = start;
    }
  }
  return out;
}

std::optional<PointAtLength> point_at_length(const std::vector<PathSegment>& segments, double total,
                                             bool flip, double distance) {
  if (segments.empty()) return std::nullopt;
  double d = std::clamp(distance, 0.0, std::max(total, 0.0));
  if (std::isnan(distance)) d = 0;
  if (flip) d = std::max(total, 0.0) - d;
  // The segment that holds the distance; the last one takes what is left.
  std::size_t i = 0;
  while (i + 1 < segments.size() && d > segments[i].length) {
    d -= segments[i].length;
    ++i;
  }
  CubicBez c = as_cubic(segments[i]);
  double t = c.param_at_length(std::min(d, segments[i].length), kLengthAccuracy);
  Point tangent = c.deriv(t);
  // A handle on its point stops the curve at that end: take the direction in
  // which it moves off.
  if (length(tangent) < 1e-12) tangent = c.eval(std::min(t + 1e-6, 1.0)) - c.eval(std::max(t - 1e-6, 0.0));
  PointAtLength r{c.eval(t), std::atan2(tangent.y, tangent.x)};
  if (flip) r.angle += std::numbers::pi;
  return r;
}

std::optional<PathPosition> nearest_path_position(const PathData& path, Point q) {
  std::optional<PathPosition> best;
  for (std::size_t s = 0; s < path.subpaths.size(); ++s) {
    const SubPath& sub = path.subpaths[s];
    std::size_t n = segment_count(sub);
    for (std::size_t k = 0; k < n; ++k) {
      CubicBez c = subpath_segment(sub, k);
      double t = c.nearest_param(q);
      Point p = c.eval(t);
      double d = distance(p, q);
      // Strictly nearer, beyond rounding noise: equal distances keep the first.
      if (!best || d < best->distance - 1e-12 * std::max(1.0, best->distance))
        best = PathPosition{s, k, t, p, d};
    }
  }
  return best;
}

}  // namespace pm
