// Inserting, deleting, sizing, moving, dragging and sorting rows and
// columns.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/strings.h"
#include "compose/compose_cache.h"
#include "compose/composed.h"
#include "compose/tables.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/table_ops.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/cmd/shared/table_common.h"
#include "engine/cmd/table/table_commands.h"
#include "engine/runner.h"
#include "geom/transform.h"

namespace pm {

namespace {

using json::Value;

enum class RowInsertSide : std::uint8_t { Below, Above, FromWhere };
enum class ColumnInsertSide : std::uint8_t { Right, Left, FromWhere };
enum class TableAxis : std::uint8_t { Rows, Columns };

// 0 reads as 1, anything above 1000 as 1000, anything else as 1.
std::size_t read_count(const json::Value& args) {
  auto n = table_arg_u64(args, "count");
  if (!n || *n == 0) return 1;
  return static_cast<std::size_t>(std::min<std::uint64_t>(*n, 1000));
}

CommandResult insert_rows_at_side(Engine& engine, const json::Value& args, RowInsertSide side) {
  constexpr std::string_view kId = "table.insertRow";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  bool above = side == RowInsertSide::Above;
  if (side == RowInsertSide::FromWhere) {
    auto where = json_get_str(args, "where");
    above = where && *where == "above";
  }
  const std::size_t count = read_count(args);
  const std::size_t index = above ? target->r0 : target->r1 + 1;
  auto result =
      edit_target_table(engine, *target, kId, [&](Document&, Table& table, Selection&) -> CommandResult {
        insert_rows(table, index, count);
        return count_result("rows", table.rows.size());
      });
  if (!result) return result;
  // The selected cells and a caret in a cell stay with their cells.
  Selection& sel = engine.active_slot()->selection;
  if (selection_in_cell(sel.text) && sel.text->ref.story == target->story &&
      sel.text->ref.part->table == target->table && sel.text->ref.part->row >= index)
    sel.text->ref.part->row += count;
  if (sel.cells && sel.cells->story == target->story && sel.cells->table == target->table) {
    if (sel.cells->range.r0 >= index) sel.cells->range.r0 += count;
    if (sel.cells->range.r1 >= index) sel.cells->range.r1 += count;
  }
  return result;
}

CommandResult insert_columns_at_side(Engine& engine, const json::Value& args, ColumnInsertSide side) {
  constexpr std::string_view kId = "table.insertColumn";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  bool left = side == ColumnInsertSide::Left;
  if (side == ColumnInsertSide::FromWhere) {
    auto where = json_get_str(args, "where");
    left = where && *where == "left";
  }
  const Table* before = find_table(*engine.active_slot()->document, target->story, target->table);
  const bool rtl = before && before->options.direction == TextDirection::RightToLeft;
  const std::size_t index = left != rtl ? target->c0 : target->c1 + 1;
  const std::size_t count = read_count(args);
  const std::optional<double> width = table_arg_width(args);
  auto result =
      edit_target_table(engine, *target, kId, [&](Document&, Table& table, Selection&) -> CommandResult {
        const double w = width ? *width : table.columns[target->c0].width;
        insert_columns(table, index, count, w);
        return count_result("columns", table.columns.size());
      });
  if (!result) return result;
  Selection& sel = engine.active_slot()->selection;
  if (selection_in_cell(sel.text) && sel.text->ref.story == target->story &&
      sel.text->ref.part->table == target->table && sel.text->ref.part->column >= index)
    sel.text->ref.part->column += count;
  if (sel.cells && sel.cells->story == target->story && sel.cells->table == target->table) {
    if (sel.cells->range.c0 >= index) sel.cells->range.c0 += count;
    if (sel.cells->range.c1 >= index) sel.cells->range.c1 += count;
  }
  return result;
}

// --- Moving and dragging -----------------------------------------------------

CommandResult move_row_or_column(Engine& engine, const json::Value& args, TableAxis axis) {
  constexpr std::string_view kId = "table.move";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  const std::size_t from =
      table_arg_u64(args, "from").value_or(axis == TableAxis::Rows ? target->r0 : target->c0);
  const auto to = table_arg_u64(args, "to");
  if (!to) return Err(invalid_params_error(kId, "`to` required"));
  return edit_target_table(engine, *target, kId, [&](Document&, Table& table, Selection&) -> CommandResult {
    auto moved = axis == TableAxis::Rows ? move_rows(table, from, *to) : move_columns(table, from, *to);
    if (!moved) return Err(invalid_params_error(kId, moved.error().message));
    json::Object out;
    out.insert_or_assign("from", Value(from));
    out.insert_or_assign("to", Value(*to));
    return Value(std::move(out));
  });
}

Result<Point, CommandError> read_point_argument(const json::Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  if (!v || !v->is_array()) return Err(invalid_params_error("table.dropCells", cat("`", key, "` required")));
  const json::Array& a = v->as_array();
  const double x = !a.empty() && a[0].is_number() ? a[0].as_f64() : 0.0;
  const double y = a.size() > 1 && a[1].is_number() ? a[1].as_f64() : 0.0;
  return Point{x, y};
}

struct TableCellHitInFrame {
  Id story = 0;
  Id table = 0;
  std::size_t row = 0;
  std::size_t column = 0;
};

std::optional<TableCellHitInFrame> hit_test_frame_table_cell(Engine& engine, Id frame, Point p) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return std::nullopt;
  const Document& doc = *slot->document;
  auto loc = find_item_location(doc, frame);
  if (!loc) return std::nullopt;
  Shared<Item> item = item_by_id(doc, frame);
  if (!item) return std::nullopt;
  const auto* text_frame = std::get_if<TextFrame>(&item->content);
  if (!text_frame) return std::nullopt;
  const Affine to_parent =
      affine_multiply(item_world_transform(doc, *loc), text_frame_content_box(doc, *item));
  auto inverse = affine_invert(to_parent);
  if (!inverse) return std::nullopt;
  const Point local = inverse->apply(p);
  if (!engine.cache) return std::nullopt;
  Shared<ComposedStory> composed = compose_story_cached(*engine.cache, doc, text_frame->story);
  if (!composed) return std::nullopt;
  for (std::size_t i = 0; i < composed->frames.size(); ++i) {
    if (composed->frames[i].frameId != frame) continue;
    auto hit = hit_test_table_cell(*composed, i, local.x, local.y);
    if (!hit) return std::nullopt;
    return TableCellHitInFrame{text_frame->story, hit->table, static_cast<std::size_t>(hit->row),
                               static_cast<std::size_t>(hit->column)};
  }
  return std::nullopt;
}

CommandResult text_drag(Engine& engine, Id frame, Point from, Point to) {
  auto point_args = [&](Point p) {
    json::Object o;
    o.insert_or_assign("frame", Value(frame));
    o.insert_or_assign("point", Value(json::Array{Value(p.x), Value(p.y)}));
    return Value(std::move(o));
  };
  auto placed = run_command(engine, "text.placeCaret", point_args(from));
  if (!placed) return placed;
  return run_command(engine, "text.extendTo", point_args(to));
}

// --- Sorting -------------------------------------------------------------------

std::optional<double> key_number(std::string_view key) {
  std::string digits;
  for (char c : key)
    if (c != ',') digits.push_back(c);
  std::string_view s = digits;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  if (s.find('(') != std::string_view::npos) return std::nullopt;  // "nan(…)" is no decimal syntax
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (end != s.data() + s.size()) return std::nullopt;
  // Out-of-range values are still numbers: their sign and size decide.
  if (ec == std::errc::result_out_of_range)
    value = std::strtod(std::string(s).c_str(), nullptr);
  else if (ec != std::errc())
    return std::nullopt;
  return negative ? -value : value;
}

// IEEE 754 total order as a signed integer.
std::int64_t total_order_key(double d) {
  const auto bits = std::bit_cast<std::int64_t>(d);
  return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

std::string sort_key(const Table& table, std::size_t row, std::size_t column) {
  const std::size_t cols = table.columns.size();
  if (row >= table.rows.size() || column >= cols || row * cols + column >= table.cells.size()) return {};
  return std::string(trim_unicode_white_space(table.cells[row * cols + column].text.text));
}

// Keys compare as numbers when both are, else as lower-case text.
int compare_keys(const std::string& a, const std::string& b) {
  const auto na = key_number(a), nb = key_number(b);
  if (na && nb) {
    const std::int64_t ka = total_order_key(*na), kb = total_order_key(*nb);
    return ka < kb ? -1 : ka > kb ? 1 : 0;
  }
  const int c = unicode_lower(a).compare(unicode_lower(b));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// A merge sort of our own: stable, and it ends with every element present
// once even when mixed number and text keys are not transitive.
void stable_merge_sort(std::vector<std::size_t>& items, const std::vector<std::string>& keys,
                       bool descending) {
  if (items.size() < 2) return;
  std::vector<std::size_t> buffer(items.size());
  for (std::size_t width = 1; width < items.size(); width *= 2) {
    for (std::size_t lo = 0; lo < items.size(); lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, items.size()), hi = std::min(lo + 2 * width, items.size());
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        int c = compare_keys(keys[items[j]], keys[items[i]]);
        if (descending) c = -c;
        buffer[k++] = c < 0 ? items[j++] : items[i++];
      }
      while (i < mid) buffer[k++] = items[i++];
      while (j < hi) buffer[k++] = items[j++];
    }
    items.swap(buffer);
  }
}

}  // namespace

CommandResult handle_table_insert_row(Engine& engine, json::Value args) {
  return insert_rows_at_side(engine, args, RowInsertSide::FromWhere);
}
CommandResult handle_table_insert_row_above(Engine& engine, json::Value args) {
  return insert_rows_at_side(engine, args, RowInsertSide::Above);
}
CommandResult handle_table_insert_row_below(Engine& engine, json::Value args) {
  return insert_rows_at_side(engine, args, RowInsertSide::Below);
}
CommandResult handle_table_insert_column(Engine& engine, json::Value args) {
  return insert_columns_at_side(engine, args, ColumnInsertSide::FromWhere);
}
CommandResult handle_table_insert_column_left(Engine& engine, json::Value args) {
  return insert_columns_at_side(engine, args, ColumnInsertSide::Left);
}
CommandResult handle_table_insert_column_right(Engine& engine, json::Value args) {
  return insert_columns_at_side(engine, args, ColumnInsertSide::Right);
}

CommandResult handle_table_delete_row(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.deleteRow";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  const Table* table = find_table(*engine.active_slot()->document, target->story, target->table);
  if (table && target->r0 == 0 && target->r1 + 1 >= table->rows.size())
    return handle_table_delete(engine, args);
  return edit_target_table(engine, *target, kId, [&](Document&, Table& t, Selection&) -> CommandResult {
    delete_rows(t, target->r0, target->r1 - target->r0 + 1);
    return count_result("rows", t.rows.size());
  });
}

CommandResult handle_table_delete_column(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.deleteColumn";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  const Table* table = find_table(*engine.active_slot()->document, target->story, target->table);
  if (table && target->c0 == 0 && target->c1 + 1 >= table->columns.size())
    return handle_table_delete(engine, args);
  return edit_target_table(engine, *target, kId, [&](Document&, Table& t, Selection&) -> CommandResult {
    delete_columns(t, target->c0, target->c1 - target->c0 + 1);
    return count_result("columns", t.columns.size());
  });
}

CommandResult handle_table_set_column_width(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.setColumnWidth";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  auto width = table_arg_number(args, "width");
  if (!width) return Err(invalid_params_error(kId, "missing width"));
  const double w = std::clamp(*width, 3.0, 10000.0);
  return edit_target_table(engine, *target, kId, [&](Document&, Table& t, Selection&) -> CommandResult {
    for (std::size_t c = target->c0; c <= target->c1 && c < t.columns.size(); ++c) t.columns[c].width = w;
    return Value();
  });
}

CommandResult handle_table_set_row_height(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.setRowHeight";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  std::optional<double> height;
  if (auto h = table_arg_number(args, "height")) height = std::clamp(*h, 0.0, 10000.0);
  std::optional<RowHeightMode> mode;
  if (auto m = json_get_str(args, "mode")) {
    if (*m == "atLeast")
      mode = RowHeightMode::AtLeast;
    else if (*m == "exactly")
      mode = RowHeightMode::Exactly;
    else
      return Err(invalid_params_error(kId, cat("unknown mode `", *m, "`")));
  }
  if (!height && !mode) return Err(invalid_params_error(kId, "missing height"));
  return edit_target_table(engine, *target, kId, [&](Document&, Table& t, Selection&) -> CommandResult {
    for (std::size_t r = target->r0; r <= target->r1 && r < t.rows.size(); ++r) {
      if (height) t.rows[r].height = *height;
      if (mode) t.rows[r].mode = *mode;
    }
    return Value();
  });
}

CommandResult handle_table_distribute_columns(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.distributeColumns";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  return edit_target_table(engine, *target, kId, [&](Document&, Table& t, Selection&) -> CommandResult {
    const std::size_t last = std::min(target->c1, t.columns.size() - 1);
    double sum = 0;
    for (std::size_t c = target->c0; c <= last; ++c) sum += t.columns[c].width;
    const double mean = sum / static_cast<double>(target->c1 - target->c0 + 1);
    for (std::size_t c = target->c0; c <= last; ++c) t.columns[c].width = mean;
    return Value();
  });
}

CommandResult handle_table_move_row(Engine& engine, json::Value args) {
  return move_row_or_column(engine, args, TableAxis::Rows);
}
CommandResult handle_table_move_column(Engine& engine, json::Value args) {
  return move_row_or_column(engine, args, TableAxis::Columns);
}

CommandResult handle_table_drop_cells(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.dropCells";
  const auto frame = table_arg_u64(args, "frame");
  if (!frame) return Err(invalid_params_error(kId, "`frame` required"));
  auto from = read_point_argument(args, "from");
  if (!from) return Err(from.error());
  auto to = read_point_argument(args, "to");
  if (!to) return Err(to.error());
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto start_hit = hit_test_frame_table_cell(engine, *frame, *from);
  const auto end_hit = hit_test_frame_table_cell(engine, *frame, *to);
  const std::optional<CellSelection> cells = slot->selection.cells;
  if (!cells || !start_hit || !end_hit || start_hit->story != cells->story ||
      start_hit->table != end_hit->table || start_hit->table != cells->table ||
      start_hit->row < cells->range.r0 || start_hit->row > cells->range.r1 ||
      start_hit->column < cells->range.c0 || start_hit->column > cells->range.c1)
    return text_drag(engine, *frame, *from, *to);
  const Table* table = find_table(*slot->document, cells->story, cells->table);
  if (!table) return Err(invalid_params_error(kId, "no table"));
  const CellRange r = cells->range;
  TableAxis axis;
  if (r.c0 == 0 && r.c1 + 1 == table->columns.size())
    axis = TableAxis::Rows;
  else if (r.r0 == 0 && r.r1 + 1 == table->rows.size())
    axis = TableAxis::Columns;
  else
    return text_drag(engine, *frame, *from, *to);
  const bool rows = axis == TableAxis::Rows;
  const std::size_t first = rows ? r.r0 : r.c0, last = rows ? r.r1 : r.c1;
  const std::size_t target = rows ? end_hit->row : end_hit->column;
  if (first <= target && target <= last) return count_result("moved", 0);
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    auto refs = find_table_for_edit(doc, cells->story, cells->table, kId);
    if (!refs) return Err(invalid_params_error(kId, "no table"));
    Table& t = *refs->table;
    const std::size_t count = last - first + 1;
    std::size_t new_first = target;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t a = target > last ? first : first + i, b = target > last ? target : target + i;
      auto moved = rows ? move_rows(t, a, b) : move_columns(t, a, b);
      if (!moved) return Err(invalid_params_error(kId, moved.error().message));
    }
    if (target > last) new_first = target - count + 1;
    CellRange moved_range =
        rows ? CellRange{new_first, std::min(r.c0, r.c1), new_first + count - 1, std::max(r.c0, r.c1)}
             : CellRange{std::min(r.r0, r.r1), new_first, std::max(r.r0, r.r1), new_first + count - 1};
    selection.cells = CellSelection{moved_range, cells->story, cells->table};
    json::Object out;
    out.insert_or_assign("moved", Value(count));
    out.insert_or_assign("to", Value(new_first));
    return Value(std::move(out));
  });
}

CommandResult handle_table_sort_rows(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.sortRows";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  const std::size_t column = table_arg_u64(args, "column").value_or(target->c0);
  const Value* desc = json_object_get(args, "descending");
  const bool descending = desc && desc->is_bool() && desc->as_bool();
  return edit_target_table(engine, *target, kId, [&](Document&, Table& t, Selection&) -> CommandResult {
    if (column >= t.columns.size()) return Err(invalid_params_error(kId, cat("no column ", column)));
    for (const Cell& cell : t.cells)
      if (cell.rowSpan >= 2) return Err(invalid_params_error(kId, "unmerge cells that span rows first"));
    const std::size_t head = header_row_count(t);
    const std::size_t foot = head == t.rows.size() ? 0 : footer_row_count(t);
    const std::size_t body_end = t.rows.size() - foot;
    std::vector<std::size_t> order;
    std::vector<std::string> keys(t.rows.size());
    for (std::size_t r = head; r < body_end; ++r) {
      order.push_back(r);
      keys[r] = sort_key(t, r, column);
    }
    stable_merge_sort(order, keys, descending);
    const std::size_t cols = t.columns.size();
    if (t.cells.size() == t.rows.size() * cols) {
      std::vector<Row> rows = t.rows;
      SharedValues<Cell> cells = t.cells;
      for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t dst = head + i, src = order[i];
        rows[dst] = t.rows[src];
        for (std::size_t c = 0; c < cols; ++c) cells.set(dst * cols + c, t.cells.shared(src * cols + c));
      }
      t.rows = std::move(rows);
      t.cells = std::move(cells);
    }
    return count_result("sorted", order.size());
  });
}

}  // namespace pm
