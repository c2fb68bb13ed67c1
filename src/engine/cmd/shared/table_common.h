#pragma once
// What every table command shares: finding the table and cell range a
// command works on, the availability checks, repairing the selection after
// a table edit, the width of a new table, and the JSON forms of strokes,
// insets and table options.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"
#include "doc/edit/selection.h"
#include "engine/command_error.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

// The table of a story and an inclusive range of its grid.
struct TableTarget {
  std::size_t r0 = 0;
  std::size_t c0 = 0;
  std::size_t r1 = 0;
  std::size_t c1 = 0;
  Id story = 0;
  Id table = 0;
};

// The "table" (and "story") arguments, else the cell selection, the caret's
// cell or the table the caret's paragraph anchors; then the "rows"/"row" and
// "cols"/"col" overrides. `id` only words the errors.
Result<TableTarget, CommandError> resolve_table_target(const Engine& engine, const json::Value& args,
                                                       std::string_view id);
// "place the insertion point in a table" unless a cell selection, a caret in
// a cell or a caret in a table's anchor paragraph.
Result<void> require_table(const Engine& engine);
// "not in a table cell" unless the caret lies in a cell.
Result<void> require_table_cell(const Engine& engine);
// Keeps the cell selection and a caret in a cell inside their tables (or
// drops them when the table is gone).
void clamp_table_selection(const Document& doc, Selection& selection);
// The width of the first column of the caret's frame; 300 without one.
double default_table_width(const Engine& engine, const TextSelection& text);

// A caret or text range inside a table cell (not a footnote).
bool selection_in_cell(const std::optional<TextSelection>& text);
// The value when it is a non-negative JSON integer.
std::optional<std::uint64_t> table_arg_u64(const json::Value& args, std::string_view key);
std::optional<double> table_arg_number(const json::Value& args, std::string_view key);
// A width argument: a finite number above zero; anything else counts as absent.
std::optional<double> table_arg_width(const json::Value& args);

// The story and table of an edit, both writable: "no story" or "no table"
// (invalid parameters for `id`) when missing.
struct TableEditRefs {
  Story* story = nullptr;
  Table* table = nullptr;
};
Result<TableEditRefs, CommandError> find_table_for_edit(Document& doc, Id story, Id table,
                                                        std::string_view id);
const Table* find_table(const Document& doc, Id story, Id table);

// One guarded edit of the target table: fn(Document&, Table&, Selection&)
// -> CommandResult; the selection is clamped after a successful body.
template <class Fn>
CommandResult edit_target_table(Engine& engine, const TableTarget& target, std::string_view id, Fn&& fn) {
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    auto refs = find_table_for_edit(doc, target.story, target.table, id);
    if (!refs) return Err(refs.error());
    CommandResult result = fn(doc, *refs->table, selection);
    if (result) clamp_table_selection(doc, selection);
    return result;
  });
}

// Header and footer rows a table may have at most.
inline constexpr std::size_t kMaxHeaderFooterRows = 100;

// The stroke object {weight?, color?, tint?, type?} applied onto a stroke.
CellStroke apply_stroke_json(const json::Value& value, CellStroke stroke);
// A number for all four insets, or [top, left, bottom, right]; none for any
// other form.
std::optional<std::array<double, 4>> insets_from_json(const json::Value& value);
// {direction, border, spaceBefore, spaceAfter, repeatHeader, repeatFooter,
// altRows?, altCols?}.
json::Value table_options_to_json(const TableOptions& options);
json::Value cell_stroke_to_json(const CellStroke& stroke);
// The leading run of header rows and the trailing run of footer rows.
std::size_t header_row_count(const Table& table);
std::size_t footer_row_count(const Table& table);
// Text with the private marker characters (U+E000 to U+E1FF) left out: the
// marks they stand for cannot travel into another text.
std::string text_without_markers(std::string_view text);

}  // namespace pm
