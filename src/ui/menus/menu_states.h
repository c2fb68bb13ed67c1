#pragma once
// Whether a menu item is a toggle and whether it is on (a check mark), and
// whether it may be chosen now (otherwise greyed out). Both are computed
// afresh for every drawn item; nothing here changes state.

#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace pm {

struct UiApp;

enum class CheckState : std::uint8_t { Checked, Unchecked, NotToggle };

CheckState menu_item_check_state(const UiApp& app, std::string_view id, const json::Value& args);
// Interface actions need an open document, except "app." and "window." ones;
// engine commands ask their availability check. An id that is neither an
// action nor a registered command is disabled: its entry stays in the menu
// but cannot be chosen until the command exists.
// Entries whose dialog's work, and exports whose writer, are not part of
// this version are disabled too.
bool menu_item_enabled(const UiApp& app, std::string_view id);
// Why such an entry cannot be chosen (English; shown on hover), or none
// when it is ready.
std::optional<std::string> menu_item_unready_reason(const UiApp& app, std::string_view id);

}  // namespace pm
