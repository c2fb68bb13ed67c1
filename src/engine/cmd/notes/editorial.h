#pragma once
// Editorial notes: remarks with an author anchored by a marker in running
// text; made, edited, deleted, turned into text and listed.

#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_note_new(Engine& engine, json::Value args);
CommandResult handle_note_edit(Engine& engine, json::Value args);
CommandResult handle_note_delete(Engine& engine, json::Value args);
CommandResult handle_note_convert_to_text(Engine& engine, json::Value args);
CommandResult handle_note_list(Engine& engine, json::Value args);

std::vector<CommandSpec> register_note_commands();

}  // namespace pm
