#pragma once
// The export flows of the File menu. The engine's export commands answer
// their bytes (Base64, or a text) when given no path; the interface picks
// the path itself (the "path" argument or the save dialog), runs the
// command without it and writes the file. An export that gives no data
// writes no file and answers an error. Every export that writes its file
// says in the status line where the file went and what the export left
// out, and keeps that in the document's list of reports.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct UiApp;

// Why the File menu's export `id` cannot run in this version (its writer
// is not part of the program yet), or none. Its entry is disabled.
std::optional<std::string> export_unavailable_reason(const UiApp& app, std::string_view id);
// The engine commands of those exports, which refuse when run.
std::span<const std::string_view> unbuilt_export_commands();

// "file.exportPdf" with the document's name as its title, and "bleed",
// "tagged" and the flattener preset added when the caller gave none. {"path", "bytes", "pages", "warnings"}.
CommandResult export_pdf_to_file(UiApp& app, const json::Value& args);
// One page ("page" from 0, else the page in view) at "scale" (2 by
// default; a scale not above 0 is refused). {"path", "width", "height"}.
CommandResult export_page_png(UiApp& app, const json::Value& args);
// "file.exportIdml", then the status line says how to open it in InDesign.
// {"path", "bytes"}, and the command's "warnings" when it gives them.
CommandResult export_idml_to_file(UiApp& app, const json::Value& args);
// Any other export command, the file name suggested with `extension`.
// {"path", "bytes"}, and the command's "warnings" when it gives them.
CommandResult export_to_file(UiApp& app, const json::Value& args, std::string_view extension,
                             std::string_view command);

}  // namespace pm
