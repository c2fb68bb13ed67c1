#pragma once
// The properties panel, the dock's default tab: every frame it looks at the
// active document and its selection, titles itself after what is selected
// and draws the sections that fit, in a fixed order (the document's setup
// when nothing is selected). It changes documents only through
// run_ui_command and keeps nothing between frames but the interface state
// and the toolkit's widget memory.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "ui/shared/control_strip.h"

namespace pm {

struct UiApp;

void show_properties_panel(UiApp& app);

// The panel's English title for the selection: "Characters" with a text
// selection, "No Selection", "Multiple Objects", or the first item's kind.
std::string_view properties_panel_title(bool text_selection, const std::optional<SelectionSummary>& summary);

// ------------------------------------------------------------ Transform

struct TransformValues {
  double x = 0, y = 0, width = 0, height = 0;
};
// X and Y of the reference point (0 to 8, row by row) on the box, W and H.
TransformValues transform_values(const SelectionSummary& summary, std::uint8_t ref);
// The largest width or height the W and H fields take, in points.
inline constexpr double kMaxObjectSize = 1'000'000;
// The status line's message for a W or H the field refused (English, or
// French with `french`).
std::string refused_size_message(bool french, bool height);
void show_transform_section(UiApp& app, const SelectionSummary& summary);

// --------------------------------------------------------- other sections

void show_text_fill_stroke_rows(UiApp& app, const json::Value& attrs);
void show_text_frame_rows(UiApp& app);
void show_frame_fitting_row(UiApp& app);

struct QuickActionWidths {
  float full = 0;
  float half = 0;
};
QuickActionWidths quick_action_widths(float available);
void show_text_quick_actions(UiApp& app);
void show_object_quick_actions(UiApp& app, const SelectionSummary& summary);

// The opacity field's value: the opacity in percent, rounded half away from 0.
double opacity_percent(double opacity);
void show_fill_stroke_section(UiApp& app, const SelectionSummary& summary);
// What the text style box shows for the attributes at the selection: the
// current style's name (built-in names in the language), with "+" on the
// paragraph tab when the text has overrides.
std::string text_style_shown_name(const json::Value& attrs, std::uint8_t tab, bool french);
void show_text_style_section(UiApp& app);

// "Metrics", "Optical", "0" or a manual value's number.
std::string kerning_label(const json::Value* chars);
void show_character_section(UiApp& app);

void show_document_section(UiApp& app);

void show_paragraph_align_row(UiApp& app);
void show_list_type_row(UiApp& app, std::string_view list_type);
// The "Options" button of the Bullets and Numbering row: it opens the
// Paragraph panel in place of any other small panel.
void paragraph_list_options_button(UiApp& app);
void show_align_row(UiApp& app);
void show_text_wrap_row(UiApp& app, const SelectionSummary& summary);

}  // namespace pm
