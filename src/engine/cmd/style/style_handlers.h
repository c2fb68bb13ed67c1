#pragma once
// The handlers of the paragraph, character and object style commands and of
// style groups, for the family's table.

#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_style_paragraph_apply(Engine& engine, json::Value args);
CommandResult handle_style_character_apply(Engine& engine, json::Value args);
CommandResult handle_style_paragraph_create(Engine& engine, json::Value args);
CommandResult handle_style_paragraph_edit(Engine& engine, json::Value args);
CommandResult handle_style_paragraph_delete(Engine& engine, json::Value args);
CommandResult handle_style_character_create(Engine& engine, json::Value args);
CommandResult handle_style_character_edit(Engine& engine, json::Value args);
CommandResult handle_style_list(Engine& engine, json::Value args);
CommandResult handle_style_object_apply(Engine& engine, json::Value args);
CommandResult handle_style_object_create(Engine& engine, json::Value args);
CommandResult handle_style_group(Engine& engine, json::Value args);

}  // namespace pm
