#pragma once
// Placing files: graphics, PDF pages, EPS, video and sound, plain text and
// the objects of a page of another layout; the place cursor that places a
// graphic in two steps; the style report of a text file before placing it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"
#include "doc/edit/selection.h"
#include "doc/styles.h"
#include "engine/args.h"
#include "engine/command.h"
#include "engine/command_error.h"
#include "engine/file_source.h"
#include "textimport/imported_text.h"

namespace pm {

struct Engine;

// The explicit frame, else the first selected item that is an empty or a
// graphic frame.
std::optional<Id> place_target_frame(std::optional<Id> frame, const Engine& engine);

// Placing into an existing item replaces what it shows, so only an empty or
// a graphic frame may take a graphic: a group or a text frame would lose its
// content. `command` names the refusing command.
Result<void, CommandError> check_place_target(const Document& doc, Id id, std::string_view command);

// The items of page `page` (0-based, within the spread) that a layout
// placement takes: visible top-level items whose horizontal centre lies on
// that page, in stacking order.
std::vector<Id> page_item_ids(const Spread& spread, std::size_t page);

// Copies the top-level items `ids` of the document spreads of `source`
// onto `spread` of the active document, moved by (dx, dy), bringing the
// swatches and paragraph and character styles the document lacks. The
// images they show, through their stories too, come in under fresh ids
// unless the document holds the very same asset under that id. The copies
// become the selection. One edit; the new ids in order, and in `warnings`
// what could not come (engine/transfer.h), then what the edit says
// (endnotes that show nowhere), as Paste answers. Snippets, libraries and
// the conveyor place through it as well.
Result<std::vector<Id>, CommandError> place_page_items(Engine& engine, const Document& source,
                                                       const std::vector<Id>& ids, SpreadRef spread,
                                                       double dx, double dy,
                                                       std::vector<std::string>* warnings = nullptr);

// The names of imported paragraph definitions that name a paragraph style
// of the document, then those of character definitions that name a
// character style; in import order, repeats kept.
std::vector<std::string> style_conflicts(const std::vector<ImportedStyle>& paragraph,
                                         const std::vector<ImportedStyle>& character, const Styles& styles);

CommandResult handle_file_place(Engine& engine, json::Value args);
CommandResult handle_place_styles(Engine& engine, json::Value args);
CommandResult handle_place_load(Engine& engine, json::Value args);
CommandResult handle_place_drop(Engine& engine, json::Value args);

// The layout-page branch of "file.place".
CommandResult place_layout_page(Engine& engine, const json::Value& args, const FileSource& source,
                                std::string_view lower_name);

// The rows of the file command table.
CommandSpec place_styles_command();
CommandSpec place_load_command();
CommandSpec place_drop_command();
CommandSpec file_place_command();

}  // namespace pm
