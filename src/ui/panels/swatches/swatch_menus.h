#pragma once
// The Swatches panel's menus: the panel menu with its Ink Manager submenu,
// a swatch row's context menu with its Move to Color Group submenu, and a
// colour group header's context menu. Each draws inside a popup or menu its
// opener keeps open; an entry runs one command through run_ui_command and
// closes the menu, whatever the outcome. The ink check boxes leave it open.

#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace pm {

struct UiApp;
struct Swatch;
struct Document;
struct ColorGroup;

// One spot ink of "ink.list".
struct InkListRow {
  std::string name;
  bool process = false;
};
// What "ink.list" answered; a member missing or of another kind reads as
// false or empty.
struct InkList {
  bool all_to_process = false;
  std::vector<InkListRow> inks;
};
InkList ink_list_from_json(const json::Value& answer);

void swatches_panel_menu(UiApp& app);
// Runs "ink.list" directly on the engine each frame, so a failing query
// leaves the submenu empty and the status line untouched.
void ink_manager_menu(UiApp& app);
void swatch_context_menu(UiApp& app, const Swatch& swatch, const Document& doc);
void move_swatch_to_group_menu(UiApp& app, std::string_view swatch, const Document& doc);
void color_group_context_menu(UiApp& app, const ColorGroup& group);

}  // namespace pm
