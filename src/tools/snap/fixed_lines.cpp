// The stages that snap to fixed lines: the document grid, the baseline grid,
// and the ruler guides, margins and columns of the pages.

#include <algorithm>
#include <cmath>

#include "doc/edit/doc_geometry.h"
#include "tools/snap/snap_internal.h"

namespace pm::snap_detail {

namespace {

// Whether [a0, a1] and [b0, b1] share a point; touching counts.
bool ranges_meet(double a0, double a1, double b0, double b1) { return a0 <= b1 && b0 <= a1; }

// The rectangle's extent across the axis.
std::pair<double, double> across_range(const Rect& r, int axis) {
  return axis == 0 ? std::pair{std::min(r.y0, r.y1), std::max(r.y0, r.y1)}
                   : std::pair{std::min(r.x0, r.x1), std::max(r.x0, r.x1)};
}

}  // namespace

AxisSnap snap_document_grid(const ToolContext& ctx, const SnapQuery& q, int axis, double tolerance) {
  AxisSnap best;
  const Spread* spread = query_spread(ctx.document, q.spread);
  if (!spread) return best;
  const DocumentGrid& grid = ctx.document.settings.grid;
  const double major = axis == 0 ? grid.vertical : grid.horizontal;
  if (!finite(major) || !(major > 0)) return best;
  const double spacing = major / static_cast<double>(std::max<std::uint32_t>(grid.subdivisions, 1));
  if (!finite(spacing) || !(spacing > 0)) return best;
  const auto page = page_index_at_x(*spread, (q.rect.x0 + q.rect.x1) / 2);
  if (!page || *page >= spread->pages.size()) return best;
  // Columns of the grid start at the page's left edge, rows at the spread's top.
  const double origin = axis == 0 ? spread->pages[*page].x : 0.0;
  if (!finite(origin)) return best;
  const SnapEdges& edges = axis_edges(q, axis);
  const AxisLines lines = axis_lines(q.rect, axis);
  auto nearest = [&](double e) { return origin + std::round((e - origin) / spacing) * spacing; };
  if (edges.start) offer(best, lines.start, nearest(lines.start), tolerance);
  if (edges.center) offer(best, lines.center, nearest(lines.center), tolerance);
  if (edges.end) offer(best, lines.end, nearest(lines.end), tolerance);
  return best;
}

AxisSnap snap_baseline_grid(const ToolContext& ctx, const SnapQuery& q, double tolerance) {
  AxisSnap best;
  const Spread* spread = query_spread(ctx.document, q.spread);
  if (!spread || spread->pages.empty()) return best;
  const BaselineGrid& grid = ctx.document.settings.baselineGrid;
  const double inc = grid.increment;
  const double s = grid.start;
  if (!finite(inc) || !(inc > 0) || !finite(s)) return best;
  const double rx0 = std::min(q.rect.x0, q.rect.x1);
  const double rx1 = std::max(q.rect.x0, q.rect.x1);
  const AxisLines lines = axis_lines(q.rect, 1);
  for (const Page& page : spread->pages) {
    const double px0 = std::min(page.x, page.x + page.width);
    const double px1 = std::max(page.x, page.x + page.width);
    if (!finite(px0) || !finite(px1) || !finite(rx0) || !finite(rx1) || !ranges_meet(px0, px1, rx0, rx1))
      continue;
    const double height = page.height;
    if (!finite(height) || !(height > 0)) continue;
    // The lines s + k·inc with k >= 0 that fall on the page, 0 <= y < height.
    double k_first = s < 0 ? std::ceil(-s / inc) : 0.0;
    if (s + k_first * inc < 0) k_first += 1;
    double k_last = std::floor((height - s) / inc);
    if (!(s + k_last * inc < height)) k_last -= 1;
    if (!finite(k_first) || !finite(k_last) || k_first > k_last) continue;
    auto nearest = [&](double e) { return s + std::clamp(std::round((e - s) / inc), k_first, k_last) * inc; };
    if (q.y_edges.start) offer(best, lines.start, nearest(lines.start), tolerance);
    if (q.y_edges.center) offer(best, lines.center, nearest(lines.center), tolerance);
    if (q.y_edges.end) offer(best, lines.end, nearest(lines.end), tolerance);
  }
  return best;
}

AxisSnap snap_guides(const ToolContext& ctx, const SnapQuery& q, int axis, double tolerance) {
  AxisSnap best;
  const Spread* spread = query_spread(ctx.document, q.spread);
  if (!spread || spread->pages.empty()) return best;
  double left = spread->pages.front().x;
  double right = spread->pages.front().x + spread->pages.front().width;
  double bottom = spread->pages.front().height;
  for (const Page& page : spread->pages) {
    left = std::min(left, page.x);
    right = std::max(right, page.x + page.width);
    bottom = std::max(bottom, page.height);
  }
  const auto [across_lo, across_hi] = across_range(q.rect, axis);
  const SnapEdges& edges = axis_edges(q, axis);
  const auto& layers = ctx.document.layers;
  const Orientation snapping = axis == 0 ? Orientation::Vertical : Orientation::Horizontal;

  for (const Page& page : spread->pages) {
    for (const Guide& guide : page.guides) {
      if (guide.orientation != snapping || !finite(guide.position)) continue;
      if (guide.layer) {
        const auto layer =
            std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.id == *guide.layer; });
        if (layer != layers.end() && (!layer->visible || !layer->showGuides)) continue;
      }
      // A guide only attracts where it is drawn.
      double g0 = 0;
      double g1 = 0;
      if (axis == 0) {
        g1 = guide.spread ? bottom : page.height;
      } else {
        g0 = guide.spread ? left : page.x;
        g1 = guide.spread ? right : page.x + page.width;
      }
      if (!ranges_meet(g0, g1, across_lo, across_hi)) continue;
      snap_to_line(best, q.rect, edges, axis, guide.position, tolerance);
    }

    const bool left_page = page.side == PageSide::Left;
    const Margins& m = page.margins;
    double first = 0;
    double second = 0;
    if (axis == 0) {
      first = page.x + (left_page ? m.outside : m.inside);
      second = std::max(page.x + page.width - (left_page ? m.inside : m.outside), first);
    } else {
      first = m.top;
      second = std::max(page.height - m.bottom, first);
    }
    snap_to_line(best, q.rect, edges, axis, first, tolerance);
    snap_to_line(best, q.rect, edges, axis, second, tolerance);

    if (axis == 0) {
      for (const Rect& column : page_column_rects(page)) {
        snap_to_line(best, q.rect, edges, axis, column.x0, tolerance);
        snap_to_line(best, q.rect, edges, axis, column.x1, tolerance);
      }
    }
  }
  return best;
}

}  // namespace pm::snap_detail
