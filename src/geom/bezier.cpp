#include "geom/bezier.h"

#include <algorithm>
#include <cmath>

namespace pm {

Point CubicBez::eval(double t) const {
  double mt = 1 - t;
  double a = mt * mt * mt, b = 3 * mt * mt * t, c = 3 * mt * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

Point CubicBez::deriv(double t) const {
  double mt = 1 - t;
  Point d0 = p1 - p0, d1 = p2 - p1, d2 = p3 - p2;
  return 3 * (d0 * (mt * mt) + d1 * (2 * mt * t) + d2 * (t * t));
}

std::pair<CubicBez, CubicBez> CubicBez::split(double t) const {
  Point a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
  Point ab = lerp(a, b, t), bc = lerp(b, c, t);
  Point m = lerp(ab, bc, t);
  // Keep the ends exact at t = 0 and t = 1.
  if (t <= 0) m = p0;
  if (t >= 1) m = p3;
  return {CubicBez{p0, a, ab, m}, CubicBez{m, bc, c, p3}};
}

CubicBez CubicBez::subsegment(double t0, double t1) const {
  if (t0 <= 0 && t1 >= 1) return *this;
  CubicBez right = split(t0).second;
  if (t1 >= 1) return right;
  double u = t0 >= 1 ? 0 : (t1 - t0) / (1 - t0);
  return right.split(u).first;
}

namespace {

// Parameters in (0, 1) where one coordinate's derivative vanishes.
void extrema_1d(double a0, double a1, double a2, double a3, std::vector<double>& ts) {
  double d0 = a1 - a0, d1 = a2 - a1, d2 = a3 - a2;
  double qa = d0 - 2 * d1 + d2, qb = 2 * (d1 - d0), qc = d0;
  auto keep = [&](double t) {
    if (t > 0 && t < 1) ts.push_back(t);
  };
  if (std::fabs(qa) < 1e-12) {
    if (std::fabs(qb) > 1e-12) keep(-qc / qb);
    return;
  }
  double disc = qb * qb - 4 * qa * qc;
  if (disc < 0) return;
  double sq = std::sqrt(disc);
  // The numerically stable pair of roots.
  double q = -0.5 * (qb + (qb < 0 ? -sq : sq));
  keep(q / qa);
  if (q != 0) keep(qc / q);
}

// Gauss-Legendre nodes and weights on [-1, 1], 8 points.
constexpr std::array<std::pair<double, double>, 8> kGauss{{
    {-0.9602898564975363, 0.1012285362903763},
    {-0.7966664774136267, 0.2223810344533745},
    {-0.5255324099163290, 0.3137066458778873},
    {-0.1834346424956498, 0.3626837833783620},
    {0.1834346424956498, 0.3626837833783620},
    {0.5255324099163290, 0.3137066458778873},
    {0.7966664774136267, 0.2223810344533745},
    {0.9602898564975363, 0.1012285362903763},
}};

double gauss_len(const CubicBez& c, double t0, double t1) {
  double half = (t1 - t0) / 2, mid = (t0 + t1) / 2, sum = 0;
  for (auto [x, w] : kGauss) sum += w * length(c.deriv(mid + half * x));
  return sum * half;
}

double adaptive_len(const CubicBez& c, double t0, double t1, double whole, double accuracy, int depth) {
  double mid = (t0 + t1) / 2;
  double left = gauss_len(c, t0, mid), right = gauss_len(c, mid, t1);
  if (depth >= 24 || std::fabs(left + right - whole) <= accuracy) return left + right;
  return adaptive_len(c, t0, mid, left, accuracy / 2, depth + 1) +
         adaptive_len(c, mid, t1, right, accuracy / 2, depth + 1);
}

}  // namespace

Rect CubicBez::bounds() const {
  std::vector<double> ts;
  extrema_1d(p0.x, p1.x, p2.x, p3.x, ts);
  extrema_1d(p0.y, p1.y, p2.y, p3.y, ts);
  Rect r{std::fmin(p0.x, p3.x), std::fmin(p0.y, p3.y), std::fmax(p0.x, p3.x), std::fmax(p0.y, p3.y)};
  for (double t : ts) {
    Point q = eval(t);
    r.x0 = std::fmin(r.x0, q.x);
    r.y0 = std::fmin(r.y0, q.y);
    r.x1 = std::fmax(r.x1, q.x);
    r.y1 = std::fmax(r.y1, q.y);
  }
  return r;
}

double CubicBez::arclen(double accuracy, double t) const {
  t = std::clamp(t, 0.0, 1.0);
  if (t <= 0) return 0;
  // Straight or degenerate control polygons need no integration.
  double chord = distance(p0, p3);
  double poly = distance(p0, p1) + distance(p1, p2) + distance(p2, p3);
  // Collinear control points in order: the curve runs straight along the
  // chord, though not at an even pace.
  if (poly - chord <= 1e-12 * std::max(1.0, poly)) return distance(p0, eval(t));
  if (t < 1) return subsegment(0, t).arclen(accuracy);
  return adaptive_len(*this, 0, 1, gauss_len(*this, 0, 1), accuracy, 0);
}

double CubicBez::param_at_length(double len, double accuracy) const {
  if (len <= 0) return 0;
  double total = arclen(accuracy);
  if (len >= total) return 1;
  double lo = 0, hi = 1, t = len / total;
  for (int i = 0; i < 60; ++i) {
    double l = arclen(accuracy / 4, t);
    double err = l - len;
    if (std::fabs(err) <= accuracy / 2) break;
    if (err < 0)
      lo = t;
    else
      hi = t;
    // Newton step, kept inside the bracket.
    double speed = length(deriv(t));
    double next = speed > 1e-12 ? t - err / speed : (lo + hi) / 2;
    t = (next > lo && next < hi) ? next : (lo + hi) / 2;
    if (hi - lo < 1e-15) break;
  }
  return t;
}

double CubicBez::nearest_param(Point q) const {
  constexpr int kSamples = 32;
  auto dist2 = [&](double t) {
    Point d = eval(t) - q;
    return dot(d, d);
  };
  std::array<double, kSamples + 1> d{};
  for (int i = 0; i <= kSamples; ++i) d[i] = dist2(static_cast<double>(i) / kSamples);
  double best_t = 0, best = d[0];
  if (d[kSamples] < best) best_t = 1, best = d[kSamples];
  // Refine every local minimum of the samples by golden-section search.
  for (int i = 0; i <= kSamples; ++i) {
    bool local = (i == 0 || d[i] <= d[i - 1]) && (i == kSamples || d[i] <= d[i + 1]);
    if (!local) continue;
    double a = std::max(0.0, (i - 1.0) / kSamples), b = std::min(1.0, (i + 1.0) / kSamples);
    constexpr double g = 0.6180339887498949;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = dist2(x1), f2 = dist2(x2);
    while (b - a > 1e-10) {
      if (f1 < f2) {
        b = x2, x2 = x1, f2 = f1;
        x1 = b - g * (b - a), f1 = dist2(x1);
      } else {
        a = x1, x1 = x2, f1 = f2;
        x2 = a + g * (b - a), f2 = dist2(x2);
      }
    }
    double t = (a + b) / 2, f = dist2(t);
    if (f < best) best = f, best_t = t;
  }
  return best_t;
}

}  // namespace pm
