// Smart dimensions: a width or height being dragged takes the size of
// another item, and the feedback that shows the matched side.

#include <algorithm>
#include <cmath>

#include "doc/edit/doc_geometry.h"
#include "geom/path.h"
#include "geom/units.h"
#include "tools/snap/snap_internal.h"

namespace pm {

namespace snap_detail {

namespace {

// Appends the width and the height of every visible, taking-part item under
// `item`, measured in its own coordinates and scaled to the spread.
void collect_item_sizes(std::vector<double>& sizes, const Exclusions& exclusions, const Item& item,
                        const Affine& parent, bool excluded, int depth, VisitedIds& visited) {
  if (depth > kMaxDepth || !visited.insert(item.id).second || item.hidden) return;
  const Affine world = affine_multiply(parent, item.xf);
  if (!finite(world)) return;
  excluded = excluded || exclusions.left_out(item);
  if (is_group(item)) {
    for (const auto& member : std::get<Group>(item.content).items) {
      if (member) collect_item_sizes(sizes, exclusions, *member, world, excluded, depth + 1, visited);
    }
    return;
  }
  if (excluded) return;
  const auto bounds = path_bounds(item.path);
  if (!bounds || !finite(*bounds)) return;
  const double outset = stroke_outset(item);
  const TransformParts parts = decompose_transform(world);
  sizes.push_back(std::fabs((bounds->x1 - bounds->x0 + 2 * outset) * parts.scale_x));
  sizes.push_back(std::fabs((bounds->y1 - bounds->y0 + 2 * outset) * parts.scale_y));
}

}  // namespace

std::optional<Segment> dimension_segment(const Rect& rect, int axis, SnapEdges edges, double change) {
  const double start = axis == 0 ? rect.x0 : rect.y0;
  const double end = axis == 0 ? rect.x1 : rect.y1;
  double lo = std::min(start, end);
  double hi = std::max(start, end);
  if (!edges.start || (edges.start && edges.center && edges.end)) {
    hi += change;
  } else if (!edges.end) {
    lo -= change;
  } else {
    // Both edges move about the centre.
    const double centre = (start + end) / 2;
    const double half = (hi - lo + change) / 2;
    lo = centre - half;
    hi = centre + half;
  }
  Segment out = axis == 0 ? Segment{{lo, std::max(rect.y0, rect.y1)}, {hi, std::max(rect.y0, rect.y1)}}
                          : Segment{{std::max(rect.x0, rect.x1), lo}, {std::max(rect.x0, rect.x1), hi}};
  if (!finite(change) || !finite(out.a) || !finite(out.b)) return std::nullopt;
  return out;
}

AxisSnap snap_equal_size(const ToolContext& ctx, const SnapQuery& q, int axis, double tolerance,
                         const SnapScene& scene) {
  AxisSnap best;
  const std::optional<double>& wanted = axis == 0 ? q.wanted_width : q.wanted_height;
  if (!wanted || !finite(*wanted)) return best;
  const Spread* spread = scene.spread();
  if (!spread) return best;
  const Exclusions& exclusions = scene.exclusions();
  std::vector<double> sizes;
  VisitedIds visited;
  for (const auto& item : spread->items) {
    if (item) collect_item_sizes(sizes, exclusions, *item, Affine{}, false, 0, visited);
  }
  for_each_shown_parent_item(ctx, q.spread, [&](const Item& item, double) {
    collect_item_sizes(sizes, exclusions, item, Affine{}, false, 0, visited);
  });

  // A width may match another item's height: sizes compare alike.
  const double w = *wanted;
  std::optional<double> match;
  double match_distance = 0;
  for (const double s : sizes) {
    if (!finite(s) || s < 0) continue;
    const double distance = std::fabs(s - w);
    if (distance > tolerance || (match && !(distance < match_distance))) continue;
    match = s;
    match_distance = distance;
  }
  if (!match) return best;
  const double delta = *match - w;
  if (!finite(delta)) return best;

  const SnapEdges& edges = axis_edges(q, axis);
  best.kind = AxisSnap::Kind::Plain;
  best.size_change = delta;
  if (edges.start && !edges.end) {
    best.offset = -delta;
  } else if (edges.start && edges.end && !edges.center) {
    best.offset = delta / 2;
  } else {
    best.offset = delta;
  }
  best.distance = match_distance;
  best.target = 0;
  const auto segment = dimension_segment(q.rect, axis, edges, delta);
  best.dimension_label = DimensionLabel{format_measurement(*match, context_unit(ctx), 3),
                                        segment ? segment->a : Point{}, segment ? segment->b : Point{}};
  return best;
}

}  // namespace snap_detail

using namespace snap_detail;

namespace {

bool same_ends(const overlay::SnapLine& line, Point a, Point b) {
  auto near = [](Point p, Point q) { return std::fabs(p.x - q.x) <= 1e-6 && std::fabs(p.y - q.y) <= 1e-6; };
  return (near(line.a, a) && near(line.b, b)) || (near(line.a, b) && near(line.b, a));
}

// Moves the snap line drawn from `old_a` to `old_b` onto (a, b), or adds one.
void replace_snap_line(OverlayShapes& overlays, std::optional<Segment> old_line, Point a, Point b) {
  if (old_line) {
    for (OverlayShape& shape : overlays) {
      auto* line = std::get_if<overlay::SnapLine>(&shape);
      if (line && same_ends(*line, old_line->a, old_line->b)) {
        *line = overlay::SnapLine{a, b};
        return;
      }
    }
  }
  overlays.push_back(overlay::SnapLine{a, b});
}

}  // namespace

void update_size_overlays(OverlayShapes& overlays, const Affine& placement, const Rect& query_rect,
                          const Rect& final_rect, SnapEdges x_edges, SnapEdges y_edges,
                          std::optional<double> width_change, std::optional<double> height_change) {
  if (!finite(final_rect)) return;
  for (int axis = 0; axis < 2; ++axis) {
    const std::optional<double>& change = axis == 0 ? width_change : height_change;
    if (!change) continue;
    const SnapEdges edges = axis == 0 ? x_edges : y_edges;
    std::optional<Segment> drawn = dimension_segment(query_rect, axis, edges, *change);
    const auto final_side = dimension_segment(final_rect, axis, edges, 0);
    if (!final_side) continue;
    if (drawn) drawn = Segment{placement.apply(drawn->a), placement.apply(drawn->b)};
    const Point a = placement.apply(final_side->a);
    const Point b = placement.apply(final_side->b);
    if (!finite(a) || !finite(b)) continue;
    replace_snap_line(overlays, drawn, a, b);
  }
}

void replace_size_overlay(OverlayShapes& overlays, const Affine& placement, Point line_start, Point old_end,
                          Point new_end, std::optional<double> width_change) {
  if (!width_change || !finite(*width_change) || !finite(line_start) || !finite(old_end) || !finite(new_end))
    return;
  const Segment drawn{placement.apply(old_end), placement.apply(Point{old_end.x + *width_change, old_end.y})};
  replace_snap_line(overlays, drawn, placement.apply(line_start), placement.apply(new_end));
}

}  // namespace pm
