#pragma once
// Helpers every panel shares besides the selection summary (in
// ui/bars/control_strip.h): the preflight error count and the document's
// measurement unit.
// They only read the engine; queries go through run_command so that a
// failing one never reaches the status line.

#include <cstdint>
#include <optional>

#include "base/json/value.h"
#include "geom/units.h"
#include "ui/bars/control_strip.h"

namespace pm {

struct UiApp;

// The number of preflight errors ("error" issues at 150 pixels per inch) of
// the active document; 0 without one. Counted once per document snapshot.
std::uint64_t preflight_error_count(UiApp& app);

// The active document's horizontal unit; picas without a document.
Unit active_horizontal_unit(const UiApp& app);

}  // namespace pm
