// Opacity, blend modes, transparency groups, the document's global light,
// and the effects: shadows, glows, bevel, satin and the feathers.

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

template <class Fn>
CommandResult for_targets(Engine& engine, const Value& args, Fn&& set) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids)
      if (Item* item = item_by_id_mut(doc, id)) set(doc, id, *item);
    return count_result("changed", ids->size());
  });
}

// The effect's fields by key: numbers, opacities, flags and swatch names,
// each applied only when given with its own JSON type.
struct Fields {
  const Value& args;
  void on(bool& field) const {
    if (auto v = arg_bool(args, "on"))
      field = *v;
    else
      field = !field;
  }
  void number(std::string_view key, double& field) const {
    if (auto v = arg_f64(args, key)) field = *v;
  }
  void opacity(std::string_view key, float& field) const {
    if (auto v = arg_f64(args, key)) field = static_cast<float>(*v);
  }
  void flag(std::string_view key, bool& field) const {
    if (auto v = arg_bool(args, key)) field = *v;
  }
  void swatch(std::string_view key, std::string& field) const {
    if (auto v = json_get_str(args, key)) field = std::string(*v);
  }
};

std::optional<BlendMode> blend_arg(const Value& args) {
  const Value* v = json_object_get(args, "blend");
  if (!v) return std::nullopt;
  if (v->is_string()) return json::from_wire<BlendMode>(v->as_string());
  if (v->is_object() && v->as_object().size() == 1 && v->as_object().begin()->second.is_null())
    return json::from_wire<BlendMode>(v->as_object().begin()->first);
  return std::nullopt;
}

}  // namespace

CommandResult handle_object_opacity(Engine& engine, Value args) {
  // Without an opacity (a blend mode chosen alone) each item keeps its own.
  const std::optional<double> given = arg_f64(args, "opacity");
  const auto blend = blend_arg(args);
  return for_targets(engine, args, [&](Document&, Id, Item& item) {
    if (given) item.opacity = static_cast<float>(std::clamp(*given, 0.0, 1.0));
    if (blend) item.blend = *blend;
  });
}

CommandResult handle_object_transparency_group(Engine& engine, Value args) {
  const auto isolate = arg_bool(args, "isolate");
  const auto knockout = arg_bool(args, "knockout");
  return for_targets(engine, args, [&](Document&, Id, Item& item) {
    if (isolate) item.isolate = *isolate;
    if (knockout) item.knockout = *knockout;
  });
}

CommandResult handle_object_global_light(Engine& engine, Value args) {
  auto angle = arg_f64(args, "angle");
  if (!angle) return Err(invalid_params_error("object.globalLight", "angle required"));
  double r = std::fmod(*angle + 180.0, 360.0);
  if (r < 0) r += 360.0;
  const double stored = r - 180.0;
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    doc.settings.globalLight = stored;
    json::Object out;
    out.insert_or_assign("angle", Value(stored));
    return Value(std::move(out));
  });
}

CommandResult handle_object_drop_shadow(Engine& engine, Value args) {
  const Fields f{args};
  return for_targets(engine, args, [&](Document&, Id, Item& item) {
    DropShadow& e = item.effects.dropShadow;
    f.on(e.on);
    f.number("distance", e.distance);
    f.number("angle", e.angle);
    f.flag("globalLight", e.globalLight);
    f.opacity("opacity", e.opacity);
    f.number("size", e.size);
    f.number("spread", e.spread);
    f.swatch("color", e.color);
  });
}

CommandResult handle_object_inner_shadow(Engine& engine, Value args) {
  const Fields f{args};
  return for_targets(engine, args, [&](Document&, Id, Item& item) {
    InnerShadow& e = item.effects.innerShadow;
    f.on(e.on);
    f.number("distance", e.distance);
    f.number("angle", e.angle);
    f.flag("globalLight", e.globalLight);
    f.opacity("opacity", e.opacity);
    f.number("size", e.size);
    f.number("choke", e.choke);
    f.swatch("color", e.color);
  });
}

CommandResult handle_object_outer_glow(Engine& engine, Value args) {
  const Fields f{args};
  return for_targets(engine, args, [&](Document&, Id, Item& item) {
    OuterGlow& e = item.effects.outerGlow;
    f.on(e.on);
    f.opacity("opacity", e.opacity);
    f.number("size", e.size);
    f.number("spread", e.spread);
    f.swatch("color", e.color);
  });
}

CommandResult handle_object_inner_glow(Engine& engine, Value args) {
  const Fields f{args};
  return for_targets(engine, args, [&](Document&, Id, Item& item) {
    InnerGlow& e = item.effects.innerGlow;
    f.on(e.on);
    f.opacity("opacity", e.opacity);
    f.number("size", e.size);
    f.number("choke", e.choke);
    f.flag("center", e.center);
    f.swatch("color", e.color);
  });
}

CommandResult handle_object_bevel(Engine& engine, Value args) {
  const Fields f{args};
  return for_targets(engine, args, [&](Document&, Id, Item& item) {
    Bevel& e = item.effects.bevel;
    f.on(e.on);
    f.number("size", e.size);
    f.number("depth", e.depth);
    f.number("angle", e.angle);
    f.flag("globalLight", e.globalLight);
    f.opacity("highlightOpacity", e.highlightOpacity);
    f.opacity("shadowOpacity", e.shadowOpacity);
    f.swatch("highlight", e.highlight);
    f.swatch("shadow", e.shadow);
  });
}

CommandResult handle_object_satin(Engine& engine, Value args) {
  const Fields f{args};
  return for_targets(engine, args, [&](Document&, Id, Item& item) {
    Satin& e = item.effects.satin;
    f.on(e.on);
    f.opacity("opacity", e.opacity);
    f.number("angle", e.angle);
    f.number("distance", e.distance);
    f.number("size", e.size);
    f.flag("invert", e.invert);
    f.swatch("color", e.color);
  });
}

CommandResult handle_object_directional_feather(Engine& engine, Value args) {
  const Fields f{args};
  std::optional<std::array<double, 4>> widths;
  if (auto w = arg_f64(args, "widths")) {
    widths = std::array<double, 4>{};
    widths->fill(std::max(*w, 0.0));
  } else if (const Value* list = json_object_get(args, "widths");
             list && list->is_array() && list->as_array().size() == 4) {
    std::array<double, 4> read{};
    bool ok = true;
    for (std::size_t i = 0; i < 4; ++i) {
      const Value& v = list->as_array()[i];
      if (!v.is_number())
        ok = false;
      else
        read[i] = std::max(v.as_f64(), 0.0);
    }
    if (ok) widths = read;
  }
  return for_targets(engine, args, [&](Document&, Id, Item& item) {
    DirectionalFeather& e = item.effects.directionalFeather;
    f.on(e.on);
    if (widths) e.widths = *widths;
    // A feather switched on with no width at all gets a visible default.
    if (e.on && std::none_of(e.widths.begin(), e.widths.end(), [](double w) { return w > 0; }))
      e.widths.fill(9);
  });
}

CommandResult handle_object_feather(Engine& engine, Value args) {
  const auto width = arg_f64(args, "width");
  const double value = width ? std::max(*width, 0.0) : 9.0;
  return for_targets(engine, args, [&](Document&, Id, Item& item) { item.effects.feather = value; });
}

CommandResult handle_object_gradient_feather(Engine& engine, Value args) {
  const auto from = arg_point(args, "from");
  const auto to = arg_point(args, "to");
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids) {
      auto placed = item_world_placement(doc, id);
      if (!placed) continue;
      GradientFeather& e = item_by_id_mut(doc, id)->effects.gradientFeather;
      e.on = arg_bool(args, "on").value_or(true);
      if (auto v = arg_bool(args, "radial")) e.radial = *v;
      if (auto v = arg_f64(args, "angle")) {
        e.angle = *v;
        e.vector.reset();
      }
      if (auto v = arg_f64(args, "start")) e.start = static_cast<float>(std::clamp(*v / 100.0, 0.0, 1.0));
      if (auto v = arg_f64(args, "end")) e.end = static_cast<float>(std::clamp(*v / 100.0, 0.0, 1.0));
      if (from && to)
        if (auto inverse = affine_invert(placed->world)) {
          const Point p = inverse->apply(*from);
          const Point q = inverse->apply(*to);
          if (length(q - p) > 1e-6) e.vector = std::array<double, 4>{p.x, p.y, q.x, q.y};
        }
    }
    return count_result("changed", ids->size());
  });
}

}  // namespace pm
