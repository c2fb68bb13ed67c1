// Rows of the style family that deal with colour: colour arguments, swatches,
// colour groups and inks, composite fonts and export tags.
#pragma once

#include <vector>

#include "engine/command.h"

namespace pm {

std::vector<CommandSpec> color_style_rows();

}  // namespace pm
