#include "ui/canvas/overlays/spread_reach.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"

namespace pm::overlay {

namespace {

// The reaches of one spread list, by index, with the spreads they measured.
struct ListReaches {
  std::vector<std::weak_ptr<const Spread>> spreads;
  std::vector<Rect> reach;
};

// A few lists: the document and parent spreads of the documents in the two
// panes.
struct ReachCache {
  std::mutex mutex;
  std::array<ListReaches, 4> lists;
  std::size_t next = 0;
  std::size_t measured = 0;
};

ReachCache& reach_cache() {
  static ReachCache* cache = new ReachCache;
  return *cache;
}

// The very spread (a weak reference keeps the ownership block, so no other
// spread can match it).
bool same_spread(const std::weak_ptr<const Spread>& a, const Shared<Spread>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

Rect unite(const Rect& a, const Rect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Rect measure(const Shared<Spread>& spread) {
  if (!spread) return {};
  Rect reach = spread_bounds(*spread);
  for (const Shared<Item>& item : spread->items) reach = unite(reach, item_bounds(*item));
  return reach;
}

}  // namespace

std::vector<Rect> spread_reaches(const std::vector<Shared<Spread>>& spreads) {
  const std::size_t n = spreads.size();
  if (n == 0) return {};
  ReachCache& cache = reach_cache();
  std::unique_lock lock(cache.mutex);
  // The table whose first spread is this list's; else the oldest one.
  std::size_t at = cache.lists.size();
  for (std::size_t i = 0; i < cache.lists.size(); ++i)
    if (!cache.lists[i].spreads.empty() && same_spread(cache.lists[i].spreads.front(), spreads.front())) {
      at = i;
      break;
    }
  if (at == cache.lists.size()) {
    at = cache.next;
    cache.next = (cache.next + 1) % cache.lists.size();
  }
  std::vector<std::size_t> stale;
  {
    const ListReaches& table = cache.lists[at];
    for (std::size_t i = 0; i < n; ++i)
      if (i >= table.spreads.size() || !same_spread(table.spreads[i], spreads[i])) stale.push_back(i);
  }
  // Measured outside the lock, which guards the tables only.
  lock.unlock();
  std::vector<Rect> fresh(stale.size());
  for (std::size_t k = 0; k < stale.size(); ++k) fresh[k] = measure(spreads[stale[k]]);
  lock.lock();
  ListReaches& table = cache.lists[at];
  table.spreads.resize(n);
  table.reach.resize(n);
  for (std::size_t k = 0; k < stale.size(); ++k) {
    table.spreads[stale[k]] = spreads[stale[k]];
    table.reach[stale[k]] = fresh[k];
  }
  cache.measured += stale.size();
  return table.reach;
}

std::size_t spread_reach_measurements() {
  ReachCache& cache = reach_cache();
  std::lock_guard lock(cache.mutex);
  return cache.measured;
}

std::optional<ParentPage> parent_page_of(const Document& doc, const Page& page) {
  if (!page.parent) return std::nullopt;
  for (const Shared<Spread>& p : doc.parents) {
    if (p->id != *page.parent) continue;
    if (p->pages.empty()) return std::nullopt;
    ParentPage out;
    out.parent = &p;
    if (p->pages.size() >= 2) out.page = page.side == PageSide::Left ? 0 : p->pages.size() - 1;
    out.dx = page.x - p->pages[out.page].x;
    return out;
  }
  return std::nullopt;
}

SpreadCulling::SpreadCulling(const Document& doc, const OverlayView& view, bool parent_items)
    : doc_(doc),
      view_(view),
      parent_items_(parent_items),
      spreads_(spread_reaches(doc.spreads)),
      parents_(spread_reaches(doc.parents)) {}

bool SpreadCulling::in_view(const SpreadPlacement& placement) const {
  const bool parent_list = placement.spread.kind == SpreadList::Parent;
  const std::vector<Rect>& reaches = parent_list ? parents_ : spreads_;
  if (placement.spread.index >= reaches.size()) return false;
  Rect reach = reaches[placement.spread.index];
  if (parent_items_ && !parent_list)
    for (const Page& page : spread_list(doc_, SpreadList::Doc)[placement.spread.index]->pages)
      if (std::optional<ParentPage> pp = parent_page_of(doc_, page)) {
        const std::size_t index = static_cast<std::size_t>(pp->parent - doc_.parents.data());
        if (index >= parents_.size()) continue;
        const Rect& r = parents_[index];
        reach = unite(reach, {r.x0 + pp->dx, r.y0, r.x1 + pp->dx, r.y1});
      }
  // The slack of `item_visible`: marks reach a few screen points past the bounds.
  const ImVec4 s = view_.rect_to_screen(transformed_box(placement.transform, reach));
  const float slack = 48;
  return view_.meets_visible({s.x - slack, s.y - slack, s.z + slack, s.w + slack});
}

}  // namespace pm::overlay
