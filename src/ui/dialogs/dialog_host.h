#pragma once
// The dialogs the interface can draw. A dialog exists on screen only once
// some code registered its body in `UiApp::dialog_bodies`; until then the
// menu entries and shortcuts that would open it are disabled (an open
// dialog that draws nothing would swallow every shortcut). Escape closes
// whatever dialog is open.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command.h"
#include "ui/lib/key_events.h"

namespace pm {

struct UiApp;
struct OpenDialog;

// The hover text of an entry whose dialog is not built yet.
inline constexpr std::string_view kDialogNotBuilt = "This dialog is not available in this version yet";

// Whether some code draws the dialog.
bool dialog_drawable(const UiApp& app, std::string_view dialog);

// The dialog that choosing the menu entry or pressing the shortcut of `id`
// opens (as its action or the menu would), or none when it opens none.
std::optional<std::string> dialog_opened_by(const UiApp& app, std::string_view id);

// Draws the open dialog with its registered body; nothing when it has none.
void show_open_dialog(UiApp& app);

// The window title of a dialog id, in English ("Dialog" when unknown).
std::string dialog_title(const UiApp& app, std::string_view id);

// What one frame of a dialog came to.
enum class DialogOutcome : std::uint8_t { None, Apply, Cancel };

// Draws the open dialog as a modal window: its title, its body, its
// "status" line and OK and Cancel. OK (or Enter outside a multi-line field)
// applies it; Cancel (or Escape) drops it.
void show_dialog(UiApp& app);

// Draws the body of the dialog by id into the current window; nothing for
// a dialog without a body here.
void dialog_body_content(UiApp& app, OpenDialog& dialog);

// Registers the dialogs drawn here in `UiApp::dialog_bodies`.
void register_dialog_bodies(UiApp& app);

// Takes the open dialog out of the interface state and runs its
// confirmation: "no dialog open" without one, "unknown dialog {id}" for an
// id without one.
CommandResult apply_dialog(UiApp& app);

// Closes the open dialog when the events hold a press of Escape; answers
// whether it did.
bool close_dialog_on_escape(UiApp& app, const std::vector<ui::KeyEvent>& events);

}  // namespace pm
