#pragma once
// "Bleed and Printer Template": the trim size and bleed typed, or taken from
// a printer's PDF template or a saved printer profile, the spine side, the
// objects at the edge and the background behind every page; then the bleed
// check report of what was done.

#include <string>
#include <string_view>

#include "engine/command.h"
#include "ui/app_state.h"

namespace pm {

struct UiState;

// The start values read from the active document (A4 without bleed when
// there is none).
json::Value bleed_dialog_start_fields(const UiApp& app);
// Opens "kvBleed" with those values, in place of any open dialog.
void open_bleed_dialog(UiApp& app);
void bleed_dialog_body(UiApp& app, OpenDialog& dialog);
// What "kestrova.applyBleed" is sent for these fields.
json::Value bleed_command_arguments(const json::Value& fields);
// Resizes the pages when the trim size differs, applies the bleed and opens
// the report; a refusal comes back in the dialog, reopened with the message.
CommandResult apply_bleed_dialog(UiApp& app, const OpenDialog& dialog);
// Puts the dialog back with its fields and "message" set; answers the
// message as the failure.
CommandResult reopen_dialog_with_message(UiApp& app, std::string_view id, json::Value fields,
                                         std::string message);

// The printer-template rows. Importing runs "kestrova.printerTemplate" with
// the path (once more with the typed trim size when the PDF has no
// TrimBox) and writes what it found, or why not, into the fields.
void import_printer_template(UiApp& app, json::Value& fields, const std::string& path);
// Copies a saved profile into the fields.
void choose_printer_profile(const PrinterProfile& profile, json::Value& fields);
// Saves the fields as the profile named by "profileName" (trimmed): one per
// exact name, the list ordered by lower-cased name.
void save_printer_profile(UiState& state, json::Value& fields);

// The report's "Pages : …" line ("Pages: …" in English) for a list of page
// labels: the first 40, then " … (+n)"; empty when the list holds no text.
std::string bleed_report_pages(const json::Value& list, bool french);
void bleed_report_body(UiApp& app, OpenDialog& dialog);

}  // namespace pm
