#pragma once
// Pieces of the task bar and the swatch pickers that live with the dialogs:
// the task bar row's content and the list of the document's swatch names.

#include <imgui.h>

#include <optional>
#include <string>

#include "doc/document.h"

namespace pm {

struct UiApp;

// The grip, the text or the object controls (by the selection), then the
// More Options button.
void task_bar_body(UiApp& app, ImU32 icon_color, bool editing);
// One selectable row per swatch; a click stores the name in `chosen` and
// closes the popup.
void swatch_name_list(const Document& doc, const std::string& current, std::optional<std::string>& chosen);

}  // namespace pm
