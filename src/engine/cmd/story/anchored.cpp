#include "engine/cmd/story/anchored.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "base/strings.h"
#include "compose/compose_cache.h"
#include "compose/composed.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/story_marks.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/edit_routines.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kAnchoredMenu[] = {"Object", "Anchored Object"};
constexpr std::string_view kObjectMark = "\xEE\x80\x8E";  // U+E00E
constexpr std::string_view kReader = "anchored";          // the placement reader's refusals

bool is_unsigned(const Value* v) { return v && v->kind() == json::Kind::U64; }

std::optional<double> number_arg(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  if (v && v->is_number()) return v->as_f64();
  return std::nullopt;
}

Value length_json(double d) { return std::isfinite(d) ? Value(d) : Value(); }

Result<AnchorRelative, CommandError> read_anchor_relative(const Value& args, std::string_view key,
                                                          AnchorRelative dflt) {
  const Value* v = json_object_get(args, key);
  if (!v) return dflt;
  std::optional<AnchorRelative> named;
  if (v->is_string()) {
    named = json::from_wire<AnchorRelative>(v->as_string());
  } else if (v->is_object() && v->as_object().size() == 1 && v->as_object().begin()->second.is_null()) {
    named = json::from_wire<AnchorRelative>(v->as_object().begin()->first);
  }
  if (!named)
    return Err(
        invalid_params_error(kReader, cat("`", key, "`: anchor|textFrame|columnEdge|pageMargin|pageEdge")));
  return *named;
}

std::uint8_t read_anchor_point(const Value& args, std::string_view key, std::uint8_t dflt) {
  const Value* v = json_object_get(args, key);
  if (!is_unsigned(v)) return dflt;
  return static_cast<std::uint8_t>(std::min<std::uint64_t>(v->as_u64(), 8));
}

// Byte offsets of the story's object markers, in text order.
std::vector<std::size_t> object_marker_offsets(std::string_view text) {
  std::vector<std::size_t> out;
  for (std::size_t at = text.find(kObjectMark); at != std::string_view::npos;
       at = text.find(kObjectMark, at + kObjectMark.size()))
    out.push_back(at);
  return out;
}

}  // namespace

Result<AnchorPosition, CommandError> read_anchor_position(const Value& args, const AnchorPosition& base) {
  std::string kind(json::VariantInfo<AnchorPosition>::wire[base.index()]);
  if (const Value* v = json_object_get(args, "position"); v && v->is_string()) kind = v->as_string();

  if (kind == "inline") {
    AnchorInline out;
    if (const auto* b = std::get_if<AnchorInline>(&base)) out = *b;
    if (auto y = number_arg(args, "yOffset")) out.y_offset = *y;
    return AnchorPosition(out);
  }
  if (kind == "aboveLine") {
    AnchorAboveLine out;
    if (const auto* b = std::get_if<AnchorAboveLine>(&base)) out = *b;
    if (const Value* align = json_object_get(args, "align"); align && align->is_string()) {
      auto named = json::from_wire<AnchorAlign>(align->as_string());
      if (!named) return Err(invalid_params_error(kReader, cat("unknown align `", align->as_string(), "`")));
      out.align = *named;
    }
    if (auto v = number_arg(args, "spaceBefore")) out.space_before = *v;
    if (auto v = number_arg(args, "spaceAfter")) out.space_after = *v;
    return AnchorPosition(out);
  }
  if (kind == "custom") {
    AnchorCustom out;
    out.x_relative = AnchorRelative::TextFrame;  // a fresh custom placement
    out.y_relative = AnchorRelative::Anchor;
    if (const auto* b = std::get_if<AnchorCustom>(&base)) out = *b;
    auto x_rel = read_anchor_relative(args, "xRelative", out.x_relative);
    if (!x_rel) return Err(x_rel.error());
    auto y_rel = read_anchor_relative(args, "yRelative", out.y_relative);
    if (!y_rel) return Err(y_rel.error());
    out.x_relative = *x_rel;
    out.y_relative = *y_rel;
    if (auto v = number_arg(args, "xOffset")) out.x_offset = *v;
    if (auto v = number_arg(args, "yOffset")) out.y_offset = *v;
    out.object_point = read_anchor_point(args, "objectPoint", out.object_point);
    out.ref_point = read_anchor_point(args, "refPoint", out.ref_point);
    if (const Value* k = json_object_get(args, "keepWithinColumn"); k && k->is_bool())
      out.keep_within_column = k->as_bool();
    return AnchorPosition(out);
  }
  return Err(invalid_params_error(kReader, cat("unknown position `", kind, "`")));
}

Value anchor_position_to_json(const AnchorPosition& position) {
  json::Object o;
  o.insert_or_assign("kind", Value(json::VariantInfo<AnchorPosition>::wire[position.index()]));
  if (const auto* p = std::get_if<AnchorInline>(&position)) {
    o.insert_or_assign("y_offset", length_json(p->y_offset));
  } else if (const auto* a = std::get_if<AnchorAboveLine>(&position)) {
    o.insert_or_assign("align", Value(json::wire_name(a->align)));
    o.insert_or_assign("space_before", length_json(a->space_before));
    o.insert_or_assign("space_after", length_json(a->space_after));
  } else if (const auto* c = std::get_if<AnchorCustom>(&position)) {
    o.insert_or_assign("x_relative", Value(json::wire_name(c->x_relative)));
    o.insert_or_assign("y_relative", Value(json::wire_name(c->y_relative)));
    o.insert_or_assign("x_offset", length_json(c->x_offset));
    o.insert_or_assign("y_offset", length_json(c->y_offset));
    o.insert_or_assign("object_point", Value(unsigned{c->object_point}));
    o.insert_or_assign("ref_point", Value(unsigned{c->ref_point}));
    o.insert_or_assign("keep_within_column", Value(c->keep_within_column));
  }
  return Value(std::move(o));
}

bool item_holds_text_frame(const Item& item) {
  if (std::holds_alternative<TextFrame>(item.content)) return true;
  if (const auto* group = std::get_if<Group>(&item.content))
    return std::any_of(group->items.begin(), group->items.end(),
                       [](const Shared<Item>& member) { return item_holds_text_frame(*member); });
  return false;
}

Result<std::pair<Id, std::size_t>, CommandError> anchored_target(const Engine& engine, const Value& args,
                                                                 std::string_view id) {
  const Value* story_arg = json_object_get(args, "story");
  const Value* index_arg = json_object_get(args, "index");
  if (is_unsigned(story_arg) && is_unsigned(index_arg))
    return std::pair<Id, std::size_t>{story_arg->as_u64(), static_cast<std::size_t>(index_arg->as_u64())};

  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto& text = slot->selection.text;
  if (!text || text->nested())
    return Err(invalid_params_error(
        id, "give `story` and `index`, or put the insertion point next to an anchored object"));
  const Shared<Story> story = story_by_id(*slot->document, text->ref.story);
  if (!story) return Err(invalid_params_error(id, "no such story"));

  const std::size_t s = text->start(), e = text->end();
  const std::vector<std::size_t> marks = object_marker_offsets(story->text);
  std::optional<std::size_t> chosen;
  // The object right after the caret, else right before it, else the first
  // one inside the selected range.
  for (std::size_t i = 0; i < marks.size() && !chosen; ++i)
    if (marks[i] == s) chosen = i;
  for (std::size_t i = 0; i < marks.size() && !chosen; ++i)
    if (marks[i] + kObjectMark.size() == s) chosen = i;
  for (std::size_t i = 0; i < marks.size() && !chosen; ++i)
    if (marks[i] >= s && marks[i] + kObjectMark.size() <= e) chosen = i;
  if (!chosen) return Err(invalid_params_error(id, "no anchored object at the insertion point"));
  return std::pair<Id, std::size_t>{story->id, *chosen};
}

CommandResult handle_anchored_insert(Engine& engine, Value args) {
  const Value* ids_arg = json_object_get(args, "ids");
  if (!ids_arg || !ids_arg->is_array()) return Err(invalid_params_error("anchored.insert", "missing ids"));
  const std::vector<Id> ids = json_array_u64s(*ids_arg);
  auto position = read_anchor_position(args, AnchorInline{0.0});
  if (!position) return Err(position.error());
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& current = *slot->document;

  Id story_id = 0;
  std::uint64_t pos = 0;
  std::optional<Id> caret_frame;
  if (const Value* s = json_object_get(args, "story"); is_unsigned(s)) {
    story_id = s->as_u64();
    const Value* p = json_object_get(args, "pos");
    pos = is_unsigned(p) ? p->as_u64() : UINT64_MAX;  // the end, once clamped
  } else {
    const auto& text = slot->selection.text;
    if (!text || text->nested())
      return Err(
          invalid_params_error("anchored.insert", "give `story` or place the insertion point in story text"));
    story_id = text->ref.story;
    pos = text->start();
    caret_frame = text->frame;
  }

  // Copies with their absolute placement, checked before anything changes.
  std::vector<Item> items;
  for (Id id : ids) {
    const Shared<Item> item = item_by_id(current, id);
    const auto loc = item ? find_item_location(current, id) : std::nullopt;
    if (!item || !loc) return Err(invalid_params_error("anchored.insert", cat("no item ", id)));
    if (item_holds_text_frame(*item))
      return Err(invalid_params_error("anchored.insert", "text frames can't be anchored yet"));
    Item copy = *item;
    copy.xf = affine_multiply(item_world_transform(current, *loc), copy.xf);
    items.push_back(std::move(copy));
  }

  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    for (Id id : ids)
      if (auto removed = remove_item(doc, id); !removed)
        return Err(command_error_from_doc_error(removed.error()));
    auto end = insert_anchored_items(doc, story_id, pos, std::move(items), *position);
    if (!end) return Err(end.error());
    selection = Selection{};
    selection.text = TextSelection{caret_frame, text_ref_story(story_id), static_cast<std::size_t>(*end),
                                   static_cast<std::size_t>(*end)};
    json::Object out;
    out.insert_or_assign("pos", Value(*end));
    out.insert_or_assign("story", Value(story_id));
    return Value(std::move(out));
  });
}

CommandResult handle_anchored_options(Engine& engine, Value args) {
  auto target = anchored_target(engine, args, "anchored.options");
  if (!target) return Err(target.error());
  const auto [story_id, index] = *target;
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Shared<Story> story = story_by_id(*slot->document, story_id);
  if (!story || index >= story->objects.size())
    return Err(invalid_params_error("anchored.options", "no such anchored object"));
  auto position = read_anchor_position(args, story->objects[index]->position);
  if (!position) return Err(position.error());

  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Story* s = story_by_id_mut(doc, story_id);
    make_mut(s->objects[index]).position = *position;
    s->rev += 1;
    json::Object out;
    out.insert_or_assign("position", anchor_position_to_json(*position));
    return Value(std::move(out));
  });
}

CommandResult handle_anchored_release(Engine& engine, Value args) {
  constexpr std::string_view kId = "anchored.release";
  auto target = anchored_target(engine, args, kId);
  if (!target) return Err(target.error());
  const auto [story_id, index] = *target;
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Shared<Document> current = slot->document;
  const Shared<Story> story = story_by_id(*current, story_id);
  if (!story) return Err(invalid_params_error(kId, "no such story"));
  if (index >= story->objects.size()) return Err(invalid_params_error(kId, "no such anchored object"));
  const std::vector<std::size_t> marks = object_marker_offsets(story->text);
  if (marks.size() < index + 1) return Err(invalid_params_error(kId, "no mark"));
  const std::size_t mark = marks[index];

  // Where the object is shown: its first placement in the composed frames.
  Affine release;  // identity: an overset object goes to the first spread's origin
  SpreadList list = SpreadList::Doc;
  std::size_t spread = 0;
  const Shared<ComposedStory> composed = compose_story_cached(*engine.cache, *current, story_id);
  for (const ComposedFrame& frame : composed->frames) {
    const auto placed = std::find_if(frame.anchoredObjects.begin(), frame.anchoredObjects.end(),
                                     [&](const AnchoredPlacement& p) { return p.objectIndex == index; });
    if (placed == frame.anchoredObjects.end()) continue;
    const Shared<Item> frame_item = item_by_id(*current, frame.frameId);
    const auto loc = frame_item ? find_item_location(*current, frame.frameId) : std::nullopt;
    if (!frame_item || !loc) return Err(invalid_params_error(kId, "frame not found"));
    release = affine_multiply(item_world_transform(*current, *loc),
                              affine_multiply(text_frame_content_box(*current, *frame_item),
                                              Affine::translate(placed->x, placed->y)));
    list = loc->list;
    spread = loc->spread;
    break;
  }

  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    if (auto room = require_ids(doc, 1); !room) return Err(command_error_from_doc_error(room.error()));
    Item item = story->objects[index]->item;
    item.id = issue_id(doc);
    item.xf = affine_multiply(release, item.xf);
    const bool layer_exists =
        std::any_of(doc.layers.begin(), doc.layers.end(), [&](const Layer& l) { return l.id == item.layer; });
    if (!layer_exists) item.layer = doc.layers.empty() ? 0 : doc.layers.front().id;
    const Id new_id = item.id;
    if (auto put = insert_item(doc, list, spread, std::move(item)); !put)
      return Err(command_error_from_doc_error(put.error()));
    story_delete_range(*story_by_id_mut(doc, story_id), mark, mark + kObjectMark.size());
    selection = Selection{};
    selection.items = {new_id};
    json::Object out;
    out.insert_or_assign("id", Value(new_id));
    return Value(std::move(out));
  });
}

CommandResult handle_anchored_list(Engine& engine, Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::optional<Id> only;
  if (const Value* s = json_object_get(args, "story"); is_unsigned(s)) only = s->as_u64();
  json::Array out;
  for (const auto& [id, story] : slot->document->stories) {  // ascending ids
    if (only && id != *only) continue;
    const std::vector<std::size_t> marks = object_marker_offsets(story->text);
    for (std::size_t i = 0; i < marks.size() && i < story->objects.size(); ++i) {
      const AnchoredObject& object = *story->objects[i];
      const Rect box = item_bounds(object.item);
      json::Object entry;
      entry.insert_or_assign("index", Value(i));
      entry.insert_or_assign("pos", Value(marks[i]));
      entry.insert_or_assign("position", anchor_position_to_json(object.position));
      entry.insert_or_assign("size", json_from_f64x2(box.x1 - box.x0, box.y1 - box.y0));
      entry.insert_or_assign("story", Value(id));
      out.push_back(Value(std::move(entry)));
    }
  }
  return Value(std::move(out));
}

std::vector<CommandSpec> register_anchored_commands() {
  return {
      {std::nullopt, "anchored.insert", "Insert Anchored Object\u2026", kAnchoredMenu,
       "{ids, story?, pos? (default: the text insertion point), position?: inline|aboveLine|custom, "
       "yOffset?, "
       "align?: left|center|right, spaceBefore?, spaceAfter?, xRelative?/yRelative?: "
       "anchor|textFrame|columnEdge|pageMargin|pageEdge, xOffset?, objectPoint?/refPoint?: 0..8, "
       "keepWithinColumn?} \u2014 moves the items into the text",
       require_document, handle_anchored_insert, true, true},
      {std::nullopt, "anchored.options", "Anchored Object Options\u2026", kAnchoredMenu,
       "{story?, index? (default: the object at the insertion point), position?: inline|aboveLine|custom, "
       "yOffset?, align?: left|center|right, spaceBefore?, spaceAfter?, xRelative?/yRelative?: "
       "anchor|textFrame|columnEdge|pageMargin|pageEdge, xOffset?, objectPoint?/refPoint?: 0..8, "
       "keepWithinColumn?}",
       require_document, handle_anchored_options, true, true},
      {std::nullopt, "anchored.release", "Release", kAnchoredMenu,
       "{story?, index? (default: the object at the insertion point)} \u2014 puts the object back on the "
       "page "
       "where it is now and removes it from the text",
       require_document, handle_anchored_release, true, true},
      {std::nullopt,
       "anchored.list",
       "Anchored Objects",
       {},
       "{story?} \u2192 [{story, index, pos, position, size}]",
       require_document,
       handle_anchored_list,
       false,
       false},
  };
}

}  // namespace pm
