#pragma once
// The Edit menu's commands and the selection commands.

#include <vector>

#include "base/result.h"
#include "engine/command.h"

namespace pm {

struct Engine;

// "nothing to undo" unless the active document has an undo step.
Result<void> can_undo(const Engine& engine);
// "nothing to redo" unless the active document has a redo step.
Result<void> can_redo(const Engine& engine);

std::vector<CommandSpec> register_edit_commands();

}  // namespace pm
