#pragma once
// "New from Template": pick one of the seven printable templates, adjust its
// size, pages, facing pages, margins and bleed, and create the document.

#include <string_view>

#include "engine/command.h"
#include "ui/app_state.h"

namespace pm {

// The dialog on the template `key` (the carnet when the catalogue lacks
// it), every field at that template's start values, written with the
// interface's decimal mark as its cards write them (the fields read either).
OpenDialog open_template_dialog(std::string_view key, bool french);
void template_dialog_body(UiApp& app, OpenDialog& dialog);
// The arguments of kestrova.newFromTemplate the fields give.
json::Value template_dialog_arguments(const UiApp& app, const json::Value& fields);
CommandResult apply_template_dialog(UiApp& app, const OpenDialog& dialog);

}  // namespace pm
