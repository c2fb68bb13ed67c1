#pragma once
// The strip of square buttons that opens, closes or raises each small
// panel. At most one small panel is open at a time; a floating panel's
// button raises its window instead.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pm {

// What a click on the button of `panel` does: raises the floating window
// (answers true; the open panel stays), or closes the panel when it is the
// open one, else opens it in place of any other.
bool panel_strip_click(std::string_view panel, std::optional<std::string>& open_panel,
                       std::span<const std::string> floating);

// Draws one button per further panel (`further_panels`, 34 of them), 28
// points square and 1 point apart, for one frame.
void panel_button_strip(std::optional<std::string>& open_panel, std::span<const std::string> floating,
                        bool french);

}  // namespace pm
