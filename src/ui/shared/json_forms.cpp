#include "ui/shared/json_forms.h"

#include "base/json/mapping.h"

namespace pm::ui_json {

namespace {

// The member a kind carries beside "kind", or empty.
std::string_view further_member(std::string_view kind) {
  if (kind == "dashed") return "pattern";
  if (kind == "stripes") return "bands";
  if (kind == "style") return "name";
  return {};
}

}  // namespace

json::Value stroke_type_to_json(const StrokeType& type) { return json::to_value(type); }

Result<StrokeType> stroke_type_from_json(const json::Value& value) {
  if (value.is_array()) {
    const json::Array& a = value.as_array();
    if (a.empty() || !a[0].is_string()) return Err(Error{"a stroke type list starts with its kind"});
    json::Value object = json::Object{};
    object["kind"] = a[0];
    const std::string_view member = further_member(a[0].as_string());
    if (!member.empty() && a.size() > 1) object[member] = a[1];
    return json::read<StrokeType>(std::move(object));
  }
  if (!value.is_object()) return Err(Error{"a stroke type is an object or a list"});
  const json::Value* kind = value.find("kind");
  if (!kind || !kind->is_string()) return Err(Error{"a stroke type needs its kind"});
  // Only the kind and its own member are read.
  json::Value object = json::Object{};
  object["kind"] = *kind;
  const std::string_view member = further_member(kind->as_string());
  if (!member.empty())
    if (const json::Value* m = value.find(member)) object[member] = *m;
  return json::read<StrokeType>(std::move(object));
}

json::Value fitting_to_json(Fitting f) { return json::Value(json::wire_name(f)); }
json::Value arrowhead_to_json(Arrowhead a) { return json::Value(json::wire_name(a)); }
json::Value first_baseline_to_json(FirstBaseline f) { return json::Value(json::wire_name(f)); }
json::Value field_kind_to_json(FieldKind k) { return json::Value(json::wire_name(k)); }

}  // namespace pm::ui_json
