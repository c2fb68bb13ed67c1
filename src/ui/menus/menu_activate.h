#pragma once
// Choosing a menu entry, pressing its shortcut or a tool-box option button:
// the entry's id runs through run_ui_command, except that an entry without
// arguments first adds the interface's part of a few commands (the
// clipboard for cut, copy and paste; the print, document-setup and
// text-frame-options dialogs; a dialog for a command that needs input).

#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace pm {

struct UiApp;

// `args` null: as from a menu. Any other value: run as given, nothing added.
void activate_menu_entry(UiApp& app, std::string_view id, const json::Value& args);

// One parameter of a command's argument help ("{where?: above|below}").
struct HelpParameter {
  std::string_view name;  // without the "?"
  bool optional = false;
};
// The parameters listed in the help's leading braces, in order.
std::vector<HelpParameter> parse_argument_help(std::string_view help);

// Whether choosing the command from a menu asks for its arguments first (in
// the dialog "cmd:" + its id): it takes some, and its title ends with "…"
// or one of them is required.
bool command_needs_input(std::string_view title, std::string_view help);

}  // namespace pm
