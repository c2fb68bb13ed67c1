#pragma once
// The Colour Picker dialog (one unnamed colour for the fill or the stroke)
// and the Colour Settings dialog (the working spaces of the colour engine).

#include <array>

#include "base/json/value.h"
#include "engine/command.h"

namespace pm {

struct UiApp;
struct OpenDialog;

void color_picker_body(UiApp& app, OpenDialog& dialog);
// The colour the "hex" field names (colour names and #rgb or #rrggbb), as
// 0 to 255 sRGB; black when it names none.
std::array<int, 3> picker_start_color(const json::Value& fields);
// Writes "hex" as #rrggbb when the picked colour differs from the start;
// answers whether it did.
bool store_picked_color(json::Value& fields, const std::array<int, 3>& start, const std::array<int, 3>& now);
void color_settings_body(UiApp& app, OpenDialog& dialog);
// "Load Profile…": asks for an ICC file, loads it with "color.loadProfile"
// and reads the offered profiles back into "profiles"; a failure becomes
// the status message "Color Settings: {error}" and changes no field.
void load_color_profile_into(UiApp& app, OpenDialog& dialog);
CommandResult apply_color_picker(UiApp& app, const OpenDialog& dialog);
CommandResult apply_color_settings(UiApp& app, const OpenDialog& dialog);

}  // namespace pm
