#pragma once
// The nine menus of the application bar, the canvas context menu and the
// rows they draw. Each list of items is first turned into rows (translated
// and decorated labels, shortcuts in display form, enabled flags, hidden
// items left out), which is what tests read; then the rows are drawn.

#include <imgui.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "ui/shared/menu_tables.h"

namespace pm {

struct UiApp;

struct MenuRow {
  MenuItem::Kind kind = MenuItem::Kind::Separator;
  std::string text{};      // as shown: translated; a toggle's check column in front
  std::string shortcut{};  // display form; empty for none
  bool enabled = true;
  std::string reason{};  // a disabled row's hover text: why it cannot be chosen yet
  std::string id{};      // commands: what choosing the row runs
  json::Value args{};
  // Submenus: their rows and how many of their own items are hidden.
  std::vector<MenuRow> children{};
  std::size_t hidden = 0;
};

struct MenuRows {
  std::vector<MenuRow> rows{};
  std::size_t hidden = 0;  // items of this list (not of its submenus) left out
};

// The rows of `items` under the English menu path ("Edit", "Edit/Spelling").
MenuRows menu_rows(const UiApp& app, const std::vector<MenuItem>& items, std::string_view path);
// A menu text in the interface language (a miss is recorded and shown in
// English).
std::string menu_text(const UiApp& app, std::string_view english);

// Draws the rows into the open menu; answers the hidden count of the list
// and of the submenus that are open.
std::size_t show_menu_items(UiApp& app, const MenuRows& rows);
// The same, from items and their path.
std::size_t show_menu_items(UiApp& app, const std::vector<MenuItem>& items, std::string_view path);

// The nine menus as titles in a row, as desktop menu bars behave: a press
// on a title opens its menu below the application bar (a second press
// closes it), and while one is open, moving onto another title switches to
// that menu. A menu body is at least 240 points wide and ends with "Show All
// Menu Items" when items are hidden.
void show_menu_bar(UiApp& app);
// The English title of the menu of the bar that is open, if any.
std::optional<std::string> open_menu_bar_title(ImGuiContext& ctx);
// Where menus of the bar open: the application bar's bottom edge (the frame
// records it every frame). Without it, right below the titles.
void set_menu_bar_bottom(ImGuiContext& ctx, float y);

// The items of the canvas context menu: Cut, Copy, Paste (and Paste without
// Formatting with a text caret or range), a separator, then the Object menu.
std::vector<MenuItem> canvas_context_clipboard_items(const UiApp& app);
void show_canvas_context_menu(UiApp& app);

}  // namespace pm
