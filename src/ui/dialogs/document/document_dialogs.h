#pragma once
// The New Document, Document Setup, Print and Footnote Options dialogs:
// their openers, bodies and confirmations.

#include <string_view>

#include "engine/command.h"

namespace pm {

struct UiApp;
struct OpenDialog;

// Opens Document Setup with the active document's setup; nothing (and no
// message) when the query fails.
void open_document_setup_dialog(UiApp& app);
// Opens Print with the system's printers.
void open_print_dialog(UiApp& app);

void new_document_body(UiApp& app, OpenDialog& dialog);
void document_setup_body(UiApp& app, OpenDialog& dialog);
void print_dialog_body(UiApp& app, OpenDialog& dialog);
void footnote_options_body(UiApp& app, OpenDialog& dialog);

CommandResult apply_new_document(UiApp& app, OpenDialog dialog);
// Refuses fields that do not read (the dialog stays open with its
// "status" line); otherwise runs "layout.documentSetup".
CommandResult apply_document_setup(UiApp& app, OpenDialog dialog);
CommandResult apply_print(UiApp& app, const OpenDialog& dialog);
CommandResult apply_footnote_options(UiApp& app, const OpenDialog& dialog);

// The "separator" text with ^t, ^m and ^> turned into tab, em and en space.
std::string footnote_separator_text(std::string_view text);

}  // namespace pm
