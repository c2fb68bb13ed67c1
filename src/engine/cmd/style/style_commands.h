#pragma once
// The style family's command table: paragraph, character and object styles,
// style groups, and the colour rows (swatches, inks, composite fonts, export
// tags) gathered into one list in registry order.

#include <vector>

#include "engine/command.h"

namespace pm {

// The family's entries in registry order; a row not built yet is left out.
std::vector<CommandSpec> register_style_commands();

}  // namespace pm
