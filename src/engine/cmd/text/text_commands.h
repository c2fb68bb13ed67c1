#pragma once
// The text command table: typing, selection and caret movement, the story
// commands and the character and paragraph formatting commands.

#include <vector>

#include "engine/command.h"

namespace pm {

// In registry order.
std::vector<CommandSpec> register_text_commands();

}  // namespace pm
