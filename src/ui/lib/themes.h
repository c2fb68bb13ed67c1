#pragma once
// The five interface colour themes: one fixed palette of 31 colours each,
// chosen by the interface state's "brightness".

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/json/value.h"
#include "ui/lib/brightness.h"
#include "ui/lib/palette.h"

namespace pm {

// Palette slots the canvas reads.
namespace canvas_slot {
inline constexpr std::size_t faint_fill = 2;
inline constexpr std::size_t ruler_marker = 8;
inline constexpr std::size_t scroll_thumb = 10;
inline constexpr std::size_t pasteboard = 16;
inline constexpr std::size_t ruler_fill = 17;
inline constexpr std::size_t ruler_ticks = 18;
inline constexpr std::size_t ruler_text = 25;
inline constexpr std::size_t tool_lines = 28;
inline constexpr std::size_t tool_label_fill = 29;
inline constexpr std::size_t tool_label_text = 30;
}  // namespace canvas_slot

// The theme's palette; a value outside the five themes gives Dark.
UiPalette palette_for_brightness(Brightness brightness);
// "dark", "light", "mediumdark"/"medium dark", "mediumlight"/"medium light",
// "highcontrast"/"high contrast" and "Kestrova (Dark)", ASCII case ignored.
std::optional<Brightness> parse_brightness(std::string_view name);
// "Dark" … "HighContrast".
json::Value brightness_to_json(Brightness brightness);

}  // namespace pm
