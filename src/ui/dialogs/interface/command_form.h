#pragma once
// The form that runs any registry command from the argument synopsis of its
// help ("{where?: above|below, count? (1)}"): one row per argument, and an
// apply step that turns the typed texts into JSON arguments.

#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "ui/dialogs/dialog_fields.h"

namespace pm {

struct UiApp;
struct OpenDialog;

struct CommandArgument {
  std::string name;
  std::vector<std::string> choices;
  std::string description;
  bool optional = false;
  bool boolean = false;
};

std::vector<CommandArgument> parse_command_arguments(std::string_view help);
// "startPage" reads "Start page".
std::string humanize_argument_name(std::string_view name);
// The choices of an argument's drop-down: "—" (the argument left out),
// then each choice of the synopsis ("above" reads "Above").
std::vector<DialogChoice> command_form_choices(const CommandArgument& argument);
// The arguments the form's fields give for the command's synopsis.
json::Value command_form_arguments(const std::vector<CommandArgument>& arguments, const json::Value& fields);

void command_form_body(UiApp& app, OpenDialog& dialog);
// Runs the command; a failure puts the form back with its "status" line.
CommandResult apply_command_form(UiApp& app, OpenDialog dialog);

}  // namespace pm
