#include "ui/records/ui_json.h"

#include <array>
#include <charconv>
#include <cmath>

#include "base/json/mapping.h"

namespace pm {

json::Value f32_value(float f) {
  if (!std::isfinite(f)) return json::Value();
  // The float's own shortest digits, read back as a double: what a reader of
  // the report sees is the number the user set, not its binary neighbour.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return json::Value(d);
}

json::Value f64_value(double d) { return std::isfinite(d) ? json::Value(d) : json::Value(); }

namespace {

void put(json::Object& o, std::string_view key, json::Value v) {
  o.insert_or_assign(std::string(key), std::move(v));
}

}  // namespace

void json_map_insert_string(json::Object& o, std::string_view key, std::string value) {
  put(o, key, json::Value(std::move(value)));
}
void json_map_insert_str(json::Object& o, std::string_view key, std::string_view value) {
  put(o, key, json::Value(std::string(value)));
}
void json_map_insert_opt_string(json::Object& o, std::string_view key,
                                const std::optional<std::string>& value) {
  put(o, key, value ? json::Value(*value) : json::Value());
}
void json_map_insert_bool(json::Object& o, std::string_view key, bool value) {
  put(o, key, json::Value(value));
}
void json_map_insert_u8(json::Object& o, std::string_view key, std::uint8_t value) {
  put(o, key, json::Value(static_cast<std::uint64_t>(value)));
}
void json_map_insert_u32(json::Object& o, std::string_view key, std::uint32_t value) {
  put(o, key, json::Value(static_cast<std::uint64_t>(value)));
}
void json_map_insert_u64(json::Object& o, std::string_view key, std::uint64_t value) {
  put(o, key, json::Value(value));
}
void json_map_insert_opt_u32(json::Object& o, std::string_view key, std::optional<std::uint32_t> value) {
  put(o, key, value ? json::Value(static_cast<std::uint64_t>(*value)) : json::Value());
}
void json_map_insert_f64(json::Object& o, std::string_view key, double value) {
  put(o, key, f64_value(value));
}
void json_map_insert_f32(json::Object& o, std::string_view key, float value) {
  put(o, key, f32_value(value));
}
void json_map_insert_opt_f64(json::Object& o, std::string_view key, std::optional<double> value) {
  put(o, key, value ? f64_value(*value) : json::Value());
}
void json_map_insert_opt_strings(json::Object& o, std::string_view key,
                                 const std::optional<std::vector<std::string>>& value) {
  put(o, key, value ? ui_json_array_from_strings(*value) : json::Value());
}
void json_map_insert_string_map(json::Object& o, std::string_view key,
                                const std::map<std::string, std::string>& map) {
  json::Object inner;
  for (const auto& [k, v] : map) inner.emplace(k, json::Value(v));
  put(o, key, json::Value(std::move(inner)));
}
void json_map_insert_value(json::Object& o, std::string_view key, const json::Value& value) {
  put(o, key, value);
}
void json_map_insert_text_direction(json::Object& o, std::string_view key, TextDirection value) {
  put(o, key, json::to_value(value));
}
void json_map_insert_composer(json::Object& o, std::string_view key, Composer value) {
  put(o, key, json::to_value(value));
}

json::Value json_array_from_values(std::span<const json::Value> values) {
  return json::Value(json::Array(values.begin(), values.end()));
}
json::Value ui_json_array_from_strings(std::span<const std::string> values) {
  json::Array a;
  for (const std::string& s : values) a.emplace_back(s);
  return json::Value(std::move(a));
}
json::Value json_array_from_str_slices(std::span<const std::string_view> values) {
  json::Array a;
  for (std::string_view s : values) a.emplace_back(std::string(s));
  return json::Value(std::move(a));
}
json::Value ui_json_array_from_u64s(std::span<const std::uint64_t> values) {
  json::Array a;
  for (std::uint64_t v : values) a.emplace_back(v);
  return json::Value(std::move(a));
}
json::Value json_array_from_u32s(std::span<const std::uint32_t> values) {
  json::Array a;
  for (std::uint32_t v : values) a.emplace_back(static_cast<std::uint64_t>(v));
  return json::Value(std::move(a));
}
json::Value json_array_from_f64s(std::span<const double> values) {
  json::Array a;
  for (double v : values) a.push_back(f64_value(v));
  return json::Value(std::move(a));
}

std::span<const std::span<const ToolListEntry>> tool_slots() {
  // One table for the tool box, "tool.select" and the automation list.
  static const std::vector<std::span<const ToolListEntry>> slots = [] {
    std::vector<std::span<const ToolListEntry>> out;
    for (const auto& group : toolbox_tools()) out.emplace_back(group);
    return out;
  }();
  return slots;
}

json::Value tool_list_entry_to_json(const ToolListEntry& entry) {
  json::Object o;
  json_map_insert_str(o, "id", entry.id);
  json_map_insert_str(o, "label", entry.label);
  json_map_insert_opt_string(
      o, "shortcut",
      entry.shortcut ? std::optional<std::string>(std::string(*entry.shortcut)) : std::nullopt);
  json_map_insert_str(o, "icon", entry.icon);
  return json::Value(std::move(o));
}

json::Value tool_list_to_json() {
  json::Array slots;
  for (std::span<const ToolListEntry> slot : tool_slots()) {
    json::Array tools;
    for (const ToolListEntry& t : slot) tools.push_back(tool_list_entry_to_json(t));
    slots.emplace_back(std::move(tools));
  }
  return json::Value(std::move(slots));
}

}  // namespace pm
