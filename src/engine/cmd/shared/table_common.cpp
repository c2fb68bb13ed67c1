#include "engine/cmd/shared/table_common.h"

#include <algorithm>
#include <cmath>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "compose/chain.h"
#include "compose/wrap_spans.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/edit/xref_ops.h"
#include "engine/args.h"

namespace pm {

namespace {

using json::Value;

// "rows": [a, b?] or "row": n, applied to one pair of bounds.
void override_pair(const Value& args, std::string_view list_key, std::string_view one_key, std::size_t& lo,
                   std::size_t& hi) {
  if (const Value* list = json_object_get(args, list_key); list && list->is_array()) {
    const json::Array& a = list->as_array();
    if (a.empty() || a[0].kind() != json::Kind::U64) return;
    const std::uint64_t first = a[0].as_u64();
    const std::uint64_t second = a.size() > 1 && a[1].kind() == json::Kind::U64 ? a[1].as_u64() : first;
    lo = std::min(first, second);
    hi = std::max(first, second);
    return;
  }
  if (auto one = table_arg_u64(args, one_key)) lo = hi = *one;
}

}  // namespace

bool selection_in_cell(const std::optional<TextSelection>& text) {
  return text && text->ref.part && text->ref.part->table != kTextRefFootnote;
}

std::optional<std::uint64_t> table_arg_u64(const json::Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  if (!v || v->kind() != json::Kind::U64) return std::nullopt;
  return v->as_u64();
}

std::optional<double> table_arg_number(const json::Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->as_f64();
}

std::optional<double> table_arg_width(const json::Value& args) {
  const std::optional<double> w = table_arg_number(args, "width");
  if (!w || !std::isfinite(*w) || *w <= 0) return std::nullopt;
  return w;
}

const Table* find_table(const Document& doc, Id story, Id table) {
  auto s = doc.stories.find(story);
  if (s == doc.stories.end() || !s->second) return nullptr;
  auto t = s->second->tables.find(table);
  if (t == s->second->tables.end() || !t->second) return nullptr;
  return t->second.get();
}

Result<TableEditRefs, CommandError> find_table_for_edit(Document& doc, Id story, Id table,
                                                        std::string_view id) {
  auto s = doc.stories.find(story);
  if (s == doc.stories.end() || !s->second) return Err(invalid_params_error(id, "no story"));
  Story& st = story_make_mut(doc, s->second);
  Table* t = story_table_mut(st, table);
  if (!t) return Err(invalid_params_error(id, "no table"));
  return TableEditRefs{&st, t};
}

Result<TableTarget, CommandError> resolve_table_target(const Engine& engine, const json::Value& args,
                                                       std::string_view id) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  TableTarget target;
  bool whole = false;
  if (auto table = table_arg_u64(args, "table")) {
    target.table = *table;
    std::optional<Id> story = table_arg_u64(args, "story");
    if (!story)
      for (const auto& [sid, st] : doc.stories)
        if (st && st->tables.count(*table)) {
          story = sid;
          break;
        }
    if (!story) return Err(invalid_params_error(id, cat("no table ", *table)));
    target.story = *story;
    whole = true;
  } else {
    const Selection& sel = slot->selection;
    if (sel.cells) {
      target.r0 = sel.cells->range.r0;
      target.c0 = sel.cells->range.c0;
      target.r1 = sel.cells->range.r1;
      target.c1 = sel.cells->range.c1;
      target.story = sel.cells->story;
      target.table = sel.cells->table;
    } else if (!sel.text) {
      return Err(invalid_params_error(id, "place the insertion point in a table"));
    } else if (selection_in_cell(sel.text)) {
      const TextRefPart& part = *sel.text->ref.part;
      target.story = sel.text->ref.story;
      target.table = part.table;
      target.r0 = target.r1 = part.row;
      target.c0 = target.c1 = part.column;
    } else {
      auto s = doc.stories.find(sel.text->ref.story);
      std::optional<Id> table;
      if (!sel.text->ref.part && s != doc.stories.end() && s->second)
        table = story_table_at(*s->second, sel.text->focus);
      if (!table) return Err(invalid_params_error(id, "the insertion point is not in a table"));
      target.story = sel.text->ref.story;
      target.table = *table;
      whole = true;
    }
  }
  const Table* table = find_table(doc, target.story, target.table);
  if (!table) return Err(invalid_params_error(id, cat("no table ", target.table)));
  const std::size_t rows = table->rows.size(), cols = table->columns.size();
  if (whole) {
    target.r0 = target.c0 = 0;
    target.r1 = rows == 0 ? 0 : rows - 1;
    target.c1 = cols == 0 ? 0 : cols - 1;
  }
  override_pair(args, "rows", "row", target.r0, target.r1);
  override_pair(args, "cols", "col", target.c0, target.c1);
  if (target.r1 >= rows || target.c1 >= cols)
    return Err(invalid_params_error(id, cat("cell range out of bounds (", rows, "\u00d7", cols, " table)")));
  return target;
}

Result<void> require_table(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(Error("no document open"));
  const Selection& sel = slot->selection;
  if (sel.cells || selection_in_cell(sel.text)) return {};
  if (sel.text && !sel.text->ref.part) {
    const auto& stories = slot->document->stories;
    auto s = stories.find(sel.text->ref.story);
    if (s != stories.end() && s->second && story_table_at(*s->second, sel.text->focus)) return {};
  }
  return Err(Error("place the insertion point in a table"));
}

Result<void> require_table_cell(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(Error("no document open"));
  if (!selection_in_cell(slot->selection.text)) return Err(Error("not in a table cell"));
  return {};
}

void clamp_table_selection(const Document& doc, Selection& selection) {
  if (selection.cells) {
    CellSelection& cells = *selection.cells;
    const Table* table = find_table(doc, cells.story, cells.table);
    if (!table || table->rows.empty() || table->columns.empty()) {
      selection.cells.reset();
    } else {
      const std::size_t last_row = table->rows.size() - 1, last_col = table->columns.size() - 1;
      CellRange& r = cells.range;
      r = CellRange{std::min(std::min(r.r0, last_row), std::min(r.r1, last_row)),
                    std::min(std::min(r.c0, last_col), std::min(r.c1, last_col)),
                    std::max(std::min(r.r0, last_row), std::min(r.r1, last_row)),
                    std::max(std::min(r.c0, last_col), std::min(r.c1, last_col))};
    }
  }
  if (selection_in_cell(selection.text)) {
    TextSelection& text = *selection.text;
    auto s = doc.stories.find(text.ref.story);
    if (s == doc.stories.end() || !s->second) {
      text.ref.part.reset();
      text.anchor = text.focus = 0;
      return;
    }
    const Table* table = find_table(doc, text.ref.story, text.ref.part->table);
    if (!table || table->rows.empty() || table->columns.empty()) {
      text.ref.part.reset();
      text.anchor = text.focus = std::min(text.anchor, s->second->text.size());
      return;
    }
    const std::size_t cols = table->columns.size();
    std::size_t row = std::min<std::size_t>(text.ref.part->row, table->rows.size() - 1);
    std::size_t col = std::min<std::size_t>(text.ref.part->column, cols - 1);
    if (table->cells.size() == table->rows.size() * cols) {
      const CellPos pos = table_cell_grid(*table)[row * cols + col];
      row = pos.first;
      col = pos.second;
    }
    text.ref.part->row = row;
    text.ref.part->column = col;
    const std::size_t slot_index = row * cols + col;
    const std::size_t len = slot_index < table->cells.size() ? table->cells[slot_index].text.text.size() : 0;
    text.anchor = std::min(text.anchor, len);
    text.focus = std::min(text.focus, len);
  }
}

double default_table_width(const Engine& engine, const TextSelection& text) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return 300;
  const std::vector<FrameSlot> frames = collect_story_frames(*slot->document, text.ref.story);
  if (frames.empty()) return 300;
  const FrameSlot* frame = &frames.front();
  if (text.frame)
    for (const FrameSlot& f : frames)
      if (f.frameId == *text.frame) {
        frame = &f;
        break;
      }
  const std::vector<Rect> columns = frame_column_rects(*frame);
  if (columns.empty()) return 300;
  return columns.front().x1 - columns.front().x0;
}

CellStroke apply_stroke_json(const json::Value& value, CellStroke stroke) {
  if (!value.is_object()) return stroke;
  if (auto w = table_arg_number(value, "weight")) stroke.weight = std::max(*w, 0.0);
  if (auto c = json_get_str(value, "color")) stroke.color = std::string(*c);
  if (auto t = table_arg_number(value, "tint")) stroke.tint = static_cast<float>(std::clamp(*t, 0.0, 1.0));
  if (auto type = json_get_str(value, "type")) {
    if (*type == "solid") {
      stroke.kind = StrokeSolid{};
    } else if (*type == "dashed") {
      const double w = std::max(stroke.weight, 1.0);
      stroke.kind = StrokeDashed{{3 * w, 2 * w}};
    } else if (*type == "dotted") {
      stroke.kind = StrokeDotted{};
    }
  }
  return stroke;
}

std::optional<std::array<double, 4>> insets_from_json(const json::Value& value) {
  if (value.is_number()) {
    const double n = std::max(value.as_f64(), 0.0);
    return std::array<double, 4>{n, n, n, n};
  }
  if (value.is_array() && value.as_array().size() == 4) {
    std::array<double, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
      const Value& e = value.as_array()[i];
      out[i] = e.is_number() ? std::max(e.as_f64(), 0.0) : 0.0;
    }
    return out;
  }
  return std::nullopt;
}

json::Value cell_stroke_to_json(const CellStroke& stroke) {
  json::Object o;
  o.insert_or_assign("weight", json::to_value(stroke.weight));
  o.insert_or_assign("color", Value(stroke.color));
  o.insert_or_assign("tint", json::to_value(stroke.tint));
  o.insert_or_assign("kind", json::to_value(stroke.kind));
  return Value(std::move(o));
}

json::Value table_options_to_json(const TableOptions& options) {
  json::Object o;
  o.insert_or_assign("direction", json::to_value(options.direction));
  o.insert_or_assign("border", cell_stroke_to_json(options.border));
  o.insert_or_assign("spaceBefore", json::to_value(options.spaceBefore));
  o.insert_or_assign("spaceAfter", json::to_value(options.spaceAfter));
  o.insert_or_assign("repeatHeader", Value(options.repeatHeader));
  o.insert_or_assign("repeatFooter", Value(options.repeatFooter));
  if (options.altRows) o.insert_or_assign("altRows", json::to_value(*options.altRows));
  if (options.altCols) o.insert_or_assign("altCols", json::to_value(*options.altCols));
  return Value(std::move(o));
}

std::size_t header_row_count(const Table& table) {
  std::size_t n = 0;
  while (n < table.rows.size() && table.rows[n].kind == RowKind::Header) ++n;
  return n;
}

std::size_t footer_row_count(const Table& table) {
  std::size_t n = 0;
  while (n < table.rows.size() && table.rows[table.rows.size() - 1 - n].kind == RowKind::Footer) ++n;
  return n;
}

std::string text_without_markers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto d = utf8::decode(text, i);
    if (d.cp < 0xE000 || d.cp > 0xE1FF) out.append(text, i, d.size);
    i += d.size;
  }
  return out;
}

}  // namespace pm
