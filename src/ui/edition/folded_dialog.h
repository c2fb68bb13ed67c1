#pragma once
// The folded notebook: the test print of eight numbered pages and the export
// of the document, both two strips per sheet; the dialog explains how to
// print, cut, fold and staple, and asks whether the backs are turned.

#include "engine/command.h"
#include "ui/app_state.h"

namespace pm {

// "kvFolded" for the test print (`test`) or the export; the check box starts off.
OpenDialog open_folded_dialog(bool test);
void folded_dialog_body(UiApp& app, OpenDialog& dialog);
// The file name proposed for the PDF.
std::string folded_file_name(const UiApp& app, bool test);
// Asks where to save, runs the command and writes the PDF: {path, bytes};
// null when no file was chosen (or the prompt answers later).
CommandResult apply_folded_dialog(UiApp& app, const OpenDialog& dialog);
// Refreshes a generated table of contents whose story still exists.
void update_toc_before_output(UiApp& app);

}  // namespace pm
