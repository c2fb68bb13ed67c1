// Smart guides that line a moving rectangle up with pages and items, and
// give it the gaps that already exist between items.

#include <algorithm>
#include <cmath>

#include "geom/units.h"
#include "tools/snap/snap_internal.h"

namespace pm::snap_detail {

namespace {

void align_to_rect(AxisSnap& best, const Rect& rect, SnapEdges edges, int axis, const Rect& target,
                   double tolerance, bool align_edges, bool align_centers) {
  const AxisLines lines = axis_lines(rect, axis);
  const double t0 = axis == 0 ? target.x0 : target.y0;
  const double t1 = axis == 0 ? target.x1 : target.y1;
  auto take = [&](double e, double t) {
    if (offer(best, e, t, tolerance)) {
      best.kind = AxisSnap::Kind::Aligned;
      best.target_rect = target;
    }
  };
  // Edges line up with edges, centres with centres.
  if (align_edges) {
    if (edges.start) {
      take(lines.start, t0);
      take(lines.start, t1);
    }
    if (edges.end) {
      take(lines.end, t0);
      take(lines.end, t1);
    }
  }
  if (align_centers && edges.center) take(lines.center, (t0 + t1) / 2);
}

// An item's extent along the axis (lo, hi) and across it.
struct Band {
  double lo = 0, hi = 0, across_lo = 0, across_hi = 0;
};

Band band_of(const Rect& r, int axis) {
  const double a0 = axis == 0 ? r.x0 : r.y0;
  const double a1 = axis == 0 ? r.x1 : r.y1;
  const double c0 = axis == 0 ? r.y0 : r.x0;
  const double c1 = axis == 0 ? r.y1 : r.x1;
  return {std::min(a0, a1), std::max(a0, a1), std::min(c0, c1), std::max(c0, c1)};
}

bool across_meets(const Band& a, const Band& b) {
  return a.across_lo <= b.across_hi && b.across_lo <= a.across_hi;
}

struct Gap {
  double gap = 0, from = 0, to = 0, across_lo = 0, across_hi = 0;
};

// The nearest band on each side of [lo, hi] among `bands` (those meeting
// `self` across), with the side's gap; a side is blocked when a band
// straddles or touches that edge, since the gap there is no gap at all.
struct Neighbours {
  const Band* left = nullptr;
  const Band* right = nullptr;
  double left_gap = 0, right_gap = 0;
  bool left_blocked = false, right_blocked = false;
};

Neighbours find_neighbours(const Band& self, const std::vector<Band>& bands, const Band* skip) {
  Neighbours n;
  for (const Band& b : bands) {
    if (&b == skip || !across_meets(self, b)) continue;
    if ((b.lo < self.hi && self.hi < b.hi) || b.lo == self.hi) n.right_blocked = true;
    if ((b.lo < self.lo && self.lo < b.hi) || b.hi == self.lo) n.left_blocked = true;
    if (b.lo > self.hi) {
      const double gap = b.lo - self.hi;
      if (!n.right || gap < n.right_gap) {
        n.right = &b;
        n.right_gap = gap;
      }
    }
    if (b.hi < self.lo) {
      const double gap = self.lo - b.hi;
      if (!n.left || gap < n.left_gap) {
        n.left = &b;
        n.left_gap = gap;
      }
    }
  }
  return n;
}

void push_spacing_marker(std::vector<SpacingMarker>& markers, int axis, double from, double to,
                         double across_lo, double across_hi, const std::string& text) {
  if (!(from < to) || !finite(from) || !finite(to) || !finite(across_lo) || !finite(across_hi)) return;
  const double m = (across_lo + across_hi) / 2;
  const Point a = axis == 0 ? Point{from, m} : Point{m, from};
  const Point b = axis == 0 ? Point{to, m} : Point{m, to};
  auto near = [](Point p, Point q) { return std::fabs(p.x - q.x) <= 1e-6 && std::fabs(p.y - q.y) <= 1e-6; };
  for (const SpacingMarker& existing : markers) {
    if ((near(existing.a, a) && near(existing.b, b)) || (near(existing.a, b) && near(existing.b, a))) return;
  }
  markers.push_back({text, a, b});
}

void add_spacing_markers(std::vector<SpacingMarker>& markers, const Band& moved,
                         const std::vector<Band>& bands, int axis, double gap, const std::string& text) {
  const Neighbours n = find_neighbours(moved, bands, nullptr);
  if (n.left && !n.left_blocked && std::fabs(n.left_gap - gap) <= 1e-6) {
    const double lo = std::max(n.left->across_lo, moved.across_lo);
    const double hi = std::min(n.left->across_hi, moved.across_hi);
    if (lo <= hi) push_spacing_marker(markers, axis, n.left->hi, moved.lo, lo, hi, text);
  }
  if (n.right && !n.right_blocked && std::fabs(n.right_gap - gap) <= 1e-6) {
    const double lo = std::max(n.right->across_lo, moved.across_lo);
    const double hi = std::min(n.right->across_hi, moved.across_hi);
    if (lo <= hi) push_spacing_marker(markers, axis, moved.hi, n.right->lo, lo, hi, text);
  }
}

}  // namespace

AxisSnap snap_alignment(const ToolContext& ctx, const SnapQuery& q, int axis, double tolerance,
                        SnapScene& scene) {
  AxisSnap best;
  const Spread* spread = scene.spread();
  if (!spread) return best;
  const SnapEdges& edges = axis_edges(q, axis);
  auto try_target = [&](const Rect& target) {
    align_to_rect(best, q.rect, edges, axis, target, tolerance, ctx.snap.align_edges, ctx.snap.align_centers);
  };
  // Pages are targets like items, whether or not guides are shown.
  for (const Page& page : spread->pages) try_target(Rect{page.x, 0, page.x + page.width, page.height});
  for (const std::optional<Rect>& b : scene.item_targets()) {
    if (b) try_target(*b);
  }
  for_each_shown_parent_item(ctx, q.spread, [&](const Item& item, double dx) {
    if (!finite(dx)) return;
    if (const auto b = snap_target_bounds(scene.exclusions(), item))
      try_target(Rect{b->x0 + dx, b->y0, b->x1 + dx, b->y1});
  });
  return best;
}

AxisSnap snap_equal_spacing(const ToolContext& ctx, const SnapQuery& q, int axis, double tolerance,
                            SnapScene& scene) {
  AxisSnap best;
  if (!scene.spread()) return best;
  const Band self = band_of(q.rect, axis);
  std::vector<Band> bands;
  for (const std::optional<Rect>& b : scene.item_targets()) {
    if (!b || !finite(*b)) continue;
    const Band band = band_of(*b, axis);
    if (across_meets(self, band)) bands.push_back(band);
  }
  if (bands.empty()) return best;

  // The gap from each band to its nearest neighbour on the far side.
  std::vector<Gap> gaps;
  for (const Band& a : bands) {
    const Neighbours n = find_neighbours(a, bands, &a);
    if (!n.right || n.right_blocked) continue;
    const double lo = std::max(a.across_lo, n.right->across_lo);
    const double hi = std::min(a.across_hi, n.right->across_hi);
    if (lo <= hi) gaps.push_back({n.right_gap, a.hi, n.right->lo, lo, hi});
  }
  if (gaps.empty()) return best;

  const Neighbours own = find_neighbours(self, bands, nullptr);
  double matched = 0;
  auto match = [&](double own_gap, bool left_side) {
    for (const Gap& g : gaps) {
      if (!finite(g.gap) || !(g.gap > 0)) continue;
      const double offset = left_side ? g.gap - own_gap : own_gap - g.gap;
      const double distance = std::fabs(g.gap - own_gap);
      if (!finite(offset) || distance > tolerance) continue;
      if (best.kind != AxisSnap::Kind::None && !(distance < best.distance)) continue;
      best.kind = AxisSnap::Kind::Plain;
      best.offset = offset;
      best.distance = distance;
      matched = g.gap;
    }
  };
  if (own.left && !own.left_blocked) match(own.left_gap, true);
  if (own.right && !own.right_blocked) match(own.right_gap, false);
  if (best.kind == AxisSnap::Kind::None) return best;

  const Band moved{self.lo + best.offset, self.hi + best.offset, self.across_lo, self.across_hi};
  const std::string text = format_measurement(matched, context_unit(ctx), 3);
  add_spacing_markers(best.markers, moved, bands, axis, matched, text);
  for (const Gap& g : gaps) {
    if (std::fabs(g.gap - matched) <= 1e-6)
      push_spacing_marker(best.markers, axis, g.from, g.to, g.across_lo, g.across_hi, text);
  }
  best.target = 0;
  return best;
}

}  // namespace pm::snap_detail
