#pragma once
// The Preferences dialog: the section frame, the field groups of the units,
// grids, guides, advanced type, display and black sections, and applying.

#include <optional>
#include <span>
#include <string_view>

#include "engine/command.h"

namespace pm {

struct UiApp;
struct OpenDialog;

// A section of the list: its key and English label.
struct PreferencesSection {
  std::string_view key;
  std::string_view label;
};
// The sections in list order: 17 with a document, 11 without.
std::span<const PreferencesSection> preferences_sections(bool with_document);

void preferences_dialog_frame(UiApp& app, OpenDialog& dialog);
// Draws the groups of the section; other sections draw nothing here.
void preferences_section_groups(UiApp& app, OpenDialog& dialog, std::string_view section);
// Runs up to seven commands in order, stopping at the first failure.
CommandResult apply_preferences(UiApp& app, const OpenDialog& dialog);
// A text read as a measurement whose bare number is in points.
std::optional<double> parse_point_length(std::string_view text);

}  // namespace pm
