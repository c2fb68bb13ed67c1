#include "geom/boolean.h"

#include <2geom/bezier-curve.h>
#include <2geom/intersection-graph.h>
#include <2geom/path.h>
#include <2geom/pathvector.h>
#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pm {

namespace {

constexpr double kAccuracy = 0.01;

// ---------------------------------------------------------------------------
// Conversions

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
Geom::Point gp(Point p) { return {p.x, p.y}; }

// Every subpath of two or more anchors as a closed region outline.
Geom::PathVector to_geom(const PathData& path) {
  Geom::PathVector pv;
  for (const SubPath& sub : path.subpaths) {
    const auto& as = sub.anchors;
    if (as.size() < 2) continue;
    bool ok = true;
    for (const Anchor& a : as) ok = ok && finite(a.p) && finite(a.in) && finite(a.out);
    if (!ok) continue;
    Geom::Path gpath(gp(as[0].p));
    for (std::size_t i = 1; i <= as.size(); ++i) {
      const Anchor& from = as[i - 1];
      const Anchor& to = as[i % as.size()];
      bool straight = from.out == from.p && to.in == to.p;
      if (i == as.size() && straight) break;  // closing the path draws this side
      if (straight) gpath.appendNew<Geom::LineSegment>(gp(to.p));
      else gpath.appendNew<Geom::CubicBezier>(gp(from.out), gp(to.in), gp(to.p));
    }
    gpath.close(true);
    pv.push_back(std::move(gpath));
  }
  return pv;
}

Point pp(Geom::Point p) { return {p[Geom::X], p[Geom::Y]}; }

PathData from_geom(const Geom::PathVector& pv) {
  PathData out;
  for (const Geom::Path& gpath : pv) {
    SubPath sub;
    sub.closed = true;
    sub.anchors.push_back(Anchor::corner(pp(gpath.initialPoint())));
    for (std::size_t i = 0; i < gpath.size_closed(); ++i) {
      const Geom::Curve& c = gpath[i];
      if (c.isDegenerate()) continue;
      Point end = pp(c.finalPoint());
      auto* bez = dynamic_cast<const Geom::BezierCurve*>(&c);
      unsigned order = bez ? bez->order() : 1;
      Anchor& prev = sub.anchors.back();
      if (order == 3) {
        prev.out = pp(bez->controlPoint(1));
        sub.anchors.push_back(Anchor{end, pp(bez->controlPoint(2)), end, false});
      } else if (order == 2) {
        Point c0 = pp(bez->controlPoint(1));
        prev.out = prev.p + (c0 - prev.p) * (2.0 / 3);
        sub.anchors.push_back(Anchor{end, end + (c0 - end) * (2.0 / 3), end, false});
      } else {
        sub.anchors.push_back(Anchor::corner(end));
      }
    }
    auto& as = sub.anchors;
    if (as.size() > 2 && distance(as.back().p, as.front().p) <= 1e-6) {
      as.front().in = as.back().in;
      as.pop_back();
    }
    if (as.size() < 2) continue;
    for (Anchor& a : as) a.smooth = is_smooth_anchor(a);
    out.subpaths.push_back(std::move(sub));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Clipper, for the cases the curve graph cannot take (identical outlines and
// other degenerate crossings): polygons at a thousandth of a point.

constexpr double kClipScale = 1000;

ClipperLib::Paths to_polygons(const Geom::PathVector& pv) {
  ClipperLib::Paths polys;
  auto ip = [](Geom::Point p) {
    return ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(p[Geom::X] * kClipScale)),
                                static_cast<ClipperLib::cInt>(std::llround(p[Geom::Y] * kClipScale)));
  };
  for (const Geom::Path& gpath : pv) {
    ClipperLib::Path poly{ip(gpath.initialPoint())};
    for (std::size_t i = 0; i < gpath.size_closed(); ++i) {
      const Geom::Curve& c = gpath[i];
      auto* bez = dynamic_cast<const Geom::BezierCurve*>(&c);
      if (!bez || bez->order() <= 1) {
        poly.push_back(ip(c.finalPoint()));
        continue;
      }
      // Steps short enough that the chords stay within the accuracy.
      double len = 0;
      auto pts = bez->controlPoints();
      for (std::size_t k = 1; k < pts.size(); ++k) len += Geom::distance(pts[k - 1], pts[k]);
      int steps = std::clamp(static_cast<int>(std::ceil(std::sqrt(len / kAccuracy))), 4, 512);
      for (int s = 1; s <= steps; ++s) poly.push_back(ip(c.pointAt(static_cast<double>(s) / steps)));
    }
    polys.push_back(std::move(poly));
  }
  return polys;
}

Geom::PathVector from_polygons(const ClipperLib::Paths& polys) {
  Geom::PathVector pv;
  for (const ClipperLib::Path& poly : polys) {
    if (poly.size() < 3) continue;
    auto pt = [](const ClipperLib::IntPoint& p) {
      return Geom::Point(static_cast<double>(p.X) / kClipScale, static_cast<double>(p.Y) / kClipScale);
    };
    Geom::Path gpath(pt(poly[0]));
    for (std::size_t i = 1; i < poly.size(); ++i) gpath.appendNew<Geom::LineSegment>(pt(poly[i]));
    gpath.close(true);
    pv.push_back(std::move(gpath));
  }
  return pv;
}

enum class Binary { Union, Intersection, AMinusB, BMinusA };

// Sides that run along each other (shared edges, identical curves) give the
// curve graph crossings it cannot order: it throws or, worse, answers wrongly.
struct Side {
  bool line;
  std::vector<Geom::Point> pts;
};

std::vector<Side> sides_of(const Geom::PathVector& pv) {
  std::vector<Side> out;
  for (const Geom::Path& gpath : pv) {
    for (std::size_t i = 0; i < gpath.size_closed(); ++i) {
      const Geom::Curve& c = gpath[i];
      if (c.isDegenerate()) continue;
      auto* bez = dynamic_cast<const Geom::BezierCurve*>(&c);
      if (!bez || bez->order() <= 1) out.push_back({true, {c.initialPoint(), c.finalPoint()}});
      else out.push_back({false, bez->controlPoints()});
    }
  }
  return out;
}

bool runs_along(const Side& a, const Side& b) {
  constexpr double eps = 1e-7;
  if (a.line && b.line) {
    Geom::Point d = a.pts[1] - a.pts[0];
    double len = Geom::L2(d);
    if (len < eps) return false;
    Geom::Point u = d / len;
    auto off = [&](Geom::Point p) { return std::fabs(Geom::cross(u, p - a.pts[0])); };
    if (off(b.pts[0]) > eps || off(b.pts[1]) > eps) return false;
    double s0 = Geom::dot(b.pts[0] - a.pts[0], u), s1 = Geom::dot(b.pts[1] - a.pts[0], u);
    double lo = std::max(0.0, std::min(s0, s1)), hi = std::min(len, std::max(s0, s1));
    return hi - lo > eps;
  }
  if (a.line || b.line || a.pts.size() != b.pts.size()) return false;
  auto same = [&](bool reversed) {
    for (std::size_t i = 0; i < a.pts.size(); ++i) {
      Geom::Point q = b.pts[reversed ? b.pts.size() - 1 - i : i];
      if (Geom::L2(a.pts[i] - q) > eps) return false;
    }
    return true;
  };
  return same(false) || same(true);
}

bool overlapping_sides(const Geom::PathVector& a, const Geom::PathVector& b) {
  std::vector<Side> sa = sides_of(a), sb = sides_of(b);
  for (const Side& x : sa) {
    for (const Side& y : sb) {
      if (runs_along(x, y)) return true;
    }
  }
  return false;
}

Geom::PathVector clip(Binary op, const Geom::PathVector& a, const Geom::PathVector& b) {
  ClipperLib::Clipper c;
  ClipperLib::Paths sa = to_polygons(a), sb = to_polygons(b), out;
  if (op == Binary::BMinusA) std::swap(sa, sb);
  c.AddPaths(sa, ClipperLib::ptSubject, true);
  c.AddPaths(sb, ClipperLib::ptClip, true);
  ClipperLib::ClipType type = op == Binary::Union          ? ClipperLib::ctUnion
                              : op == Binary::Intersection ? ClipperLib::ctIntersection
                                                           : ClipperLib::ctDifference;
  c.Execute(type, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return from_polygons(out);
}

// One operation on two regions: the curve graph first, Clipper when it fails.
Geom::PathVector combine(Binary op, const Geom::PathVector& a, const Geom::PathVector& b) {
  if (a.empty() || b.empty()) {
    switch (op) {
      case Binary::Union: return a.empty() ? b : a;
      case Binary::Intersection: return {};
      case Binary::AMinusB: return a;
      case Binary::BMinusA: return b;
    }
  }
  if (overlapping_sides(a, b)) return clip(op, a, b);
  try {
    Geom::PathIntersectionGraph graph(a, b, kAccuracy);
    if (graph.valid()) {
      switch (op) {
        case Binary::Union: return graph.getUnion();
        case Binary::Intersection: return graph.getIntersection();
        case Binary::AMinusB: return graph.getAminusB();
        case Binary::BMinusA: return graph.getBminusA();
      }
    }
  } catch (...) {
    // lib2geom reports degenerate crossings by throwing (even a plain enum).
  }
  return clip(op, a, b);
}

Geom::PathVector union_of(std::span<const Geom::PathVector> pvs) {
  Geom::PathVector acc;
  for (const Geom::PathVector& pv : pvs) acc = combine(Binary::Union, acc, pv);
  return acc;
}

Geom::PathVector run(PathfinderOp op, std::span<const Geom::PathVector> pvs) {
  switch (op) {
    case PathfinderOp::Add: return union_of(pvs);
    case PathfinderOp::Subtract: return combine(Binary::AMinusB, pvs.front(), union_of(pvs.subspan(1)));
    case PathfinderOp::MinusBack:
      return combine(Binary::AMinusB, pvs.back(), union_of(pvs.first(pvs.size() - 1)));
    case PathfinderOp::Intersect: {
      Geom::PathVector acc = pvs.front();
      for (std::size_t i = 1; i < pvs.size() && !acc.empty(); ++i) acc = combine(Binary::Intersection, acc, pvs[i]);
      return acc;
    }
    case PathfinderOp::Exclude: {
      Geom::PathVector acc = pvs.front();
      for (std::size_t i = 1; i < pvs.size(); ++i) {
        Geom::PathVector next = combine(Binary::AMinusB, acc, pvs[i]);
        Geom::PathVector back = combine(Binary::BMinusA, acc, pvs[i]);
        for (const Geom::Path& p : back) next.push_back(p);
        acc = std::move(next);
      }
      return acc;
    }
  }
  return {};
}

}  // namespace

std::optional<PathData> pathfinder(PathfinderOp op, std::span<const PathData> paths) {
  if (paths.empty()) return std::nullopt;
  try {
    std::vector<Geom::PathVector> pvs;
    pvs.reserve(paths.size());
    for (const PathData& p : paths) pvs.push_back(to_geom(p));
    PathData out = from_geom(run(op, pvs));
    if (out.subpaths.empty()) return std::nullopt;
    return out;
  } catch (...) {
    // Nothing thrown inside the libraries leaves this module.
    return std::nullopt;
  }
}

}  // namespace pm
