#include "engine/cmd/object/object_common.h"

#include <algorithm>
#include <cmath>

#include "doc/edit/doc_geometry.h"
#include "engine/args.h"
#include "geom/path.h"

namespace pm::object_cmd {

void select_only(Selection& selection, std::vector<Id> items) {
  selection = Selection{};
  selection.items = std::move(items);
}

Rect union_item_bounds(const Document& doc, const std::vector<Id>& ids) {
  std::optional<Rect> out;
  for (Id id : ids) {
    Shared<Item> item = item_by_id(doc, id);
    if (!item) continue;
    const Rect b = item_bounds(*item);
    if (!out) {
      out = b;
      continue;
    }
    // fmin/fmax keep the number when one side is NaN.
    out->x0 = std::fmin(out->x0, b.x0);
    out->y0 = std::fmin(out->y0, b.y0);
    out->x1 = std::fmax(out->x1, b.x1);
    out->y1 = std::fmax(out->y1, b.y1);
  }
  return out.value_or(Rect{});
}

Point rect_centre(const Rect& r) { return {(r.x0 + r.x1) * 0.5, (r.y0 + r.y1) * 0.5}; }

Affine linear_about(double a, double b, double c, double d, Point p) {
  return {a, b, c, d, p.x - (a * p.x + c * p.y), p.y - (b * p.x + d * p.y)};
}

CommandError bad_transform(std::string_view id) {
  return invalid_params_error(id, "the transform is singular or not finite");
}

std::optional<WorldPlacement> item_world_placement(const Document& doc, Id id) {
  auto loc = find_item_location(doc, id);
  if (!loc) return std::nullopt;
  const auto& spreads = spread_list(doc, loc->list);
  if (loc->spread >= spreads.size()) return std::nullopt;
  Affine world = item_world_transform(doc, *loc);
  const std::vector<Shared<Item>>* items = &spreads[loc->spread]->items;
  for (std::size_t step = 0; step < loc->path.size(); ++step) {
    if (loc->path[step] >= items->size()) return std::nullopt;
    const Item& item = *(*items)[loc->path[step]];
    if (step + 1 == loc->path.size()) {
      world = affine_multiply(world, item.xf);
      break;
    }
    const auto* group = std::get_if<Group>(&item.content);
    if (!group) return std::nullopt;
    items = &group->items;
  }
  return WorldPlacement{SpreadRef{loc->list, loc->spread}, world};
}

Point reference_point(const Rect& box, std::uint64_t ref, double* ux, double* uy) {
  static constexpr double kPlace[] = {0.0, 0.5, 1.0};
  const double fx = kPlace[ref % 3];
  const double fy = kPlace[std::min<std::uint64_t>(ref / 3, 2)];
  if (ux) *ux = fx;
  if (uy) *uy = fy;
  return {box.x0 + fx * (box.x1 - box.x0), box.y0 + fy * (box.y1 - box.y0)};
}

}  // namespace pm::object_cmd
