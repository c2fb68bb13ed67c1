#pragma once
// The dialog host: every open dialog is drawn as one modal window with at
// least its title and OK and Cancel, its body when its id has one. Entries
// whose dialog leads to work this version does not have are disabled with a
// reason instead of opening a dialog whose OK can only refuse. Escape
// closes whatever dialog is open.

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

// The hover text of an entry whose dialog's work is not in this version.
inline constexpr std::string_view kDialogNotAvailable = "This dialog is not available in this version yet";

// Whether the dialog's OK can do its work in this version.
bool dialog_available(const UiApp& app, std::string_view dialog);

// The dialog that choosing the menu entry or pressing the shortcut of `id`
// opens (as its action or the menu would), or none when it opens none.
std::optional<std::string> dialog_opened_by(const UiApp& app, std::string_view id);

// Once per frame: draws the open dialog (`show_dialog`), and closes the
// modal window of a dialog closed elsewhere since the last frame.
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

// Takes the open dialog out of the interface state and runs its
// confirmation: "no dialog open" without one, "unknown dialog {id}" for an
// id without one.
CommandResult apply_dialog(UiApp& app);

// Closes the open dialog when the events hold a press of Escape; answers
// whether it did.
bool close_dialog_on_escape(UiApp& app, const std::vector<ui::KeyEvent>& events);

}  // namespace pm
