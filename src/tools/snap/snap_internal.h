#pragma once
// Pieces the snapper's stages share: the candidate rule, which items may be
// snapped to, the bounds of targets, the parent items that show on document
// pages, and the stage searches themselves. Private to src/tools/snap/.

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "geom/finite.h"
#include "geom/units.h"
#include "tools/snap/snap.h"

namespace pm::snap_detail {

// Depth at which group traversals stop: a member 32 levels down is not visited.
inline constexpr int kMaxDepth = 31;
inline constexpr double kDegrees = 57.29577951308232;

inline bool finite(double v) { return std::isfinite(v); }
using pm::finite;
inline bool finite(const Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}
inline bool finite(const Affine& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

// The start edge, the centre and the end edge of a rectangle along an axis.
struct AxisLines {
  double start = 0;
  double center = 0;
  double end = 0;
};
inline AxisLines axis_lines(const Rect& r, int axis) {
  const double s = axis == 0 ? r.x0 : r.y0;
  const double e = axis == 0 ? r.x1 : r.y1;
  return {s, (s + e) / 2, e};
}
inline const SnapEdges& axis_edges(const SnapQuery& q, int axis) { return axis == 0 ? q.x_edges : q.y_edges; }

// Offers the candidate that moves reference line `e` onto `t`: it replaces
// the best when within the tolerance and strictly closer, so ties keep the
// candidate tried first. True when it was taken.
inline bool offer(AxisSnap& best, double e, double t, double tolerance) {
  if (!finite(e) || !finite(t)) return false;
  const double offset = t - e;
  const double distance = std::fabs(offset);
  if (!finite(offset) || distance > tolerance) return false;
  if (best.kind != AxisSnap::Kind::None && !(distance < best.distance)) return false;
  best.kind = AxisSnap::Kind::Plain;
  best.offset = offset;
  best.target = t;
  best.distance = distance;
  return true;
}

// One fixed line against the start edge, the centre and the end edge.
void snap_to_line(AxisSnap& best, const Rect& rect, SnapEdges edges, int axis, double position,
                  double tolerance);

// The query's spread, or null when the document has no such spread.
const Spread* query_spread(const Document& doc, SpreadRef ref);
// The transform of the query's spread to the canvas; identity when not laid out.
Affine placement_transform(const ToolContext& ctx, SpreadRef ref);
Unit context_unit(const ToolContext& ctx);

// Which items take part as targets: hidden items never do; the moving items
// (the query's ids) never do; with the ignore-selection flag every selected
// item not among the moving ones is left out too.
class Exclusions {
 public:
  Exclusions(const Selection& selection, const SnapQuery& query);
  bool left_out(const Item& item) const;

 private:
  std::vector<Id> moving_;    // sorted
  std::vector<Id> selected_;  // sorted; empty unless the selection is ignored
  bool ignore_selection_ = false;
};

using VisitedIds = std::unordered_set<Id>;

bool is_group(const Item& item);
// The union of the visible members' stroke bounds through the group's
// transform; with `exclusions` the left-out members are skipped as well.
std::optional<Rect> group_visual_bounds(const Item& group, VisitedIds& visited, int depth,
                                        const Exclusions* exclusions);
// The item's rectangle as a snap target; none when it is left out.
std::optional<Rect> snap_target_bounds(const Exclusions& exclusions, const Item& item);

// What the smart-guide stages of one snap_rect call share: the spread, the
// exclusions and, computed on first use, the target bounds of the spread's
// items, so that both axes and both stages measure each item once.
class SnapScene {
 public:
  SnapScene(const ToolContext& ctx, const SnapQuery& query);
  const Spread* spread() const { return spread_; }
  const Exclusions& exclusions() const { return exclusions_; }
  // snap_target_bounds of each item of the spread, in stacking order.
  const std::vector<std::optional<Rect>>& item_targets();

 private:
  const Spread* spread_;
  Exclusions exclusions_;
  std::optional<std::vector<std::optional<Rect>>> targets_;
};

// Calls `visit(item, dx)` for each parent item that shows on a page of the
// document spread (top-level items, pages in order, each page's parent chain
// in order); `dx` moves the item from its parent page onto the document page.
// Nothing when the query names a parent spread or the canvas shows parents.
void for_each_shown_parent_item(const ToolContext& ctx, SpreadRef ref,
                                const std::function<void(const Item&, double dx)>& visit);

// Stages of snap_axis; each answers a best candidate or kind none.
AxisSnap snap_document_grid(const ToolContext& ctx, const SnapQuery& q, int axis, double tolerance);
AxisSnap snap_baseline_grid(const ToolContext& ctx, const SnapQuery& q, double tolerance);
AxisSnap snap_guides(const ToolContext& ctx, const SnapQuery& q, int axis, double tolerance);
AxisSnap snap_alignment(const ToolContext& ctx, const SnapQuery& q, int axis, double tolerance,
                        SnapScene& scene);
AxisSnap snap_equal_spacing(const ToolContext& ctx, const SnapQuery& q, int axis, double tolerance,
                            SnapScene& scene);
AxisSnap snap_equal_size(const ToolContext& ctx, const SnapQuery& q, int axis, double tolerance,
                         const SnapScene& scene);
// snap_axis with the scene of the whole call.
AxisSnap snap_axis_in(const ToolContext& ctx, const SnapQuery& query, int axis, double tolerance,
                      SnapScene& scene);
// Rotate mode of snap_rect.
SnapOutcome snap_rotation(const ToolContext& ctx, const SnapQuery& q, double tolerance);

// The side whose length an equal-size match set, after applying `change`;
// none when a value is not finite.
struct Segment {
  Point a, b;
};
std::optional<Segment> dimension_segment(const Rect& rect, int axis, SnapEdges edges, double change);

// The angle of a transform in degrees, y down: 0 for a degenerate one, and
// -180 reported as 180.
double transform_angle(const Affine& m);

void snap_feedback_overlays(OverlayShapes& overlays, const ToolContext& ctx, const SnapQuery& query, int axis,
                            const AxisSnap& result, const Rect& moved);

}  // namespace pm::snap_detail
