#pragma once
// The working colour settings of the process-wide colour engine, loading ICC
// profiles, and converting one colour through the working spaces.

#include <vector>

#include "engine/command.h"

namespace pm {

std::vector<CommandSpec> register_color_settings_commands();

}  // namespace pm
