#pragma once
// The dialogs the interface can draw. A dialog exists on screen only once
// some code registered its body in `UiApp::dialog_bodies`; until then the
// menu entries and shortcuts that would open it are disabled (an open
// dialog that draws nothing would swallow every shortcut). Escape closes
// whatever dialog is open.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/lib/key_events.h"

namespace pm {

struct UiApp;

// The hover text of an entry whose dialog is not built yet.
inline constexpr std::string_view kDialogNotBuilt = "This dialog is not available in this version yet";

// Whether some code draws the dialog.
bool dialog_drawable(const UiApp& app, std::string_view dialog);

// The dialog that choosing the menu entry or pressing the shortcut of `id`
// opens (as its action or the menu would), or none when it opens none.
std::optional<std::string> dialog_opened_by(const UiApp& app, std::string_view id);

// Draws the open dialog with its registered body; nothing when it has none.
void show_open_dialog(UiApp& app);

// Closes the open dialog when the events hold a press of Escape; answers
// whether it did.
bool close_dialog_on_escape(UiApp& app, const std::vector<ui::KeyEvent>& events);

}  // namespace pm
