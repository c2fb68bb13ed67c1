#pragma once
// Hyperlinks (a page item or a stretch of story text leading to a web
// address, an e-mail address or a page) and the document's bookmarks, the
// outline of an interactive PDF.

#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_hyperlink_create(Engine& engine, json::Value args);
CommandResult handle_hyperlink_delete(Engine& engine, json::Value args);
CommandResult handle_hyperlink_list(Engine& engine, json::Value args);
CommandResult handle_hyperlink_edit(Engine& engine, json::Value args);
CommandResult handle_hyperlink_go_to_source(Engine& engine, json::Value args);

CommandResult handle_bookmark_rename(Engine& engine, json::Value args);
CommandResult handle_bookmark_add(Engine& engine, json::Value args);
CommandResult handle_bookmark_delete(Engine& engine, json::Value args);
CommandResult handle_bookmark_list(Engine& engine, json::Value args);

// In registry order: the five hyperlink commands, then the four bookmark
// commands.
std::vector<CommandSpec> register_hyperlink_commands();

}  // namespace pm
