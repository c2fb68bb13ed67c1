// Find and change of page items by their paint, kind, layer and label.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/cmd/find/find.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

struct ObjectCriteria {
  std::optional<std::string> fill, stroke, kind, label;
  std::optional<double> strokeWeight, opacity;
  std::optional<Id> layer;
  bool unknown_layer = false;  // a layer name no layer has: nothing matches
};

std::optional<std::string> arg_string(const Value& args, std::string_view key) {
  if (auto s = json_get_str(args, key)) return std::string(*s);
  return std::nullopt;
}

ObjectCriteria read_criteria(const Document& doc, const Value& args) {
  ObjectCriteria c;
  c.fill = arg_string(args, "fill");
  c.stroke = arg_string(args, "stroke");
  c.kind = arg_string(args, "kind");
  c.label = arg_string(args, "label");
  c.strokeWeight = arg_f64(args, "strokeWeight");
  c.opacity = arg_f64(args, "opacity");
  if (auto name = json_get_str(args, "layer")) {
    const auto it =
        std::find_if(doc.layers.begin(), doc.layers.end(), [&](const Layer& l) { return l.name == *name; });
    if (it == doc.layers.end())
      c.unknown_layer = true;
    else
      c.layer = it->id;
  }
  return c;
}

std::string_view object_kind(const Item& item) {
  if (item.shape == Shape::Group) return "group";
  if (std::holds_alternative<Graphic>(item.content)) return "graphic";
  if (std::holds_alternative<TextFrame>(item.content)) return "text";
  if (item.shape == Shape::GraphicLine) return "line";
  return "shape";
}

bool item_matches(const Item& item, const ObjectCriteria& c) {
  if (c.fill && item.fill.swatch != *c.fill) return false;
  if (c.stroke && (item.stroke.swatch != *c.stroke || !(item.stroke.weight > 0))) return false;
  if (c.strokeWeight && !(std::abs(item.stroke.weight - *c.strokeWeight) < 0.000001)) return false;
  if (c.opacity && !(std::abs(static_cast<double>(item.opacity) - *c.opacity) < 0.001)) return false;
  if (c.kind && object_kind(item) != *c.kind) return false;
  if (c.layer && item.layer != *c.layer) return false;
  if (c.label && item.label != *c.label) return false;
  return true;
}

void item_matches_criteria(const Item& item, const ObjectCriteria& c, std::vector<Id>& out) {
  if (item_matches(item, c)) out.push_back(item.id);
  if (const auto* group = std::get_if<Group>(&item.content))
    for (const auto& member : group->items) item_matches_criteria(*member, c, out);
}

}  // namespace

CommandResult handle_find_objects(Engine& engine, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::vector<Id> ids = collect_matching_items(*slot->document, args);
  const Value* select = json_object_get(args, "select");
  const bool do_select = !(select && select->is_bool() && !select->as_bool());
  if (do_select && !ids.empty()) {
    slot->selection = Selection{};
    slot->selection.items = ids;
    bump_revision(*slot);
  }
  json::Array list;
  for (Id id : ids) list.push_back(Value(id));
  json::Object out;
  out.insert_or_assign("ids", Value(std::move(list)));
  return Value(std::move(out));
}

CommandResult handle_find_change_objects(Engine& engine, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::vector<Id> ids = collect_matching_items(*slot->document, args);
  const Value* change = json_object_get(args, "change");
  if (!change || !change->is_object())
    return Err(invalid_params_error("find.changeObjects", "`change` required"));
  const std::optional<std::string> fill = arg_string(*change, "fill");
  const std::optional<std::string> stroke = arg_string(*change, "stroke");
  const std::optional<double> weight = arg_f64(*change, "strokeWeight");
  const std::optional<double> opacity = arg_f64(*change, "opacity");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : ids) {
      Item* item = item_by_id_mut(doc, id);
      if (!item) continue;
      if (fill) item->fill = fill_with_swatch(*fill);
      if (stroke) item->stroke.swatch = *stroke;
      if (weight) item->stroke.weight = std::max(*weight, 0.0);
      if (opacity) item->opacity = static_cast<float>(std::clamp(*opacity, 0.0, 1.0));
    }
    json::Object out;
    out.insert_or_assign("changed", Value(static_cast<std::uint64_t>(ids.size())));
    return Value(std::move(out));
  });
}

std::vector<Id> collect_matching_items(const Document& doc, const json::Value& args) {
  const ObjectCriteria criteria = read_criteria(doc, args);
  std::vector<Id> out;
  if (criteria.unknown_layer) return out;
  for (const auto* list : {&doc.spreads, &doc.parents})
    for (const auto& spread : *list)
      for (const auto& item : spread->items) item_matches_criteria(*item, criteria, out);
  return out;
}

}  // namespace pm
