#pragma once
// Page transitions: the effect with which an interactive PDF turns to a
// spread, kept on the spread's first page.

#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_page_transition(Engine& engine, json::Value args);
CommandResult handle_page_transitions(Engine& engine, json::Value args);

// The registry's own entries "page.transition" and "page.transitions".
std::vector<CommandSpec> transition_registry_entries();

}  // namespace pm
