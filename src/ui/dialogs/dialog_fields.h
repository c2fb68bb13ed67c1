#pragma once
// How a dialog's field values travel between its JSON map, the screen and
// the command arguments: four readers and four widgets. Text edits and combo
// boxes store JSON strings, checkboxes booleans, colour buttons [r, g, b].
// Every function tolerates an absent key.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/value.h"
#include "geom/units.h"
#include "ui/shared/decimal_text.h"

namespace pm {

struct UiApp;
struct OpenDialog;

// True only for JSON true.
bool dialog_field_bool(const json::Value& fields, std::string_view key);
// A length in points: a JSON number as points, a text read as a measurement
// whose bare number is in `shown`, the unit the field shows; none otherwise.
std::optional<double> dialog_field_measure(const json::Value& fields, std::string_view key, Unit shown);
// The same, except that a text left as the dialog opened it (`start` written
// in `shown` with three decimals) gives `start` itself: opening a dialog and
// confirming it unchanged must not round a length.
std::optional<double> dialog_field_length(const json::Value& fields, std::string_view key, Unit shown,
                                          std::optional<double> start);
// A JSON number, or a text that spells a decimal number once trimmed.
std::optional<double> dialog_field_number(const json::Value& fields, std::string_view key);
// A string's contents, any other value as compact JSON, empty when absent.
std::string dialog_field_text(const json::Value& fields, std::string_view key);
// A copy of the field, or of `fallback` when the key is absent.
json::Value dialog_field_or_default(const json::Value& fields, std::string_view key,
                                    const json::Value& fallback);

// Whether the field is as the dialog opened with it: equal to its start,
// or, with no start value or a mixed one, absent or empty.
bool dialog_field_untouched(const OpenDialog& dialog, std::string_view key);
// Whether the field stands for values that differ across the selection and
// is still untouched.
bool dialog_field_mixed(const OpenDialog& dialog, std::string_view key);
// Whether every field is as the dialog opened with it.
bool dialog_untouched(const OpenDialog& dialog);
// What an empty field standing for differing values shows.
inline constexpr std::string_view kMixedFieldHint = "(mixed)";

// One (value, label) choice of a combo box; the label is English.
struct DialogChoice {
  std::string value;
  std::string label;
};

// Widgets: each draws at the layout cursor and writes back only when the
// user changed the value in this frame; answers whether it did.
bool dialog_field_text_edit(json::Value& fields, std::string_view key, float width);
// The same, showing `hint` (already in the interface language) while empty.
bool dialog_field_text_edit(json::Value& fields, std::string_view key, float width, std::string_view hint);
bool dialog_field_checkbox(json::Value& fields, std::string_view key, std::string_view label);
// A multi-line text edit (the autocorrect and user-word lists): while it
// holds the keyboard, Enter starts a new line instead of applying.
bool dialog_field_multiline_edit(json::Value& fields, std::string_view key, float width, float height);
// Whether a multi-line field held the keyboard in this frame.
bool multiline_field_active();
// Shows the label of the first choice whose value equals the field's text,
// else the text itself; labels are shown in the interface language.
bool dialog_field_combo(const UiApp& app, json::Value& fields, std::string_view key,
                        std::span<const DialogChoice> choices, float width = 170);
bool dialog_field_color(json::Value& fields, std::string_view key);

// The colour a colour field holds: exactly three integers 0 to 255, else
// grey (128, 128, 128).
std::array<int, 3> dialog_field_rgb(const json::Value& fields, std::string_view key);

// Stores a value under the key, replacing what was there.
void set_dialog_field(json::Value& fields, std::string_view key, json::Value value);

// A number as JSON: null when it is not finite.
json::Value json_number_or_null(double x);
// A count: the fraction dropped, negative and NaN give 0, beyond the
// unsigned 64-bit range the largest value.
std::uint64_t saturating_count(double x);

// The English text in the interface language.
std::string_view dialog_text(const UiApp& app, std::string_view english);

// A section heading: 4 points of space, then the text in semibold at 12.
void dialog_heading(const UiApp& app, std::string_view english);

}  // namespace pm

namespace pm {

// A label in the interface language.
void dialog_label(const UiApp& app, std::string_view english);
// A grid of `columns` columns with 8 points across and 6 down; answers
// whether to draw its rows (then end_dialog_grid must follow).
bool begin_dialog_grid(std::string_view id, int columns);
void end_dialog_grid();
// Starts the next cell of the grid (a new row after the last column).
void dialog_grid_cell();
// Ends the grid row early.
void dialog_grid_next_row();

}  // namespace pm
