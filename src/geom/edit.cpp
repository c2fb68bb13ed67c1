#include "geom/edit.h"

#include <algorithm>
#include <cmath>

#include "geom/bezier.h"
#include "geom/freehand.h"

namespace pm {

namespace {

// Positions ordered by segment + t, the segment kept within the subpath and
// t within 0..1.
std::pair<SegmentPos, SegmentPos> ordered(const SubPath& sub, SegmentPos a, SegmentPos b) {
  std::size_t n = segment_count(sub);
  auto fix = [&](SegmentPos p) {
    if (p.segment >= n) p = {n - 1, 1.0};
    p.t = std::isnan(p.t) ? 0 : std::clamp(p.t, 0.0, 1.0);
    return p;
  };
  a = fix(a), b = fix(b);
  if (static_cast<double>(b.segment) + b.t < static_cast<double>(a.segment) + a.t) std::swap(a, b);
  return {a, b};
}

// Smooth flags from the handles, then neighbours closer than 1e-6 merged (the
// earlier keeps its point and in-handle and takes the later one's out-handle).
void tidy(SubPath& sub) {
  std::vector<Anchor> out;
  for (Anchor& a : sub.anchors) {
    if (!out.empty() && distance(out.back().p, a.p) < 1e-6)
      out.back().out = a.out;
    else
      out.push_back(a);
  }
  for (Anchor& a : out) a.smooth = is_smooth_anchor(a);
  sub.anchors = std::move(out);
}

double polyline_length(const SubPath& sub) {
  double len = 0;
  for (std::size_t i = 1; i < sub.anchors.size(); ++i)
    len += distance(sub.anchors[i - 1].p, sub.anchors[i].p);
  return len;
}

// The anchor at a position and the halves of its segment there.
struct Cut {
  Anchor at;
  CubicBez left, right;
};

// A straight side stays straight: the handles at the cut stay on the points.
Cut cut_at(const SubPath& sub, SegmentPos pos) {
  CubicBez c = subpath_segment(sub, pos.segment);
  const Anchor& from = sub.anchors[pos.segment % sub.anchors.size()];
  const Anchor& to = sub.anchors[(pos.segment + 1) % sub.anchors.size()];
  if (is_straight_side(from, to)) {
    Point m = c.eval(pos.t);
    return {Anchor::corner(m), CubicBez{c.p0, c.p1, m, m}, CubicBez{m, m, c.p2, c.p3}};
  }
  auto [l, r] = c.split(pos.t);
  return {Anchor{l.p3, l.p2, r.p1, false}, l, r};
}

// Anchors [first, last] of the subpath going forward (modulo the count).
std::vector<Anchor> run(const SubPath& sub, std::size_t first, std::size_t count) {
  std::vector<Anchor> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(sub.anchors[(first + i) % sub.anchors.size()]);
  return out;
}

}  // namespace

std::size_t insert_anchor(SubPath& sub, std::size_t k, double t) {
  std::size_t n = segment_count(sub);
  if (k >= n) return sub.anchors.size();
  t = std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0);
  Anchor& from = sub.anchors[k];
  Anchor& to = sub.anchors[(k + 1) % sub.anchors.size()];
  Anchor fresh;
  if (is_straight_side(from, to)) {
    // The point the same t gives on the segment's cubic, as nearest positions
    // report it.
    fresh = Anchor::corner(subpath_segment(sub, k).eval(t));
  } else {
    auto [l, r] = subpath_segment(sub, k).split(t);
    from.out = l.p1;
    to.in = r.p2;
    fresh = Anchor{l.p3, l.p2, r.p1, true};
  }
  sub.anchors.insert(sub.anchors.begin() + static_cast<std::ptrdiff_t>(k + 1), fresh);
  return k + 1;
}

std::vector<SubPath> erase_subpath_stretch(const SubPath& sub, SegmentPos a, SegmentPos b) {
  std::vector<SubPath> pieces;
  std::size_t n = sub.anchors.size();
  if (segment_count(sub) == 0) return pieces;
  auto [s, e] = ordered(sub, a, b);
  Cut cs = cut_at(sub, s), ce = cut_at(sub, e);
  if (!sub.closed) {
    // From the first anchor to the start position.
    SubPath head;
    head.anchors = run(sub, 0, s.segment + 1);
    head.anchors.back().out = cs.left.p1;
    head.anchors.push_back(Anchor{cs.at.p, cs.left.p2, cs.at.p, false});
    // From the end position to the last anchor.
    SubPath tail;
    tail.anchors.push_back(Anchor{ce.at.p, ce.at.p, ce.right.p1, false});
    std::vector<Anchor> rest = run(sub, e.segment + 1, n - e.segment - 1);
    rest.front().in = ce.right.p2;
    tail.anchors.insert(tail.anchors.end(), rest.begin(), rest.end());
    for (SubPath* piece : {&head, &tail}) {
      if (piece->anchors.size() >= 2 && polyline_length(*piece) > 0.001) {
        tidy(*piece);
        pieces.push_back(std::move(*piece));
      }
    }
    return pieces;
  }
  // A closed subpath: from the end position round through the first anchor
  // to the start position.
  SubPath piece;
  piece.anchors.push_back(Anchor{ce.at.p, ce.at.p, ce.right.p1, false});
  std::size_t count = (s.segment + n - e.segment - 1) % n + 1;
  std::vector<Anchor> middle = run(sub, e.segment + 1, count);
  middle.front().in = ce.right.p2;
  middle.back().out = cs.left.p1;
  piece.anchors.insert(piece.anchors.end(), middle.begin(), middle.end());
  piece.anchors.push_back(Anchor{cs.at.p, cs.left.p2, cs.at.p, false});
  if (piece.anchors.size() >= 2) {
    tidy(piece);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

SubPath smooth_subpath_stretch(const SubPath& sub, SegmentPos a, SegmentPos b, double tolerance) {
  std::size_t nseg = segment_count(sub);
  if (nseg == 0) return sub;
  auto [s, e] = ordered(sub, a, b);
  double p0 = static_cast<double>(s.segment) + s.t, p1 = static_cast<double>(e.segment) + e.t;
  std::vector<Point> samples;
  for (int i = 0; i <= 64; ++i) {
    double p = p0 + (p1 - p0) * i / 64.0;
    std::size_t k = std::min(static_cast<std::size_t>(std::floor(p)), nseg - 1);
    double t = std::clamp(p - static_cast<double>(k), 0.0, 1.0);
    samples.push_back(subpath_segment(sub, k).eval(t));
  }
  std::vector<Anchor> fit = fit_freehand(samples, 2 * std::fmax(tolerance, 0.5), false);
  if (fit.size() < 2) return sub;

  std::size_t n = sub.anchors.size();
  Cut cs = cut_at(sub, s), ce = cut_at(sub, e);
  SubPath out;
  out.closed = sub.closed;
  // Before the start position, then the fitted anchors joined at both ends,
  // then the rest after the end position.
  out.anchors = run(sub, 0, s.segment + 1);
  out.anchors.back().out = cs.left.p1;
  fit.front().in = cs.left.p2;
  fit.front().p = cs.at.p;
  fit.back().out = ce.right.p1;
  fit.back().p = ce.at.p;
  out.anchors.insert(out.anchors.end(), fit.begin(), fit.end());
  std::size_t after = e.segment + 1;
  if (after < n) {
    std::vector<Anchor> rest = run(sub, after, n - after);
    rest.front().in = ce.right.p2;
    out.anchors.insert(out.anchors.end(), rest.begin(), rest.end());
  } else {
    // The stretch ran through the closing side: it now ends at anchor 0.
    out.anchors.front().in = ce.right.p2;
  }
  tidy(out);
  if (out.closed && out.anchors.size() > 1 && distance(out.anchors.back().p, out.anchors.front().p) < 1e-6) {
    out.anchors.front().in = out.anchors.back().in;
    out.anchors.pop_back();
    out.anchors.front().smooth = is_smooth_anchor(out.anchors.front());
  }
  return out;
}

}  // namespace pm
