#pragma once
// The Preferences dialog: the section frame, the field groups of the units,
// grids, guides, advanced type, display and black sections, and applying.

#include <optional>
#include <string_view>

#include "engine/command.h"

namespace pm {

struct UiApp;
struct OpenDialog;

void preferences_dialog_frame(UiApp& app, OpenDialog& dialog);
// Draws the groups of the section; other sections draw nothing here.
void preferences_section_groups(UiApp& app, OpenDialog& dialog, std::string_view section);
// Runs up to seven commands in order, stopping at the first failure.
CommandResult apply_preferences(UiApp& app, const OpenDialog& dialog);
// A text read as a measurement whose bare number is in points.
std::optional<double> parse_point_length(std::string_view text);

}  // namespace pm
