#include "ui/records/ui_records.h"

#include "doc/composite_font.h"
#include "doc/edit/selection.h"
#include "doc/spread.h"
#include "engine/command.h"
#include "engine/registry.h"
#include "ui/records/ui_json.h"

namespace pm {

CommandCatalogEntry command_catalog_entry(const CommandSpec& command, const Engine& engine) {
  CommandCatalogEntry e;
  e.id = std::string(command.id);
  e.label = std::string(command.title);
  for (std::string_view m : command.menu) e.menu.emplace_back(m);
  if (command.shortcut) e.shortcut = std::string(*command.shortcut);
  e.params = std::string(command.help);
  if (command.available) {
    Result<void> ok = command.available(engine);
    if (!ok) {
      e.enabled = false;
      e.disabled_reason = ok.error().message;
    }
  }
  return e;
}

json::Value command_catalog_entry_to_json(const CommandCatalogEntry& entry) {
  json::Object o;
  json_map_insert_str(o, "id", entry.id);
  json_map_insert_str(o, "label", entry.label);
  o.insert_or_assign("menu", ui_json_array_from_strings(entry.menu));
  json_map_insert_opt_string(o, "shortcut", entry.shortcut);
  json_map_insert_str(o, "params", entry.params);
  json_map_insert_bool(o, "enabled", entry.enabled);
  if (!entry.enabled && entry.disabled_reason)
    json_map_insert_str(o, "disabled_reason", *entry.disabled_reason);
  return json::Value(std::move(o));
}

json::Value command_catalog_to_json(const Engine& engine) {
  json::Array out;
  for (const CommandSpec& command : command_registry())
    out.push_back(command_catalog_entry_to_json(command_catalog_entry(command, engine)));
  return json::Value(std::move(out));
}

json::Value kinsoku_to_json(const std::optional<Kinsoku>& kinsoku) {
  if (!kinsoku) return json::Value();
  json::Object o;
  json_map_insert_str(o, "name", kinsoku->name);
  json_map_insert_str(o, "noStart", kinsoku->noStart);
  json_map_insert_str(o, "noEnd", kinsoku->noEnd);
  json_map_insert_str(o, "inseparable", kinsoku->inseparable);
  json_map_insert_str(o, "hanging", kinsoku->hanging);
  return json::Value(std::move(o));
}

json::Value spread_ref_to_json(const SpreadRef& ref) {
  json::Object o;
  o.insert_or_assign("kind", enum_to_json(ref.kind));
  json_map_insert_u64(o, "index", ref.index);
  return json::Value(std::move(o));
}

json::Value margins_to_json(const Margins& margins) {
  json::Object o;
  json_map_insert_f64(o, "top", margins.top);
  json_map_insert_f64(o, "bottom", margins.bottom);
  json_map_insert_f64(o, "inside", margins.inside);
  json_map_insert_f64(o, "outside", margins.outside);
  return json::Value(std::move(o));
}

json::Value canvas_origin_to_json(double x, double y) {
  json::Object o;
  json_map_insert_f64(o, "x", x);
  json_map_insert_f64(o, "y", y);
  return json::Value(std::move(o));
}

Result<Unit> unit_from_json(const json::Value& value) {
  auto names = json::EnumInfo<Unit>::wire;
  auto by_name = [&](std::string_view name) -> Result<Unit> {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<Unit>(i);
    std::string list;
    for (std::string_view n : names) list += (list.empty() ? "`" : ", `") + std::string(n) + "`";
    return Err(Error("unknown unit `" + std::string(name) + "`, expected one of " + list));
  };
  if (value.is_string()) return by_name(value.as_string());
  if (value.is_object()) {
    const json::Object& o = value.as_object();
    if (o.size() != 1) return Err(Error("a unit object must have exactly one member"));
    if (!o.begin()->second.is_null()) return Err(Error("the member of a unit object must be null"));
    return by_name(o.begin()->first);
  }
  return Err(Error("a unit must be a string or an object with one member"));
}

}  // namespace pm
