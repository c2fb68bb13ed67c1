#include "ui/canvas/canvas_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "ui/shared/panel_pieces.h"

namespace pm::canvas {

namespace {

constexpr std::uint64_t kSecondPaneBit = std::uint64_t{1} << 63;

const DocSlot* active_slot(const UiApp& app) {
  const auto index = active_document_index(app);
  return index ? &app.engine.docs[*index] : nullptr;
}

Point view_centre(const CanvasViewRecord& v, const ScreenRect& r) {
  return {r.width * 0.5 / v.zoom + v.x, r.height * 0.5 / v.zoom + v.y};
}

std::optional<std::size_t> nearest_by(const CanvasViewRecord* view, const std::optional<ScreenRect>& rect,
                                      std::span<const SpreadPlacement> placements) {
  if (placements.empty() || view == nullptr || !rect) return std::nullopt;
  const double cy = rect->height * 0.5 / view->zoom + view->y;
  std::size_t best = 0;
  double best_distance = std::abs((placements[0].bounds.y0 + placements[0].bounds.y1) * 0.5 - cy);
  for (std::size_t i = 1; i < placements.size(); ++i) {
    const double d = std::abs((placements[i].bounds.y0 + placements[i].bounds.y1) * 0.5 - cy);
    if (d < best_distance) best = i, best_distance = d;
  }
  return best;
}

void include(std::optional<Rect>& acc, const Rect& r) {
  if (!acc) {
    acc = r;
    return;
  }
  acc->x0 = std::min(acc->x0, r.x0);
  acc->y0 = std::min(acc->y0, r.y0);
  acc->x1 = std::max(acc->x1, r.x1);
  acc->y1 = std::max(acc->y1, r.y1);
}

Rect mapped_rect(const Affine& m, const Rect& r) {
  std::optional<Rect> out;
  for (Point p : {Point{r.x0, r.y0}, Point{r.x1, r.y0}, Point{r.x0, r.y1}, Point{r.x1, r.y1}}) {
    const Point q = m.apply(p);
    include(out, Rect{q.x, q.y, q.x, q.y});
  }
  return *out;
}

// The index in the spread of the page under x (spread coordinates).
std::optional<std::size_t> page_under_x(const Spread& spread, double x) {
  for (std::size_t i = 0; i < spread.pages.size(); ++i)
    if (x >= spread.pages[i].x && x <= spread.pages[i].x + spread.pages[i].width) return i;
  return std::nullopt;
}

std::optional<std::pair<double, double>> number_pair(const json::Value* v) {
  if (v == nullptr || !v->is_array() || v->as_array().size() < 2) return std::nullopt;
  const auto& a = v->as_array();
  return std::pair{a[0].is_number() ? a[0].as_f64() : 0.0, a[1].is_number() ? a[1].as_f64() : 0.0};
}

}  // namespace

bool store_view(CanvasViewRecord& view, double x, double y, double zoom) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(zoom)) return false;
  if (std::abs(x) > kMaxViewCoordinate || std::abs(y) > kMaxViewCoordinate) return false;
  if (zoom < kMinZoom || zoom > kMaxZoom) return false;
  view.x = x;
  view.y = y;
  view.zoom = zoom;
  return true;
}

std::optional<std::uint64_t> active_view_key(const UiApp& app) {
  const DocSlot* slot = active_slot(app);
  if (slot == nullptr) return std::nullopt;
  return app.current_pane == 1 ? slot->uid | kSecondPaneBit : slot->uid;
}

CanvasViewRecord* canvas_view_mut(UiApp& app) {
  const auto key = active_view_key(app);
  return key ? &app.canvas_views[*key] : nullptr;
}

CanvasViewRecord* active_canvas_view(UiApp& app) {
  const auto key = active_view_key(app);
  if (!key) return nullptr;
  auto it = app.canvas_views.find(*key);
  return it == app.canvas_views.end() ? nullptr : &it->second;
}

CanvasLayout canvas_layout(const UiApp& app) { return *shared_canvas_layout(app); }

std::shared_ptr<const CanvasLayout> shared_canvas_layout(const UiApp& app) {
  const DocSlot* slot = active_slot(app);
  if (slot == nullptr || !slot->document) return std::make_shared<const CanvasLayout>();
  return shared_layout(slot->document, slot->show_parents);
}

ViewTransform view_transform_for(const CanvasViewRecord& view, const ScreenRect& rect) {
  ViewTransform t;
  t.origin_x = view.x;
  t.origin_y = view.y;
  t.zoom = view.zoom;
  t.screen_min_x = float(rect.x);
  t.screen_min_y = float(rect.y);
  t.pivot_x = float(rect.x + rect.width * 0.5);
  t.pivot_y = float(rect.y + rect.height * 0.5);
  t.rotation = std::uint8_t(view.rotation % 4);
  return t;
}

Rect visible_layout_rect(const ViewTransform& t, const ScreenRect& rect) {
  std::optional<Rect> out;
  for (auto [x, y] :
       {std::pair{rect.x, rect.y}, std::pair{rect.x + rect.width, rect.y},
        std::pair{rect.x, rect.y + rect.height}, std::pair{rect.x + rect.width, rect.y + rect.height}}) {
    const Point p = view_to_layout(t, float(x), float(y));
    include(out, Rect{p.x, p.y, p.x, p.y});
  }
  return *out;
}

void fit_view(UiApp& app, const ScreenRect& r, std::string_view target) {
  const DocSlot* slot = active_slot(app);
  if (slot == nullptr || !slot->document) return;
  const Document& doc = *slot->document;
  const std::shared_ptr<const CanvasLayout> layout_held = shared_canvas_layout(app);
  const CanvasLayout& layout = *layout_held;
  if (layout.placements.empty()) return;
  CanvasViewRecord* existing = canvas::active_canvas_view(app);
  // The view a new document gets looks at no spread of its own yet: it
  // opens on the first one, not on whichever the default origin is near.
  const bool placed = existing != nullptr && !(*existing == CanvasViewRecord{});
  const std::size_t nearest =
      nearest_by(placed ? existing : nullptr, app.canvas_rect, layout.placements).value_or(0);
  const SpreadPlacement& placement = layout.placements[nearest];
  std::optional<Rect> box;
  if (target == "all") {
    for (const SpreadPlacement& p : layout.placements) include(box, p.bounds);
  } else if (target == "selection") {
    std::vector<Rect> rects;
    for (Id id : slot->selection.items) {
      const Shared<Item> item = item_by_id(doc, id);
      const std::optional<ItemLocation> where = find_item_location(doc, id);
      if (!item || !where) continue;
      const SpreadPlacement* p = find_placement(layout.placements, SpreadRef{where->list, where->spread});
      if (p) rects.push_back(mapped_rect(p->transform, item_bounds(*item)));
    }
    if (rects.empty()) return;
    const Rect first = rects.front();
    rects.erase(rects.begin());
    box = union_of_rects(first, std::move(rects));
    const double grow = std::max(box->width(), box->height()) * 0.05 + 1;
    *box = Rect{box->x0 - grow, box->y0 - grow, box->x1 + grow, box->y1 + grow};
  } else if (target == "page") {
    const double zoom = existing ? existing->zoom : 1.0;
    const double lx = r.width * 0.5 / zoom + (existing ? existing->x : 0.0);
    const double ly = (placement.bounds.y0 + placement.bounds.y1) * 0.5;
    const auto& list = placement.spread.kind == SpreadList::Parent ? doc.parents : doc.spreads;
    box = placement.bounds;
    if (placement.spread.index < list.size() && list[placement.spread.index]) {
      const Spread& spread = *list[placement.spread.index];
      const Point sp = canvas_to_spread_point(placement, lx, ly);
      if (!spread.pages.empty()) {
        const Page& page = spread.pages[page_under_x(spread, sp.x).value_or(0)];
        box = mapped_rect(placement.transform, Rect{page.x, 0, page.x + page.width, page.height});
      }
    }
  } else {
    box = placement.bounds;
  }
  if (!box) return;
  const double zx = (r.width - 80) / box->width(), zy = (r.height - 80) / box->height();
  const bool okx = std::isfinite(zx), oky = std::isfinite(zy);
  if (!okx && !oky) return;
  const double zoom = std::clamp(okx && oky ? std::min(zx, zy) : okx ? zx : zy, kMinZoom, kMaxZoom);
  const double ox = (box->x0 + box->x1) * 0.5 - r.width * 0.5 / zoom;
  const double oy = (box->y0 + box->y1) * 0.5 - r.height * 0.5 / zoom;
  CanvasViewRecord* view = canvas::canvas_view_mut(app);
  if (store_view(*view, ox, oy, zoom)) view->fitted = true;
}

void zoom_at(UiApp& app, double x, double y, double factor) {
  if (!app.canvas_rect || !active_slot(app)) return;
  const ScreenRect& r = *app.canvas_rect;
  CanvasViewRecord& view = *canvas::canvas_view_mut(app);
  if (!std::isfinite(factor) || factor <= 0 || !std::isfinite(x) || !std::isfinite(y)) return;
  // The point as it would be on an unturned view.
  const ViewTransform t = view_transform_for(view, r);
  ImVec2 d = turn_vector(-int(t.rotation), ImVec2(float(x) - t.pivot_x, float(y) - t.pivot_y));
  const double qx = t.rotation ? double(t.pivot_x + d.x) : x, qy = t.rotation ? double(t.pivot_y + d.y) : y;
  const double old_zoom = view.zoom;
  const double zoom = std::clamp(old_zoom * factor, kMinZoom, kMaxZoom);
  (void)store_view(view, view.x + (qx - r.x) / old_zoom - (qx - r.x) / zoom,
                   view.y + (qy - r.y) / old_zoom - (qy - r.y) / zoom, zoom);
}

void set_zoom(UiApp& app, double zoom) {
  if (!app.canvas_rect) return;
  const ScreenRect& r = *app.canvas_rect;
  // A view made now starts at its default zoom: the factor is taken from
  // it, so the zoom asked for is the zoom set.
  const CanvasViewRecord* view = canvas::canvas_view_mut(app);
  if (view == nullptr) return;
  canvas::zoom_at(app, r.x + r.width * 0.5, r.y + r.height * 0.5, zoom / view->zoom);
}

void go_to_page(UiApp& app, std::size_t page) {
  const DocSlot* slot = active_slot(app);
  if (slot == nullptr || !slot->document || !app.canvas_rect) return;
  const ScreenRect r = *app.canvas_rect;
  if (r.width <= 0 || r.height <= 0) return;
  const CanvasLayout layout = layout_spreads(*slot->document, false);
  const std::optional<Rect> box = page_canvas_bounds(layout.placements, *slot->document, page);
  if (!box) return;
  CanvasViewRecord& view = *canvas::canvas_view_mut(app);
  (void)store_view(view, (box->x0 + box->x1) * 0.5 - r.width * 0.5 / view.zoom,
                   (box->y0 + box->y1) * 0.5 - r.height * 0.5 / view.zoom, view.zoom);
}

std::optional<ViewCentre> view_centre_page(UiApp& app) {
  const DocSlot* slot = active_slot(app);
  CanvasViewRecord* view = canvas::active_canvas_view(app);
  if (slot == nullptr || view == nullptr || !app.canvas_rect) return std::nullopt;
  const Document& doc = *slot->document;
  const std::shared_ptr<const CanvasLayout> layout_held = shared_canvas_layout(app);
  const CanvasLayout& layout = *layout_held;
  const auto nearest = nearest_by(view, app.canvas_rect, layout.placements);
  if (!nearest) return std::nullopt;
  const SpreadPlacement& p = layout.placements[*nearest];
  if (p.spread.kind == SpreadList::Parent || p.spread.index >= doc.spreads.size()) return ViewCentre{};
  const Point c = view_centre(*view, *app.canvas_rect);
  const Point sp = canvas_to_spread_point(p, c.x, c.y);
  std::size_t before = 0;
  for (std::size_t i = 0; i < p.spread.index; ++i)
    before += doc.spreads[i] ? doc.spreads[i]->pages.size() : 0;
  const Spread* spread = doc.spreads[p.spread.index].get();
  return ViewCentre{before + (spread ? page_under_x(*spread, sp.x).value_or(0) : 0), sp};
}

std::optional<std::size_t> visible_page(UiApp& app) {
  const std::optional<ViewCentre> centre = canvas::view_centre_page(app);
  if (!centre) return std::nullopt;
  return centre->page;
}

std::optional<std::size_t> nearest_spread_index(UiApp& app, std::span<const SpreadPlacement> placements) {
  if (placements.size() == 1) return 0;
  return nearest_by(canvas::active_canvas_view(app), app.canvas_rect, placements);
}

void canvas_zoom_pan(UiApp& app, PowerZoom& power_zoom, const json::Value& value) {
  if (!value.is_object() || !active_slot(app)) return;
  const auto at = number_pair(value.find("at"));
  if (const json::Value* pz = value.find("powerZoom"); pz && pz->is_string()) {
    const std::string_view phase = pz->as_string();
    if (phase == "start") {
      CanvasViewRecord* view = canvas::active_canvas_view(app);
      if (view && app.canvas_rect) {
        power_zoom.active = true;
        power_zoom.saved_zoom = view->zoom;
        power_zoom.anchor = at ? Point{at->first, at->second} : view_centre(*view, *app.canvas_rect);
        canvas::fit_view(app, *app.canvas_rect, "spread");
      }
    } else if (phase == "move") {
      if (power_zoom.active && at) power_zoom.anchor = Point{at->first, at->second};
    } else {
      const bool was_active = power_zoom.active;
      power_zoom.active = false;
      if (was_active && app.canvas_rect) {
        const Point a = at ? Point{at->first, at->second} : power_zoom.anchor;
        const ScreenRect& r = *app.canvas_rect;
        CanvasViewRecord& view = *canvas::canvas_view_mut(app);
        (void)store_view(view, a.x - r.width * 0.5 / power_zoom.saved_zoom,
                         a.y - r.height * 0.5 / power_zoom.saved_zoom, power_zoom.saved_zoom);
      }
    }
  }
  if (const json::Value* pan = value.find("pan"); pan && pan->is_array()) {
    const auto& a = pan->as_array();
    const double dx = !a.empty() && a[0].is_number() ? a[0].as_f64() : 0.0;
    const double dy = a.size() > 1 && a[1].is_number() ? a[1].as_f64() : 0.0;
    CanvasViewRecord& view = *canvas::canvas_view_mut(app);
    (void)store_view(view, view.x - dx / view.zoom, view.y - dy / view.zoom, view.zoom);
  }
  if (const auto zoom_at_point = number_pair(value.find("zoomAt"))) {
    CanvasViewRecord* view = canvas::active_canvas_view(app);
    if (view && app.canvas_rect) {
      const json::Value* f = value.find("factor");
      const double factor = f && f->is_number() ? f->as_f64() : 2.0;
      const ImVec2 s = view_to_screen(view_transform_for(*view, *app.canvas_rect), zoom_at_point->first,
                                      zoom_at_point->second);
      canvas::zoom_at(app, s.x, s.y, factor);
    }
  }
}

}  // namespace pm::canvas
