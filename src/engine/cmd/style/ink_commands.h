#pragma once
// Colour groups (the folders of the Swatches panel) and the ink manager.

#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_swatch_new_color_group(Engine& engine, json::Value args);
CommandResult handle_swatch_move_to_group(Engine& engine, json::Value args);
CommandResult handle_swatch_ungroup_color_group(Engine& engine, json::Value args);
CommandResult handle_swatch_rename_color_group(Engine& engine, json::Value args);
CommandResult handle_ink_list(Engine& engine, json::Value args);
CommandResult handle_ink_options(Engine& engine, json::Value args);

}  // namespace pm
