#include "ui/canvas/overlays/spread_reach.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"

namespace pm::overlay {

namespace {

// The reaches of one spread list, by index, with the spreads they measured.
struct ListReaches {
  std::vector<std::weak_ptr<const Spread>> spreads;
  std::vector<double> overhang;
  std::shared_ptr<const SpreadReaches> reaches = std::make_shared<const SpreadReaches>();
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

struct SpreadMeasure {
  Rect reach;
  double overhang = 0;
};

SpreadMeasure measure(const Shared<Spread>& spread) {
  if (!spread) return {};
  const Rect pages = spread_bounds(*spread);
  Rect reach = pages;
  for (const Shared<Item>& item : spread->items) reach = unite(reach, item_bounds(*item));
  for (const Page& page : spread->pages)
    for (const Guide& g : page.guides)
      if (std::isfinite(g.position))
        reach = unite(reach, g.orientation == Orientation::Horizontal
                                 ? Rect{pages.x0, g.position, pages.x1, g.position}
                                 : Rect{g.position, pages.y0, g.position, pages.y1});
  const double overhang =
      std::max({pages.x0 - reach.x0, reach.x1 - pages.x1, pages.y0 - reach.y0, reach.y1 - pages.y1, 0.0});
  return {reach, overhang};
}

}  // namespace

std::shared_ptr<const SpreadReaches> spread_reaches(const std::vector<Shared<Spread>>& spreads) {
  const std::size_t n = spreads.size();
  if (n == 0) return std::make_shared<const SpreadReaches>();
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
    if (stale.empty() && table.spreads.size() == n) return table.reaches;
  }
  // Measured outside the lock, which guards the tables only.
  lock.unlock();
  std::vector<SpreadMeasure> fresh(stale.size());
  for (std::size_t k = 0; k < stale.size(); ++k) fresh[k] = measure(spreads[stale[k]]);
  lock.lock();
  ListReaches& table = cache.lists[at];
  // Replaced, not changed: a frame may still hold the last one.
  auto next = std::make_shared<SpreadReaches>();
  next->reach = table.reaches->reach;
  next->reach.resize(n);
  table.spreads.resize(n);
  table.overhang.resize(n);
  for (std::size_t k = 0; k < stale.size(); ++k) {
    table.spreads[stale[k]] = spreads[stale[k]];
    next->reach[stale[k]] = fresh[k].reach;
    table.overhang[stale[k]] = fresh[k].overhang;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Rect& r = next->reach[i];
    next->overhang = std::max(next->overhang, table.overhang[i]);
    next->extent = std::max({next->extent, r.x1 - r.x0, r.y1 - r.y0, -r.y0, r.y1});
  }
  table.reaches = next;
  cache.measured += stale.size();
  return table.reaches;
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
  const std::vector<Rect>& reaches = (parent_list ? parents_ : spreads_)->reach;
  if (placement.spread.index >= reaches.size()) return false;
  Rect reach = reaches[placement.spread.index];
  if (parent_items_ && !parent_list)
    for (const Page& page : spread_list(doc_, SpreadList::Doc)[placement.spread.index]->pages)
      if (std::optional<ParentPage> pp = parent_page_of(doc_, page)) {
        const std::size_t index = static_cast<std::size_t>(pp->parent - doc_.parents.data());
        if (index >= parents_->reach.size()) continue;
        const Rect& r = parents_->reach[index];
        reach = unite(reach, {r.x0 + pp->dx, r.y0, r.x1 + pp->dx, r.y1});
      }
  // The slack of `item_visible`: marks reach a few screen points past the bounds.
  const ImVec4 s = view_.rect_to_screen(transformed_box(placement.transform, reach));
  const float slack = 48;
  return view_.meets_visible({s.x - slack, s.y - slack, s.z + slack, s.w + slack});
}

std::span<const SpreadPlacement> SpreadCulling::near_view(std::span<const SpreadPlacement> placements,
                                                          double margin) const {
  if (placements.empty()) return placements;
  const std::optional<Affine> back = affine_invert(view_.layout_to_screen);
  if (!back) return placements;
  // The visible area with the slack of `in_view`, in layout points.
  const float slack = 48;
  const ImVec4& v = view_.visible;
  const Rect seen = transformed_box(
      *back, Rect{double(v.x) - slack, double(v.y) - slack, double(v.z) + slack, double(v.w) + slack});
  // A spread's marks reach past its pages by at most its list's overhang; a
  // page's parent items by at most the extent of a parent spread.
  const bool parent_list = placements.front().spread.kind == SpreadList::Parent;
  double reach = (parent_list ? parents_ : spreads_)->overhang;
  if (parent_items_ && !parent_list) reach += parents_->extent;
  const double grow = margin + reach;
  if (!std::isfinite(grow) || !std::isfinite(seen.y0) || !std::isfinite(seen.y1)) return placements;
  const auto first =
      std::partition_point(placements.begin(), placements.end(),
                           [&](const SpreadPlacement& p) { return p.bounds.y1 + grow < seen.y0; });
  const auto last = std::partition_point(
      first, placements.end(), [&](const SpreadPlacement& p) { return p.bounds.y0 - grow <= seen.y1; });
  return {first, last};
}

}  // namespace pm::overlay
