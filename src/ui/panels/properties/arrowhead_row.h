#pragma once
// One row of the stroke panel's arrowhead menus: the preview of the
// arrowhead for its end, then its name; choosing it runs "object.stroke"
// with that end's key and the arrowhead's name.

#include <imgui.h>

#include <cstdint>
#include <string_view>

namespace pm {

struct UiApp;

// `key` is "start" or "end"; answers whether the row was chosen.
bool arrowhead_menu_row(std::uint8_t arrowhead, bool start, std::uint8_t current, ImU32 color, UiApp& app,
                        std::string_view key);

// The English menu label of an arrowhead ("Simple - Wide"); "None" beyond
// the last kind.
std::string_view arrowhead_label(std::uint8_t arrowhead);

}  // namespace pm
