#pragma once
// Helpers every panel shares: the condensed object selection, the text
// attributes at the text selection and the document's measurement unit.
// They only read the engine; queries go through run_command so that a
// failing one never reaches the status line.

#include <cstdint>
#include <optional>

#include "base/json/value.h"
#include "geom/units.h"
#include "ui/bars/control_strip.h"

namespace pm {

struct UiApp;

// The active document's object selection condensed into one record; none
// without a document, with nothing selected, or when a selected id no longer
// names an item.
std::optional<SelectionSummary> selection_summary(const UiApp& app);

// The resolved attributes at the text selection ("type.selectionAttrs");
// none when the query fails or answers null.
std::optional<json::Value> selection_text_attrs(UiApp& app);

// The number of preflight errors ("error" issues at 150 pixels per inch) of
// the active document; 0 without one. Counted once per document snapshot.
std::uint64_t preflight_error_count(UiApp& app);

// The active document's horizontal unit; picas without a document.
Unit active_horizontal_unit(const UiApp& app);

}  // namespace pm
