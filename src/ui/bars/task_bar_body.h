#pragma once
// Pieces of the task bar: the row's content and the list of the document's
// swatch names its swatch pickers show.

#include <imgui.h>

#include <optional>
#include <string>

#include "doc/document.h"

namespace pm {

struct UiApp;

// The grip, the text or the object controls (by the selection), then the
// More Options button.
void task_bar_body(UiApp& app, ImU32 icon_color, bool editing);
// The contextual task bar's strip, items 6 points apart: the grip (12 × 20),
// the text task bar when `text` is set or exactly one text frame is
// selected, else the graphics one, then the "more" button.
void task_bar_strip(UiApp& app, ImU32 icon_color, bool text);
// One selectable row per swatch; a click stores the name in `chosen` and
// closes the popup.
void swatch_name_list(const Document& doc, const std::string& current, std::optional<std::string>& chosen);

}  // namespace pm
