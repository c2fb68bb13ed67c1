#pragma once
// The JSON forms of the records the interface hands to the engine and to
// the automation server: the command catalogue entry, kinsoku sets, spread
// references, margins, a canvas view's origin and the enumerations written
// by name; and the reading of a unit back from JSON.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/mapping.h"
#include "base/json/value.h"
#include "base/result.h"
#include "geom/units.h"

namespace pm {

struct CommandSpec;
struct Engine;
struct Kinsoku;
struct Margins;
struct SpreadRef;

// One engine command as the automation catalogue describes it.
struct CommandCatalogEntry {
  std::string id{};
  std::string label{};
  std::vector<std::string> menu{};  // outermost first; empty without a menu place
  std::optional<std::string> shortcut{};
  std::string params{};
  bool enabled = true;
  std::optional<std::string> disabled_reason{};  // left out while enabled
};

// The entry of a command, its availability checked once against the engine.
CommandCatalogEntry command_catalog_entry(const CommandSpec& command, const Engine& engine);
json::Value command_catalog_entry_to_json(const CommandCatalogEntry& entry);
// One entry per registered command, in registry order.
json::Value command_catalog_to_json(const Engine& engine);

json::Value kinsoku_to_json(const std::optional<Kinsoku>& kinsoku);  // null without a set
json::Value spread_ref_to_json(const SpreadRef& ref);
json::Value margins_to_json(const Margins& margins);
json::Value canvas_origin_to_json(double x, double y);

// An enumeration's lower-camel-case name as a JSON string.
template <class E>
requires json::Enumeration<E> json::Value enum_to_json(E value) {
  return json::Value(std::string(json::wire_name(value)));
}

// A unit from its name ("millimeters") or the one-member object naming it
// ({"millimeters": null}). Names are exact: "Points" and "point" fail.
Result<Unit> unit_from_json(const json::Value& value);

}  // namespace pm
