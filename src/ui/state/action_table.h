#pragma once
// The interface actions: ids that change only the interface (dialogs, view,
// panels, workspaces, settings, help) or gather their arguments from it
// before running engine commands. The table gives each its menu label,
// default shortcut and argument help; menus, shortcuts, Quick Apply and the
// command catalogue read it. `run_ui_action` recognises the same ids.

#include <optional>
#include <span>
#include <string_view>

namespace pm {

// One row of the action table.
struct UiActionInfo {
  std::string_view id;                       // "view.zoomIn"
  std::string_view title;                    // the English label
  std::string_view help;                     // "{zoom: 1.0 = 100%}"
  std::optional<std::string_view> shortcut;  // "Cmd+=", none without one
  std::string_view label() const { return title; }
};
using UiActionEntry = UiActionInfo;

inline constexpr std::size_t kUiActionCount = 117;

// The 117 rows in menu order.
std::span<const UiActionInfo> ui_action_table();
// The row with exactly this id, or nullptr. "help.app" has no row.
const UiActionInfo* find_ui_action(std::string_view id);

// The reason an entry naming an edition command this copy lacks is disabled.
inline constexpr std::string_view kNotInThisVersion = "Not available in this version";

struct UiActionLookup {
  std::string_view label;
  std::optional<std::string_view> shortcut;
};
// The label and default shortcut of the row with exactly this id.
std::optional<UiActionLookup> ui_action_lookup(std::string_view id);

}  // namespace pm
