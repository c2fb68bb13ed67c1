#include "geom/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm {

namespace {
constexpr double kKappa = 0.5522847498307936;

PathData closed_corners(std::vector<Point> pts) {
  SubPath sub;
  sub.closed = true;
  for (Point p : pts) sub.anchors.push_back(Anchor::corner(p));
  return PathData{{std::move(sub)}};
}

Point on_circle(Point c, double r, double angle) {
  return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}
}  // namespace

PathData rect_path(const Rect& r) {
  Rect n = normalized(r);
  return closed_corners({{n.x0, n.y0}, {n.x1, n.y0}, {n.x1, n.y1}, {n.x0, n.y1}});
}

PathData ellipse_path(const Rect& r) {
  Rect n = normalized(r);
  double cx = (n.x0 + n.x1) / 2, cy = (n.y0 + n.y1) / 2;
  double hx = (n.x1 - n.x0) / 2 * kKappa, hy = (n.y1 - n.y0) / 2 * kKappa;
  SubPath sub;
  sub.closed = true;
  sub.anchors = {
      Anchor{{n.x0, cy}, {n.x0, cy + hy}, {n.x0, cy - hy}, true},  // left
      Anchor{{cx, n.y0}, {cx - hx, n.y0}, {cx + hx, n.y0}, true},  // top
      Anchor{{n.x1, cy}, {n.x1, cy - hy}, {n.x1, cy + hy}, true},  // right
      Anchor{{cx, n.y1}, {cx + hx, n.y1}, {cx - hx, n.y1}, true},  // bottom
  };
  return PathData{{std::move(sub)}};
}

PathData line_path(Point a, Point b) {
  return PathData{{SubPath{{Anchor::corner(a), Anchor::corner(b)}, false}}};
}

PathData polygon_path_regular(Point centre, double radius, std::size_t sides, double rotation_degrees) {
  sides = std::max<std::size_t>(sides, 3);
  double rot = rotation_degrees * std::numbers::pi / 180;
  std::vector<Point> pts;
  for (std::size_t k = 0; k < sides; ++k)
    pts.push_back(on_circle(centre, radius, 2 * std::numbers::pi * k / sides + rot - std::numbers::pi / 2));
  return closed_corners(std::move(pts));
}

PathData star_path(Point centre, double outer_radius, double inner_radius, std::size_t points,
                   double rotation_degrees) {
  points = std::max<std::size_t>(points, 3);
  double rot = rotation_degrees * std::numbers::pi / 180;
  std::vector<Point> pts;
  for (std::size_t k = 0; k < 2 * points; ++k) {
    double r = k % 2 == 0 ? outer_radius : inner_radius;
    pts.push_back(on_circle(centre, r, 2 * std::numbers::pi * k / (2 * points) + rot - std::numbers::pi / 2));
  }
  return closed_corners(std::move(pts));
}

PathData polygon_in_box(const Rect& box, std::size_t points, double inset) {
  PathData path = inset > 0 ? star_path({0, 0}, 1.0, std::max(1.0 - inset, 0.0), points, 0)
                            : polygon_path_regular({0, 0}, 1.0, points, 0);
  const Rect b = path_bounds(path).value_or(Rect{});
  const double cx = (b.x0 + b.x1) / 2;
  const double cy = (b.y0 + b.y1) / 2;
  const double mx = (box.x0 + box.x1) / 2;
  const double my = (box.y0 + box.y1) / 2;
  const double sx = (box.x1 - box.x0) / std::max(b.x1 - b.x0, 1e-9);
  const double sy = (box.y1 - box.y0) / std::max(b.y1 - b.y0, 1e-9);
  auto map = [&](Point p) { return Point{(p.x - cx) * sx + mx, (p.y - cy) * sy + my}; };
  for (SubPath& sub : path.subpaths)
    for (Anchor& a : sub.anchors) {
      a.p = map(a.p);
      a.in = map(a.in);
      a.out = map(a.out);
    }
  return path;
}

}  // namespace pm
