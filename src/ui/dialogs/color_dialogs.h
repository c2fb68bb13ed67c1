#pragma once
// The Colour Picker dialog (one unnamed colour for the fill or the stroke)
// and the Colour Settings dialog (the working spaces of the colour engine).

#include "engine/command.h"

namespace pm {

struct UiApp;
struct OpenDialog;

void color_picker_body(UiApp& app, OpenDialog& dialog);
void color_settings_body(UiApp& app, OpenDialog& dialog);
CommandResult apply_color_picker(UiApp& app, const OpenDialog& dialog);
CommandResult apply_color_settings(UiApp& app, const OpenDialog& dialog);

}  // namespace pm
