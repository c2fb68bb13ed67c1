#include "tools/layout/canvas_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>

#include "doc/edit/doc_items.h"

namespace pm {
namespace {

constexpr double kSpreadGap = 72;  // vertical gap between consecutive spreads
constexpr double kPickSlack = 36;  // half the gap: a spread owns the points this close to it

Rect bounds_of_corners(const Affine& m, double x0, double y0, double x1, double y1) {
  const Point corners[4] = {m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x0, y1}), m.apply({x1, y1})};
  Rect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) {
    r.x0 = std::min(r.x0, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.x1 = std::max(r.x1, p.x);
    r.y1 = std::max(r.y1, p.y);
  }
  return r;
}

Rect unite(const Rect& a, const Rect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Exact quarter turns: cos and sin of multiples of π/2 would otherwise leave
// 6e-17 residues in every transform.
void quarter_turn(std::uint8_t q, double& cos_t, double& sin_t) {
  static constexpr double kCos[4] = {1, 0, -1, 0};
  static constexpr double kSin[4] = {0, 1, 0, -1};
  cos_t = kCos[q & 3];
  sin_t = kSin[q & 3];
}

SpreadPlacement place_spread(const Spread& spread, SpreadRef ref, double top) {
  const std::vector<Page>& pages = spread.pages;
  double x0 = 0, x1 = 0, y1 = 0;
  if (!pages.empty()) {
    x0 = pages.front().x;
    x1 = pages.front().x + pages.front().width;
    for (const Page& p : pages) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x + p.width);
      y1 = std::max(y1, p.height);
    }
  }

  const std::uint8_t q = pages.empty() ? 0 : static_cast<std::uint8_t>(pages.front().viewRotation % 4);
  double cos_t = 1, sin_t = 0;
  quarter_turn(q, cos_t, sin_t);
  const double cx = (x0 + x1) / 2, cy = y1 / 2;
  const Affine rotate{
      cos_t, sin_t, -sin_t, cos_t, cx - cos_t * cx + sin_t * cy, cy - sin_t * cx - cos_t * cy};
  const Rect turned = bounds_of_corners(rotate, x0, 0, x1, y1);

  // The binding sits on canvas x = 0: a facing spread's spine, a lone right
  // page's left edge, a lone left page's right edge, or else the centre.
  double spine = cx;
  const auto right =
      std::find_if(pages.begin(), pages.end(), [](const Page& p) { return p.side == PageSide::Right; });
  if (right != pages.end()) {
    spine = right->x;
  } else if (!pages.empty() && std::all_of(pages.begin(), pages.end(),
                                           [](const Page& p) { return p.side == PageSide::Left; })) {
    spine = x1;
  }

  const double tx = (cx - spine) - (turned.x0 + turned.x1) / 2;
  const double ty = top - turned.y0;
  SpreadPlacement placement;
  placement.spread = ref;
  placement.transform = affine_multiply(Affine::translate(tx, ty), rotate);
  placement.bounds = bounds_of_corners(placement.transform, x0, 0, x1, y1);
  placement.rotation = q;
  return placement;
}

Point apply_inverse(const Affine& m, double x, double y) {
  if (const std::optional<Affine> inv = affine_invert(m)) return inv->apply({x, y});
  return {x, y};
}

}  // namespace

CanvasLayout layout_spreads(const Document& doc, bool parents) {
  const SpreadList list = parents ? SpreadList::Parent : SpreadList::Doc;
  const std::vector<Shared<Spread>>& spreads = spread_list(doc, list);
  const double h = doc.settings.pasteboard.first;
  const double v = doc.settings.pasteboard.second;

  CanvasLayout layout;
  layout.placements.reserve(spreads.size());
  double top = 0;
  std::optional<Rect> canvas;
  for (std::size_t i = 0; i < spreads.size(); ++i) {
    SpreadPlacement placement = place_spread(*spreads[i], SpreadRef{list, i}, top);
    const Rect& b = placement.bounds;
    top += b.height() + kSpreadGap;
    const double m = std::max(h, b.width());
    const Rect extent{b.x0 - m, b.y0 - v / 2, b.x1 + m, b.y1 + v / 2};
    canvas = canvas ? unite(*canvas, extent) : extent;
    layout.placements.push_back(std::move(placement));
  }
  if (canvas) {
    layout.canvas_bounds = {canvas->x0, canvas->y0 - v / 2, canvas->x1, canvas->y1 + v / 2};
  } else {
    layout.canvas_bounds = {-500, -500 - v / 2, 500, 500 + v / 2};
  }
  return layout;
}

namespace {

// The layouts of the last documents laid out: the two panes' and those of
// the tool calls on them.
struct LayoutMemo {
  struct Entry {
    std::weak_ptr<const Document> document;  // alive: the address is still that document
    bool parents = false;
    std::shared_ptr<const CanvasLayout> layout;
  };
  std::mutex mutex;
  std::array<Entry, 4> entries;
  std::size_t next = 0;
};

LayoutMemo& layout_memo() {
  static LayoutMemo* memo = new LayoutMemo;
  return *memo;
}

}  // namespace

std::shared_ptr<const CanvasLayout> shared_layout(const Shared<Document>& doc, bool parents) {
  if (!doc) return std::make_shared<const CanvasLayout>();
  LayoutMemo& memo = layout_memo();
  {
    std::lock_guard lock(memo.mutex);
    for (const LayoutMemo::Entry& e : memo.entries)
      if (e.layout && e.parents == parents && e.document.lock() == doc) return e.layout;
  }
  auto layout = std::make_shared<const CanvasLayout>(layout_spreads(*doc, parents));
  std::lock_guard lock(memo.mutex);
  memo.entries[memo.next] = LayoutMemo::Entry{doc, parents, layout};
  memo.next = (memo.next + 1) % memo.entries.size();
  return layout;
}

std::optional<SpreadPoint> point_to_spread(std::span<const SpreadPlacement> placements, double x, double y) {
  if (placements.empty()) return std::nullopt;
  const SpreadPlacement* best = &placements.front();
  if (placements.size() > 1) {
    double best_distance = INFINITY;
    for (const SpreadPlacement& p : placements) {
      double distance = 0;
      if (y < p.bounds.y0 - kPickSlack)
        distance = p.bounds.y0 - y;
      else if (y > p.bounds.y1 + kPickSlack)
        distance = y - p.bounds.y1;
      if (distance < best_distance) {
        best_distance = distance;
        best = &p;
      }
    }
  }
  return SpreadPoint{best->spread, canvas_to_spread_point(*best, x, y)};
}

Point canvas_to_spread_point(const SpreadPlacement& placement, double x, double y) {
  return apply_inverse(placement.transform, x, y);
}

Point canvas_to_spread_point_by_ref(std::span<const SpreadPlacement> placements, SpreadRef spread, double x,
                                    double y) {
  const SpreadPlacement* p = find_placement(placements, spread);
  return p ? canvas_to_spread_point(*p, x, y) : Point{x, y};
}

Point canvas_to_spread_vector_by_ref(std::span<const SpreadPlacement> placements, SpreadRef spread, double dx,
                                     double dy) {
  const SpreadPlacement* p = find_placement(placements, spread);
  if (!p) return {dx, dy};
  Affine linear = p->transform;
  linear.e = 0;
  linear.f = 0;
  return apply_inverse(linear, dx, dy);
}

const SpreadPlacement* find_placement(std::span<const SpreadPlacement> placements, SpreadRef spread) {
  for (const SpreadPlacement& p : placements)
    if (p.spread == spread) return &p;
  return nullptr;
}

std::optional<Rect> page_canvas_bounds(std::span<const SpreadPlacement> placements, const Document& doc,
                                       std::size_t page_index) {
  std::size_t first = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    const std::vector<Page>& pages = doc.spreads[s]->pages;
    if (page_index >= first + pages.size()) {
      first += pages.size();
      continue;
    }
    const Page& page = pages[page_index - first];
    const SpreadPlacement* p = find_placement(placements, SpreadRef{SpreadList::Doc, s});
    const Affine m = p ? p->transform : Affine{};
    return bounds_of_corners(m, page.x, 0, page.x + page.width, page.height);
  }
  return std::nullopt;
}

json::Value spread_ref_to_json(SpreadRef spread) {
  json::Object o;
  o.insert_or_assign("kind", spread.kind == SpreadList::Parent ? "parent" : "doc");
  o.insert_or_assign("index", static_cast<std::uint64_t>(spread.index));
  return json::Value(std::move(o));
}

}  // namespace pm
