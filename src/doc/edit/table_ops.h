#pragma once
// Table construction and editing: new tables, the grid of covering cells,
// inserting, deleting and moving rows and columns with the merged cells
// following, merging, unmerging and splitting cells, and applying table and
// cell styles. Every operation leaves a table that validate_table accepts
// when it was given one.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/result.h"
#include "doc/story.h"
#include "doc/styles.h"

namespace pm {

// Direction leftToRight, a solid "[Black]" border of weight 1 at tint 1,
// space before 4 and after -4, header and footer repeated, no alternating
// fills.
TableOptions default_table_options();

// Header rows, then body rows (0 gives 1), then footer rows, each 3 points
// at least; `columns` (0 gives 1) columns of max(width / columns, 3) points;
// a default cell in every slot; default options; no style.
Table new_table(Id id, std::size_t body_rows, std::size_t columns, std::size_t header_rows = 0,
                std::size_t footer_rows = 0, double width = 0);

// One body row per given row and as many columns as the longest row (at
// least one of each); each text goes into its slot in the given formats (a
// line feed starts a further paragraph); slots a short row does not reach
// keep their default cells.
Table table_from_cells(Id id, const std::vector<std::vector<std::string>>& rows, double width,
                       const ParaFormat& para, const CharFormat& chars);

// (row, column) of a grid slot.
using CellPos = std::pair<std::size_t, std::size_t>;

// For every slot, rows × columns in row-major order, the top-left slot of
// the cell that covers it. A span of 0 counts as 1; spans are cut at the
// table's edge. Needs one cell record per slot.
std::vector<CellPos> table_cell_grid(const Table& table);

// An inclusive range of slots.
struct CellRange {
  std::size_t r0 = 0;
  std::size_t c0 = 0;
  std::size_t r1 = 0;
  std::size_t c1 = 0;
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

// The range grown until every merged cell that overlaps it lies wholly
// inside.
CellRange widen_range_over_merged_cells(const Table& table, CellRange range);

// `count` rows before row `index` (clamped; the row count appends). New
// cells copy the look of the template row's cells with empty texts keeping
// their formats; merged cells that cross the index grow, later ones move.
void insert_rows(Table& table, std::size_t index, std::size_t count);
// The same for columns; every new column is `width` wide.
void insert_columns(Table& table, std::size_t index, std::size_t count, double width);
// Removes up to `count` rows from `first`, never the last remaining one;
// returns how many went. A merged cell that starts inside the removed rows
// and reaches below them moves, content and all, to the first row after.
std::size_t delete_rows(Table& table, std::size_t first, std::size_t count);
// The same for columns.
std::size_t delete_columns(Table& table, std::size_t first, std::size_t count);
// Moves row `from` so that it ends at index `to`, with its cells. Refused
// while any cell spans rows.
Result<void> move_rows(Table& table, std::size_t from, std::size_t to);
// Moves column `from` to index `to`. Refused while any cell spans columns.
Result<void> move_columns(Table& table, std::size_t from, std::size_t to);

// Merges the range (widened over merged cells) into its top-left cell,
// whose text gains the texts of the others; the table is unchanged on
// failure.
Result<void> merge_cells(Table& table, CellRange range);
// The merged cell covering the slot becomes single cells again.
void unmerge_cells(Table& table, std::size_t row, std::size_t column);
// Splits the cell covering the slot in two: across (a new row, or half of
// its rows) when `horizontal`, else side by side.
void split_cell(Table& table, std::size_t row, std::size_t column, bool horizontal);

// Writes the style's set attributes into the cell and names the style
// ("[None]" leaves the name empty).
void apply_cell_style(const CellStyle& style, Cell& cell);
// Sets the table options the style sets, applies the style's cell styles by
// region (header, footer, lead and trail column, body) and names the style
// ("[Basic Table]" leaves the name empty).
void apply_table_style(const TableStyle& style, Table& table, const std::vector<CellStyle>& cell_styles);

}  // namespace pm
