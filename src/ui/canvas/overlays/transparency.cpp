#include "ui/canvas/overlays/transparency.h"

#include <algorithm>
#include <cmath>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"

namespace pm::overlay {

double transparency_margin(const Item& item) {
  const Effects& e = item.effects;
  double m = 0;
  if (e.dropShadow.on)
    m = std::max(m, 1 + std::abs(e.dropShadow.distance) + 1.6 * std::abs(e.dropShadow.size));
  if (e.outerGlow.on) m = std::max(m, 1 + 1.6 * std::abs(e.outerGlow.size));
  return m;
}

void draw_transparency_highlight(ImDrawList& list, const Document& doc,
                                 std::span<const SpreadPlacement> placements, const OverlayView& view,
                                 const OverlayOptions& options) {
  if (!marks_shown(options) || !options.flattenerPreview) return;
  const ImU32 fill = to_imgui({99, 13, 13, 110});
  for (const SpreadPlacement& placement : placements) {
    const auto& spreads = spread_list(doc, placement.spread.kind);
    if (placement.spread.index >= spreads.size()) continue;
    for (const Shared<Item>& item : spreads[placement.spread.index]->items) {
      if (item->hidden || !item_uses_transparency(*item)) continue;
      Rect b = item_bounds(*item);
      const double m = transparency_margin(*item);
      b = {b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m};
      ImVec4 s = view.rect_to_screen(transformed_box(placement.transform, b));
      if (!view.meets_visible(s)) continue;
      list.AddRectFilled({s.x, s.y}, {s.z, s.w}, fill);
    }
  }
}

}  // namespace pm::overlay
