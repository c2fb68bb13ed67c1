#pragma once
// Endnotes: references in running text whose notes the generated endnote
// story gathers (the post-edit refresh rebuilds it), and the endnote
// options that number and present them.

#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_endnote_insert(Engine& engine, json::Value args);
CommandResult handle_endnote_edit(Engine& engine, json::Value args);
CommandResult handle_endnote_delete(Engine& engine, json::Value args);
CommandResult handle_endnote_list(Engine& engine, json::Value args);
CommandResult handle_endnote_options(Engine& engine, json::Value args);

std::vector<CommandSpec> register_endnote_commands();

}  // namespace pm
