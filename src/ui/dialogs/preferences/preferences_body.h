#pragma once
// The rows of one Preferences section, drawn into the right-hand column of
// the dialog's frame; they edit only the open dialog's fields.

#include <string_view>

#include "base/json/value.h"

namespace pm {

struct UiApp;
struct OpenDialog;

// Any key that names no section draws General.
void preferences_body(std::string_view section, UiApp& app, OpenDialog& dialog);

// The value a slider or number field shows: the field's number (a JSON
// number or a text spelling one), else `missing`; kept within [lo, hi].
double preferences_number_shown(const json::Value& fields, std::string_view key, double missing, double lo,
                                double hi);

}  // namespace pm
