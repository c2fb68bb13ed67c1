#pragma once
// The large buttons of the welcome window's action list.

#include <imgui.h>

#include <string_view>

#include "ui/lib/toolkit.h"

namespace pm {

// The label, translated, between two spaces on each side at 14 points, on a
// button at least 32 points high at the layout cursor. A primary button is
// white text on the accent; the others are `text` on the toolkit's normal
// button background.
ui::Response welcome_button(ImU32 text, ImU32 accent, std::string_view label, bool primary);

}  // namespace pm
