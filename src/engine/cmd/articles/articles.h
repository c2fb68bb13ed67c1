#pragma once
// Articles: named lists of page items in reading order, which exports
// follow instead of page order.

#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_article_list(Engine& engine, json::Value args);
CommandResult handle_article_new(Engine& engine, json::Value args);
CommandResult handle_article_add(Engine& engine, json::Value args);
CommandResult handle_article_remove(Engine& engine, json::Value args);
CommandResult handle_article_options(Engine& engine, json::Value args);
CommandResult handle_article_delete(Engine& engine, json::Value args);

// In registry order: list, new, add, remove, options, delete.
std::vector<CommandSpec> register_article_commands();

}  // namespace pm
