// Text frame options, text wrap and corner options.

#include <algorithm>

#include "base/json/mapping.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object_common.h"
#include "engine/cmd/object/object_handlers.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

using namespace object_cmd;

namespace {

using json::Value;

template <class E>
Result<E> enum_from_json_value(const Value& v) {
  return json::read<E>(v);
}

// A number for all four, or an array of exactly four numbers.
std::optional<std::array<double, 4>> four_numbers(const Value* v) {
  if (!v) return std::nullopt;
  if (v->is_number()) return std::array<double, 4>{v->as_f64(), v->as_f64(), v->as_f64(), v->as_f64()};
  if (!v->is_array() || v->as_array().size() != 4) return std::nullopt;
  std::array<double, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!v->as_array()[i].is_number()) return std::nullopt;
    out[i] = v->as_array()[i].as_f64();
  }
  return out;
}

template <class E>
void read_enum(const Value& args, std::string_view key, E& field) {
  if (const Value* v = json_object_get(args, key))
    if (auto e = enum_from_json_value<E>(*v)) field = *e;
}

}  // namespace

Result<VerticalJustification> vertical_justification_from_json_value(const Value& v) {
  return enum_from_json_value<VerticalJustification>(v);
}
Result<FirstBaseline> first_baseline_from_json_value(const Value& v) {
  return enum_from_json_value<FirstBaseline>(v);
}
Result<AutoSize> auto_size_from_json_value(const Value& v) { return enum_from_json_value<AutoSize>(v); }
Result<ColumnsKind> columns_kind_from_json_value(const Value& v) {
  return enum_from_json_value<ColumnsKind>(v);
}
Result<WrapMode> wrap_mode_from_json_value(const Value& v) { return enum_from_json_value<WrapMode>(v); }
Result<CornerShape> corner_shape_from_json_value(const Value& v) {
  return enum_from_json_value<CornerShape>(v);
}

CommandResult handle_object_text_frame_options(Engine& engine, Value args) {
  auto listed = target_ids(engine, args);
  if (!listed) return Err(listed.error());
  std::vector<Id> ids = *listed;
  const DocSlot* slot = engine.active_slot();
  if (ids.empty() && slot && slot->selection.text)
    if (Shared<Story> story = story_by_id(*slot->document, slot->selection.text->ref.story))
      ids = story->frames;
  const bool apply = args.is_object() && !args.as_object().empty();
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : ids) {
      Shared<Item> found = item_by_id(doc, id);
      if (!found || !std::holds_alternative<TextFrame>(found->content) || !apply) continue;
      TextFrameOptions& o = std::get<TextFrame>(item_by_id_mut(doc, id)->content).options;
      if (auto n = arg_u64(args, "columns"))
        o.columns = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*n, 1, 40));
      if (auto g = arg_f64(args, "gutter")) o.gutter = std::max(*g, 0.0);
      if (auto inset = four_numbers(json_object_get(args, "inset"))) o.inset = *inset;
      read_enum(args, "verticalJustification", o.verticalJustification);
      read_enum(args, "firstBaseline", o.firstBaseline);
      read_enum(args, "autoSize", o.autoSize);
      read_enum(args, "columnsKind", o.columnsKind);
      if (auto b = arg_bool(args, "ignoreWrap")) o.ignoreWrap = *b;
      if (auto b = arg_bool(args, "balanceColumns")) o.balanceColumns = *b;
      if (auto b = arg_bool(args, "columnRule")) o.columnRule = *b;
    }
    if (auto vertical = arg_bool(args, "vertical")) {
      std::vector<Id> stories;
      for (Id id : ids)
        if (Shared<Item> item = item_by_id(doc, id))
          if (const auto* frame = std::get_if<TextFrame>(&item->content)) stories.push_back(frame->story);
      set_stories_vertical(doc, stories, *vertical);
    }
    return count_result("changed", ids.size());
  });
}

CommandResult handle_object_text_wrap(Engine& engine, Value args) {
  WrapMode mode = WrapMode::BoundingBox;
  std::optional<std::array<double, 4>> offsets;
  std::optional<bool> invert;
  if (args.is_object() && !args.as_object().empty()) {
    if (const Value* v = json_object_get(args, "mode"))
      if (auto m = wrap_mode_from_json_value(*v)) mode = *m;
    offsets = four_numbers(json_object_get(args, "offset"));
    invert = arg_bool(args, "invert");
  }
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids)
      if (Item* item = item_by_id_mut(doc, id)) {
        item->wrap.mode = mode;
        if (offsets) item->wrap.offsets = *offsets;
        if (invert) item->wrap.invert = *invert;
      }
    return count_result("changed", ids->size());
  });
}

CommandResult handle_object_corner_options(Engine& engine, Value args) {
  CornerShape shape = CornerShape::Rounded;
  double size = 12;
  if (args.is_object() && !args.as_object().empty()) {
    if (const Value* v = json_object_get(args, "shape"))
      if (auto s = corner_shape_from_json_value(*v)) shape = *s;
    size = arg_f64(args, "size").value_or(12.0);
  }
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids)
      if (Item* item = item_by_id_mut(doc, id))
        for (Corner& corner : item->corners.corners) corner = Corner{shape, size};
    return count_result("changed", ids->size());
  });
}

}  // namespace pm
