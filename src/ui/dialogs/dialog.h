#pragma once
// How a dialog is written. A dialog body is a function of the `UiApp` and of
// what it reads (the open dialog's field values, the active document, the
// lists queries answer). It reads and writes only the open dialog's fields;
// its OK runs commands through `run_ui_command` and never touches a document
// itself. So a test can open it, set fields and confirm it in a toolkit
// context without a window, over an engine whose commands record what they
// were given.
//
//   void document_setup_body(UiApp& app, OpenDialog& dialog);
//   // ui/dialogs/document/document_dialogs.h
//
// Each dialog lives in the room of what it edits, `ui/dialogs/<room>/`
// (document, objects, styles, text, color, preferences, place, interface),
// and includes no other room; what several share sits here in ui/dialogs/.
//
// The dialog host draws every open dialog: its title, the body its id is
// dispatched to (`dialog_body_content`, ui/dialogs/dialog_host.h) and OK and
// Cancel, so a dialog without a body still shows and closes.

namespace pm {

struct UiApp;

// A dialog's body, drawn inside the host's modal window.
using DialogBody = void (*)(UiApp& app);

}  // namespace pm
