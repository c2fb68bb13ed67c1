#pragma once
// The confirmations of the small dialogs (Ruby, Go to Page, Object Layer
// Options, New Workspace), Import Options' style mapping and the routing of
// the edition's dialogs.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "engine/command.h"
#include "ui/state/ui_state.h"

namespace pm {

struct UiApp;
struct OpenDialog;

CommandResult apply_ruby(UiApp& app, const OpenDialog& dialog);
// Scrolls to the page; "no page \"{text}\"" (also in the status bar) when
// the text names none.
CommandResult apply_go_to_page(UiApp& app, const OpenDialog& dialog);
CommandResult apply_layer_options(UiApp& app, const OpenDialog& dialog);
CommandResult apply_new_workspace(UiApp& app, const OpenDialog& dialog);

// Import Options: one row per imported paragraph style with its mapping.
void style_mapping_rows(std::span<const std::string> imported, json::Value& fields,
                        std::span<const std::string> document_styles);
void style_mapping_list(std::string_view current, json::Value& fields, std::string_view imported,
                        std::span<const std::string> document_styles);
// The string elements of "styles".
std::vector<std::string> imported_style_names(const json::Value& fields);
CommandResult apply_import_options(UiApp& app, const OpenDialog& dialog);

// Whether the id is one of the edition's six dialogs (exact case).
bool is_edition_dialog(std::string_view id);
// Whether an edition dialog is built (ui/edition/).
bool edition_dialog_works(std::string_view id);
// The confirmation of an edition dialog: its own apply step.
CommandResult apply_edition_dialog(UiApp& app, const OpenDialog& dialog);

}  // namespace pm
