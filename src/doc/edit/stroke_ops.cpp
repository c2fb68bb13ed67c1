#include "doc/edit/stroke_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/document.h"

namespace pm {

StrokeType resolve_stroke_type(const Document& doc, const StrokeType& type) {
  const auto* ref = std::get_if<StrokeStyle>(&type);
  if (!ref) return type;
  const auto found = std::find_if(doc.strokeStyles.begin(), doc.strokeStyles.end(),
                                  [&](const StrokeStyleDef& def) { return def.name == ref->name; });
  if (found == doc.strokeStyles.end() || std::holds_alternative<StrokeStyle>(found->kind))
    return StrokeSolid{};
  return found->kind;
}

std::vector<double> stroke_dashes(const StrokeType& type, double weight) {
  if (const auto* dashed = std::get_if<StrokeDashed>(&type)) {
    std::vector<double> dash;
    bool any = false;
    for (double v : dashed->pattern) {
      const double len = v > 0 && std::isfinite(v) ? v : 0.0;
      any = any || len > 0;
      dash.push_back(len);
    }
    if (!any) {
      const double w = weight > 1 && std::isfinite(weight) ? weight : 1.0;
      return {3 * w, 2 * w};
    }
    if (dash.size() % 2 == 1) dash.insert(dash.end(), dash.begin(), dash.end());
    return dash;
  }
  if (std::holds_alternative<StrokeDotted>(type)) return {0.0, 2 * weight};
  return {};
}

std::vector<std::pair<double, double>> stroke_type_bands(const StrokeType& type) {
  using Bands = std::vector<std::pair<double, double>>;
  return std::visit(
      [](const auto& kind) -> Bands {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, StrokeThickThin>) return {{0.0, 0.6}, {0.8, 0.2}};
        if constexpr (std::is_same_v<K, StrokeThinThick>) return {{0.0, 0.2}, {0.4, 0.6}};
        if constexpr (std::is_same_v<K, StrokeThinThin>) return {{0.0, 1.0 / 3}, {2.0 / 3, 1.0 / 3}};
        if constexpr (std::is_same_v<K, StrokeThickThick>) return {{0.0, 0.4}, {0.6, 0.4}};
        if constexpr (std::is_same_v<K, StrokeThinThickThin>)
          return {{0.0, 1.0 / 6}, {1.0 / 3, 1.0 / 3}, {5.0 / 6, 1.0 / 6}};
        if constexpr (std::is_same_v<K, StrokeThickThinThick>) return {{0.0, 0.3}, {0.45, 0.1}, {0.7, 0.3}};
        if constexpr (std::is_same_v<K, StrokeStripes>) return kind.bands;
        return {};
      },
      type);
}

namespace {

struct Polyline {
  std::vector<Point> pts;
  bool closed = false;
};

void flatten_cubic(Point p0, Point p1, Point p2, Point p3, double tol, std::vector<Point>& out) {
  const double dd = std::max(length(p0 - 2 * p1 + p2), length(p1 - 2 * p2 + p3));
  const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * dd / tol))), 1, 1000);
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const double u = 1 - t;
    out.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
  }
}

// One polyline per subpath, repeated points dropped.
std::vector<Polyline> flatten(const BezPath& path, double tol) {
  tol = tol > 0 && std::isfinite(tol) ? tol : 0.05;
  std::vector<Polyline> out;
  Point cur{};
  Point start{};
  auto begin = [&](Point p) {
    out.push_back({{p}, false});
    cur = start = p;
  };
  for (const PathEl& el : path) {
    if (const auto* m = std::get_if<MoveTo>(&el)) {
      begin(m->p);
      continue;
    }
    if (out.empty() || out.back().closed) begin(cur);
    auto& pts = out.back().pts;
    if (const auto* l = std::get_if<LineTo>(&el)) {
      pts.push_back(l->p);
      cur = l->p;
    } else if (const auto* q = std::get_if<QuadTo>(&el)) {
      flatten_cubic(cur, cur + (q->c - cur) * (2.0 / 3), q->p + (q->c - q->p) * (2.0 / 3), q->p, tol, pts);
      cur = q->p;
    } else if (const auto* c = std::get_if<CurveTo>(&el)) {
      flatten_cubic(cur, c->c1, c->c2, c->p, tol, pts);
      cur = c->p;
    } else {
      out.back().closed = true;
      cur = start;
    }
  }
  for (Polyline& pl : out) {
    std::vector<Point> kept;
    for (Point p : pl.pts)
      if (kept.empty() || distance(kept.back(), p) > 1e-9) kept.push_back(p);
    if (pl.closed && kept.size() > 1 && distance(kept.front(), kept.back()) <= 1e-9) kept.pop_back();
    pl.pts = std::move(kept);
  }
  std::erase_if(out, [](const Polyline& pl) { return pl.pts.size() < 2; });
  return out;
}

Point unit(Point v) {
  const double len = length(v);
  return len > 0 ? v * (1 / len) : Point{};
}
Point left_normal(Point a, Point b) {
  const Point u = unit(b - a);
  return {u.y, -u.x};
}

// The polyline moved sideways by d (positive to the left of its direction),
// corners mitred with the miter length capped at four times d.
std::vector<Point> offset_polyline(const Polyline& pl, double d) {
  const auto& p = pl.pts;
  const std::size_t n = p.size();
  std::vector<Point> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool has_prev = pl.closed || i > 0;
    const bool has_next = pl.closed || i + 1 < n;
    const Point n_prev = has_prev ? left_normal(p[(i + n - 1) % n], p[i]) : Point{};
    const Point n_next = has_next ? left_normal(p[i], p[(i + 1) % n]) : Point{};
    if (!has_prev || !has_next) {
      out.push_back(p[i] + (has_next ? n_next : n_prev) * d);
      continue;
    }
    const Point m = unit(n_prev + n_next);
    const double c = std::max(dot(m, n_next), 0.25);
    out.push_back(p[i] + m * (d / c));
  }
  return out;
}

void add_ring(BezPath& out, const std::vector<Point>& pts) {
  if (pts.size() < 2) return;
  out.push_back(MoveTo{pts.front()});
  for (std::size_t i = 1; i < pts.size(); ++i) out.push_back(LineTo{pts[i]});
  out.push_back(ClosePath{});
}

// The area between the offsets a < b of the polyline.
void add_band(BezPath& out, const Polyline& pl, double a, double b) {
  std::vector<Point> lo = offset_polyline(pl, a);
  std::vector<Point> hi = offset_polyline(pl, b);
  std::reverse(hi.begin(), hi.end());
  if (pl.closed) {
    // Two rings of opposite winding leave the inside of the band filled.
    add_ring(out, lo);
    add_ring(out, hi);
  } else {
    lo.insert(lo.end(), hi.begin(), hi.end());
    add_ring(out, lo);
  }
}

struct Walk {
  std::vector<Point> pts;
  std::vector<double> at;  // arc length at each point

  explicit Walk(const Polyline& pl) : pts(pl.pts) {
    if (pl.closed) pts.push_back(pl.pts.front());
    at.assign(pts.size(), 0);
    for (std::size_t i = 1; i < pts.size(); ++i) at[i] = at[i - 1] + distance(pts[i - 1], pts[i]);
  }
  double total() const { return at.back(); }
  // Point and unit direction at arc length s.
  std::pair<Point, Point> sample(double s) const {
    const auto it = std::upper_bound(at.begin(), at.end(), s);
    std::size_t i = it == at.begin() ? 0 : static_cast<std::size_t>(it - at.begin()) - 1;
    i = std::min(i, pts.size() - 2);
    const double seg = at[i + 1] - at[i];
    const double t = seg > 0 ? std::clamp((s - at[i]) / seg, 0.0, 1.0) : 0.0;
    return {lerp(pts[i], pts[i + 1], t), unit(pts[i + 1] - pts[i])};
  }
};

void add_wave(BezPath& out, const Polyline& pl, double w, double tol) {
  const Walk walk(pl);
  const double total = walk.total();
  if (total <= 0) return;
  const double thickness = w / 4;
  const double amplitude = (w - thickness) / 2;
  const double wavelength = 3 * w;
  const double step = std::clamp(wavelength / 16, tol, wavelength / 4);
  Polyline wave;
  const auto steps = static_cast<std::size_t>(std::ceil(total / step));
  for (std::size_t i = 0; i <= steps; ++i) {
    const double s = std::min(total, static_cast<double>(i) * step);
    const auto [p, u] = walk.sample(s);
    const Point n{u.y, -u.x};
    wave.pts.push_back(p + n * (amplitude * std::sin(2 * std::numbers::pi * s / wavelength)));
  }
  add_band(out, wave, -thickness / 2, thickness / 2);
}

void add_hashes(BezPath& out, const Polyline& pl, double w) {
  const Walk walk(pl);
  const double total = walk.total();
  const double spacing = 2 * w;
  const double thickness = w / 5;
  const double h = w / 2;
  const double slant = w / 4;
  for (double s = spacing / 2; s + thickness <= total + 1e-9; s += spacing) {
    const auto [c, u] = walk.sample(s);
    const Point n{u.y, -u.x};
    add_ring(out, {c + n * h - u * slant, c + n * h - u * slant + u * thickness,
                   c - n * h + u * slant + u * thickness, c - n * h + u * slant});
  }
}

}  // namespace

std::optional<BezPath> styled_stroke_outline(const StrokeType& type, const BezPath& path, double weight,
                                             double tolerance) {
  if (!(weight > 0) || !std::isfinite(weight)) return std::nullopt;
  const bool wavy = std::holds_alternative<StrokeWavy>(type);
  const bool hashed = std::holds_alternative<StrokeHashed>(type);
  const auto bands = stroke_type_bands(type);
  if (!wavy && !hashed && bands.empty()) return std::nullopt;
  BezPath out;
  for (const Polyline& pl : flatten(path, tolerance)) {
    if (wavy) {
      add_wave(out, pl, weight, tolerance > 0 ? tolerance : 0.05);
    } else if (hashed) {
      add_hashes(out, pl, weight);
    } else {
      for (const auto& [offset, width] : bands) {
        if (!(width > 0)) continue;
        const double a = -weight / 2 + offset * weight;
        add_band(out, pl, a, a + width * weight);
      }
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

namespace {

// Where a drawn path starts or ends: the point and the unit direction
// pointing away from the path.
struct PathEnd {
  Point tip;
  Point out;
};

Point el_end(const PathEl& el, Point cur) {
  if (const auto* m = std::get_if<MoveTo>(&el)) return m->p;
  if (const auto* l = std::get_if<LineTo>(&el)) return l->p;
  if (const auto* q = std::get_if<QuadTo>(&el)) return q->p;
  if (const auto* c = std::get_if<CurveTo>(&el)) return c->p;
  return cur;
}

// The control points of a drawing element after `from`, in order.
std::vector<Point> el_points(const PathEl& el) {
  if (const auto* l = std::get_if<LineTo>(&el)) return {l->p};
  if (const auto* q = std::get_if<QuadTo>(&el)) return {q->c, q->p};
  if (const auto* c = std::get_if<CurveTo>(&el)) return {c->c1, c->c2, c->p};
  return {};
}

// Moves the point p by `by` towards `toward` unless that passes it; a
// control point lying on p moves with it.
Point pull(Point p, Point toward, double by) {
  const double len = distance(p, toward);
  if (len <= 1e-9) return p;
  return lerp(p, toward, std::min(by, len * 0.9) / len);
}

BezPath circle(Point c, double r) {
  const double k = 0.5522847498 * r;
  return {MoveTo{{c.x + r, c.y}},
          CurveTo{{c.x + r, c.y + k}, {c.x + k, c.y + r}, {c.x, c.y + r}},
          CurveTo{{c.x - k, c.y + r}, {c.x - r, c.y + k}, {c.x - r, c.y}},
          CurveTo{{c.x - r, c.y - k}, {c.x - k, c.y - r}, {c.x, c.y - r}},
          CurveTo{{c.x + k, c.y - r}, {c.x + r, c.y - k}, {c.x + r, c.y}},
          ClosePath{}};
}

// The head shape at the end and how far the path is pulled back under it.
std::optional<std::pair<ArrowheadShape, double>> head_shape(Arrowhead kind, const PathEnd& end, double s) {
  const Point u = end.out;
  const Point v{-u.y, u.x};
  auto at = [&](double x, double y) { return end.tip + u * (x * s) + v * (y * s); };
  auto poly = [&](std::initializer_list<std::pair<double, double>> pts, bool close) {
    BezPath out;
    for (const auto& [x, y] : pts) {
      if (out.empty())
        out.push_back(MoveTo{at(x, y)});
      else
        out.push_back(LineTo{at(x, y)});
    }
    if (close) out.push_back(ClosePath{});
    return out;
  };
  auto filled = [](BezPath p, double inset) {
    return std::pair{ArrowheadShape{std::move(p), true, 0}, inset};
  };
  auto stroked = [&](BezPath p, double inset) {
    return std::pair{ArrowheadShape{std::move(p), false, s}, inset};
  };
  switch (kind) {
    case Arrowhead::None:
      return std::nullopt;
    case Arrowhead::SimpleWide:
      return stroked(poly({{-3.5, 4}, {0, 0}, {-3.5, -4}}, false), 0);
    case Arrowhead::Simple:
      return stroked(poly({{-4, 2.5}, {0, 0}, {-4, -2.5}}, false), 0);
    case Arrowhead::Triangle:
      return filled(poly({{0, 0}, {-5, 2}, {-5, -2}}, true), 4 * s);
    case Arrowhead::TriangleWide:
      return filled(poly({{0, 0}, {-4, 3}, {-4, -3}}, true), 3 * s);
    case Arrowhead::Barbed:
      return filled(poly({{0, 0}, {-5, 2.5}, {-3.5, 0}, {-5, -2.5}}, true), 3 * s);
    case Arrowhead::Curved: {
      BezPath p{MoveTo{at(0, 0)},     QuadTo{at(-2, 0.5), at(-5, 2.5)}, LineTo{at(-3.5, 0)},
                LineTo{at(-5, -2.5)}, QuadTo{at(-2, -0.5), at(0, 0)},   ClosePath{}};
      return filled(std::move(p), 3 * s);
    }
    case Arrowhead::Circle:
      return stroked(circle(end.tip, 2.5 * s), 2.5 * s);
    case Arrowhead::CircleSolid:
      return filled(circle(end.tip, 2.5 * s), 0);
    case Arrowhead::Square:
      return stroked(poly({{2.5, 2.5}, {-2.5, 2.5}, {-2.5, -2.5}, {2.5, -2.5}}, true), 2.5 * s);
    case Arrowhead::SquareSolid:
      return filled(poly({{2.5, 2.5}, {-2.5, 2.5}, {-2.5, -2.5}, {2.5, -2.5}}, true), 0);
    case Arrowhead::Bar:
      return stroked(poly({{0, 3}, {0, -3}}, false), 0);
  }
  return std::nullopt;
}

}  // namespace

std::optional<ArrowheadResult> arrowhead_shapes(const BezPath& path, const Stroke& stroke, bool closed) {
  if (closed || (stroke.start == Arrowhead::None && stroke.end == Arrowhead::None)) return std::nullopt;
  // The first drawn segment of the first subpath and the last drawn segment
  // of the last one.
  std::optional<std::size_t> first_move;
  std::size_t last_el = 0;
  bool drawn = false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (std::holds_alternative<MoveTo>(path[i])) {
      if (!first_move) first_move = i;
    } else if (!std::holds_alternative<ClosePath>(path[i])) {
      drawn = true;
      last_el = i;
    }
  }
  if (!first_move || !drawn) return std::nullopt;

  ArrowheadResult result{path, {}};
  const double s = std::max(stroke.weight, 0.5);

  // Start: from the move point, the first control point that differs.
  const Point p0 = std::get<MoveTo>(path[*first_move]).p;
  std::optional<Point> toward_start;
  for (std::size_t i = *first_move + 1; i < path.size() && !toward_start; ++i) {
    if (std::holds_alternative<MoveTo>(path[i]) || std::holds_alternative<ClosePath>(path[i])) break;
    for (Point q : el_points(path[i]))
      if (distance(q, p0) > 1e-9) {
        toward_start = q;
        break;
      }
  }
  // End: the last element's end point and the control point before it.
  Point cur{};
  for (std::size_t i = 0; i < last_el; ++i) cur = el_end(path[i], cur);
  const auto last_pts = el_points(path[last_el]);
  const Point p1 = last_pts.back();
  std::optional<Point> toward_end;
  for (std::size_t k = last_pts.size() - 1; k-- > 0 && !toward_end;)
    if (distance(last_pts[k], p1) > 1e-9) toward_end = last_pts[k];
  if (!toward_end && distance(cur, p1) > 1e-9) toward_end = cur;

  if (stroke.start != Arrowhead::None && toward_start) {
    if (auto head = head_shape(stroke.start, {p0, unit(p0 - *toward_start)}, s)) {
      result.heads.push_back(std::move(head->first));
      if (head->second > 0) {
        const Point moved = pull(p0, *toward_start, head->second);
        std::get<MoveTo>(result.path[*first_move]).p = moved;
        if (auto* c = std::get_if<CurveTo>(&result.path[*first_move + 1]); c && distance(c->c1, p0) <= 1e-9)
          c->c1 = moved;
      }
    }
  }
  if (stroke.end != Arrowhead::None && toward_end) {
    if (auto head = head_shape(stroke.end, {p1, unit(p1 - *toward_end)}, s)) {
      result.heads.push_back(std::move(head->first));
      if (head->second > 0) {
        const Point moved = pull(p1, *toward_end, head->second);
        std::visit(
            [&](auto& el) {
              using E = std::decay_t<decltype(el)>;
              if constexpr (std::is_same_v<E, LineTo> || std::is_same_v<E, QuadTo>) el.p = moved;
              if constexpr (std::is_same_v<E, CurveTo>) {
                if (distance(el.c2, p1) <= 1e-9) el.c2 = moved;
                el.p = moved;
              }
            },
            result.path[last_el]);
      }
    }
  }
  if (result.heads.empty()) return std::nullopt;
  return result;
}

}  // namespace pm
