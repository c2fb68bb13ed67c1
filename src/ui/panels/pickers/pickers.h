#pragma once
// Popup bodies and small pickers that several panels share: swatch lists,
// the stroke-type, corner, page-size, kerning and stylistic-set menus, the
// text style list and the style buttons. Each body draws inside an open popup; a choice runs its command
// through run_ui_command (or hands the choice back) and closes the popup.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"

namespace pm {

struct UiApp;
struct Document;

// One row per swatch of the document, in its order: a 14 × 14 chip and the
// name; answers the name clicked (the popup closes).
std::optional<std::string> swatch_picker_menu(const Document& doc, std::string_view current);
// The swatch drop-down button (30 × 18) over the document's swatches;
// answers the swatch picked this frame. `on_button` runs right after the
// button is laid out.
std::optional<std::string> document_swatch_dropdown(const Document& doc, std::string_view id,
                                                    std::string_view current,
                                                    const std::function<void()>& on_button = {});
// A chip (width × height) of the named swatch with a chevron whose popup is
// swatch_picker_menu; answers the swatch picked this frame. Nothing is
// drawn without an active document.
std::optional<std::string> swatch_chip_picker(UiApp& app, std::string_view salt, std::string_view current,
                                              float width = 30, float height = 18);
// The pickers that run their command themselves.
void stroke_swatch_picker(UiApp& app, std::string_view salt,
                          std::string_view current);  // object.stroke swatch
void gap_swatch_picker(UiApp& app, std::string_view salt,
                       std::string_view current);  // object.stroke gapSwatch
void text_fill_swatch_picker(UiApp& app, std::string_view salt, std::optional<std::string> current);
void text_decoration_color_picker(UiApp& app, std::string_view salt, std::optional<std::string> current,
                                  std::string_view key);

// The stroke types of the quick menu: label, value.
struct NamedValue {
  std::string_view label;
  std::string_view value;
};
extern const std::array<NamedValue, 7> kQuickStrokeTypes;
// {"type": {"kind": value}}, with the pattern [12, 4] for "dashed".
json::Value quick_stroke_type_args(std::string_view kind);
void quick_stroke_type_menu(UiApp& app, std::string_view current_kind);

extern const std::array<NamedValue, 6> kCornerShapeRows;  // "None", "Fancy", … with their names
// {"shape": name, "size": size above 0, else 12}
json::Value corner_shape_args(std::string_view shape, double current_size);
void corner_shape_menu(UiApp& app, std::uint8_t current_shape, double current_size);

// Answers the width and height of the preset picked.
std::optional<std::pair<double, double>> page_size_menu(double width, double height);
void kerning_menu(UiApp& app, std::string_view current_label);

// {"stylisticSets": every set on once `flipped` has flipped, ascending}
json::Value stylistic_sets_args(std::uint32_t mask, std::uint32_t flipped);
void stylistic_sets_menu(UiApp& app, const std::vector<std::string>& features);

// One selectable row per name (built-in names translated); answers the name
// clicked.
std::optional<std::string> style_picker_menu(float width, std::span<const std::string> names,
                                             std::string_view current);
// The new-style, clear-overrides and styles-panel buttons of the text style
// section.
void style_panel_buttons(UiApp& app, std::uint8_t tab, std::string_view current);

}  // namespace pm
