#include "geom/freehand.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pm {

namespace {

double segment_distance(Point p, Point a, Point b) {
  Point ab = b - a;
  double len2 = dot(ab, ab);
  if (len2 <= 0) return distance(p, a);
  double t = std::clamp(dot(p - a, ab) / len2, 0.0, 1.0);
  return distance(p, a + ab * t);
}

Point unit(Point v) {
  double l = length(v);
  return l > 0 ? v * (1 / l) : Point{};
}

}  // namespace

std::vector<Point> simplify_polyline(std::span<const Point> points, double tolerance) {
  if (points.size() <= 2) return {points.begin(), points.end()};
  std::vector<bool> keep(points.size(), false);
  keep.front() = keep.back() = true;
  // An explicit stack: long strokes would nest too deep for recursion.
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, points.size() - 1}};
  while (!stack.empty()) {
    auto [first, last] = stack.back();
    stack.pop_back();
    double worst = -1;
    std::size_t at = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      double d = segment_distance(points[i], points[first], points[last]);
      if (d > worst) worst = d, at = i;
    }
    if (at != first && worst > tolerance) {
      keep[at] = true;
      stack.push_back({at, last});
      stack.push_back({first, at});
    }
  }
  std::vector<Point> out;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (keep[i]) out.push_back(points[i]);
  return out;
}

std::vector<Anchor> fit_freehand(std::span<const Point> points, double tolerance, bool close) {
  double tol = std::fmax(tolerance, 0.001);
  if (std::isnan(tolerance)) tol = 0.001;
  std::vector<Point> distinct;
  for (Point p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (distinct.empty() || distance(p, distinct.back()) >= 1e-6) distinct.push_back(p);
  }
  std::vector<Point> q = simplify_polyline(distinct, tol);
  bool closed = false;
  if (close && q.size() > 2) {
    if (distance(q.back(), q.front()) < 4 * tol) q.pop_back();
    closed = q.size() > 2;
  }
  std::vector<Anchor> out;
  const std::size_t m = q.size();
  for (std::size_t i = 0; i < m; ++i) out.push_back(Anchor::corner(q[i]));
  if (m < 3) return out;
  // Catmull-Rom style handles: along the direction from the previous to the
  // next point, a third of the distance to each neighbour.
  for (std::size_t i = 0; i < m; ++i) {
    bool first = i == 0, last = i + 1 == m;
    if (!closed && (first || last)) continue;
    Point prev = q[(i + m - 1) % m], next = q[(i + 1) % m];
    Point dir = unit(next - prev);
    out[i].in = q[i] - dir * (distance(q[i], prev) / 3);
    out[i].out = q[i] + dir * (distance(q[i], next) / 3);
  }
  if (!closed) {
    out.front().out = q[0] + (out[1].in - q[0]) * 0.5;
    out.back().in = q[m - 1] + (out[m - 2].out - q[m - 1]) * 0.5;
  }
  for (Anchor& a : out) a.smooth = is_smooth_anchor(a);
  return out;
}

}  // namespace pm
