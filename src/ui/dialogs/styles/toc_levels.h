#pragma once
// The Table of Contents dialog's rows: each paragraph style gets a contents
// level from none to 3.

#include <cstdint>

#include "base/json/value.h"

namespace pm {

struct UiApp;
struct OpenDialog;

// A stored level: a whole non-negative JSON number; anything else (1.0, a
// text) is no level, 0.
std::uint64_t toc_level_of(const json::Value& level);

// One row per member of `levels` (style name to level), in key order: the
// name, then "—", "1", "2" and "3", the current level selected. A choice
// stores the level (0 for "—") as a number and raises `changed`. Drawn in a
// two-column grid.
void toc_levels_rows(json::Object& levels, bool& changed);

// The dialog's body: the title, the page-number check box and the rows over
// the field "levels", written back when a row changed.
void toc_dialog_body(UiApp& app, OpenDialog& dialog);

}  // namespace pm
