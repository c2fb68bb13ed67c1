#pragma once
// The workspace, zoom and task-bar pop-up menus and the scroll container of
// the swatch list. Each menu is first built as a list of entries (what a
// test reads), then drawn; choosing an entry runs its command through
// run_ui_command and closes the menu.

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/value.h"

namespace pm {

struct UiApp;

struct MenuEntry {
  enum class Kind : std::uint8_t { Item, Separator, SubMenu };
  Kind kind = Kind::Item;
  std::string label;        // as shown: localized, or a name exactly as the user typed it
  bool users_name = false;  // never translated on its way to the screen
  bool selected = false;
  std::string command;  // run with `args` when chosen; empty: none
  json::Value args;
  bool hides_task_bar = false;  // changes the interface state itself
  std::vector<MenuEntry> children;
};

// The zoom factors of the zoom menu, in order.
inline constexpr double kZoomMenuLevels[] = {0.05, 0.125, 0.25, 0.5, 0.75, 1, 2, 4, 8, 16};

// The workspace button's label: the current workspace's display name and " ▾".
std::string workspace_button_label(const UiApp& app);

std::vector<MenuEntry> workspace_menu_entries(const UiApp& app);
std::vector<MenuEntry> delete_workspace_menu_entries(const UiApp& app);
std::vector<MenuEntry> zoom_menu_entries();
std::vector<MenuEntry> task_bar_menu_entries(const UiApp& app);

// What choosing the entry does (its command, or hiding the task bar).
void activate_menu_entry(UiApp& app, const MenuEntry& entry);

// Drawn inside the pop-up the caller opened; a chosen entry closes it.
void show_workspace_menu(UiApp& app);
void show_delete_workspace_menu(UiApp& app);
void show_zoom_menu(UiApp& app);
void show_task_bar_menu(UiApp& app);

// Wraps the swatch list of a fill or stroke chip in a vertical scroll area at
// most 300 points high; `list` draws the list itself.
template <class ListFn>
void show_swatch_list_popup(ListFn&& list);

namespace detail {
bool begin_swatch_list_scroll();
void end_swatch_list_scroll();
}  // namespace detail

template <class ListFn>
void show_swatch_list_popup(ListFn&& list) {
  if (detail::begin_swatch_list_scroll()) list();
  detail::end_swatch_list_scroll();
}

}  // namespace pm
