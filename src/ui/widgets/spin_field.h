#pragma once
// The numeric field of the interface: a value shown in the user's unit or
// with a fixed suffix, typed (numbers, measurements, small expressions),
// stepped with arrows and keys, or picked from presets. The caller keeps the
// value; the field reports a new one only when the user commits it.

#include <cfloat>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geom/units.h"
#include "ui/lib/toolkit.h"

struct ImRect;

namespace pm {

// A plain number (a percentage, an angle, a count) with at most `decimals`
// decimals, followed by `suffix` as is (it carries its own leading space).
struct SpinCustom {
  std::string suffix;
  std::uint32_t decimals = 0;
};
// A measurement in points shown in a unit, or a plain number.
using SpinFormat = std::variant<Unit, SpinCustom>;

// What the caller asks of one field in one frame.
struct SpinField {
  std::optional<double> value;  // none for a mixed selection or none at all
  std::optional<double> step;   // none: the format's default step
  std::string id_salt;          // tells the fields of one layout apart
  std::vector<double> presets;  // empty: no drop-down
  SpinFormat format = Unit::Points;
  double min = -DBL_MAX, max = DBL_MAX;  // min <= max, neither NaN
  float width = 60;
  bool show_stepper = false;
  bool enabled = true;
  bool parenthesised = false;  // the value comes from elsewhere
  // A typed text that does not read, or reads outside the range, is refused
  // (spin_field_checked answers it) instead of dropped or held to the range;
  // with `above_min` the minimum itself is outside too.
  bool refuse_outside = false;
  bool above_min = false;
};

// What a field answers in one frame: the committed value, or the text the
// user left the field with when the field refused it.
struct SpinOutcome {
  std::optional<double> value;
  std::optional<std::string> refused;     // with `refuse_outside`: a text outside the range or unread
  std::optional<std::string> unreadable;  // a text that does not read as a number
};

// One arrow step: 1 for a plain number; a typical increment of the unit, in
// points (a sixteenth of an inch, one millimetre, else one unit point).
double default_spin_step(const SpinFormat& format);
// x held to [min, max].
double clamp_spin(double x, double min, double max);
// A unit value with 3 decimals and the unit's suffix; a plain number with
// exactly `decimals` decimals, trailing zeros after a point and a trailing
// point dropped, "-0" written "0", then the suffix.
std::string format_spin_value(const SpinFormat& format, double value);
// Each point between two digits made a comma, as French numbers are written.
std::string with_decimal_comma(std::string text);
// format_spin_value, in parentheses when the request says so; with a
// decimal comma in a French interface.
std::string format_spin_display(const SpinField& request, double value);
// The value of a typed text, or none. A unit field reads a measurement with
// the unit as default; a plain-number field keeps only digits, spaces,
// parentheses, "*", "+", "-", ".", "/" and reads an expression or a plain
// decimal. With `decimal_comma` (a French interface) a comma is a decimal
// point; otherwise a comma is dropped as a thousands separator.
std::optional<double> parse_spin_text(const SpinFormat& format, std::string_view text, bool decimal_comma);
// Draws the field (width × 21) at the layout cursor; answers the value the
// user committed in this frame: by leaving the text edit (Enter, Tab, a
// click elsewhere) with a readable text that differs from the value, by an
// arrow key (Shift: ten steps), a step arrow or a preset. A text that does
// not read is dropped and the value shows again.
std::optional<double> spin_field(const SpinField& request);
// The same, also answering a refused text.
SpinOutcome spin_field_checked(const SpinField& request);
// What the user committed in one frame: the value spin_field answers, or the
// text left in the field when it did not read (so that the caller can say
// why nothing changed).
struct SpinCommit {
  std::optional<double> value;
  std::optional<std::string> unreadable;
};
SpinCommit spin_field_commit(const SpinField& request);

// Places a field's number entry: `entry` adds one widget in the frame
// rectangle moved in by 5 points on the left and 1 on the other sides,
// disabled unless `enabled`; answers that widget's response.
ui::Response spin_field_entry_ui(bool enabled, const ImRect& frame, const std::function<void()>& entry);

// The text as the field reads it on commit: trimmed of white space, then of
// every leading "(" and trailing ")".
std::string_view clean_spin_text(std::string_view text);

// The spin field of one percentage of the justification grid, keyed "ps"
// followed by the key, unbounded, 60 points wide.
std::optional<double> percent_spin_cell(std::string_view key, std::optional<double> value);

}  // namespace pm
