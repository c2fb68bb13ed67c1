#include "geom/boolean.h"

#include <2geom/bezier-curve.h>
#include <2geom/intersection-graph.h>
#include <2geom/path.h>
#include <2geom/pathvector.h>

#include <algorithm>
#include <array>
#include <clipper.hpp>
#include <cmath>
#include <tuple>
#include <vector>

#include "geom/finite.h"

namespace pm {

namespace {

constexpr double kAccuracy = 0.01;
// The tolerance of the crossing search. A coarse one merges or loses close
// crossings (a circle over a fine polygon loses two of six at 0.01), and the
// graph then joins the wrong pieces; results stay within the accuracy anyway.
constexpr double kCrossingPrecision = 1e-6;

// ---------------------------------------------------------------------------
// Conversions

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
      if (straight)
        gpath.appendNew<Geom::LineSegment>(gp(to.p));
      else
        gpath.appendNew<Geom::CubicBezier>(gp(from.out), gp(to.in), gp(to.p));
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
// Clipper, for the cases the curve graph cannot take (shared edges and other
// degenerate crossings): polygons at a thousandth of a point.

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

// A side of an outline: the two ends of a line, or a curve's control points.
struct Side {
  bool line;
  std::vector<Geom::Point> pts;
};

std::vector<Side> sides_of(const Geom::Path& gpath) {
  std::vector<Side> out;
  for (std::size_t i = 0; i < gpath.size_closed(); ++i) {
    const Geom::Curve& c = gpath[i];
    if (c.isDegenerate()) continue;
    auto* bez = dynamic_cast<const Geom::BezierCurve*>(&c);
    if (!bez || bez->order() <= 1)
      out.push_back({true, {c.initialPoint(), c.finalPoint()}});
    else
      out.push_back({false, bez->controlPoints()});
  }
  return out;
}

constexpr double kSameEps = 1e-7;

bool same_side(const Side& a, const Side& b, bool reversed) {
  if (a.line != b.line || a.pts.size() != b.pts.size()) return false;
  for (std::size_t i = 0; i < a.pts.size(); ++i) {
    Geom::Point q = b.pts[reversed ? b.pts.size() - 1 - i : i];
    if (Geom::L2(a.pts[i] - q) > kSameEps) return false;
  }
  return true;
}

// The same closed outline, whichever anchor it starts at and whichever way it runs.
bool same_outline(const std::vector<Side>& a, const std::vector<Side>& b) {
  const std::size_t n = a.size();
  if (n != b.size() || n == 0) return false;
  for (std::size_t s = 0; s < n; ++s) {
    for (bool reversed : {false, true}) {
      std::size_t k = 0;
      while (k < n && same_side(a[k], b[reversed ? (s + n - k) % n : (s + k) % n], reversed)) ++k;
      if (k == n) return true;
    }
  }
  return false;
}

// Both operands are the same set of outlines: answered directly, since the
// curve graph cannot take it and the polygon fallback would lose the curves.
bool same_outlines(const Geom::PathVector& a, const Geom::PathVector& b) {
  if (a.size() != b.size()) return false;
  std::vector<std::vector<Side>> sb;
  for (const Geom::Path& p : b) sb.push_back(sides_of(p));
  std::vector<bool> used(b.size(), false);
  for (const Geom::Path& p : a) {
    std::vector<Side> sa = sides_of(p);
    bool found = false;
    for (std::size_t j = 0; j < sb.size() && !found; ++j) {
      if (!used[j] && same_outline(sa, sb[j])) used[j] = found = true;
    }
    if (!found) return false;
  }
  return true;
}

// Sides that run along each other (shared edges, identical curves) give the
// curve graph crossings it cannot order: it throws or, worse, answers wrongly.
bool runs_along(const Side& a, const Side& b) {
  constexpr double eps = kSameEps;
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
  return same_side(a, b, false) || same_side(a, b, true);
}

// Only sides whose boxes meet can run along each other: sweep the boxes from
// left to right, keeping those still open, so that the cost follows the number
// of sides rather than its square.
bool overlapping_sides(const Geom::PathVector& a, const Geom::PathVector& b) {
  struct Entry {
    Geom::Rect box;
    Side side;
    bool from_a;
  };
  std::vector<Entry> entries;
  auto add = [&](const Geom::PathVector& pv, bool from_a) {
    for (const Geom::Path& p : pv) {
      for (Side& s : sides_of(p)) {
        Geom::Rect box(s.pts[0], s.pts[0]);
        for (Geom::Point q : s.pts) box.expandTo(q);
        box.expandBy(kSameEps);
        entries.push_back({box, std::move(s), from_a});
      }
    }
  };
  add(a, true);
  add(b, false);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& x, const Entry& y) { return x.box.left() < y.box.left(); });
  std::vector<const Entry*> open;
  for (const Entry& e : entries) {
    std::erase_if(open, [&](const Entry* o) { return o->box.right() < e.box.left(); });
    for (const Entry* o : open) {
      if (o->from_a != e.from_a && o->box[Geom::Y].intersects(e.box[Geom::Y]) && runs_along(o->side, e.side))
        return true;
    }
    open.push_back(&e);
  }
  return false;
}

Geom::PathVector clip(Binary op, const Geom::PathVector& a, const Geom::PathVector& b) {
  ClipperLib::Clipper c;
  ClipperLib::Paths sa = to_polygons(a), sb = to_polygons(b), out;
  if (op == Binary::BMinusA) std::swap(sa, sb);
  c.AddPaths(sa, ClipperLib::ptSubject, true);
  c.AddPaths(sb, ClipperLib::ptClip, true);
  // clang-format off
  ClipperLib::ClipType type = op == Binary::Union          ? ClipperLib::ctUnion
                              // clang-format on
                              : op == Binary::Intersection ? ClipperLib::ctIntersection
                                                           : ClipperLib::ctDifference;
  c.Execute(type, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return from_polygons(out);
}

// ---------------------------------------------------------------------------
// Outlines that meet the other operand without crossing it (touching at a
// corner, tangent curves) lie wholly inside or wholly outside it. The curve
// graph takes such a touch for a crossing, or judges the outline's side at the
// touching point itself: it drops or merges shapes. They are kept out of it.

// Whether a cubic (control points c) passes within the accuracy of p: halved
// until its control polygon is out of reach or flat enough to be its chord.
bool cubic_near(const std::array<Geom::Point, 4>& c, Geom::Point p, int depth = 0) {
  Geom::Rect box(c[0], c[0]);
  for (Geom::Point q : c) box.expandTo(q);
  box.expandBy(kAccuracy);
  if (!box.contains(p)) return false;
  Geom::LineSegment chord(c[0], c[3]);
  double bend = std::max(Geom::distance(c[1], chord.pointAt(chord.nearestTime(c[1]))),
                         Geom::distance(c[2], chord.pointAt(chord.nearestTime(c[2]))));
  if (bend < kAccuracy * 0.1 || depth > 24) {
    return Geom::distance(p, chord.pointAt(chord.nearestTime(p))) <= kAccuracy + bend;
  }
  Geom::Point ab = Geom::middle_point(c[0], c[1]), bc = Geom::middle_point(c[1], c[2]),
              cd = Geom::middle_point(c[2], c[3]), abc = Geom::middle_point(ab, bc),
              bcd = Geom::middle_point(bc, cd), mid = Geom::middle_point(abc, bcd);
  return cubic_near({c[0], ab, abc, mid}, p, depth + 1) || cubic_near({mid, bcd, cd, c[3]}, p, depth + 1);
}

bool near_boundary(const Geom::Path& path, Geom::Point p) {
  for (std::size_t i = 0; i < path.size_closed(); ++i) {
    const Geom::Curve& c = path[i];
    Geom::Rect box = c.boundsFast();
    box.expandBy(kAccuracy);
    if (!box.contains(p)) continue;
    auto* bez = dynamic_cast<const Geom::BezierCurve*>(&c);
    if (bez && bez->order() == 3) {
      if (cubic_near({bez->controlPoint(0), bez->controlPoint(1), bez->controlPoint(2), bez->controlPoint(3)},
                     p))
        return true;
    } else if (Geom::distance(p, c.pointAt(c.nearestTime(p))) <= kAccuracy) {
      return true;
    }
  }
  return false;
}

bool near_boundary(const Geom::PathVector& pv, Geom::Point p) {
  return std::any_of(pv.begin(), pv.end(), [&](const Geom::Path& path) {
    Geom::OptRect box = path.boundsFast();
    if (!box) return false;
    box->expandBy(kAccuracy);
    return box->contains(p) && near_boundary(path, p);
  });
}

// Whether a point clear of the boundary lies inside. The winding count casts a
// horizontal ray, which miscounts when it grazes a curve's top or bottom (a
// circle's anchor at the level of a square's side); nudged by less than the
// clearance, the point stays on its side and its ray misses such points.
template <class Outline>
bool inside_of(const Outline& outline, Geom::Point p) {
  return outline.winding(p + Geom::Point(0, kAccuracy * 0.1372)) % 2 != 0;
}

// A point on the outline clear of the other's boundary, when there is one.
Geom::Point clear_point(const Geom::Path& path, const Geom::PathVector& other) {
  for (double t : {0.5, 0.25, 0.75}) {
    for (std::size_t i = 0; i < path.size_closed(); ++i) {
      Geom::Point p = path[i].pointAt(t);
      if (!near_boundary(other, p)) return p;
    }
  }
  return path.initialPoint();
}

// Whether an outline's boundary passes from one side of `other` to the other.
// Between consecutive meeting points it runs on one side; the pieces that
// stay within the accuracy of the other's boundary (a tangent touch shows as
// a cluster of close meeting points) tell nothing.
bool crosses(const Geom::Path& path, std::vector<double> times, const Geom::Path& other) {
  const double n = static_cast<double>(path.size_closed());
  std::sort(times.begin(), times.end());
  bool inside = false, outside = false;
  for (std::size_t k = 0; k < times.size(); ++k) {
    double lo = times[k], hi = k + 1 < times.size() ? times[k + 1] : times.front() + n;
    for (double f : {0.5, 0.25, 0.75}) {
      double u = std::fmod(lo + (hi - lo) * f, n);
      auto i = std::min(static_cast<std::size_t>(u), path.size_closed() - 1);
      Geom::Point p = path[i].pointAt(u - static_cast<double>(i));
      if (near_boundary(other, p)) continue;
      (inside_of(other, p) ? inside : outside) = true;
      if (inside && outside) return true;
    }
  }
  return false;
}

// The graph loses the closing stretch of an outline that meets the other at
// its very start (a hexagon's first corner on a square's side drops two of
// its sides): such an outline is started at a corner that meets nothing.
Geom::Path start_clear(const Geom::Path& path, const std::vector<double>& times) {
  const std::size_t n = path.size_closed();
  auto met_at = [&](std::size_t node) {
    return std::any_of(times.begin(), times.end(), [&](double t) {
      double d = std::fabs(t - static_cast<double>(node));
      return std::min(d, static_cast<double>(n) - d) < 1e-6;
    });
  };
  if (n < 2 || !met_at(0)) return path;
  for (std::size_t k = 1; k < n; ++k) {
    if (met_at(k)) continue;
    Geom::Path out(path[k].initialPoint());
    for (std::size_t i = 0; i < n; ++i) {
      const Geom::Curve& c = path[(k + i) % n];
      if (!c.isDegenerate()) out.append(c);
    }
    out.close(true);
    return out;
  }
  return path;
}

std::size_t bit(Binary op) { return static_cast<std::size_t>(op); }

// The operations asked for on two regions, in the order asked.
std::vector<Geom::PathVector> combine(std::span<const Binary> ops, const Geom::PathVector& a,
                                      const Geom::PathVector& b) {
  std::array<bool, 4> want{};
  for (Binary op : ops) want[bit(op)] = true;
  std::array<Geom::PathVector, 4> res;
  auto finish = [&] {
    std::vector<Geom::PathVector> out;
    for (Binary op : ops) out.push_back(res[bit(op)]);
    return out;
  };
  auto add = [&](Binary op, const Geom::Path& p) {
    if (want[bit(op)]) res[bit(op)].push_back(p);
  };
  auto add_all = [&](Binary op, const Geom::PathVector& pv) {
    for (const Geom::Path& p : pv) add(op, p);
  };
  // An outline of A wholly inside or outside B, and one of B likewise.
  auto loose_a = [&](const Geom::Path& p, bool inside) {
    add(inside ? Binary::Intersection : Binary::Union, p);
    add(inside ? Binary::BMinusA : Binary::AMinusB, p);
  };
  auto loose_b = [&](const Geom::Path& p, bool inside) {
    add(inside ? Binary::Intersection : Binary::Union, p);
    add(inside ? Binary::AMinusB : Binary::BMinusA, p);
  };

  Geom::OptRect box_a = a.boundsFast(), box_b = b.boundsFast();
  if (!box_a || !box_b) {
    for (const Geom::Path& p : a) loose_a(p, false);
    for (const Geom::Path& p : b) loose_b(p, false);
    return finish();
  }
  if (same_outlines(a, b)) {
    add_all(Binary::Union, a);
    add_all(Binary::Intersection, a);
    return finish();
  }

  // Outlines whose box misses the other operand's box lie outside it and
  // contain none of it: they never need the graph.
  box_a->expandBy(kAccuracy);
  box_b->expandBy(kAccuracy);
  Geom::PathVector na, nb;
  std::vector<const Geom::Path*> far_a, far_b;
  for (const Geom::Path& p : a) {
    if (p.boundsFast() && p.boundsFast()->intersects(*box_b))
      na.push_back(p);
    else
      far_a.push_back(&p);
  }
  for (const Geom::Path& p : b) {
    if (p.boundsFast() && p.boundsFast()->intersects(*box_a))
      nb.push_back(p);
    else
      far_b.push_back(&p);
  }
  auto add_far = [&] {
    for (const Geom::Path* p : far_a) loose_a(*p, false);
    for (const Geom::Path* p : far_b) loose_b(*p, false);
  };
  auto fallback = [&] {
    for (Binary op : ops) res[bit(op)] = clip(op, na, nb);
    add_far();
    return finish();
  };
  if (na.empty() || nb.empty()) {
    for (const Geom::Path& p : na) loose_a(p, false);
    for (const Geom::Path& p : nb) loose_b(p, false);
    add_far();
    return finish();
  }
  if (overlapping_sides(na, nb)) return fallback();

  // Where each outline meets the other operand, and whether it crosses it.
  struct Meeting {
    std::size_t i, j;  // the outlines of A and of B
    double ta, tb;     // where, in each outline's own curve-and-fraction time
  };
  std::vector<Meeting> meetings;
  for (const Geom::PVIntersection& x : na.intersect(nb, kCrossingPrecision)) {
    meetings.push_back({x.first.path_index, x.second.path_index,
                        static_cast<double>(x.first.curve_index) + x.first.t,
                        static_cast<double>(x.second.curve_index) + x.second.t});
  }
  std::sort(meetings.begin(), meetings.end(),
            [](const Meeting& x, const Meeting& y) { return std::tie(x.i, x.j) < std::tie(y.i, y.j); });
  std::vector<bool> cross_a(na.size(), false), cross_b(nb.size(), false), meets_a(na.size(), false),
      meets_b(nb.size(), false);
  std::vector<std::vector<double>> times_a(na.size()), times_b(nb.size());
  for (std::size_t lo = 0, hi = 0; lo < meetings.size(); lo = hi) {
    const std::size_t i = meetings[lo].i, j = meetings[lo].j;
    std::vector<double> ta, tb;
    for (hi = lo; hi < meetings.size() && meetings[hi].i == i && meetings[hi].j == j; ++hi) {
      ta.push_back(meetings[hi].ta);
      tb.push_back(meetings[hi].tb);
    }
    times_a[i].insert(times_a[i].end(), ta.begin(), ta.end());
    times_b[j].insert(times_b[j].end(), tb.begin(), tb.end());
    meets_a[i] = meets_b[j] = true;
    if (crosses(na[i], ta, nb[j]) || crosses(nb[j], tb, na[i])) {
      // A closed outline that goes in comes out again: a single meeting
      // point means a crossing was missed (tiny sides from the polygons).
      if (ta.size() < 2) return fallback();
      cross_a[i] = cross_b[j] = true;
    }
  }
  bool any_cross = std::find(cross_a.begin(), cross_a.end(), true) != cross_a.end();

  // Without a crossing every outline is wholly on one side of the other operand.
  if (!any_cross) {
    for (const Geom::Path& p : na) loose_a(p, inside_of(nb, clear_point(p, nb)));
    for (const Geom::Path& p : nb) loose_b(p, inside_of(na, clear_point(p, na)));
    add_far();
    return finish();
  }

  // The outlines that only touch go around the graph; the others, crossing or
  // apart, go through it. Taking a touching outline out changes what the graph
  // sees as inside only for outlines it encloses: then the polygons decide.
  Geom::PathVector ga, gb, touch_a, touch_b;
  for (std::size_t i = 0; i < na.size(); ++i) {
    if (meets_a[i] && !cross_a[i])
      touch_a.push_back(na[i]);
    else
      ga.push_back(start_clear(na[i], times_a[i]));
  }
  for (std::size_t j = 0; j < nb.size(); ++j) {
    if (meets_b[j] && !cross_b[j])
      touch_b.push_back(nb[j]);
    else
      gb.push_back(start_clear(nb[j], times_b[j]));
  }
  auto encloses = [](const Geom::PathVector& touching, const Geom::PathVector& others) {
    for (const Geom::Path& t : touching) {
      Geom::OptRect tbox = t.boundsFast();
      Geom::PathVector one{t};
      for (const Geom::Path& o : others) {
        Geom::OptRect obox = o.boundsFast();
        if (tbox && obox && tbox->intersects(*obox) && inside_of(one, clear_point(o, one))) return true;
      }
    }
    return false;
  };
  if (encloses(touch_a, gb) || encloses(touch_b, ga)) return fallback();

  try {
    Geom::PathIntersectionGraph graph(ga, gb, kCrossingPrecision);
    // Outlines cross, so the graph must have kept at least two crossings.
    if (!graph.valid() || graph.size() < 2) return fallback();
    if (want[bit(Binary::Union)]) res[bit(Binary::Union)] = graph.getUnion();
    if (want[bit(Binary::Intersection)]) res[bit(Binary::Intersection)] = graph.getIntersection();
    if (want[bit(Binary::AMinusB)]) res[bit(Binary::AMinusB)] = graph.getAminusB();
    if (want[bit(Binary::BMinusA)]) res[bit(Binary::BMinusA)] = graph.getBminusA();
  } catch (...) {
    // lib2geom reports degenerate crossings by throwing (even a plain enum).
    return fallback();
  }
  for (const Geom::Path& p : touch_a) loose_a(p, inside_of(nb, clear_point(p, nb)));
  for (const Geom::Path& p : touch_b) loose_b(p, inside_of(na, clear_point(p, na)));
  add_far();
  return finish();
}

Geom::PathVector combine(Binary op, const Geom::PathVector& a, const Geom::PathVector& b) {
  const Binary ops[] = {op};
  return std::move(combine(ops, a, b).front());
}

Geom::PathVector union_of(std::span<const Geom::PathVector> pvs) {
  Geom::PathVector acc;
  for (const Geom::PathVector& pv : pvs) acc = combine(Binary::Union, acc, pv);
  return acc;
}

Geom::PathVector run(PathfinderOp op, std::span<const Geom::PathVector> pvs) {
  switch (op) {
    case PathfinderOp::Add:
      return union_of(pvs);
    case PathfinderOp::Subtract:
      return combine(Binary::AMinusB, pvs.front(), union_of(pvs.subspan(1)));
    case PathfinderOp::MinusBack:
      return combine(Binary::AMinusB, pvs.back(), union_of(pvs.first(pvs.size() - 1)));
    case PathfinderOp::Intersect: {
      Geom::PathVector acc = pvs.front();
      for (std::size_t i = 1; i < pvs.size() && !acc.empty(); ++i)
        acc = combine(Binary::Intersection, acc, pvs[i]);
      return acc;
    }
    case PathfinderOp::Exclude: {
      Geom::PathVector acc = pvs.front();
      for (std::size_t i = 1; i < pvs.size(); ++i) {
        constexpr Binary both[] = {Binary::AMinusB, Binary::BMinusA};
        std::vector<Geom::PathVector> parts = combine(both, acc, pvs[i]);
        for (const Geom::Path& p : parts[1]) parts[0].push_back(p);
        acc = std::move(parts[0]);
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
