#include "geom/corners.h"

#include <algorithm>
#include <cmath>

#include "geom/bezier.h"

namespace pm {

namespace {

constexpr double kArcAccuracy = 1e-7;

bool shapes_anchor(const Corner& c) { return c.shape != CornerShape::None && c.size > 0; }

bool on_point(const Anchor& a) { return a.in == a.p && a.out == a.p; }

// Appends a side: a line when straight, else a cubic.
void side(BezPath& out, const CubicBez& c, bool straight) {
  if (straight)
    out.push_back(LineTo{c.p3});
  else
    out.push_back(CurveTo{c.p1, c.p2, c.p3});
}

// A circular arc about `centre` from a to b (both at the same distance),
// the short way round, as one cubic.
void arc(BezPath& out, Point centre, Point a, Point b) {
  Point va = a - centre, vb = b - centre;
  double r = length(va);
  if (r < 1e-12) {
    out.push_back(LineTo{b});
    return;
  }
  double angle = std::atan2(cross(va, vb), dot(va, vb));
  double h = 4.0 / 3.0 * std::tan(angle / 4) * r;
  Point ta = Point{-va.y, va.x} * (1 / r), tb = Point{-vb.y, vb.x} * (1 / r);
  out.push_back(CurveTo{a + ta * h, b - tb * h, b});
}

// The elements that replace corner point p, from a (on the incoming side)
// to b (on the outgoing side); the line to a is already drawn.
void corner_elements(BezPath& out, CornerShape shape, Point p, Point a, Point b) {
  constexpr double k = 0.5522847498307936;
  switch (shape) {
    case CornerShape::Rounded:
      out.push_back(CurveTo{a + (p - a) * k, b + (p - b) * k, b});
      break;
    case CornerShape::InverseRounded:
      arc(out, p, a, b);
      break;
    case CornerShape::Inset:
      out.push_back(LineTo{a + (b - p)});
      out.push_back(LineTo{b});
      break;
    case CornerShape::Bevel:
      out.push_back(LineTo{b});
      break;
    case CornerShape::Fancy: {
      // A step in, a small inverse round, a step out.
      Point m1 = a + (b - p) * 0.5, m2 = b + (a - p) * 0.5;
      Point centre = p + (a - p) * 0.5 + (b - p) * 0.5;
      out.push_back(LineTo{m1});
      arc(out, centre, m1, m2);
      out.push_back(LineTo{b});
      break;
    }
    case CornerShape::None:
      break;
  }
}

void shaped_subpath(const SubPath& sub, const CornerOptions& options, BezPath& out) {
  const auto& as = sub.anchors;
  const std::size_t n = as.size();
  std::vector<CubicBez> seg(n);
  std::vector<double> len(n);
  std::vector<bool> straight(n);
  for (std::size_t k = 0; k < n; ++k) {
    seg[k] = subpath_segment(sub, k);
    straight[k] = is_straight_side(as[k], as[(k + 1) % n]);
    len[k] = seg[k].arclen(kArcAccuracy);
  }
  // How far each shaped corner reaches along its two sides (0: unshaped).
  std::vector<double> reach(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const Corner& c = options.corners[i % 4];
    if (!shapes_anchor(c) || !on_point(as[i])) continue;
    double before = len[(i + n - 1) % n], after = len[i];
    reach[i] = std::min({c.size, before / 2, after / 2});
  }
  // The parameters where each side starts and ends once corners take their
  // share of it.
  std::vector<double> t0(n, 0), t1(n, 1);
  for (std::size_t k = 0; k < n; ++k) {
    if (reach[k] > 0) t0[k] = seg[k].param_at_length(reach[k], kArcAccuracy);
    std::size_t next = (k + 1) % n;
    if (reach[next] > 0) t1[k] = seg[k].param_at_length(len[k] - reach[next], kArcAccuracy);
  }
  auto entry = [&](std::size_t i) { return seg[(i + n - 1) % n].eval(t1[(i + n - 1) % n]); };
  auto exit = [&](std::size_t i) { return seg[i].eval(t0[i]); };

  out.push_back(MoveTo{reach[0] > 0 ? exit(0) : as[0].p});
  for (std::size_t k = 0; k < n; ++k) {
    side(out, seg[k].subsegment(t0[k], t1[k]), straight[k]);
    std::size_t next = (k + 1) % n;
    if (reach[next] > 0) {
      corner_elements(out, options.corners[next % 4].shape, as[next].p, entry(next), exit(next));
    }
  }
  out.push_back(ClosePath{});
}

}  // namespace

bool has_corner_effect(const CornerOptions& options) {
  return std::any_of(options.corners.begin(), options.corners.end(), shapes_anchor);
}

BezPath apply_corner_options(const PathData& path, const CornerOptions& options) {
  if (!has_corner_effect(options)) return path_elements(path);
  BezPath out;
  for (const SubPath& sub : path.subpaths) {
    if (sub.closed && sub.anchors.size() > 2)
      shaped_subpath(sub, options, out);
    else
      path_to_bezpath(sub, out);
  }
  return out;
}

}  // namespace pm
