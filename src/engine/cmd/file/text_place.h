#pragma once
// Placing text files: the import options (styles removed, mapped, renamed
// or redefined), where the text goes (the insertion point, a frame, a new
// frame on a page) and autoflow, which adds pages with threaded frames until
// a story fits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"
#include "doc/styles.h"
#include "engine/autoflow.h"
#include "engine/command_error.h"
#include "textimport/dispatch.h"

namespace pm {

class ComposeCache;
struct Engine;

enum class StyleConflicts : std::uint8_t { UseExisting, Redefine, AutoRename };

// "file.place" for a text file: import, options, one guarded edit.
CommandResult place_text_file(Engine& engine, const json::Value& args, std::string_view name,
                              std::string_view bytes);
// The same from text already imported.
CommandResult place_imported_text(Engine& engine, const json::Value& args, ImportedText imported);

// Mends the names of the styles `imported` brings as mend_imported_names
// does, looked up in `doc`'s styles as given first.
void mend_names_for(const Document& doc, ImportedText& imported);

// Adds the imported definitions the document lacks; with Redefine also
// overwrites the attributes of document styles of the same name.
void merge_imported_styles(Document& doc, const ImportedText& imported, StyleConflicts mode);

}  // namespace pm
