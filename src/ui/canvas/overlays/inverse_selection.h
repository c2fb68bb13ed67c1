#pragma once
// Selected story text in inverse video: black bars with the selected glyphs
// in the complement of their colour, rasterised on the CPU into one texture
// covering the visible part of the selection, rebuilt only when its key
// changes.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "compose/composed.h"
#include "doc/edit/selection.h"
#include "images/pixmap.h"
#include "ui/canvas/overlays/overlay_common.h"

namespace pm::overlay {

struct HighlightFrame {
  std::size_t frame = 0;  // index in the composed story
  Affine text_to_layout;
  std::vector<std::array<Point, 4>> bars;  // (x0, top), (x1, top), (x1, bottom), (x0, bottom)
  std::vector<std::pair<std::size_t, std::size_t>> glyphs;  // (line, cluster)
};

// The bars and glyphs of the range [start, end) in every frame that shows
// part of it, in thread order.
std::vector<HighlightFrame> collect_highlight(const Document& doc,
                                              std::span<const SpreadPlacement> placements,
                                              const ComposedStory& story, std::uint64_t start,
                                              std::uint64_t end);

// Bars in black, then glyphs in their complementary colour, through
// `layout_to_pixels`; premultiplied RGBA.
Pixmap render_inverse_selection(const Document& doc, const ComposedStory& story,
                                const std::vector<HighlightFrame>& frames, const Affine& layout_to_pixels,
                                std::uint32_t width, std::uint32_t height);

// What survives between frames, and how textures are made: the loader takes
// premultiplied RGBA pixels and answers the texture "inverse_selection"
// (nearest sampling, clamped edges); the releaser lets the old one go.
struct InverseSelectionContext {
  std::function<ImTextureID(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba)>
      load;
  std::function<void(ImTextureID)> release;
  // Identity of what is shown: the document slot, its revision and its
  // shared document value.
  std::uint64_t slot_uid = 0;
  std::uint64_t revision = 0;
  const void* document_identity = nullptr;

  std::uint64_t key = 0;  // of the texture on display
  ImTextureID texture = nullptr;
  std::uint64_t renders = 0;  // how many textures were made, for tests
};

// The interface's context, in the toolkit's memory under "inverse_sel_tex"
// (one per pane: pass the pane's own key).
std::shared_ptr<InverseSelectionContext> inverse_selection_context(
    ImGuiContext& ctx, std::string_view pane_key = "inverse_sel_tex");

// Paints the highlight of the text selection's range; nothing for an empty
// range or a part wholly outside the visible area.
void paint_inverse_selection(ImDrawList& list, const Document& doc,
                             std::span<const SpreadPlacement> placements, const OverlayView& view,
                             const ComposedStory& story, const TextSelection& selection,
                             InverseSelectionContext& context);

}  // namespace pm::overlay
