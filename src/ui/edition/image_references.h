#pragma once
// The captions of the illustrated image table taken out to a tab-separated
// UTF-8 file, corrected in a spreadsheet or an editor, and brought back:
// each line finds its image again by the file name.

#include <string_view>

#include "engine/command.h"
#include "ui/app_state.h"

namespace pm {

// Writes the table to a chosen file ("references-images.tsv" proposed);
// {path, entries}, or null when no file was chosen.
CommandResult export_image_references(UiApp& app);
// Reads a chosen file and updates the captions; null when none was chosen.
CommandResult import_image_references(UiApp& app);
// The same with the file already chosen.
CommandResult import_image_references_from(UiApp& app, const std::string& path);
// Refuses text that is not UTF-8, drops the byte-order marks that start it
// and runs "kestrova.updateImageReferences".
CommandResult update_image_references(UiApp& app, std::string_view bytes);

}  // namespace pm
