// What the smart guides snap to: which items take part, their bounds, and
// the parent items that show on the pages of a document spread.

#include <algorithm>
#include <array>
#include <cmath>

#include "doc/edit/doc_geometry.h"
#include "tools/layout/canvas_layout.h"
#include "tools/snap/snap_internal.h"

namespace pm {

namespace snap_detail {

namespace {

bool contains(const std::vector<Id>& sorted, Id id) {
  return std::binary_search(sorted.begin(), sorted.end(), id);
}

std::vector<Id> sorted_ids(std::span<const Id> ids) {
  std::vector<Id> out(ids.begin(), ids.end());
  std::sort(out.begin(), out.end());
  return out;
}

const Spread* parent_spread_by_id(const Document& doc, Id id) {
  for (const auto& spread : doc.parents) {
    if (spread && spread->id == id) return spread.get();
  }
  return nullptr;
}

}  // namespace

Exclusions::Exclusions(const Selection& selection, const SnapQuery& query)
    : moving_(sorted_ids(query.ids)), ignore_selection_(query.ignore_selection) {
  if (ignore_selection_) selected_ = sorted_ids(selection.items);
}

bool Exclusions::left_out(const Item& item) const {
  if (item.hidden) return true;
  if (!ignore_selection_) return contains(moving_, item.id);
  return contains(selected_, item.id) && !contains(moving_, item.id);
}

bool is_group(const Item& item) {
  if (item.shape != Shape::Group) return false;
  const auto* group = std::get_if<Group>(&item.content);
  return group && !group->items.empty();
}

std::optional<Rect> group_visual_bounds(const Item& group, VisitedIds& visited, int depth,
                                        const Exclusions* exclusions) {
  if (depth > kMaxDepth || !visited.insert(group.id).second) return std::nullopt;
  const auto* members = std::get_if<Group>(&group.content);
  if (!members) return std::nullopt;
  const Affine& m = group.xf;
  std::optional<Rect> out;
  for (const auto& member : members->items) {
    if (!member || member->hidden || (exclusions && exclusions->left_out(*member))) continue;
    const std::optional<Rect> b = is_group(*member)
                                      ? group_visual_bounds(*member, visited, depth + 1, exclusions)
                                      : item_stroke_bounds(*member);
    if (!b || !finite(*b)) continue;
    const std::array<Point, 4> corners{m.apply({b->x0, b->y0}), m.apply({b->x1, b->y0}),
                                       m.apply({b->x1, b->y1}), m.apply({b->x0, b->y1})};
    for (const Point& p : corners) {
      if (!out) out = Rect{p.x, p.y, p.x, p.y};
      out->x0 = std::min(out->x0, p.x);
      out->y0 = std::min(out->y0, p.y);
      out->x1 = std::max(out->x1, p.x);
      out->y1 = std::max(out->y1, p.y);
    }
  }
  if (!out || !finite(*out)) return std::nullopt;
  return out;
}

std::optional<Rect> snap_target_bounds(const Exclusions& exclusions, const Item& item) {
  if (exclusions.left_out(item)) return std::nullopt;
  if (is_group(item)) {
    VisitedIds visited;
    return group_visual_bounds(item, visited, 0, &exclusions);
  }
  const Rect b = item_stroke_bounds(item);
  if (!finite(b)) return std::nullopt;
  return b;
}

SnapScene::SnapScene(const ToolContext& ctx, const SnapQuery& query)
    : spread_(query_spread(ctx.document, query.spread)), exclusions_(ctx.selection, query) {}

const std::vector<std::optional<Rect>>& SnapScene::item_targets() {
  if (!targets_) {
    targets_.emplace();
    if (spread_) {
      targets_->reserve(spread_->items.size());
      for (const auto& item : spread_->items) {
        targets_->push_back(item ? snap_target_bounds(exclusions_, *item) : std::nullopt);
      }
    }
  }
  return *targets_;
}

void for_each_shown_parent_item(const ToolContext& ctx, SpreadRef ref,
                                const std::function<void(const Item&, double dx)>& visit) {
  if (ref.kind != SpreadList::Doc) return;
  // While the canvas shows the parent spreads themselves, their items are
  // ordinary spread items.
  if (std::any_of(ctx.placements.begin(), ctx.placements.end(),
                  [](const SpreadPlacement& p) { return p.spread.kind == SpreadList::Parent; }))
    return;
  const Spread* spread = query_spread(ctx.document, ref);
  if (!spread) return;
  for (const Page& page : spread->pages) {
    if (!page.showParentItems || !page.parent) continue;
    const std::vector<Id>& overridden = page.overridden;
    const Spread* parent = parent_spread_by_id(ctx.document, *page.parent);
    if (!parent || parent->pages.empty()) continue;
    std::vector<Id> chain;  // parent spreads visited for this page
    while (parent && std::find(chain.begin(), chain.end(), parent->id) == chain.end()) {
      chain.push_back(parent->id);
      const std::size_t count = parent->pages.size();
      if (count > 0) {
        const std::size_t index = page.side == PageSide::Left && count > 1 ? 0 : count - 1;
        const double dx = page.x - parent->pages[index].x;
        for (const auto& item : parent->items) {
          if (!item || std::find(overridden.begin(), overridden.end(), item->id) != overridden.end())
            continue;
          if (count > 1) {
            const Rect b = item_bounds(*item);
            if (page_index_at_x(*parent, (b.x0 + b.x1) / 2) != std::optional<std::size_t>(index)) continue;
          }
          visit(*item, dx);
        }
      }
      const auto& info = parent->parent;
      parent = info && info->basedOn ? parent_spread_by_id(ctx.document, *info->basedOn) : nullptr;
    }
  }
}

}  // namespace snap_detail

using namespace snap_detail;

std::optional<Rect> item_visual_bounds(const Item& item) {
  if (is_group(item)) {
    VisitedIds visited;
    return group_visual_bounds(item, visited, 0, nullptr);
  }
  const Rect b = item_stroke_bounds(item);
  if (!finite(b)) return std::nullopt;
  return b;
}

}  // namespace pm
