#pragma once
// Cubic Bézier segments: evaluation, subdivision, extrema, arc length and
// nearest points. Lines and quadratics are carried as cubics. The segments
// of a subpath are in path.h.

#include <array>
#include <utility>
#include <vector>

#include "geom/point.h"

namespace pm {

struct CubicBez {
  Point p0, p1, p2, p3;

  static CubicBez line(Point a, Point b) { return {a, lerp(a, b, 1.0 / 3), lerp(a, b, 2.0 / 3), b}; }
  static CubicBez quad(Point a, Point c, Point b) {
    return {a, a + (c - a) * (2.0 / 3), b + (c - b) * (2.0 / 3), b};
  }

  Point eval(double t) const;
  Point deriv(double t) const;
  // The halves at t by de Casteljau subdivision.
  std::pair<CubicBez, CubicBez> split(double t) const;
  // The part from t0 to t1 (t0 <= t1).
  CubicBez subsegment(double t0, double t1) const;
  // Exact bounds of the curve.
  Rect bounds() const;
  // Arc length from 0 to t, to the given absolute accuracy.
  double arclen(double accuracy, double t = 1.0) const;
  // The parameter at which the arc length from 0 reaches `len`.
  double param_at_length(double len, double accuracy) const;
  // The parameter of the nearest point, to about 1e-9 in t.
  double nearest_param(Point q) const;
};

}  // namespace pm
