#include "geom/flatten.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "geom/finite.h"

namespace pm {

namespace {

// Beyond this a curve is drawn coarser than asked: a guard against absurd
// zooms and coordinates, not a limit users meet.
constexpr double kMaxSteps = 16384;

// Steps for a curve whose second derivative is bounded by `second`: a chord
// of parameter length h strays at most second·h²/8 from the curve.
std::size_t steps_for(double second, double tolerance) {
  double n = std::ceil(std::sqrt(second / (8.0 * tolerance)));
  if (!std::isfinite(n) || n < 1) return 1;
  return static_cast<std::size_t>(std::min(n, kMaxSteps));
}

}  // namespace

void flatten_elements(const BezPath& path, double tolerance, const std::function<void(const PathEl&)>& step) {
  tolerance = std::isfinite(tolerance) ? std::max(tolerance, 1e-9) : 1e-9;
  Point current{0, 0};
  Point start{0, 0};
  auto curve = [&](const CubicBez& c, double second) {
    if (!finite(c.p0) || !finite(c.p1) || !finite(c.p2) || !finite(c.p3)) {
      step(LineTo{c.p3});
      return;
    }
    std::size_t n = steps_for(second, tolerance);
    for (std::size_t i = 1; i < n; ++i) step(LineTo{c.eval(static_cast<double>(i) / static_cast<double>(n))});
    step(LineTo{c.p3});
  };
  for (const PathEl& el : path) {
    if (const auto* m = std::get_if<MoveTo>(&el)) {
      step(*m);
      current = start = m->p;
    } else if (const auto* l = std::get_if<LineTo>(&el)) {
      step(*l);
      current = l->p;
    } else if (const auto* q = std::get_if<QuadTo>(&el)) {
      // B''(t) = 2·(p0 − 2c + p1) for every t.
      curve(CubicBez::quad(current, q->c, q->p), 2.0 * length(current - q->c * 2.0 + q->p));
      current = q->p;
    } else if (const auto* cu = std::get_if<CurveTo>(&el)) {
      // |B''| is largest at an end: 6·max(|p0 − 2p1 + p2|, |p1 − 2p2 + p3|).
      double second =
          6.0 * std::max(length(current - cu->c1 * 2.0 + cu->c2), length(cu->c1 - cu->c2 * 2.0 + cu->p));
      curve(CubicBez{current, cu->c1, cu->c2, cu->p}, second);
      current = cu->p;
    } else {
      step(ClosePath{});
      current = start;
    }
  }
}

}  // namespace pm
