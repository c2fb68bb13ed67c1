// Selecting cells, rows, columns and whole tables, and moving the caret from
// cell to cell.

#include "base/strings.h"
#include "doc/edit/table_ops.h"
#include "doc/edit/xref_ops.h"
#include "engine/args.h"
#include "engine/cmd/shared/table_common.h"
#include "engine/cmd/shared/table_nav.h"
#include "engine/cmd/table/table_commands.h"

namespace pm {

namespace {

using json::Value;

CommandResult select_with(Engine& engine, const json::Value& args, std::string_view what) {
  return handle_table_select(engine, json_object_with(args, "what", Value(what)));
}

}  // namespace

CommandResult handle_table_select(Engine& engine, json::Value args) {
  auto target = resolve_table_target(engine, args, "table.select");
  if (!target) return Err(target.error());
  DocSlot* slot = engine.active_slot();
  const Table* table = find_table(*slot->document, target->story, target->table);
  if (!table) return Err(invalid_params_error("table.select", "no table"));
  CellRange range{target->r0, target->c0, target->r1, target->c1};
  const std::size_t last_row = table->rows.size() - 1, last_col = table->columns.size() - 1;
  if (auto what = json_get_str(args, "what")) {
    if (*what == "row") {
      range.c0 = 0;
      range.c1 = last_col;
    } else if (*what == "column") {
      range.r0 = 0;
      range.r1 = last_row;
    } else if (*what == "table") {
      range = CellRange{0, 0, last_row, last_col};
    }
  }
  Selection& sel = slot->selection;
  const std::optional<Id> frame = sel.text ? sel.text->frame : std::nullopt;
  sel.cells = CellSelection{range, target->story, target->table};
  sel.text = TextSelection{frame, text_ref_cell(target->story, target->table, range.r0, range.c0), 0, 0};
  sel.items.clear();
  sel.points.clear();
  sel.content = false;
  ++slot->revision;
  json::Object out;
  out.insert_or_assign("range", cell_range_to_json(range));
  out.insert_or_assign("story", Value(target->story));
  out.insert_or_assign("table", Value(target->table));
  return Value(std::move(out));
}

CommandResult handle_table_select_table(Engine& engine, json::Value args) {
  return select_with(engine, args, "table");
}
CommandResult handle_table_select_row(Engine& engine, json::Value args) {
  return select_with(engine, args, "row");
}
CommandResult handle_table_select_column(Engine& engine, json::Value args) {
  return select_with(engine, args, "column");
}

CommandResult handle_table_next_cell(Engine& engine, json::Value) {
  // The command is registered as a selection change, so the runner records
  // no undo step; a row appended after the last cell is an edit all the same
  // and gets its own step here, or undoing would skip over it.
  const DocSlot* slot = engine.active_slot();
  Shared<Document> before = slot ? slot->document : nullptr;
  const std::uint64_t uid = slot ? slot->uid : 0;
  CommandResult result = move_to_adjacent_cell(engine, true);
  DocSlot* after = engine.active_slot();
  if (result && before && after && after->uid == uid && !same(after->document, before) && !after->gesture)
    push_history(*after, HistoryEntry{clone_selection(after->selection), "Next Cell", std::move(before)});
  return result;
}

CommandResult handle_table_prev_cell(Engine& engine, json::Value) {
  return move_to_adjacent_cell(engine, false);
}

}  // namespace pm
