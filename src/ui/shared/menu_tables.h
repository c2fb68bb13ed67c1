#pragma once
// The nine menus of the application bar as tables of short entry texts, and
// the parser that turns a table into a tree of menu items. The menu bar, the
// canvas context menu, the menu-customisation dialog and the automation
// server's menu list all read the same tables.
//
// Entry texts: "-" a separator; ">Label" opens a submenu and "<" closes the
// innermost one; "ui:window.panel" and "ui:window.brightness" stand for the
// generated Panels and colour-theme submenus; anything else is an item
// "kind:id", optionally followed by "|label|{json arguments}".

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"

namespace pm {

struct MenuItem {
  enum class Kind : std::uint8_t { Separator, Submenu, Command };
  Kind kind = Kind::Separator;
  std::string label;                    // submenus and commands; English
  std::string id;                       // commands
  json::Value args;                     // commands; null for "no arguments"
  std::optional<std::string> shortcut;  // commands: the default shortcut
  std::vector<MenuItem> children;       // submenus

  static MenuItem separator() { return MenuItem{}; }
  static MenuItem submenu(std::string label, std::vector<MenuItem> children);
};

struct Menu {
  std::string title;
  std::vector<MenuItem> items;
};

struct MenuTable {
  std::string_view title;
  std::span<const std::string> entries;
};

inline constexpr std::size_t kMenuCount = 9;

// The nine tables in menu order: File, Edit, Layout, Type, Object, Table,
// View, Window, Help.
std::span<const MenuTable> menu_tables();

// The tree of one table or of a span of one.
std::vector<MenuItem> parse_menu_entries(std::span<const std::string> entries);
// A command item with the label and default shortcut of the interface action
// of that id, else of the engine command, else the id itself and none.
MenuItem menu_command_item(std::string_view id, json::Value args);
// The nine trees, parsed anew on every call.
std::vector<Menu> build_menus();
// The nine trees parsed once: what they are parsed from (the tables, the
// panel and theme lists, the actions' and commands' labels) never changes
// while the program runs. What a menu shows of the state (check marks,
// enabled items, hidden items, shortcuts, the language) is read when its
// rows are made.
const std::vector<Menu>& menu_trees();

// Every command item of the nine menus with its English menu path ("Edit",
// "Edit/Spelling"), depth first; separators and submenus are not listed.
struct MenuItemPath {
  std::string path;
  std::string label;
  friend bool operator==(const MenuItemPath&, const MenuItemPath&) = default;
};
std::vector<MenuItemPath> list_menu_items();

// [title, [entry texts...]] of one table.
json::Value menu_to_json_pair(const MenuTable& table);
// The nine pairs in menu order.
json::Value menu_list_to_json();

}  // namespace pm
