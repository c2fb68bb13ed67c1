#pragma once
// The document's numbered list definitions: named lists that paragraphs join
// through their list attributes.

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// {name, continueAcrossStories?, rename?} -> {lists}
CommandResult handle_list_define(Engine& engine, json::Value args);
// {name} -> {lists}
CommandResult handle_list_delete(Engine& engine, json::Value args);

// The registry's own rows: "list.define", "list.delete".
CommandSpec list_define_command();
CommandSpec list_delete_command();

}  // namespace pm
