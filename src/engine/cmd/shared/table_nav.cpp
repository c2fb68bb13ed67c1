#include "engine/cmd/shared/table_nav.h"

#include <optional>
#include <vector>

#include "doc/edit/table_ops.h"
#include "doc/edit/xref_ops.h"
#include "engine/args.h"
#include "engine/cmd/shared/table_common.h"

namespace pm {

namespace {

using json::Value;

bool is_origin(const std::vector<CellPos>& grid, std::size_t s, std::size_t cols) {
  return grid[s] == CellPos{s / cols, s % cols};
}

// The first cell origin in [first, end).
std::optional<std::size_t> next_cell_origin(std::size_t first, std::size_t end,
                                            const std::vector<CellPos>& grid, std::size_t cols) {
  for (std::size_t s = first; s < end; ++s)
    if (is_origin(grid, s, cols)) return s;
  return std::nullopt;
}

// The last cell origin in [0, end).
std::optional<std::size_t> previous_cell_origin(std::size_t end, const std::vector<CellPos>& grid,
                                                std::size_t cols) {
  for (std::size_t s = end; s-- > 0;)
    if (is_origin(grid, s, cols)) return s;
  return std::nullopt;
}

CommandResult append_table_row(Engine& engine, const TableTarget& target, std::string_view id,
                               std::size_t row_index) {
  return edit_target_table(engine, target, id, [&](Document&, Table& table, Selection&) -> CommandResult {
    insert_rows(table, row_index, 1);
    return Value();
  });
}

}  // namespace

CommandResult move_to_adjacent_cell(Engine& engine, bool forward) {
  constexpr std::string_view kId = "table.nextCell";
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!slot->selection.text) return Err(invalid_params_error(kId, "no caret"));
  if (!selection_in_cell(slot->selection.text)) return Err(invalid_params_error(kId, "not in a cell"));
  const TextSelection caret = *slot->selection.text;
  const TextRefPart part = *caret.ref.part;
  const Table* table = find_table(*slot->document, caret.ref.story, part.table);
  if (!table) return Err(invalid_params_error(kId, "no table"));
  const std::size_t rows = table->rows.size(), cols = table->columns.size();
  if (rows == 0 || cols == 0 || table->cells.size() != rows * cols || part.row >= rows || part.column >= cols)
    return Value();  // a caret outside the grid stays where it is
  const std::vector<CellPos> grid = table_cell_grid(*table);
  const std::size_t w = part.row * cols + part.column;
  std::size_t reached = 0;
  if (forward) {
    if (auto s = next_cell_origin(w + 1, rows * cols, grid, cols)) {
      reached = *s;
    } else {
      TableTarget target{part.row, part.column, part.row, part.column, caret.ref.story, part.table};
      auto appended = append_table_row(engine, target, kId, rows);
      if (!appended) return appended;
      reached = rows * cols;
    }
  } else {
    auto s = previous_cell_origin(w, grid, cols);
    if (!s) return Value();
    reached = *s;
  }
  slot = engine.active_slot();
  const std::size_t row = reached / cols, col = reached % cols;
  std::size_t len = 0;
  const TextRef ref = text_ref_cell(caret.ref.story, part.table, row, col);
  if (const Story* text = resolve_text_ref(*slot->document, ref)) len = text->text.size();
  Selection& sel = slot->selection;
  sel.cells.reset();
  sel.text = TextSelection{caret.frame, ref, 0, len};
  sel.items.clear();
  sel.points.clear();
  sel.content = false;
  ++slot->revision;
  json::Object out;
  out.insert_or_assign("col", Value(col));
  out.insert_or_assign("row", Value(row));
  return Value(std::move(out));
}

}  // namespace pm
