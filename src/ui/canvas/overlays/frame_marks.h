#pragma once
// Frame edges: thin outlines of the page items in their layer's colour, the
// cross of empty graphic frames, dashed outlines of the items a page takes
// from its parent spread, and thick outlines of tagged frames.

#include <imgui.h>

#include <vector>

#include "ui/canvas/overlays/overlay_common.h"

namespace pm::overlay {

// Every placed spread's marks, when frame edges are shown. Items whose
// bounds miss the visible area are skipped.
void draw_frame_marks(ImDrawList& list, const Document& doc, std::span<const SpreadPlacement> placements,
                      const OverlayView& view, const OverlayOptions& options);

// One item (a group: its members) with `to_layout` taking the item's
// parent to layout points.
void draw_frame_edge(ImDrawList& list, const OverlayView& view, const std::vector<Layer>& layers,
                     const Item& item, const Affine& to_layout);
void draw_tag_outline(const std::vector<XmlTag>& tags, const OverlayView& view, const Affine& to_layout,
                      ImDrawList& list, const Item& item);

}  // namespace pm::overlay
