#include "engine/cmd/shared/text_targets.h"

#include <algorithm>
#include <utility>

#include "compose/compose_cache.h"
#include "compose/footnotes.h"
#include "compose/queries.h"
#include "compose/tables.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/table_ops.h"
#include "engine/args.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "geom/transform.h"

namespace pm {

namespace {

using json::Value;

std::optional<Id> text_frame_story(const Document& doc, Id item_id) {
  Shared<Item> item = item_by_id(doc, item_id);
  if (!item) return std::nullopt;
  if (const auto* frame = std::get_if<TextFrame>(&item->content)) return frame->story;
  return std::nullopt;
}

std::optional<Id> non_negative_id(const json::Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  if (v && v->kind() == json::Kind::U64) return v->as_u64();
  return std::nullopt;
}

bool same_text(const TextRef& a, const TextRef& b) { return a.story == b.story && a.part == b.part; }

bool is_table_part(const std::optional<TextRefPart>& part) { return part && part->table != kTextRefFootnote; }

}  // namespace

json::Value text_ref_part_to_json(const TextRefPart& part) {
  json::Object o;
  o.insert_or_assign("table", Value(part.table));
  o.insert_or_assign("row", Value(part.row));
  o.insert_or_assign("col", Value(part.column));
  return Value(std::move(o));
}

Result<void> require_text_or_frame(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err("no document open");
  if (slot->selection.text) return {};
  for (Id id : slot->selection.items)
    if (text_frame_story(*slot->document, id)) return {};
  return Err("select text or a text frame");
}

std::optional<TextHit> hit_test_text_frame(const Engine& engine, Id frame_id, double x, double y) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return std::nullopt;
  const Document& doc = *slot->document;
  const std::optional<ItemLocation> loc = find_item_location(doc, frame_id);
  if (!loc) return std::nullopt;
  Shared<Item> item = item_by_id(doc, frame_id);
  if (!item) return std::nullopt;
  const auto* text_frame = std::get_if<TextFrame>(&item->content);
  if (!text_frame) return std::nullopt;
  const Id story = text_frame->story;
  const Affine to_spread =
      affine_multiply(item_world_transform(doc, *loc), text_frame_content_box(doc, *item));
  const std::optional<Affine> inverse = affine_invert(to_spread);
  if (!inverse) return std::nullopt;
  const Point p = inverse->apply({x, y});
  // Right after a key that moved every later page only the frames in view
  // may be composed yet: a point in one of them needs no more.
  Shared<ComposedStory> composed = compose_story_shown(*engine.cache, doc, story);
  const auto index_of_frame = [&]() -> std::optional<std::uint64_t> {
    for (std::size_t i = 0; i < composed->frames.size(); ++i)
      if (composed->frames[i].frameId == frame_id) return i;
    return std::nullopt;
  };
  std::optional<std::uint64_t> index = index_of_frame();
  if (composed->stoppedAfter && (!index || *index > *composed->stoppedAfter)) {
    composed = compose_story_cached(*engine.cache, doc, story);
    index = index_of_frame();
  }
  if (!index) return std::nullopt;
  if (auto cell = hit_test_table_cell(*composed, *index, p.x, p.y))
    return TextHit{story, cell->offset, TextRefPart{cell->table, cell->row, cell->column}};
  if (auto note = footnote_offset_at_point(*composed, *index, p.x, p.y))
    return TextHit{story, note->offset, TextRefPart{kTextRefFootnote, note->noteId, 0}};
  return TextHit{story, text_offset_at_point(*composed, *index, p.x, p.y).value_or(0), std::nullopt};
}

bool hit_inside_selection(const TextHit& hit, const TextSelection& selection) {
  if (!same_text(hit.ref(), selection.ref) || selection.is_caret()) return false;
  return selection.start() <= hit.offset && hit.offset < selection.end();
}

CommandResult caret_from_point(Engine& engine, std::string_view id, const json::Value& args, bool extend) {
  const std::optional<Id> frame = non_negative_id(args, "frame");
  if (!frame) return Err(invalid_params_error(id, "missing frame"));
  const Point point = arg_point(args, "point").value_or(Point{0, 0});
  if (!engine.active_slot()) return Err(CommandError::no_active_document());
  if (Shared<Item> item = item_by_id(*engine.active_slot()->document, *frame);
      item && std::holds_alternative<Unassigned>(item->content)) {
    json::Array ids;
    ids.push_back(Value(*frame));
    json::Object conv;
    conv.insert_or_assign("ids", Value(std::move(ids)));
    conv.insert_or_assign("type", Value("text"));
    PM_TRY(run_command(engine, "object.content", Value(std::move(conv))));
  }
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::optional<TextHit> hit = hit_test_text_frame(engine, *frame, point.x, point.y);
  if (!hit) return Err(invalid_params_error(id, "not a text frame"));
  auto dragging = [&] {
    json::Object o;
    o.insert_or_assign("story", Value(hit->story));
    o.insert_or_assign("dragging", Value(true));
    return Value(std::move(o));
  };
  Selection& sel = slot->selection;
  std::size_t anchor = hit->offset;
  std::size_t focus = hit->offset;
  if (extend) {
    if (engine.text_press_pending) return dragging();
    if (sel.text && is_table_part(hit->part) && is_table_part(sel.text->ref.part) &&
        sel.text->ref.story == hit->story && sel.text->ref.part->table == hit->part->table &&
        (sel.text->ref.part->row != hit->part->row || sel.text->ref.part->column != hit->part->column)) {
      const TextRefPart& a = *sel.text->ref.part;
      const TextRefPart& b = *hit->part;
      CellSelection cells;
      cells.range = {static_cast<std::size_t>(std::min(a.row, b.row)),
                     static_cast<std::size_t>(std::min(a.column, b.column)),
                     static_cast<std::size_t>(std::max(a.row, b.row)),
                     static_cast<std::size_t>(std::max(a.column, b.column))};
      cells.story = hit->story;
      cells.table = b.table;
      sel.cells = cells;
      bump_revision(*slot);
      json::Object o;
      o.insert_or_assign("story", Value(hit->story));
      o.insert_or_assign("cells", cell_range_to_json(cells.range));
      return Value(std::move(o));
    }
    if (sel.text && same_text(sel.text->ref, hit->ref())) anchor = sel.text->anchor;
  } else {
    if (sel.text && hit_inside_selection(*hit, *sel.text)) {
      engine.text_press_pending = true;
      return dragging();
    }
    engine.text_press_pending = false;
  }
  sel = Selection{};
  sel.text = TextSelection{*frame, hit->ref(), anchor, focus};
  bump_revision(*slot);
  json::Object o;
  o.insert_or_assign("story", Value(hit->story));
  o.insert_or_assign("pos", Value(static_cast<std::uint64_t>(focus)));
  o.insert_or_assign("cell", hit->part ? text_ref_part_to_json(*hit->part) : Value());
  return Value(std::move(o));
}

std::optional<Id> story_or_frame_target(const Engine& engine, const json::Value& args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return std::nullopt;
  if (auto story = non_negative_id(args, "story")) return story;
  if (auto frame = non_negative_id(args, "frame")) return text_frame_story(*slot->document, *frame);
  if (!slot->selection.items.empty()) return text_frame_story(*slot->document, slot->selection.items.front());
  if (slot->selection.text) return slot->selection.text->ref.story;
  return std::nullopt;
}

std::vector<TextTarget> resolve_text_targets(const Engine& engine) {
  std::vector<TextTarget> out;
  const DocSlot* slot = engine.active_slot();
  if (!slot) return out;
  const Document& doc = *slot->document;
  const Selection& sel = slot->selection;
  if (sel.cells) {
    Shared<Story> story = story_by_id(doc, sel.cells->story);
    if (story) {
      auto t = story->tables.find(sel.cells->table);
      if (t != story->tables.end() && t->second) {
        const Table& table = *t->second;
        const std::size_t cols = table.columns.size();
        const std::size_t rows = table.rows.size();
        if (cols > 0 && rows > 0 && table.cells.size() == rows * cols) {
          const std::vector<CellPos> grid = table_cell_grid(table);
          const CellRange& r = sel.cells->range;
          for (std::size_t row = r.r0; row <= std::min(r.r1, rows - 1); ++row)
            for (std::size_t col = r.c0; col <= std::min(r.c1, cols - 1); ++col) {
              if (grid[row * cols + col] != CellPos{row, col}) continue;
              out.push_back({text_ref_cell(sel.cells->story, sel.cells->table, row, col), 0,
                             table.cells[row * cols + col].text.text.size()});
            }
        }
        return out;
      }
    }
  }
  if (!sel.text) {
    std::vector<Id> seen;
    for (Id id : sel.items) {
      const std::optional<Id> story_id = text_frame_story(doc, id);
      if (!story_id || std::find(seen.begin(), seen.end(), *story_id) != seen.end()) continue;
      seen.push_back(*story_id);
      Shared<Story> story = story_by_id(doc, *story_id);
      out.push_back({text_ref_story(*story_id), 0, story ? story->text.size() : 0});
    }
    return out;
  }
  out.push_back({sel.text->ref, sel.text->start(), sel.text->end()});
  return out;
}

}  // namespace pm
