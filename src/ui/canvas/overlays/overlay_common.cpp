#include "ui/canvas/overlays/overlay_common.h"

#include <algorithm>
#include <cmath>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "ui/canvas/polylines.h"

namespace pm::overlay {

double OverlayView::zoom() const { return std::sqrt(std::abs(layout_to_screen.determinant())); }

ImVec2 OverlayView::to_screen(Point p) const {
  Point q = layout_to_screen.apply(p);
  return {static_cast<float>(q.x), static_cast<float>(q.y)};
}

ImVec4 OverlayView::rect_to_screen(const Rect& r) const {
  Rect box = transformed_box(layout_to_screen, r);
  return {static_cast<float>(box.x0), static_cast<float>(box.y0), static_cast<float>(box.x1),
          static_cast<float>(box.y1)};
}

bool OverlayView::meets_visible(const ImVec4& box) const {
  return box.z >= visible.x && box.x <= visible.z && box.w >= visible.y && box.y <= visible.w;
}

OverlayOptions overlay_options(const UiState& state, bool flattener_preview) {
  OverlayOptions o;
  o.screenMode = state.screenMode;
  o.guides = state.guides;
  o.baselineGrid = state.baselineGrid;
  o.frameEdges = state.frameEdges;
  o.taggedFrames = state.taggedFrames;
  o.hiddenCharacters = state.hiddenCharacters;
  o.dynamicSpelling = state.dynamicSpelling;
  o.flattenerPreview = flattener_preview;
  return o;
}

bool marks_shown(const OverlayOptions& options) {
  return options.screenMode != ScreenMode::Preview && options.screenMode != ScreenMode::Presentation;
}

CanvasColor at_percent(const std::array<std::uint8_t, 3>& rgb, double percent) {
  return color_at(opaque(rgb), percent / 100.0);
}

const Layer* find_layer(const Document& doc, Id layer) {
  for (const Layer& l : doc.layers)
    if (l.id == layer) return &l;
  return nullptr;
}

CanvasColor layer_overlay_color(const Document& doc, Id layer) {
  if (const Layer* l = find_layer(doc, layer)) return opaque(l->color);
  return {79, 153, 255, 255};
}

void stroke_polyline(ImDrawList& list, const ScreenPolyline& points, ImU32 color, float width) {
  if (points.size() < 2) return;
  list.AddPolyline(points.data(), static_cast<int>(points.size()), color, ImDrawFlags_None, width);
}

void stroke_segment(ImDrawList& list, ImVec2 a, ImVec2 b, ImU32 color, float width) {
  ImVec2 pts[2] = {a, b};
  list.AddPolyline(pts, 2, color, ImDrawFlags_None, width);
}

void stroke_rect_centred(ImDrawList& list, ImVec2 min, ImVec2 max, ImU32 color, float width) {
  ImVec2 pts[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  list.AddPolyline(pts, 4, color, ImDrawFlags_Closed, width);
}

void stroke_rect_inside(ImDrawList& list, ImVec2 min, ImVec2 max, ImU32 color, float width) {
  float h = width / 2;
  stroke_rect_centred(list, {min.x + h, min.y + h}, {max.x - h, max.y - h}, color, width);
}

void dashed_segment(ImDrawList& list, ImVec2 a, ImVec2 b, ImU32 color, float width, float dash, float gap) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0) || !(dash > 0) || !std::isfinite(length)) return;
  float ux = dx / length, uy = dy / length;
  // Far more dashes than a screen can show are not worth drawing.
  const float period = dash + std::max(gap, 0.0f);
  if (length / period > 100000) return;
  for (float t = 0; t < length; t += period) {
    float e = std::min(t + dash, length);
    stroke_segment(list, {a.x + ux * t, a.y + uy * t}, {a.x + ux * e, a.y + uy * e}, color, width);
  }
}

std::optional<Affine> item_parent_transform(const Document& doc, std::span<const SpreadPlacement> placements,
                                            Id item) {
  std::optional<ItemLocation> loc = find_item_location(doc, item);
  if (!loc) return std::nullopt;
  Affine placement;
  // The canvas places spreads in their order: the spread's own slot is
  // tried first, so that the thread lines of a long story do not search
  // every placement for each frame.
  const SpreadRef ref{loc->list, loc->spread};
  if (loc->spread < placements.size() && placements[loc->spread].spread == ref)
    placement = placements[loc->spread].transform;
  else if (const SpreadPlacement* p = find_placement(placements, ref))
    placement = p->transform;
  return affine_multiply(placement, item_world_transform(doc, *loc));
}

std::vector<ScreenPolyline> item_screen_outline(const Item& item, const OverlayView& view,
                                                const Affine& parent_transform) {
  // The whole chain goes into the item-to-canvas transform of a unit
  // mapping, so the flattening tolerance lands at a quarter of a screen point.
  CanvasScreenMapping unit;
  std::vector<ScreenPolyline> lines =
      item_screen_polylines(item, unit, affine_multiply(view.layout_to_screen, parent_transform));
  // A closed subpath's last side already returns to its start, and the close
  // repeats it: one closing point is enough.
  for (ScreenPolyline& line : lines) {
    const std::size_t n = line.size();
    if (n >= 3 && line[n - 1].x == line[n - 2].x && line[n - 1].y == line[n - 2].y &&
        line[n - 1].x == line[0].x && line[n - 1].y == line[0].y)
      line.pop_back();
  }
  return lines;
}

Rect transformed_box(const Affine& m, const Rect& r) {
  Point c[4] = {m.apply({r.x0, r.y0}), m.apply({r.x1, r.y0}), m.apply({r.x1, r.y1}), m.apply({r.x0, r.y1})};
  Rect box{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Point& p : c) {
    box.x0 = std::min(box.x0, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x);
    box.y1 = std::max(box.y1, p.y);
  }
  return box;
}

bool item_visible(const Item& item, const OverlayView& view, const Affine& to_layout) {
  Rect b = item_bounds(item);
  // Marks reach a few screen points past the bounds (ports, handles, text marks).
  ImVec4 s = view.rect_to_screen(transformed_box(to_layout, b));
  const float slack = 48;
  return view.meets_visible({s.x - slack, s.y - slack, s.z + slack, s.w + slack});
}

}  // namespace pm::overlay
