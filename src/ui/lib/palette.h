#pragma once
// The interface colours of one theme, and the palette kept in the
// toolkit's memory under one fixed id, where every widget reads it.

#include <imgui.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pm {

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// Palette slots that widgets read by name.
namespace palette_slot {
inline constexpr std::size_t panel_fill = 1;
inline constexpr std::size_t field_fill = 3;
inline constexpr std::size_t swatch_frame = 4;
inline constexpr std::size_t text = 6;
inline constexpr std::size_t text_strong = 7;
inline constexpr std::size_t text_muted = 8;
inline constexpr std::size_t text_disabled = 9;
inline constexpr std::size_t icon = 10;
inline constexpr std::size_t hover_fill = 11;
inline constexpr std::size_t accent = 13;
inline constexpr std::size_t border = 22;
inline constexpr std::size_t selected_fill = 23;
inline constexpr std::size_t selected_border = 24;
inline constexpr std::size_t separator = 26;
}  // namespace palette_slot

inline constexpr std::size_t kPaletteColorCount = 31;

// The interface colours of one theme.
struct UiPalette {
  std::array<Rgba8, kPaletteColorCount> colors{};
  std::uint8_t corner_radius = 2;
  bool dark = true;

  const Rgba8& operator[](std::size_t slot) const { return colors[slot]; }
  friend bool operator==(const UiPalette&, const UiPalette&) = default;
};

}  // namespace pm

namespace pm::ui {

// The palette stored in the context; none when none was stored (callers then
// use the built-in dark colours).
std::optional<UiPalette> ui_palette(ImGuiContext& ctx);
// Stores (replaces) the context's palette.
void set_ui_palette(ImGuiContext& ctx, const UiPalette& palette);
// A palette slot as an ImGui colour.
ImU32 palette_color(const UiPalette& palette, std::size_t slot);

}  // namespace pm::ui
