#pragma once
// The dialogs about the application rather than a document: Menu
// Customization (each tick shows or hides a menu item at once) and New
// Workspace (names the arrangement to save).

#include <string>
#include <vector>

#include "engine/command.h"

namespace pm {

struct UiApp;
struct OpenDialog;

// One item the menu customisation lists: its key "{menu}/{item}" (English)
// and the label shown, "{menu} › {item}" in the interface language.
struct MenuCustomizationRow {
  std::string key;
  std::string label;
  bool shown = true;  // the key is not among the hidden items
};
// The items of the nine menus whose menu path or label contains the query
// (both lower-cased), in menu order; every item for an empty query.
std::vector<MenuCustomizationRow> menu_customization_rows(const UiApp& app, const std::string& query);

// The query field and, in a scroll area at most 320 points high, the list.
void menu_customization_body(UiApp& app, OpenDialog& dialog);
// One checkbox per listed item; a toggle runs "window.hideMenuItem" at once.
void menu_item_list(UiApp& app, const std::string& query);

void new_workspace_body(UiApp& app, OpenDialog& dialog);
// "Name:" and a 220-point field for "name".
void workspace_name_row(UiApp& app, OpenDialog& dialog);

}  // namespace pm
