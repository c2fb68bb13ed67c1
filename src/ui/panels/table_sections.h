#pragma once
// Two sections the table panel hosts: the counts of rows and columns with
// the current row's height and column's width, and the current cell's text
// insets. The host runs `table.get` and hands each what it needs.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "geom/units.h"

namespace pm {

struct UiApp;

// What the host takes from `table.get`.
struct TableSectionData {
  json::Value table;  // the table's id, handed back unchanged
  std::vector<json::Value> rows;
  std::vector<json::Value> columns;
  std::size_t row = 0;  // current row and column ("range" r0, c0)
  std::size_t column = 0;
  Unit unit = Unit::Points;
  std::vector<double> insets;  // top, left, bottom, right of the current cell
};
// Reads the data out of a `table.get` result.
TableSectionData table_section_data(const json::Value& table_get, Unit unit);

// The command a typed count makes: rows (or columns) deleted from the new
// count on, or added after the last; none when the count stays.
struct TableCountCommand {
  std::string id;
  json::Value args;
};
std::optional<TableCountCommand> table_count_command(bool rows, double typed, std::size_t current,
                                                     const json::Value& table);

// The list of a table or cell style drop-down: one entry per name, the
// current one selected; a click applies that style (`kind` "table" or
// "cell") to the table. Answers whether an entry was clicked.
bool table_style_list(UiApp& app, const std::vector<std::string>& names, std::string_view current,
                      std::string_view kind, const json::Value& table);

// Four-column grids: drawn inside the host's tables.
void table_rows_columns_grid(UiApp& app, const TableSectionData& data);
void table_cell_insets_grid(UiApp& app, const TableSectionData& data);

}  // namespace pm
