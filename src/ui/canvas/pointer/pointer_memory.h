#pragma once
// Identifiers of the canvas gesture state kept in the toolkit's per-context
// memory; the per-pane ones are seeded with the pane so the two panes of a
// split window keep separate gestures.

#include <imgui.h>

#include <cstdint>
#include <string_view>

#include "ui/lib/toolkit.h"

namespace pm::canvas {

inline constexpr std::string_view kGuideDragKey = "canvas_guide_drag";
inline constexpr std::string_view kPointerDownKey = "canvas_pointer_down";
inline constexpr std::string_view kLastClickKey = "canvas_last_click";
inline constexpr std::string_view kHoldKey = "canvas_hold";
inline constexpr std::string_view kHoveredKey = "canvas_hovered";

// The guide painter reads the drag line under "canvas_guide_drag" itself;
// the whole drag record lives beside it.
inline ImGuiID guide_drag_state_id() { return ui::ahash_str_seeded(ui::global_id(kGuideDragKey), "state"); }

inline ImGuiID pane_memory_id(std::string_view key, std::uint8_t pane) {
  const char p = static_cast<char>('0' + pane);
  return ui::ahash_str_seeded(ui::global_id(key), std::string_view(&p, 1));
}

}  // namespace pm::canvas
