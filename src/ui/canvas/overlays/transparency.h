#pragma once
// The flattener preview: a translucent red box over every page item that
// uses transparency, grown by the reach of its shadow or glow.

#include <imgui.h>

#include "ui/canvas/overlays/overlay_common.h"

namespace pm::overlay {

// How far the item's drop shadow or outer glow reaches past its bounds.
double transparency_margin(const Item& item);

void draw_transparency_highlight(ImDrawList& list, const Document& doc,
                                 std::span<const SpreadPlacement> placements, const OverlayView& view,
                                 const OverlayOptions& options);

}  // namespace pm::overlay
