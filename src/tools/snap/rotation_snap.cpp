// Rotation snapping: a rotation takes the angle of another item when the
// pointer is close enough to it on the screen.

#include <charconv>
#include <cmath>
#include <string>

#include "doc/edit/doc_items.h"
#include "tools/snap/snap_internal.h"

namespace pm {

namespace snap_detail {

double transform_angle(const Affine& m) {
  if (std::hypot(m.a, m.b) < 1e-12) return 0;
  const double angle = std::atan2(-m.b, m.a) * kDegrees;
  return angle <= -179.999999999 ? 180.0 : angle;
}

namespace {

struct AngleBest {
  bool found = false;
  double distance = 0;
  double angle = 0;
};

void snap_rotation_to_items(AngleBest& best, const Exclusions& exclusions, const Item& item,
                            const Affine& parent, bool excluded, int depth, VisitedIds& visited,
                            double current, double tolerance) {
  if (depth > kMaxDepth || !visited.insert(item.id).second || item.hidden) return;
  const Affine world = affine_multiply(parent, item.xf);
  if (!finite(world)) return;
  excluded = excluded || exclusions.left_out(item);
  if (!excluded) {
    const double g = transform_angle(world);
    double k = std::fmod(current - g, 360.0);
    if (k < 0) k += 360.0;
    const double distance = std::min(k, 360.0 - k);
    if (distance <= tolerance && (!best.found || distance < best.distance)) best = {true, distance, g};
  }
  // A left-out group's members stay left out, but are still walked.
  if (const auto* group = std::get_if<Group>(&item.content)) {
    for (const auto& member : group->items) {
      if (member)
        snap_rotation_to_items(best, exclusions, *member, world, excluded, depth + 1, visited, current,
                               tolerance);
    }
  }
}

// "45" for a whole angle, else one decimal: "37.5".
std::string angle_text(double angle) {
  const double whole = std::round(angle);
  const bool is_whole = std::fabs(angle - whole) <= 1e-6;
  double shown = is_whole ? whole : angle;
  if (std::fabs(shown) < (is_whole ? 0.5 : 0.05)) shown = 0;  // never "-0"
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof buf, shown, std::chars_format::fixed, is_whole ? 0 : 1);
  return std::string(buf, r.ptr);
}

}  // namespace

SnapOutcome snap_rotation(const ToolContext& ctx, const SnapQuery& q, double tolerance) {
  if (!ctx.snap.smart_guides || !ctx.snap.smart_dimensions) return {};
  if (!q.angle || !finite(*q.angle) || !finite(q.radius) || !(q.radius >= 1)) return {};
  // The zone is a distance at the pointer: the farther out, the finer the angle.
  const double angle_tolerance = std::atan(tolerance / q.radius) * kDegrees;
  if (!finite(angle_tolerance)) return {};
  const Spread* spread = query_spread(ctx.document, q.spread);
  if (!spread) return {};
  const Exclusions exclusions(ctx.selection, q);
  AngleBest best;
  VisitedIds visited;
  for (const auto& item : spread->items) {
    if (item)
      snap_rotation_to_items(best, exclusions, *item, Affine{}, false, 0, visited, *q.angle, angle_tolerance);
  }
  for_each_shown_parent_item(ctx, q.spread, [&](const Item& item, double) {
    snap_rotation_to_items(best, exclusions, item, Affine{}, false, 0, visited, *q.angle, angle_tolerance);
  });
  if (!best.found) return {};
  SnapOutcome out;
  out.kind = SnapOutcome::Kind::Angle;
  out.angle = best.angle;
  if (finite(q.label_point)) {
    const Point at = placement_transform(ctx, q.spread).apply(q.label_point);
    if (finite(at)) out.overlays.push_back(overlay::Label{angle_text(best.angle), at});
  }
  return out;
}

}  // namespace snap_detail

using namespace snap_detail;

std::optional<double> selection_rotation_angle(const ToolContext& ctx) {
  if (ctx.selection.items.empty()) return std::nullopt;
  const Shared<Item> item = item_by_id(ctx.document, ctx.selection.items.front());
  if (!item || !finite(item->xf)) return std::nullopt;
  const double angle = transform_angle(item->xf);
  if (!finite(angle)) return std::nullopt;
  return angle;
}

}  // namespace pm
