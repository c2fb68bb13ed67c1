#pragma once
// Cross-references and text anchors: inserting sources and destinations at
// the text insertion point, the document's cross-reference formats, and the
// lists of sources and anchors.

#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// "no text insertion point" without a text selection; a caret in a table
// cell or a footnote is refused too.
Result<void> require_xref_insertion_point(const Engine& engine);

CommandResult handle_xref_insert(Engine& engine, json::Value args);
CommandResult handle_anchor_create(Engine& engine, json::Value args);
CommandResult handle_xref_list(Engine& engine, json::Value args);
CommandResult handle_anchor_list(Engine& engine, json::Value args);
CommandResult handle_xref_formats(Engine& engine, json::Value args);
CommandResult handle_xref_define_format(Engine& engine, json::Value args);
CommandResult handle_xref_set_format(Engine& engine, json::Value args);

// The registry's own rows, from "xref.insert" to "xref.setFormat".
std::vector<CommandSpec> xref_registry_entries();

}  // namespace pm
