#include "ui/canvas/overlays/frame_marks.h"

#include <algorithm>
#include <variant>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "ui/canvas/overlays/spread_reach.h"

namespace pm::overlay {

namespace {

constexpr std::array<std::uint8_t, 3> kLightBlue{173, 216, 230};

const Layer* layer_of(const std::vector<Layer>& layers, Id id) {
  for (const Layer& l : layers)
    if (l.id == id) return &l;
  return nullptr;
}

bool outline_wanted(const Item& item) {
  return item.stroke.swatch == "[None]" || item.stroke.weight <= 0 ||
         std::holds_alternative<TextFrame>(item.content) || std::holds_alternative<Graphic>(item.content);
}

void draw_parent_items(ImDrawList& list, const Document& doc, const Spread& spread, const Affine& placement,
                       const OverlayView& view) {
  const float hairline = view.hairline();
  for (const Page& page : spread.pages) {
    const std::optional<ParentPage> pp = parent_page_of(doc, page);
    if (!pp) continue;
    const Spread* parent = pp->parent->get();
    const std::size_t parent_page = pp->page;
    const Affine to_layout = affine_multiply(placement, Affine::translate(pp->dx, 0));
    for (const Shared<Item>& item : parent->items) {
      if (parent->pages.size() >= 2) {
        Rect b = item_bounds(*item);
        if (page_index_at_x(*parent, (b.x0 + b.x1) / 2) != parent_page) continue;
      }
      if (std::find(page.overridden.begin(), page.overridden.end(), item->id) != page.overridden.end())
        continue;
      if (!item_visible(*item, view, to_layout)) continue;
      const Layer* layer = layer_of(doc.layers, item->layer);
      ImU32 color = to_imgui(layer ? at_percent(layer->color, 80) : at_percent(kLightBlue, 80));
      for (const ScreenPolyline& line : item_screen_outline(*item, view, to_layout))
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
          dashed_segment(list, line[i], line[i + 1], color, hairline, 2, 2);
    }
  }
}

}  // namespace

void draw_frame_edge(ImDrawList& list, const OverlayView& view, const std::vector<Layer>& layers,
                     const Item& item, const Affine& to_layout) {
  if (item.hidden) return;
  const Layer* layer = layer_of(layers, item.layer);
  if (layer != nullptr && !layer->visible) return;
  if (!item_visible(item, view, to_layout)) return;
  if (const auto* group = std::get_if<Group>(&item.content)) {
    const Affine inner = affine_multiply(to_layout, item.xf);
    for (const Shared<Item>& member : group->items) draw_frame_edge(list, view, layers, *member, inner);
    return;
  }
  const ImU32 color = to_imgui(layer ? at_percent(layer->color, 75) : at_percent(kLightBlue, 75));
  const float hairline = view.hairline();
  if (outline_wanted(item))
    for (const ScreenPolyline& line : item_screen_outline(item, view, to_layout))
      stroke_polyline(list, line, color, hairline);
  if (std::holds_alternative<Unassigned>(item.content) && item.objectStyle == "[Basic Graphics Frame]") {
    if (std::optional<Rect> b = path_bounds(item.path)) {
      const Affine m = affine_multiply(view.layout_to_screen, affine_multiply(to_layout, item.xf));
      auto at = [&](double x, double y) {
        Point p = m.apply({x, y});
        return ImVec2{float(p.x), float(p.y)};
      };
      stroke_segment(list, at(b->x0, b->y0), at(b->x1, b->y1), color, hairline);
      stroke_segment(list, at(b->x1, b->y0), at(b->x0, b->y1), color, hairline);
    }
  }
}

void draw_tag_outline(const std::vector<XmlTag>& tags, const OverlayView& view, const Affine& to_layout,
                      ImDrawList& list, const Item& item) {
  if (!item_visible(item, view, to_layout)) return;
  if (!item.xmlTag.empty()) {
    auto tag = std::find_if(tags.begin(), tags.end(), [&](const XmlTag& t) { return t.name == item.xmlTag; });
    if (tag != tags.end()) {
      const ImU32 color = to_imgui(opaque(tag->color));
      for (const ScreenPolyline& line : item_screen_outline(item, view, to_layout))
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
          stroke_segment(list, line[i], line[i + 1], color, 2.5f);
    }
  }
  if (const auto* group = std::get_if<Group>(&item.content)) {
    const Affine inner = affine_multiply(to_layout, item.xf);
    for (const Shared<Item>& member : group->items) draw_tag_outline(tags, view, inner, list, *member);
  }
}

void draw_frame_marks(ImDrawList& list, const Document& doc, std::span<const SpreadPlacement> placements,
                      const OverlayView& view, const OverlayOptions& options) {
  if (!marks_shown(options) || !options.frameEdges) return;
  const SpreadCulling culling(doc, view, true);
  for (const SpreadPlacement& placement : culling.near_view(placements)) {
    const auto& spreads = spread_list(doc, placement.spread.kind);
    if (placement.spread.index >= spreads.size()) continue;
    // Off screen: nothing of it would show, and its items are not looked at.
    if (!culling.in_view(placement)) continue;
    const Spread& spread = *spreads[placement.spread.index];
    if (placement.spread.kind == SpreadList::Doc)
      draw_parent_items(list, doc, spread, placement.transform, view);
    for (const Shared<Item>& item : spread.items)
      draw_frame_edge(list, view, doc.layers, *item, placement.transform);
    if (options.taggedFrames)
      for (const Shared<Item>& item : spread.items)
        draw_tag_outline(doc.xml.tags, view, placement.transform, list, *item);
  }
}

}  // namespace pm::overlay
