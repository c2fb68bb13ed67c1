// Cell styles and table styles: creating, editing (the cells and tables
// that use a style follow) and applying.

#include <algorithm>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/style_ops.h"
#include "doc/edit/table_ops.h"
#include "engine/args.h"
#include "engine/cmd/shared/table_common.h"
#include "engine/cmd/table/table_commands.h"

namespace pm {

namespace {

using json::Value;

// A new solid stroke: "[Black]", weight 1, tint 1, then the object's keys.
std::optional<CellStroke> style_stroke_from_json(const json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  CellStroke stroke;
  stroke.kind = StrokeSolid{};
  stroke.color = "[Black]";
  stroke.weight = 1;
  stroke.tint = 1;
  if (auto w = table_arg_number(value, "weight")) stroke.weight = std::max(*w, 0.0);
  if (auto c = json_get_str(value, "color")) stroke.color = std::string(*c);
  if (auto t = table_arg_number(value, "tint")) stroke.tint = static_cast<float>(std::clamp(*t, 0.0, 1.0));
  return stroke;
}

Result<void, CommandError> read_cell_style_args(CellStyle& style, const json::Value& args,
                                                std::string_view id) {
  if (!args.is_object()) return {};
  if (auto fill = json_get_str(args, "fill")) style.fill = std::string(*fill);
  if (auto tint = table_arg_number(args, "tint"))
    style.fillTint = static_cast<float>(std::clamp(*tint, 0.0, 1.0));
  if (const Value* insets = args.find("insets"))
    if (auto v = insets_from_json(*insets)) style.insets = *v;
  if (const Value* vj = args.find("vj")) {
    auto read = json::read<VerticalJustification>(*vj);
    if (!read) return Err(invalid_params_error(id, cat("vj: ", read.error().message)));
    style.vj = *read;
  }
  if (const Value* stroke = args.find("stroke"))
    if (auto s = style_stroke_from_json(*stroke)) style.stroke = *s;
  if (auto p = json_get_str(args, "paragraphStyle")) style.paragraphStyle = std::string(*p);
  return {};
}

template <class List>
std::string unique_style_name(const List& list, const std::string& wanted) {
  auto taken = [&](const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const auto& s) { return s.name == name; });
  };
  if (!taken(wanted)) return wanted;
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = cat(wanted, " ", n);
    if (!taken(candidate)) return candidate;
  }
}

std::string wanted_name(const json::Value& args, std::string_view fallback) {
  if (auto name = json_get_str(args, "name")) return std::string(*name);
  return std::string(fallback);
}

void restyle_cells_using(Document& doc, const std::vector<std::string>& names) {
  const std::vector<CellStyle> styles = doc.styles->cell;
  auto first_named = [&](const std::string& name) -> const CellStyle* {
    for (const CellStyle& s : styles)
      if (s.name == name) return &s;
    return nullptr;
  };
  auto uses = [&](const Cell& cell) {
    return std::find(names.begin(), names.end(), cell.style) != names.end();
  };
  for (auto& [id, shared] : doc.stories) {
    Story& story = story_make_mut(doc, shared);
    std::vector<Id> table_ids;
    for (const auto& [tid, table] : story.tables)
      if (table && std::any_of(table->cells.begin(), table->cells.end(), uses)) table_ids.push_back(tid);
    for (Id tid : table_ids) {
      Table* table = story_table_mut(story, tid);
      if (!table) continue;
      for (Cell& cell : table->cells.mut())
        if (uses(cell))
          if (const CellStyle* style = first_named(cell.style)) apply_cell_style(*style, cell);
    }
    ++story.rev;
  }
}

void read_table_style_args(TableStyle& style, const json::Value& args) {
  if (!args.is_object()) return;
  auto region = [&](std::string_view key, std::optional<std::string>& field) {
    const Value* v = args.find(key);
    if (!v) return;
    if (v->is_string())
      field = v->as_string();
    else
      field.reset();
  };
  region("header", style.header);
  region("body", style.body);
  region("footer", style.footer);
  region("leftColumn", style.leftColumn);
  region("rightColumn", style.rightColumn);
  if (const Value* border = args.find("border"))
    if (auto s = style_stroke_from_json(*border)) style.border = *s;
  if (const Value* alt = args.find("altRows"); alt && alt->is_object()) {
    AltFills fills;
    fills.firstColor = "[None]";
    fills.firstTint = 1;
    auto count = [&](std::string_view key, std::uint32_t& out) {
      if (auto n = table_arg_u64(*alt, key)) out = static_cast<std::uint32_t>(*n);
    };
    auto tint = [&](std::string_view key, float& out) {
      if (auto n = table_arg_number(*alt, key)) out = static_cast<float>(std::clamp(*n, 0.0, 1.0));
    };
    auto color = [&](std::string_view key, std::string& out) {
      if (auto s = json_get_str(*alt, key)) out = std::string(*s);
    };
    count("first", fills.first);
    color("firstColor", fills.firstColor);
    tint("firstTint", fills.firstTint);
    count("next", fills.next);
    color("nextColor", fills.nextColor);
    tint("nextTint", fills.nextTint);
    count("skipFirst", fills.skipFirst);
    count("skipLast", fills.skipLast);
    style.altRows = fills;
  }
  if (auto v = table_arg_number(args, "spaceBefore")) style.spaceBefore = *v;
  if (auto v = table_arg_number(args, "spaceAfter")) style.spaceAfter = *v;
}

}  // namespace

CommandResult handle_style_cell_create(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "style.cell.create";
  const std::string wanted = wanted_name(args, "Cell Style 1");
  CellStyle style;
  if (const Value* from = json_object_get(args, "fromSelection");
      from && from->is_bool() && from->as_bool()) {
    auto target = resolve_table_target(engine, args, kId);
    if (!target) return Err(target.error());
    const DocSlot* slot = engine.active_slot();
    if (!slot) return Err(CommandError::no_active_document());
    const Table* t = find_table(*slot->document, target->story, target->table);
    const std::size_t index = target->r0 * (t ? t->columns.size() : 0) + target->c0;
    if (!t || target->r0 >= t->rows.size() || target->c0 >= t->columns.size() || index >= t->cells.size())
      return Err(invalid_params_error(kId, "no cell"));
    const Cell& cell = t->cells[index];
    style.fill = cell.fill;
    style.fillTint = cell.fillTint;
    style.insets = cell.insets;
    style.vj = cell.vj;
    style.stroke = cell.strokes[0];
    if (!cell.text.paras.empty()) style.paragraphStyle = cell.text.paras.front().style;
  }
  if (auto read = read_cell_style_args(style, args, kId); !read) return Err(read.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Styles& styles = styles_mut(doc);
    style.name = unique_style_name(styles.cell, wanted);
    styles.cell.push_back(style);
    json::Object out;
    out.insert_or_assign("name", Value(style.name));
    return Value(std::move(out));
  });
}

CommandResult handle_style_cell_edit(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "style.cell.edit";
  const auto name = json_get_str(args, "name");
  if (!name) return Err(invalid_params_error(kId, "missing name"));
  const std::string wanted(*name);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Styles& styles = styles_mut(doc);
    auto it = std::find_if(styles.cell.begin(), styles.cell.end(),
                           [&](const CellStyle& s) { return s.name == wanted; });
    if (it == styles.cell.end()) return Err(invalid_params_error(kId, cat("no cell style `", wanted, "`")));
    if (auto read = read_cell_style_args(*it, args, kId); !read) return Err(read.error());
    restyle_cells_using(doc, {wanted});
    return Value();
  });
}

CommandResult handle_style_cell_apply(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "style.cell.apply";
  const auto name = json_get_str(args, "name");
  if (!name) return Err(invalid_params_error(kId, "missing name"));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto& list = slot->document->styles->cell;
  auto it = std::find_if(list.begin(), list.end(), [&](const CellStyle& s) { return s.name == *name; });
  if (it == list.end()) return Err(invalid_params_error(kId, cat("no cell style `", *name, "`")));
  const CellStyle style = *it;
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  return edit_target_table(engine, *target, kId, [&](Document&, Table& t, Selection&) -> CommandResult {
    const std::vector<CellPos> grid = table_cell_grid(t);
    const std::size_t cols = t.columns.size();
    std::uint64_t count = 0;
    for (std::size_t r = target->r0; r <= target->r1; ++r)
      for (std::size_t c = target->c0; c <= target->c1; ++c) {
        const std::size_t s = r * cols + c;
        if (r >= t.rows.size() || c >= cols || s >= t.cells.size() || s >= grid.size() ||
            grid[s] != CellPos{r, c})
          continue;
        apply_cell_style(style, t.cells.mut()[s]);
        ++count;
      }
    json::Object out;
    out.insert_or_assign("cells", Value(count));
    return Value(std::move(out));
  });
}

CommandResult handle_style_table_create(Engine& engine, json::Value args) {
  const std::string wanted = wanted_name(args, "Table Style 1");
  TableStyle style;
  read_table_style_args(style, args);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Styles& styles = styles_mut(doc);
    style.name = unique_style_name(styles.table, wanted);
    styles.table.push_back(style);
    json::Object out;
    out.insert_or_assign("name", Value(style.name));
    return Value(std::move(out));
  });
}

CommandResult handle_style_table_edit(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "style.table.edit";
  const auto name = json_get_str(args, "name");
  if (!name) return Err(invalid_params_error(kId, "missing name"));
  const std::string wanted(*name);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Styles& styles = styles_mut(doc);
    auto it = std::find_if(styles.table.begin(), styles.table.end(),
                           [&](const TableStyle& s) { return s.name == wanted; });
    if (it == styles.table.end()) return Err(invalid_params_error(kId, cat("no table style `", wanted, "`")));
    read_table_style_args(*it, args);
    const TableStyle style = *it;
    const std::vector<CellStyle> cells = styles.cell;
    for (auto& [id, shared] : doc.stories) {
      Story& story = story_make_mut(doc, shared);
      std::vector<Id> table_ids;
      for (const auto& [tid, table] : story.tables)
        if (table && table->style == wanted) table_ids.push_back(tid);
      for (Id tid : table_ids)
        if (Table* table = story_table_mut(story, tid)) apply_table_style(style, *table, cells);
      ++story.rev;
    }
    return Value();
  });
}

CommandResult handle_style_table_apply(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "style.table.apply";
  const auto name = json_get_str(args, "name");
  if (!name) return Err(invalid_params_error(kId, "missing name"));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto& list = slot->document->styles->table;
  auto it = std::find_if(list.begin(), list.end(), [&](const TableStyle& s) { return s.name == *name; });
  if (it == list.end()) return Err(invalid_params_error(kId, cat("no table style `", *name, "`")));
  const TableStyle style = *it;
  const std::vector<CellStyle> cells = slot->document->styles->cell;
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  return edit_target_table(engine, *target, kId, [&](Document&, Table& t, Selection&) -> CommandResult {
    apply_table_style(style, t, cells);
    return Value();
  });
}

}  // namespace pm
