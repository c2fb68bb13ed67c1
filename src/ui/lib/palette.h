#pragma once
// The interface palette kept in the toolkit's memory under one fixed id.

#include <imgui.h>

#include <optional>

#include "ui/app_state.h"

namespace pm::ui {

// The palette stored in the context; none when none was stored (callers then
// use the built-in dark colours).
std::optional<UiPalette> ui_palette(ImGuiContext& ctx);
// Stores (replaces) the context's palette.
void set_ui_palette(ImGuiContext& ctx, const UiPalette& palette);
// A palette slot as an ImGui colour.
ImU32 palette_color(const UiPalette& palette, std::size_t slot);

}  // namespace pm::ui
