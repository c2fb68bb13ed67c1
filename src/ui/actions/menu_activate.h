#pragma once
// Choosing a menu entry, pressing its shortcut or a tool-box option button:
// the entry's id runs through run_ui_command, except that an entry without
// arguments first adds the interface's part of a few commands (the
// clipboard for cut, copy and paste; the print, document-setup and
// text-frame-options dialogs; a dialog for a command that needs input).

#include <string_view>

#include "base/json/value.h"

namespace pm {

struct UiApp;

// `args` null: as from a menu. Any other value: run as given, nothing added.
void activate_menu_entry(UiApp& app, std::string_view id, const json::Value& args);

}  // namespace pm
