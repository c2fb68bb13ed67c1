#pragma once
// Text variables: defining, listing, inserting and deleting the document's
// named variables, whose instances are marker characters U+E100 + index.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "doc/document.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_variables_list(Engine& engine, json::Value args);
CommandResult handle_variables_define(Engine& engine, json::Value args);
CommandResult handle_variables_delete(Engine& engine, json::Value args);
CommandResult handle_variables_insert(Engine& engine, json::Value args);

// The variable's JSON form: name, type, the kind's fields, before and after
// when not empty.
json::Value text_variable_to_json(const TextVariable& variable);

// Removes variable `index`: its instances, in every story and in the table
// cells and notes nested in it, become `replacement` in the marker's format,
// and the markers of later variables move down by one.
void delete_text_variable(Document& doc, std::size_t index, std::string_view replacement);

// In registry order: list, define, delete, insert.
std::vector<CommandSpec> register_variables_commands();

}  // namespace pm
