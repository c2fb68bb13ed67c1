#pragma once
// Multi-state objects: a group of which one member at a time is the state
// shown.

#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_states_create(Engine& engine, json::Value args);
CommandResult handle_states_list(Engine& engine, json::Value args);
CommandResult handle_states_show(Engine& engine, json::Value args);
CommandResult handle_states_rename(Engine& engine, json::Value args);
CommandResult handle_states_release(Engine& engine, json::Value args);

// In registry order: create, list, show, rename, release.
std::vector<CommandSpec> register_states_commands();

}  // namespace pm
