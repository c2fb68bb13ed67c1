#pragma once
// The context menu of a style list row: apply the style, break the text's
// link to it, or move it to another group (or out of its group).

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pm {

struct UiApp;

// The body of the open menu. `shown` is the row's name as the list shows
// it; `current` the style applied at the selection; `groups` the style
// groups of the list, in its order.
void style_row_context_menu(UiApp& app, std::string_view full_name, std::string_view shown, bool paragraph,
                            const std::optional<std::string>& current, std::span<const std::string> groups);

}  // namespace pm
