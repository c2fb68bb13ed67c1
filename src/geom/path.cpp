#include "geom/path.h"

#include <algorithm>
#include <cmath>

namespace pm {

AnchorRepr anchor_to_repr(const Anchor& a) {
  // Exact comparison: the smallest difference, or a NaN, keeps the handle.
  auto differs = [&](Point h) { return h.x != a.p.x || h.y != a.p.y; };
  AnchorRepr r;
  r.p = a.p;
  if (differs(a.in)) r.in = a.in;
  if (differs(a.out)) r.out = a.out;
  r.kind = a.smooth ? AnchorKind::Smooth : AnchorKind::Corner;
  return r;
}

Anchor anchor_from_repr(const AnchorRepr& r) {
  return {r.p, r.in.value_or(r.p), r.out.value_or(r.p), r.kind == AnchorKind::Smooth};
}

bool is_smooth_anchor(const Anchor& a) {
  Point vi = a.in - a.p, vo = a.out - a.p;
  double li = length(vi), lo = length(vo);
  if (!(li > 1e-9) || !(lo > 1e-9)) return false;
  if (!(dot(vi, vo) < 0)) return false;
  return std::fabs(cross(vi, vo)) <= 1e-6 * std::fmax(1.0, li) * std::fmax(1.0, lo);
}

Anchor anchor_from_directions(Point p, Point left, Point right) {
  Anchor a{p, left, right, false};
  a.smooth = is_smooth_anchor(a);
  return a;
}

bool is_straight_side(const Anchor& from, const Anchor& to) {
  return distance(from.out, from.p) <= 1e-9 && distance(to.in, to.p) <= 1e-9;
}

CubicBez subpath_segment(const SubPath& sub, std::size_t k) {
  const auto& as = sub.anchors;
  const Anchor& a = as[k % as.size()];
  const Anchor& b = as[(k + 1) % as.size()];
  return {a.p, a.out, b.in, b.p};
}

std::size_t segment_count(const SubPath& sub) {
  std::size_t n = sub.anchors.size();
  if (n < 2) return 0;
  return sub.closed ? n : n - 1;
}

void path_to_bezpath(const SubPath& sub, BezPath& out) {
  const auto& as = sub.anchors;
  if (as.empty()) return;
  out.push_back(MoveTo{as[0].p});
  auto side = [&](const Anchor& from, const Anchor& to) {
    if (is_straight_side(from, to))
      out.push_back(LineTo{to.p});
    else
      out.push_back(CurveTo{from.out, to.in, to.p});
  };
  for (std::size_t i = 1; i < as.size(); ++i) side(as[i - 1], as[i]);
  if (sub.closed) {
    side(as.back(), as.front());
    out.push_back(ClosePath{});
  }
}

BezPath path_to_bezpath(const SubPath& sub) {
  BezPath out;
  path_to_bezpath(sub, out);
  return out;
}

BezPath path_data_to_bezpath(const PathData& path) {
  BezPath out;
  for (const SubPath& sub : path.subpaths) path_to_bezpath(sub, out);
  return out;
}

PathData elements_to_path(const BezPath& els) {
  PathData path;
  std::optional<SubPath> cur;
  Point start;  // where a side drawn without a move begins
  auto finish = [&] {
    if (!cur) return;
    for (Anchor& a : cur->anchors) a.smooth = is_smooth_anchor(a);
    path.subpaths.push_back(std::move(*cur));
    cur.reset();
  };
  auto ensure = [&] {
    if (!cur) cur = SubPath{{Anchor::corner(start)}, false};
  };
  auto add_curve = [&](Point c1, Point c2, Point p) {
    ensure();
    cur->anchors.back().out = c1;
    cur->anchors.push_back(Anchor{p, c2, p, false});
  };
  for (const PathEl& el : els) {
    if (auto* m = std::get_if<MoveTo>(&el)) {
      finish();
      start = m->p;
      cur = SubPath{{Anchor::corner(m->p)}, false};
    } else if (auto* l = std::get_if<LineTo>(&el)) {
      ensure();
      cur->anchors.push_back(Anchor::corner(l->p));
    } else if (auto* q = std::get_if<QuadTo>(&el)) {
      ensure();
      Point p0 = cur->anchors.back().p;
      add_curve(p0 + (q->c - p0) * (2.0 / 3), q->p + (q->c - q->p) * (2.0 / 3), q->p);
    } else if (auto* c = std::get_if<CurveTo>(&el)) {
      add_curve(c->c1, c->c2, c->p);
    } else if (cur) {
      auto& as = cur->anchors;
      if (as.size() >= 2 && distance(as.back().p, as.front().p) <= 1e-7) {
        as.front().in = as.back().in;
        as.pop_back();
      }
      cur->closed = true;
      start = as.front().p;
      finish();
    }
  }
  finish();
  return path;
}

void transform_path(PathData& path, const Affine& m) {
  for (SubPath& sub : path.subpaths) {
    for (Anchor& a : sub.anchors) {
      a.p = m.apply(a.p);
      a.in = m.apply(a.in);
      a.out = m.apply(a.out);
    }
  }
}

PathData transformed_path(const PathData& path, const Affine& m) {
  PathData out = path;
  transform_path(out, m);
  return out;
}

std::optional<Rect> bez_control_bounds(const BezPath& path) {
  std::optional<Rect> r;
  auto add = [&](Point p) {
    if (!r)
      r = Rect{p.x, p.y, p.x, p.y};
    else
      r = Rect{std::min(r->x0, p.x), std::min(r->y0, p.y), std::max(r->x1, p.x), std::max(r->y1, p.y)};
  };
  for (const PathEl& el : path) {
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, MoveTo> || std::is_same_v<T, LineTo>)
            add(e.p);
          else if constexpr (std::is_same_v<T, QuadTo>)
            add(e.c), add(e.p);
          else if constexpr (std::is_same_v<T, CurveTo>)
            add(e.c1), add(e.c2), add(e.p);
        },
        el);
  }
  return r;
}

std::optional<Rect> path_bounds(const PathData& path) {
  std::optional<Rect> box;
  auto add = [&](const Rect& r) {
    if (!box) {
      box = r;
      return;
    }
    box->x0 = std::fmin(box->x0, r.x0);
    box->y0 = std::fmin(box->y0, r.y0);
    box->x1 = std::fmax(box->x1, r.x1);
    box->y1 = std::fmax(box->y1, r.y1);
  };
  for (const SubPath& sub : path.subpaths) {
    for (const Anchor& a : sub.anchors) add(Rect{a.p.x, a.p.y, a.p.x, a.p.y});
    std::size_t n = segment_count(sub);
    for (std::size_t k = 0; k < n; ++k) {
      const Anchor& from = sub.anchors[k];
      const Anchor& to = sub.anchors[(k + 1) % sub.anchors.size()];
      if (!is_straight_side(from, to)) add(subpath_segment(sub, k).bounds());
    }
  }
  return box;
}

}  // namespace pm
