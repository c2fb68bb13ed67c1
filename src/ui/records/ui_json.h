#pragma once
// How the interface turns typed values into JSON: the entry writers of the
// objects it builds (command arguments, dialog start values, automation
// reports), the array writers, the tool list and the wire names of the
// paragraph direction and composer. Objects keep their members ordered by
// key; reals that are infinite or not a number become null.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "doc/enums.h"
#include "tools/lib/tool.h"

namespace pm {

// A 32-bit real as the number its shortest digits denote (0.1f gives 0.1,
// not 0.100000001490116…); null when not finite.
json::Value f32_value(float f);
// A 64-bit real; null when not finite.
json::Value f64_value(double d);

void json_map_insert_string(json::Object& o, std::string_view key, std::string value);
void json_map_insert_str(json::Object& o, std::string_view key, std::string_view value);
void json_map_insert_opt_string(json::Object& o, std::string_view key,
                                const std::optional<std::string>& value);
void json_map_insert_bool(json::Object& o, std::string_view key, bool value);
void json_map_insert_u8(json::Object& o, std::string_view key, std::uint8_t value);
void json_map_insert_u32(json::Object& o, std::string_view key, std::uint32_t value);
void json_map_insert_u64(json::Object& o, std::string_view key, std::uint64_t value);
void json_map_insert_opt_u32(json::Object& o, std::string_view key, std::optional<std::uint32_t> value);
void json_map_insert_f64(json::Object& o, std::string_view key, double value);
void json_map_insert_f32(json::Object& o, std::string_view key, float value);
void json_map_insert_opt_f64(json::Object& o, std::string_view key, std::optional<double> value);
void json_map_insert_opt_strings(json::Object& o, std::string_view key,
                                 const std::optional<std::vector<std::string>>& value);
void json_map_insert_string_map(json::Object& o, std::string_view key,
                                const std::map<std::string, std::string>& map);
void json_map_insert_value(json::Object& o, std::string_view key, const json::Value& value);
void json_map_insert_text_direction(json::Object& o, std::string_view key, TextDirection value);
void json_map_insert_composer(json::Object& o, std::string_view key, Composer value);

json::Value json_array_from_values(std::span<const json::Value> values);
json::Value ui_json_array_from_strings(std::span<const std::string> values);
json::Value json_array_from_str_slices(std::span<const std::string_view> values);
json::Value ui_json_array_from_u64s(std::span<const std::uint64_t> values);
json::Value json_array_from_u32s(std::span<const std::uint32_t> values);
json::Value json_array_from_f64s(std::span<const double> values);

// One tool of the tool box as the automation server lists it.
using ToolListEntry = ToolInfo;
inline constexpr std::size_t kToolSlotCount = 21;
// The tools of each of the 21 slots of the tool box, in layout order; slots
// 6, 13 and 17 (from 1) are empty.
std::span<const std::span<const ToolListEntry>> tool_slots();
json::Value tool_list_entry_to_json(const ToolListEntry& entry);
// An array of 21 arrays of tool entries.
json::Value tool_list_to_json();

}  // namespace pm
