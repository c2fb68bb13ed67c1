#pragma once
// The form that runs any registry command from the argument synopsis of its
// help ("{where?: above|below, count? (1)}"): one row per argument, and an
// apply step that turns the typed texts into JSON arguments.

#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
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
// Whether the argument names what the command edits (the selection when
// left out): a form with one edits what is already there.
bool is_target_argument(const CommandArgument& argument);
// Whether the command's form makes new things from what is selected (Step
// and Repeat's copies) rather than edit it: its fields show the values a
// confirm uses, so confirmed untouched it still runs.
bool form_makes_copies(std::string_view command);
// The fields a command's form opens with: the values of what it edits for
// the arguments that set them, null for one whose values differ there.
json::Object command_form_start(const UiApp& app, std::string_view command);
// "startPage" reads "Start page".
std::string humanize_argument_name(std::string_view name);
// The choices of an argument's drop-down: "—" (the argument left out),
// then each choice of the synopsis ("above" reads "Above").
std::vector<DialogChoice> command_form_choices(const CommandArgument& argument);
// The arguments the form's fields give for the command's synopsis.
json::Value command_form_arguments(const std::vector<CommandArgument>& arguments, const json::Value& fields);

void command_form_body(UiApp& app, OpenDialog& dialog);
// A query's answer for the status line: a list as its count and first
// elements ("3 misspelled word(s): teh, wrold, recieve"), anything else as
// compact JSON; empty for null or an empty object.
std::string command_answer_summary(bool french, std::string_view id, const json::Value& answer);
// Runs the command; a failure puts the form back with its "status" line, a
// query's answer goes to the status line.
CommandResult apply_command_form(UiApp& app, OpenDialog dialog);
// What Type on a Path Options edits: every selected object that holds type
// on a path (the first selected when none does, for the command's refusal),
// or the first frame of the caret's story.
std::vector<Id> path_type_targets(const UiApp& app);

}  // namespace pm
