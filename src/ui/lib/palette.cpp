#include "ui/lib/palette.h"

#include "ui/lib/toolkit.h"

namespace pm::ui {

namespace {
const ImGuiID kPaletteId = global_id("pressmere.ui.palette");
}

std::optional<UiPalette> ui_palette(ImGuiContext& ctx) { return memory_get_temp<UiPalette>(ctx, kPaletteId); }

void set_ui_palette(ImGuiContext& ctx, const UiPalette& palette) {
  memory_insert_temp(ctx, kPaletteId, palette);
}

ImU32 palette_color(const UiPalette& palette, std::size_t slot) {
  if (slot >= palette.colors.size()) return IM_COL32(255, 0, 255, 255);
  const Rgba8& c = palette.colors[slot];
  return IM_COL32(c.r, c.g, c.b, c.a);
}

}  // namespace pm::ui
