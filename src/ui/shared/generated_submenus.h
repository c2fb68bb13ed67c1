#pragma once
// The two submenus whose entries come from program tables rather than the
// menu tables: the interface colour themes and the panels. The menu builder
// puts them where its rows "ui:window.brightness" and "ui:window.panel"
// stand.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace pm {

// One generated menu entry: choosing it runs `id` with `args`.
struct GeneratedMenuEntry {
  std::string label;
  std::string id;
  json::Value args;
};

inline constexpr std::string_view kThemeSubmenuTitle = "Interface Color Theme";
inline constexpr std::string_view kPanelSubmenuTitle = "Panels";

// One panel of the panel system: its id, its title and its icon.
struct PanelInfo {
  std::string_view id;
  std::string_view label;
  std::string_view icon;
};
// The docked main panels, then the further panels, in menu order.
std::span<const PanelInfo> main_panels();
std::span<const PanelInfo> further_panels();
// The panel of that id in either table; none for another id.
const PanelInfo* find_panel(std::string_view id);

// "window.brightness" with {"brightness": "dark"} and the four other themes.
std::vector<GeneratedMenuEntry> theme_menu_entries();
// "window.panel" with {"panel": id} for every panel, main panels first.
std::vector<GeneratedMenuEntry> panel_menu_entries();

}  // namespace pm
