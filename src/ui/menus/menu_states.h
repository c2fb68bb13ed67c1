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
// Whether the item may be chosen now: `menu_item_enabled`, declared with the
// application object (ui/app_state.h) since the canvas asks it too.
// Why such an entry cannot be chosen (English; shown on hover), or none
// when it is ready.
std::optional<std::string> menu_item_unready_reason(const UiApp& app, std::string_view id);

}  // namespace pm
