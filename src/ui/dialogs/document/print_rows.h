#pragma once
// Two rows of the print dialog: which pages ("range" is "all" or "range",
// with the typed "pages") and the output options (spreads, printer's marks,
// bleed). Both edit only the dialog's fields.

#include "base/json/value.h"

namespace pm {

// "All", then "Range:" and a 120-point entry for "pages" (always editable;
// typing does not pick "Range:").
void print_range_row_ui(json::Value& fields);
// "Spreads", "Printer's Marks" and "Include Bleed", translated.
void print_options_row_ui(json::Value& fields);

}  // namespace pm
