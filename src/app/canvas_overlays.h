#pragma once
// The canvas's non-printing marks and selection overlay, hooked into the
// window's canvas: layout guides, frame edges, hidden characters, the
// transparency highlight and spelling marks (not in preview), then the
// selection with its inverse-video text and blinking caret.

#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/canvas/canvas_frame.h"
#include "ui/canvas/overlays/overlay_common.h"
#include "ui/canvas/overlays/text_marks.h"

namespace pm::app {

struct CanvasOverlayServices {
  // The texture of the inverse-video selection from premultiplied RGBA
  // pixels, and its release; empty: no inverse video.
  std::function<ImTextureID(std::uint32_t, std::uint32_t, const std::vector<std::uint8_t>&)> load_texture;
  std::function<void(ImTextureID)> release_texture;
  // Asks for a frame after the delay (the caret's blink).
  std::function<void(std::chrono::milliseconds)> repaint_after;
  // The word check behind the spelling marks; none: no marks.
  std::shared_ptr<const overlay::SpellChecker> spelling;
  // Asks for a frame after the delay that changes the rectangle alone (the
  // caret's blink); empty: `repaint_after` serves.
  std::function<void(std::chrono::milliseconds, ImVec4)> repaint_rect_after;
};

// The overlay view of one canvas frame: its layout-to-screen mapping, the
// page-view area as the visible region and the pixels per point.
overlay::OverlayView overlay_view_for(const canvas::CanvasFrame& frame);

// Sets the host's `marks` and `selection` hooks.
void install_canvas_overlays(canvas::CanvasHost& host, CanvasOverlayServices services);

// Textures of the current OpenGL context for the inverse-video selection:
// nearest sampling, clamped edges; the pixels are made straight first.
ImTextureID load_inverse_selection_texture(std::uint32_t width, std::uint32_t height,
                                           const std::vector<std::uint8_t>& premultiplied_rgba);
void release_inverse_selection_texture(ImTextureID texture);

}  // namespace pm::app
