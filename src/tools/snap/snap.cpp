#include "tools/snap/snap.h"

#include <algorithm>
#include <cmath>

#include "doc/edit/doc_items.h"
#include "tools/layout/canvas_layout.h"
#include "tools/snap/snap_internal.h"

namespace pm {

namespace snap_detail {

const Spread* query_spread(const Document& doc, SpreadRef ref) {
  const auto& spreads = spread_list(doc, ref.kind);
  if (ref.index >= spreads.size() || !spreads[ref.index]) return nullptr;
  return spreads[ref.index].get();
}

Affine placement_transform(const ToolContext& ctx, SpreadRef ref) {
  const SpreadPlacement* placement = find_placement(ctx.placements, ref);
  return placement ? placement->transform : Affine{};
}

Unit context_unit(const ToolContext& ctx) {
  return ctx.snap.units < kUnitCount ? static_cast<Unit>(ctx.snap.units) : Unit::Points;
}

void snap_to_line(AxisSnap& best, const Rect& rect, SnapEdges edges, int axis, double position,
                  double tolerance) {
  if (!finite(position)) return;
  const AxisLines lines = axis_lines(rect, axis);
  if (edges.start) offer(best, lines.start, position, tolerance);
  if (edges.center) offer(best, lines.center, position, tolerance);
  if (edges.end) offer(best, lines.end, position, tolerance);
}

void snap_feedback_overlays(OverlayShapes& overlays, const ToolContext& ctx, const SnapQuery& query, int axis,
                            const AxisSnap& result, const Rect& moved) {
  const Affine to_canvas = placement_transform(ctx, query.spread);
  auto at = [&](double along, double across) {
    return to_canvas.apply(axis == 0 ? Point{along, across} : Point{across, along});
  };
  if (result.kind == AxisSnap::Kind::Aligned) {
    const Rect& t = result.target_rect;
    const double lo =
        axis == 0 ? std::min({t.y0, t.y1, moved.y0, moved.y1}) : std::min({t.x0, t.x1, moved.x0, moved.x1});
    const double hi =
        axis == 0 ? std::max({t.y0, t.y1, moved.y0, moved.y1}) : std::max({t.x0, t.x1, moved.x0, moved.x1});
    // The guide reaches a little past both rectangles.
    overlays.push_back(overlay::SnapLine{at(result.target, lo - 6), at(result.target, hi + 6)});
  }
  for (const SpacingMarker& marker : result.markers) {
    if (!finite(marker.a) || !finite(marker.b)) continue;
    overlays.push_back(overlay::Measure{marker.text, to_canvas.apply(marker.a), to_canvas.apply(marker.b)});
  }
  if (result.dimension_label) {
    const DimensionLabel& label = *result.dimension_label;
    if (finite(label.a) && finite(label.b))
      overlays.push_back(overlay::SnapLine{to_canvas.apply(label.a), to_canvas.apply(label.b)});
    if (finite(query.label_point))
      overlays.push_back(overlay::Label{label.text, to_canvas.apply(query.label_point)});
  }
}

AxisSnap snap_axis_in(const ToolContext& ctx, const SnapQuery& query, int axis, double tolerance,
                      SnapScene& scene) {
  const SnapMode mode = query.mode;
  if (mode == SnapMode::Rotate || !axis_edges(query, axis).any()) return {};
  const bool finite_input = finite(tolerance) && finite(query.rect);
  // The stages in their fixed order: the first that finds a line wins, even
  // when a later one would offer a closer line.
  if (ctx.snap.snap_to_document_grid) {
    if (AxisSnap r = snap_document_grid(ctx, query, axis, tolerance); r.kind != AxisSnap::Kind::None)
      return r;
  }
  if (axis == 1 && ctx.snap.snap_to_guides) {
    if (AxisSnap r = snap_baseline_grid(ctx, query, tolerance); r.kind != AxisSnap::Kind::None) return r;
  }
  if (ctx.snap.snap_to_guides && ctx.snap.show_guides) {
    if (AxisSnap r = snap_guides(ctx, query, axis, tolerance); r.kind != AxisSnap::Kind::None) return r;
  }
  if (!ctx.snap.smart_guides) return {};
  if (ctx.snap.align_edges || ctx.snap.align_centers) {
    if (AxisSnap r = snap_alignment(ctx, query, axis, tolerance, scene); r.kind != AxisSnap::Kind::None)
      return r;
  }
  if (mode == SnapMode::Move && ctx.snap.smart_spacing && finite_input) {
    if (AxisSnap r = snap_equal_spacing(ctx, query, axis, tolerance, scene); r.kind != AxisSnap::Kind::None)
      return r;
  }
  if ((mode == SnapMode::Resize || mode == SnapMode::Draw) && ctx.snap.smart_dimensions) {
    const std::optional<double>& wanted = axis == 0 ? query.wanted_width : query.wanted_height;
    if (wanted && finite(*wanted)) return snap_equal_size(ctx, query, axis, tolerance, scene);
  }
  return {};
}

}  // namespace snap_detail

using namespace snap_detail;

AxisSnap snap_axis(const ToolContext& ctx, const SnapQuery& query, int axis, double tolerance) {
  SnapScene scene(ctx, query);
  return snap_axis_in(ctx, query, axis, tolerance, scene);
}

SnapOutcome snap_rect(const ToolContext& ctx, const SnapQuery& query) {
  if (!finite(query.rect) || !ctx.snapping()) return {};
  if (!finite(ctx.snap.snap_zone) || !(ctx.snap.snap_zone > 0)) return {};
  // The zone is in screen pixels, so it covers fewer points as one zooms in.
  const double tolerance = ctx.snap.snap_zone / std::max(ctx.zoom, 1e-9);
  if (!finite(tolerance) || !(tolerance > 0)) return {};
  if (query.mode == SnapMode::Rotate) return snap_rotation(ctx, query, tolerance);

  SnapScene scene(ctx, query);
  std::optional<AxisSnap> x;
  std::optional<AxisSnap> y;
  if (query.x_edges.any()) {
    if (AxisSnap r = snap_axis_in(ctx, query, 0, tolerance, scene); r.kind != AxisSnap::Kind::None)
      x = std::move(r);
  }
  if (query.y_edges.any()) {
    if (AxisSnap r = snap_axis_in(ctx, query, 1, tolerance, scene); r.kind != AxisSnap::Kind::None)
      y = std::move(r);
  }
  SnapOutcome out;
  if (x) {
    out.dx = x->offset;
    out.width_change = x->size_change;
  }
  if (y) {
    out.dy = y->offset;
    out.height_change = y->size_change;
  }
  const Rect moved{query.rect.x0 + out.dx, query.rect.y0 + out.dy, query.rect.x1 + out.dx,
                   query.rect.y1 + out.dy};
  if (x) snap_feedback_overlays(out.overlays, ctx, query, 0, *x, moved);
  if (y) snap_feedback_overlays(out.overlays, ctx, query, 1, *y, moved);
  return out;
}

}  // namespace pm
