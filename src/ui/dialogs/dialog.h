#pragma once
// How a dialog is written. A dialog body is a function of the `UiApp` and of
// what it reads (the open dialog's field values, the active document, the
// lists queries answer). It reads and writes only the open dialog's fields;
// its OK runs commands through `run_ui_command` and never touches a document
// itself. So a test can open it, set fields and confirm it in a toolkit
// context without a window, over an engine whose commands record what they
// were given.
//
//   void show_document_setup_dialog(UiApp& app);   // ui/dialogs/<dialog>/
//
// Each dialog lives in its own room `ui/dialogs/<dialog>/` and registers its
// body in `UiApp::dialog_bodies` under the dialog's id; until it does, the
// entries that open it stay disabled (ui/dialogs/dialog_host.h).

namespace pm {

struct UiApp;

// A dialog's body, drawn inside the host's modal window.
using DialogBody = void (*)(UiApp& app);

}  // namespace pm
