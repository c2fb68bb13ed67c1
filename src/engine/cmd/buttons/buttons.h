#pragma once
// Buttons (page items that jump to a page or open an address when released
// in interactive PDF) and form fields (fillable fields placed over items).

#include <string>
#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Document;
struct Engine;

CommandResult handle_button_set(Engine& engine, json::Value args);
CommandResult handle_button_clear(Engine& engine, json::Value args);
CommandResult handle_form_set(Engine& engine, json::Value args);
CommandResult handle_form_clear(Engine& engine, json::Value args);
CommandResult handle_form_list(Engine& engine, json::Value args);
CommandResult handle_button_list(Engine& engine, json::Value args);

// The names of the form fields of the document spreads (not the parent
// spreads), items in stacking order, each followed by its group members.
std::vector<std::string> collect_form_field_names(const Document& doc);

// In registry order: button.set, button.clear, form.set, form.clear,
// form.list, button.list.
std::vector<CommandSpec> register_button_commands();

}  // namespace pm
