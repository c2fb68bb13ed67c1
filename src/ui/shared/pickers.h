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

// The hover text of a fill or stroke chip: "Fill: Black", in French
// "Fond : Black" (the swatch's own name as it is).
std::string swatch_chip_hover(bool french, bool fill, std::string_view swatch);

// The swatch picker: at least 200 points wide, scrolling beyond 320, one
// row per swatch of the document in its order (a chip and the name, the
// current one highlighted). A click on a name stores it in `chosen` and
// closes the popup; a click on the chip does nothing.
void show_swatch_picker_list(const Document& doc, std::string_view current,
                             std::optional<std::string>& chosen);
// The same, answering the name clicked.
std::optional<std::string> swatch_picker_menu(const Document& doc, std::string_view current);
// The status bar's page list: one button per page label (section numbering,
// or the plain number with absolute numbering), scrolling beyond 300
// points; a click shows that page and closes the popup.
void show_page_jump_list(UiApp& app, std::size_t page_count);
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
// The pickers that run their command themselves; without a current swatch
// none is marked in the list.
void stroke_swatch_picker(UiApp& app, std::string_view salt,
                          std::string_view current);  // object.stroke swatch
void stroke_gap_swatch_picker(UiApp& app, std::string_view salt,
                              std::string_view current);  // object.stroke gapSwatch
void char_fill_picker(UiApp& app, std::string_view salt,
                      std::optional<std::string> current);  // type.char fill
// type.char {prefix}Color: "underline" or "strikethrough".
void char_color_picker(UiApp& app, std::string_view salt, std::optional<std::string> current,
                       std::string_view prefix);

// The stroke types of the quick menu: label, value.
struct NamedValue {
  std::string_view label;
  std::string_view value;
};
extern const std::array<NamedValue, 7> kQuickStrokeTypes;
// {"type": {"kind": value}}, with the pattern [12, 4] for "dashed".
json::Value quick_stroke_type_args(std::string_view kind);
void stroke_type_menu(UiApp& app, std::string_view current_kind);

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
