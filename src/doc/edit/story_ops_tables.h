#pragma once
// Tables anchored in stories: inserting a table with its anchor paragraph,
// finding tables by offset, writable access, the cells the story model
// makes, and the plain text of a table.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "doc/story.h"

namespace pm {

// A deep copy: rows, columns, cells with copies of their text stories.
Table clone_table(const Table& table);
// 1 × 1, an empty story, fill "[None]", insets 4, four solid "[Black]"
// strokes of weight 1, no style, no graphic.
Cell default_cell();
// Solid, "[Black]", weight 0, tint 1.
CellStroke cell_stroke_default();
// A copy of the cell's look, 1 × 1, with an empty text keeping the format of
// the old text's first paragraph (without table link) and first run.
Cell cell_story_like(const Cell& cell);
Cell cell_with_text(std::string_view text, const ParaFormat& format);

// Puts the table into the story's map under its id and makes an anchor
// paragraph of its own for it at the offset; returns the anchor's offset.
std::size_t story_insert_table(Story& story, std::uint64_t offset, Table table);
// The table for writing (copied when shared); raises `rev`. Nothing, and
// `rev` kept, for an unknown id.
Table* story_table_mut(Story& story, Id table);
std::optional<std::size_t> story_table_anchor_offset(const Story& story, Id table);
// The table link of the paragraph that holds the offset.
std::optional<Id> story_table_at(const Story& story, std::uint64_t offset);

// Cells by row with tabs between them and line feeds between rows; line
// feeds inside a cell become spaces.
std::string table_plain_text(const Table& table);

// The cells of a new row: for each column in [first, end), a cell like the
// source row's cell in that column, or a default cell when there is none.
std::vector<Cell> inserted_row_cells(const Table& table, std::size_t source_row, std::size_t first_column,
                                     std::size_t end_column);

}  // namespace pm
