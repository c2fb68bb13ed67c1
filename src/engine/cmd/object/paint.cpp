// Fills, strokes and the eyedropper's copy of one item's look onto others.

#include <algorithm>
#include <cmath>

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

// An enumeration value by its name, as a string or as {"name": null}.
template <class E>
std::optional<E> enum_from_arg(const Value& v) {
  if (v.is_string()) return json::from_wire<E>(v.as_string());
  if (v.is_object() && v.as_object().size() == 1) {
    const auto& [key, value] = *v.as_object().begin();
    if (value.is_null()) return json::from_wire<E>(key);
  }
  return std::nullopt;
}

std::optional<std::vector<double>> numbers(const Value& v) {
  if (!v.is_array()) return std::nullopt;
  std::vector<double> out;
  for (const Value& e : v.as_array()) {
    if (!e.is_number()) return std::nullopt;
    out.push_back(e.as_f64());
  }
  return out;
}

std::optional<std::vector<std::pair<double, double>>> bands(const Value& v) {
  if (!v.is_array()) return std::nullopt;
  std::vector<std::pair<double, double>> out;
  for (const Value& e : v.as_array()) {
    auto pair = numbers(e);
    if (!pair || pair->size() != 2) return std::nullopt;
    out.emplace_back((*pair)[0], (*pair)[1]);
  }
  return out;
}

// The kind by name with its data value (null when the form gave none).
std::optional<StrokeType> stroke_type_of(std::string_view kind, const Value* data) {
  static constexpr auto& names = json::VariantInfo<StrokeType>::wire;
  auto index = json::match_name(names, kind);
  if (!index) return std::nullopt;
  switch (*index) {
    case 0:
      return StrokeSolid{};
    case 1: {
      auto pattern = data ? numbers(*data) : std::nullopt;
      if (!pattern) return std::nullopt;
      return StrokeDashed{*pattern};
    }
    case 2:
      return StrokeDotted{};
    case 3:
      return StrokeThickThin{};
    case 4:
      return StrokeThinThick{};
    case 5:
      return StrokeThinThin{};
    case 6:
      return StrokeThickThick{};
    case 7:
      return StrokeThinThickThin{};
    case 8:
      return StrokeThickThinThick{};
    case 9:
      return StrokeWavy{};
    case 10:
      return StrokeHashed{};
    case 11: {
      auto list = data ? bands(*data) : std::nullopt;
      if (!list) return std::nullopt;
      return StrokeStripes{*list};
    }
    default:
      if (!data || !data->is_string()) return std::nullopt;
      return StrokeStyle{data->as_string()};
  }
}

}  // namespace

std::optional<StrokeType> stroke_type_from_arg(const Value& v) {
  if (v.is_object()) {
    const Value* kind = v.find("kind");
    if (!kind || !kind->is_string()) return std::nullopt;
    const std::string& name = kind->as_string();
    const char* data_key = name == "dashed" ? "pattern" : name == "stripes" ? "bands" : "name";
    return stroke_type_of(name, v.find(data_key));
  }
  if (v.is_array() && !v.as_array().empty() && v.as_array().front().is_string()) {
    const auto& list = v.as_array();
    const std::string& name = list.front().as_string();
    const bool with_data = name == "dashed" || name == "stripes" || name == "style";
    if (list.size() != (with_data ? 2u : 1u)) return std::nullopt;
    return stroke_type_of(name, with_data ? &list[1] : nullptr);
  }
  return std::nullopt;
}

CommandResult handle_object_fill(Engine& engine, Value args) {
  auto swatch = json_get_str(args, "swatch");
  if (!swatch) return Err(invalid_params_error("object.fill", "missing swatch"));
  const float tint = static_cast<float>(arg_f64(args, "tint").value_or(1.0));
  const std::string name(*swatch);
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids)
      if (Item* item = item_by_id_mut(doc, id)) {
        item->fill.swatch = name;
        item->fill.tint = tint;
      }
    return count_result("changed", ids->size());
  });
}

CommandResult handle_object_stroke(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const bool has_swatch = json_object_get(args, "swatch") != nullptr;
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids) {
      Item* item = item_by_id_mut(doc, id);
      if (!item) continue;
      const bool visible = item->stroke.swatch != "[None]" && item->stroke.weight > 0;
      Stroke s = visible || has_swatch ? item->stroke : default_stroke();
      if (auto v = json_get_str(args, "swatch")) s.swatch = std::string(*v);
      if (auto v = arg_f64(args, "tint")) s.tint = static_cast<float>(*v);
      if (auto v = arg_f64(args, "weight")) s.weight = std::max(*v, 0.0);
      if (auto v = arg_f64(args, "miterLimit")) s.miterLimit = std::clamp(*v, 1.0, 500.0);
      if (auto v = json_get_str(args, "gapSwatch")) s.gapSwatch = std::string(*v);
      if (auto v = arg_f64(args, "gapTint")) s.gapTint = static_cast<float>(*v);
      if (auto v = arg_bool(args, "gapOverprint")) s.gapOverprint = *v;
      if (const Value* v = json_object_get(args, "align"))
        if (auto e = enum_from_arg<StrokeAlign>(*v)) s.align = *e;
      if (const Value* v = json_object_get(args, "type"))
        if (auto t = stroke_type_from_arg(*v)) s.type = std::move(*t);
      if (const Value* v = json_object_get(args, "cap"))
        if (auto e = enum_from_arg<Cap>(*v)) s.cap = *e;
      if (const Value* v = json_object_get(args, "join"))
        if (auto e = enum_from_arg<Join>(*v)) s.join = *e;
      if (const Value* v = json_object_get(args, "start"))
        if (auto e = enum_from_arg<Arrowhead>(*v)) s.start = *e;
      if (const Value* v = json_object_get(args, "end"))
        if (auto e = enum_from_arg<Arrowhead>(*v)) s.end = *e;
      item->stroke = std::move(s);
    }
    return count_result("changed", ids->size());
  });
}

CommandResult handle_object_match_attributes(Engine& engine, Value args) {
  auto from = arg_u64(args, "from");
  if (!from) return Err(invalid_params_error("object.matchAttributes", "missing from"));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  Shared<Item> source = item_by_id(*slot->document, *from);
  if (!source) return Err(command_error_from_doc_error(DocError::no_such_item(*from)));
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids) {
      if (id == *from) continue;
      Item* item = item_by_id_mut(doc, id);
      if (!item) continue;
      item->fill = source->fill;
      item->stroke = source->stroke;
      item->corners = source->corners;
      item->opacity = source->opacity;
      item->blend = source->blend;
      item->effects = source->effects;
    }
    return count_result("changed", ids->size());
  });
}

}  // namespace pm
