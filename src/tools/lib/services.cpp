#include "tools/lib/services.h"

#include <algorithm>
#include <cmath>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/json_number.h"
#include "tools/snap/snap.h"

namespace pm {
namespace {

constexpr double kHitPixels = 4;

// Min and max that skip NaN (fmin/fmax return the other operand).
void grow(Rect& box, Point p) {
  box.x0 = std::fmin(box.x0, p.x);
  box.y0 = std::fmin(box.y0, p.y);
  box.x1 = std::fmax(box.x1, p.x);
  box.y1 = std::fmax(box.y1, p.y);
}

Rect mapped_box(const Affine& m, const Rect& r) {
  Rect box{NAN, NAN, NAN, NAN};
  for (const Point corner : {Point{r.x0, r.y0}, Point{r.x1, r.y0}, Point{r.x0, r.y1}, Point{r.x1, r.y1}})
    grow(box, m.apply(corner));
  return box;
}

bool finite_rect(const Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

template <class BoundsOf>
std::optional<Rect> selection_bounds(const ToolContext& ctx, BoundsOf bounds_of, bool finite_only) {
  std::optional<Rect> total;
  for (const Id id : ctx.selection.items) {
    const Shared<Item> item = item_by_id(ctx.document, id);
    if (!item) continue;
    const std::optional<Affine> m = item_canvas_transform(ctx, id);
    if (!m) continue;
    const std::optional<Rect> local = bounds_of(*item);
    if (!local) continue;
    const Rect box = mapped_box(*m, *local);
    if (finite_only && !finite_rect(box)) continue;
    if (!total) {
      total = box;
    } else {
      grow(*total, {box.x0, box.y0});
      grow(*total, {box.x1, box.y1});
    }
  }
  return total;
}

// The topmost unlocked item of a spread's own list hit at the point, skipping
// the ids in `skip`.
std::optional<Id> topmost_hit(const Spread& spread, Point at, double tolerance, std::span<const Id> skip) {
  for (auto it = spread.items.rbegin(); it != spread.items.rend(); ++it) {
    const Item& item = **it;
    if (item.locked || std::find(skip.begin(), skip.end(), item.id) != skip.end()) continue;
    if (item_hit_test(item, at, tolerance)) return item.id;
  }
  return std::nullopt;
}

}  // namespace

json::Value rect_to_json(const Rect& rect) {
  return json::Value(json::Array{number_or_null(rect.x0), number_or_null(rect.y0), number_or_null(rect.x1),
                                 number_or_null(rect.y1)});
}

json::Value point_to_json(Point point) {
  return json::Value(json::Array{number_or_null(point.x), number_or_null(point.y)});
}

std::optional<Affine> item_canvas_transform(const ToolContext& ctx, Id item) {
  const std::optional<ItemLocation> loc = find_item_location(ctx.document, item);
  if (!loc) return std::nullopt;
  const SpreadPlacement* placement = find_placement(ctx.placements, SpreadRef{loc->list, loc->spread});
  const Affine to_canvas = placement ? placement->transform : Affine{};
  return affine_multiply(to_canvas, item_world_transform(ctx.document, *loc));
}

std::optional<Rect> selection_canvas_bounds(const ToolContext& ctx) {
  return selection_bounds(
      ctx, [](const Item& item) { return std::optional<Rect>(item_bounds(item)); }, false);
}

std::optional<Rect> selection_visual_bounds(const ToolContext& ctx) {
  return selection_bounds(
      ctx, [](const Item& item) { return item_visual_bounds(item); }, true);
}

std::optional<ToolHit> tool_item_at(const ToolContext& ctx, double x, double y) {
  const std::optional<SpreadPoint> at = point_to_spread(ctx.placements, x, y);
  if (!at) return std::nullopt;
  const double r = ctx.px(kHitPixels);
  const SpreadRef ref = at->spread;
  const auto& spreads = spread_list(ctx.document, ref.kind);
  if (ref.index >= spreads.size()) return std::nullopt;
  std::optional<Id> hit;
  if (ref.kind == SpreadList::Doc)
    hit = item_at_point(ctx.document, ref.index, at->point, r);
  else
    hit = topmost_hit(*spreads[ref.index], at->point, r, {});
  if (!hit) return std::nullopt;
  return ToolHit{ref, *hit};
}

std::optional<ParentHit> parent_item_at(const ToolContext& ctx, double x, double y) {
  const std::optional<SpreadPoint> at = point_to_spread(ctx.placements, x, y);
  if (!at || at->spread.kind != SpreadList::Doc || at->spread.index >= ctx.document.spreads.size())
    return std::nullopt;
  const Spread& spread = *ctx.document.spreads[at->spread.index];
  const std::optional<std::size_t> page_in_spread = page_index_at_x(spread, at->point.x);
  if (!page_in_spread) return std::nullopt;
  const Page& page = spread.pages[*page_in_spread];
  std::size_t absolute = *page_in_spread;
  for (std::size_t s = 0; s < at->spread.index; ++s) absolute += ctx.document.spreads[s]->pages.size();

  if (!page.parent) return std::nullopt;
  const auto parent_it = std::find_if(ctx.document.parents.begin(), ctx.document.parents.end(),
                                      [&](const Shared<Spread>& p) { return p->id == *page.parent; });
  if (parent_it == ctx.document.parents.end()) return std::nullopt;
  const Spread& parent = **parent_it;
  if (parent.pages.empty()) return std::nullopt;
  const Page& parent_page =
      parent.pages.size() == 1 || page.side == PageSide::Left ? parent.pages.front() : parent.pages.back();
  const Point local{at->point.x - page.x + parent_page.x, at->point.y};
  const std::optional<Id> hit = topmost_hit(parent, local, ctx.px(kHitPixels), page.overridden);
  if (!hit) return std::nullopt;
  return ParentHit{absolute, *hit};
}

}  // namespace pm
