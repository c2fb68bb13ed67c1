#pragma once
// The non-printing layout marks over the pages: bleed boxes, baseline grids,
// margin boxes, column edges, ruler guides and the line of a guide being
// dragged.

#include <imgui.h>

#include <optional>

#include "ui/canvas/overlays/overlay_common.h"

namespace pm::overlay {

// A ruler guide being dragged: the pointer in screen points.
struct GuideDragLine {
  ImVec2 pointer{};
  bool vertical = false;
};

// Draws the marks of every placed spread, then the drag line across the
// canvas rectangle. Nothing in preview and presentation; only the drag line
// while guides are off. Marks wholly outside the visible area are skipped.
void draw_layout_guides(ImDrawList& list, const Document& doc, const CanvasLayout& layout,
                        const OverlayView& view, const OverlayOptions& options,
                        const std::optional<GuideDragLine>& drag);

}  // namespace pm::overlay
