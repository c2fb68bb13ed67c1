#include "ui/shared/json_helpers.h"

#include "ui/app_state.h"

namespace pm {

json::Value json_object_of(std::initializer_list<std::pair<std::string_view, json::Value>> members) {
  json::Value v = json::Object{};
  for (const auto& [k, m] : members) v[k] = m;
  return v;
}

json::Value json_value_to_value(const json::Value& value) { return value; }

json::Value measurement_text_value(const json::Value& value, Unit unit) {
  const double points = value.is_number() ? value.as_f64() : 0.0;
  return json::Value(format_measurement(points, unit, 3));
}

json::Value open_dialog_to_json(const OpenDialog& dialog) {
  json::Object o;
  o.emplace("id", json::Value(dialog.dialog));
  // Fields are an object; anything else stands for a dialog without fields.
  o.emplace("fields", dialog.values.is_object() ? dialog.values : json::Value(json::Object{}));
  return json::Value(std::move(o));
}

}  // namespace pm
