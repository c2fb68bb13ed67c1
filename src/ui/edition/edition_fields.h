#pragma once
// The field widgets of the edition's dialogs and the one number form their
// lengths are shown and typed in: millimetres with at most one decimal, a
// decimal comma in French, a trailing "mm" accepted when reading.

#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace pm {

// One decimal rounded half to even on the exact value, trailing zeros and
// point dropped ("148.5", "105", "-0", "NaN", "inf").
std::string format_field_number(double value);
// The same with a decimal comma when the interface is French.
std::string format_display_number(double value, bool french);
// A JSON number, or a text read after trimming, dropping trailing "mm" and
// taking a comma for the point; none for anything else.
std::optional<double> read_field_number(const json::Value& fields, std::string_view key);

// A single-line edit of `width` bound to `key`; an edit stores a JSON text.
bool edition_text_field(json::Value& fields, std::string_view key, float width);
// Ticked only for JSON true; a click stores a boolean.
bool edition_checkbox_field(json::Value& fields, std::string_view key, std::string_view label);
// Selected when the field is the text `value`; a click stores it.
bool edition_radio_field(json::Value& fields, std::string_view key, std::string_view value,
                         std::string_view label, bool enabled);
// 6 points of space, then the text in the interface language, semibold
// 10.5 points in the accent.
void edition_section_heading(bool french, std::string_view english);

// The path's last component for messages (invalid UTF-8 replaced), or the
// whole path when it has none.
std::string path_display_name(std::string_view path);

}  // namespace pm
