#pragma once
// "Import Images (One Page per Image)": what will be imported, where and
// how each image fills its page, and the optional illustrated image table.

#include <string>
#include <vector>

#include "engine/command.h"
#include "ui/app_state.h"

namespace pm {

// "app.importImageFolder" (`folder`) and "app.importImages": the chosen
// images, in the natural order of their names, open the dialog.
CommandResult run_import_images_action(UiApp& app, bool folder);
// The opening fields for these paths (already in order) and a folder name
// ("" for separate files); a blank document is made first when none is open
// or the start screen hides the active one.
void open_import_images_dialog(UiApp& app, const std::vector<std::string>& paths, const std::string& folder);
// The fields the dialog opens with, joined with those given.
json::Value import_images_start_fields(UiApp& app, json::Value fields);
// "12 images — « Voyage »".
std::string import_images_header(bool french, const json::Value& fields);
void import_images_dialog_body(UiApp& app, OpenDialog& dialog);
// The command's arguments, or the message that keeps it from running.
CommandResult import_images_arguments(const UiApp& app, const json::Value& fields);
CommandResult apply_import_images_dialog(UiApp& app, const OpenDialog& dialog);

}  // namespace pm
