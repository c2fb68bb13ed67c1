#pragma once
// JSON pieces the interface shares: copying a value into new arguments,
// a length as the measurement text commands and dialog fields take, reading
// an enumeration from a text or a one-member object, and the JSON form of
// the open dialog.

#include <initializer_list>
#include <string_view>
#include <utility>

#include "base/json/mapping.h"
#include "base/json/value.h"
#include "base/result.h"
#include "geom/units.h"

namespace pm {

struct OpenDialog;

// An object of these members: the arguments panels send with their commands.
json::Value json_object_of(std::initializer_list<std::pair<std::string_view, json::Value>> members);

// An independent copy: numbers keep their kind, objects their keys.
json::Value json_value_to_value(const json::Value& value);
// The value's number (any kind; anything else counts as 0) in points,
// written in the unit with at most 3 decimals: 595.2756 in millimetres is
// "210 mm".
json::Value measurement_text_value(const json::Value& value, Unit unit);

// An enumeration named by an object with one member whose value is null
// ({"center": null}).
template <class E>
requires json::Enumeration<E> Result<E> json_enum_from_single_key_map(json::Value value) {
  if (!value.is_object()) return Err(json::invalid_type(value, "map"));
  return json::Codec<E>::read(std::move(value), json::kDirect);
}
// An enumeration named by a text ("center") or such an object.
template <class E>
requires json::Enumeration<E> Result<E> json_enum_from_value(json::Value value) {
  return json::Codec<E>::read(std::move(value), json::kDirect);
}

// {"fields": {...}, "id": dialog}.
json::Value open_dialog_to_json(const OpenDialog& dialog);

}  // namespace pm
