#pragma once
// The interface's text styles and widget colours: `apply_ui_style` stores
// the palette in the toolkit's memory and turns it into the toolkit's
// style (the dark or light base, then the palette's colours); the text
// styles name a size and a font family each.

#include <imgui.h>

#include <span>
#include <string_view>

#include "ui/lib/fonts.h"
#include "ui/lib/palette.h"

namespace pm::ui {

enum class TextStyle : std::uint8_t { Small, Body, Button, Heading, Monospace };

struct TextStyleSpec {
  TextStyle style;
  float size;  // points
  std::string_view family;
};
// small 10, body 11, button 11 (proportional), heading 15 ("semibold"),
// monospace 11.5 ("mono").
std::span<const TextStyleSpec> ui_text_styles();
ResolvedFont text_style_font(ImGuiContext& ctx, TextStyle style);
// The "semibold" family at a size: bold texts of dialogs and icon labels.
ResolvedFont semibold_font_id(ImGuiContext& ctx, float size);

// The palette colours the style reads, by role.
struct StyleColors {
  Rgba8 panelFill, faintFill, fieldFill, border, text, selectionStroke, hoverFill, pressFill, link,
      selectionFill, widgetBorder;
};
StyleColors style_colors(const UiPalette& palette);

// Stores the palette (read back with ui_palette) and installs the colours,
// corner radii, outlines and text styles.
void apply_ui_style(ImGuiContext& ctx, const UiPalette& palette);

}  // namespace pm::ui
