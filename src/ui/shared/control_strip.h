#pragma once
// The groups of the control strip under the application bar: transform
// buttons, fill and stroke, opacity and drop shadow, frame fitting, text
// wrap, text-frame columns, the character and paragraph heads, the font
// fields, paragraph alignment, the paragraph style with hyphenation; and the
// Text Frame Options button of the tools panel. Each control runs one
// command through run_ui_command; none looks at the result, since the next
// frame shows the changed selection.

#include <imgui.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "geom/point.h"
#include "ui/widgets/widgets.h"

namespace pm {

struct UiApp;

// What the strip shows of the selected items.
struct SelectionSummary {
  std::string fill_swatch;
  std::string stroke_swatch;
  double stroke_weight = 0;  // points
  double opacity = 1;        // 0 to 1
  bool drop_shadow = false;  // the first selected item has one
  std::string text_wrap;     // "none", "boundingBox", "contour", "jumpObject", "jumpToNextColumn"
  std::optional<std::uint32_t> text_frame_columns;  // the first selected item is a text frame
  // What the properties panel reads besides.
  std::size_t count = 0;       // selected items found
  std::string kind_label;      // of the first item: "<text frame>", "<image>", "<group>", "<rectangle>"…
  bool text_frame = false;     // the first item is a text frame
  bool graphic_frame = false;  // the first item holds a placed graphic
  // The whole selection's box in points; left and right from the left edge
  // of the page under the box's horizontal centre.
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string stroke_type = "solid";  // the kind name of the first item's stroke type
  std::uint8_t corner_shape = 0;      // CornerShape code of its first corner
  double corner_size = 0;             // points
  bool wrap_invert = false;
  bool locked = false;  // the first item is locked
  Rect bounds() const { return {left, top, right, bottom}; }
};

// The active document's selection as the panels show it; none without an
// active document, with no item selected, or when a selected id names no
// item of the document.
std::optional<SelectionSummary> selection_summary(const UiApp& app);
// The engine's `type.selectionAttrs` at the selection, run directly (a
// failure reaches no status line); none when it fails or answers null.
std::optional<json::Value> selection_text_attrs(UiApp& app);

// The fields other panels own, which some groups place. A field that is not
// given leaves its place empty.
struct ControlStripFields {
  // A swatch chip (30 × 18) that opens the document's swatch list; answers
  // the swatch picked this frame.
  std::function<std::optional<std::string>(std::string_view id, const std::string& current,
                                           const ChipFill& fill)>
      swatch_picker_chip;
  std::function<void(UiApp&, const std::string& family, float width)> font_family_field;
  std::function<void(UiApp&, const std::string& family, const std::string& style, float width)>
      font_style_field;
  std::function<void(UiApp&, const std::string& name, bool overridden, float width)> paragraph_style_field;
};

// The ranges the strip's fields keep typed values in.
inline constexpr double kMaxStrokeWeight = 800;  // points
inline constexpr double kMaxOpacityPercent = 100;

// ------------------------------------------------- what the controls read

// The paragraph alignments, by value: their names and hover texts.
struct AlignmentInfo {
  std::string_view name;
  std::string_view hover_text;
};
extern const std::array<AlignmentInfo, 9> kAlignments;

// "align" of the "para" object as an alignment value; 0 (left) when missing,
// not a string or unknown.
std::size_t text_attrs_alignment(const json::Value* attrs);
// "hyphenate" of the "para" object when it is a boolean; otherwise true.
bool text_attrs_hyphenate(const json::Value* attrs);
// "paraOverrides" + "charOverrides" is not 0 (each 0 when missing or not a
// non-negative integer); false without attributes.
bool text_attrs_overridden(const json::Value* attrs);
// The string `key` of the object `group` ("chars", "para"), or of the
// attributes themselves when `group` is empty; empty otherwise.
std::string text_attrs_string(const json::Value* attrs, std::string_view group, std::string_view key);
// The leading the character fields show: explicit points, or the automatic
// leading (size × factor); none when there is nothing to show.
struct ShownLeading {
  std::optional<double> value;
  bool automatic = true;
};
ShownLeading shown_leading(const json::Value* chars, const json::Value* para);
// The column count a typed value stands for: at least 1, its fraction
// dropped, at most the largest count; a value that is not a number gives 1.
std::uint32_t column_count_from_value(double v);

// ------------------------------------------------------------------ groups

// Two rows, one above the other, each a horizontal row as high as one
// control.
void show_two_row_group(const std::function<void()>& row1, const std::function<void()>& row2);

void show_rotate_left_and_flip_horizontal(UiApp& app);
void show_rotate_right_and_flip_vertical(UiApp& app);
void show_fill_row(UiApp& app, const SelectionSummary* summary, const ControlStripFields& fields);
void show_stroke_row(UiApp& app, const SelectionSummary* summary, const ControlStripFields& fields);
void show_opacity_row(UiApp& app, const SelectionSummary* summary);
void show_drop_shadow_row(UiApp& app, const SelectionSummary* summary);
void show_fit_buttons(UiApp& app);
void show_fit_frame_buttons(UiApp& app);
void show_wrap_buttons(UiApp& app, const SelectionSummary* summary);
void show_wrap_jump_buttons(UiApp& app, const SelectionSummary* summary);
void show_columns_field(UiApp& app, const SelectionSummary* summary);
// "A" and "¶" at 15 points in semibold, in the colours the strip passes.
void show_char_mode_label(ImU32 color);
void show_para_mode_label(ImU32 color);
void show_font_fields(UiApp& app, const json::Value* attrs, const ControlStripFields& fields);
void show_align_buttons(UiApp& app, const json::Value* attrs);
void show_justify_buttons(UiApp& app, const json::Value* attrs);
void show_alignment_group(UiApp& app, const json::Value* attrs);
void show_paragraph_style_and_hyphenate(UiApp& app, const json::Value* attrs,
                                        const ControlStripFields& fields);

// The tools panel's button: opens the Text Frame Options dialog, from its
// start values, in place of any open dialog.
void show_text_frame_options_button(UiApp& app);

}  // namespace pm
