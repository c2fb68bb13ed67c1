#pragma once
// The swatch commands: new, delete, list unnamed colours, and swatch
// exchange (ASE) files.

#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_swatch_create(Engine& engine, json::Value args);
CommandResult handle_swatch_delete(Engine& engine, json::Value args);
CommandResult handle_swatch_add_to_swatches(Engine& engine, json::Value args);
CommandResult handle_swatch_add_unnamed(Engine& engine, json::Value args);
CommandResult handle_swatch_load(Engine& engine, json::Value args);
CommandResult handle_swatch_save(Engine& engine, json::Value args);

}  // namespace pm
