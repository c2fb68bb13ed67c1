#pragma once
// Small JSON forms that many command families share: id lists and texts in
// results. Reading an id list is json_array_u64s (engine/availability.h);
// reading a spread reference is spread_ref_from_json (engine/args.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/edit/selection.h"

namespace pm {

json::Value json_array_from_u64s(const std::vector<Id>& ids);
// `object` with `key` set to the ids' array.
void json_struct_field_ids(json::Object& object, std::string_view key, const std::vector<Id>& ids);

json::Value json_value_from_string(std::string text);
json::Value json_value_from_string_ref(std::string_view text);
// Null when absent.
json::Value json_value_from_opt_str(const std::optional<std::string>& text);

}  // namespace pm
