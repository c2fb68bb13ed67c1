#include "engine/cmd/style/json_forms.h"

#include <utility>

#include "base/json/mapping.h"

namespace pm {

json::Value json_array_from_u64s(const std::vector<Id>& ids) {
  json::Array a;
  a.reserve(ids.size());
  for (Id id : ids) a.emplace_back(id);
  return json::Value(std::move(a));
}

void json_struct_field_ids(json::Object& object, std::string_view key, const std::vector<Id>& ids) {
  object.insert_or_assign(std::string(key), json_array_from_u64s(ids));
}

json::Value json_value_from_string(std::string text) { return json::Value(std::move(text)); }

json::Value json_value_from_string_ref(std::string_view text) { return json::Value(std::string(text)); }

json::Value json_value_from_opt_str(const std::optional<std::string>& text) {
  return text ? json::Value(*text) : json::Value();
}

}  // namespace pm
