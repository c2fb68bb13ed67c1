#pragma once
// Footnotes: inserting a reference with its note at the insertion point,
// listing, rewriting and deleting notes, going back from a note's text to
// its reference, and the document's footnote options.

#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

Result<void> footnote_insert_available(const Engine& engine);
Result<void> footnote_reference_available(const Engine& engine);

CommandResult handle_footnote_insert(Engine& engine, json::Value args);
CommandResult handle_footnote_options(Engine& engine, json::Value args);
CommandResult handle_footnote_list(Engine& engine, json::Value args);
CommandResult handle_footnote_set_text(Engine& engine, json::Value args);
CommandResult handle_footnote_delete(Engine& engine, json::Value args);
CommandResult handle_footnote_go_to_reference(Engine& engine, json::Value args);

// Merges `patch` into `target`: objects member by member (nested objects
// recursively), anything else replaces the target.
void json_merge(json::Value& target, const json::Value& patch);

std::vector<CommandSpec> register_footnote_commands();

}  // namespace pm
