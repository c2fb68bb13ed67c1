#pragma once
// Snippets: the selected page items, with the stories, styles, swatches and
// images they need, as the bytes of a small project file; and the placing
// of such bytes into the active document, which the library and the
// conveyor share.

#include <string>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"
#include "doc/edit/selection.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// Adds the given top-level items of `snippet` to the active document on
// `spread`, moved by (dx, dy), as one edit, by the same merge as a placed
// layout page (place_page_items): missing swatches and paragraph and
// character styles come along, images come along under fresh ids unless
// the target holds the very same asset under that id. The copies become
// the selection. {"ids": [...]}.
CommandResult place_snippet_document(Engine& engine, const Document& snippet, const std::vector<Id>& ids,
                                     SpreadRef spread, double dx, double dy);

// {path?} → {path, bytes, items} or {base64, bytes}.
CommandResult handle_snippet_export(Engine& engine, json::Value args);
// {path | base64, spread?, x?, y?} → {ids}.
CommandResult handle_snippet_place(Engine& engine, json::Value args);

// The rows of the file command table.
CommandSpec snippet_export_command();
CommandSpec snippet_place_command();

}  // namespace pm
