#pragma once
// The clipboards and what fills and empties them: copy, cut, clear, the
// snippet document of copied objects, and the paste and duplicate commands
// with the document edits behind them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"
#include "doc/edit/selection.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// --- Availability -------------------------------------------------------------

// "no document open"; success with copied text and a text selection, or with
// copied objects; else "clipboard is empty".
Result<void> require_clipboard(const Engine& engine);
// Success with a text selection, else require_clipboard.
Result<void> require_caret_or_clipboard(const Engine& engine);
// Success with a selected text range, else require_selection.
Result<void> require_text_range_or_selection(const Engine& engine);

// --- Copying --------------------------------------------------------------------

// The slice's text without the private-use marker characters, forced line
// breaks written as LF.
std::string clipboard_plain_text(std::string_view text);
// Fills the text clipboard from the selected text range and returns its
// plain text; none when no text is selected.
Result<std::optional<std::string>, CommandError> copy_text_selection(Engine& engine);

// --- Edits of the active document -------------------------------------------------

// {"deleted": number of ids that named an item}; the selection is emptied.
CommandResult delete_items(Engine& engine, const std::vector<Id>& ids);
// Deletes the selected text (tracked when `track` and not in a footnote or
// cell); the caret goes to the start of the range. With `take_links` (a
// cut) the text hyperlinks wholly within the deleted range go with it.
// Null.
CommandResult delete_selected_text(Engine& engine, bool track, bool take_links = false);
// Copies of the clipboard's items on the first spread, moved by `offset`
// on both axes; they become the selection. {"ids": [...]}.
CommandResult paste_objects(Engine& engine, const Document& clipboard, const std::vector<Id>& ids,
                            double offset);
// {"pos", "formatted": true}.
CommandResult paste_text_slice(Engine& engine, const TextSelection& at, const Story& slice);
// {"pos", "anchored": n}.
CommandResult paste_objects_anchored(Engine& engine, const TextSelection& at, const Document& clipboard,
                                     const std::vector<Id>& ids);
// The copies become the frame's content, clipped by it. {"id", "items"}.
CommandResult paste_into_frame(Engine& engine, Id frame, const Document& clipboard,
                               const std::vector<Id>& ids);
// The paste at a text selection: inline objects, the formatted slice, or
// plain text through "text.insert".
CommandResult paste_text(Engine& engine, std::optional<std::string> system_text, bool formatted);

// A new text frame holding the text, as a placed text file: on `page`
// (1-based; the first without) within its margins, selected; given `at` (a
// point of that page's spread), centred there and only as large as its text
// (the margins' size when it does not fit). With `slice` (text copied here),
// the frame's story takes the slice with its formatting. The file.place
// answer.
CommandResult paste_text_frame(Engine& engine, std::string_view text, const Story* slice,
                               std::optional<std::uint64_t> page, std::optional<Point> at = std::nullopt);

// --- Handlers ---------------------------------------------------------------------

CommandResult handle_edit_clear(Engine& engine, json::Value args);
CommandResult handle_edit_copy(Engine& engine, json::Value args);
CommandResult handle_edit_cut(Engine& engine, json::Value args);
CommandResult handle_edit_paste(Engine& engine, json::Value args);
CommandResult handle_edit_paste_in_place(Engine& engine, json::Value args);
CommandResult handle_edit_paste_without_formatting(Engine& engine, json::Value args);
CommandResult handle_edit_paste_into(Engine& engine, json::Value args);
CommandResult handle_edit_duplicate(Engine& engine, json::Value args);

}  // namespace pm
