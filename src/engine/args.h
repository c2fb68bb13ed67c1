#pragma once
// Forgiving readers of recurring argument shapes, builders of recurring
// result shapes; the Base64 coding of file contents comes with them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/base64.h"
#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/edit/selection.h"
#include "doc/spread.h"
#include "geom/point.h"

namespace pm {

// The member when `args` is an object holding it; nullptr otherwise.
const json::Value* json_object_get(const json::Value& args, std::string_view key);
// A non-negative JSON integer only (2.0 and 2e0 are not).
std::optional<std::uint64_t> arg_u64(const json::Value& args, std::string_view key);
// Any JSON number.
std::optional<double> arg_f64(const json::Value& args, std::string_view key);
// {"id": id}, {"ids": [...]} and {"<key>": n}.
// The number, or null when it is not finite.
json::Value finite_or_null(double d);
json::Value id_result(Id id);
json::Value ids_result(const std::vector<Id>& ids);
json::Value count_result(std::string_view key, std::uint64_t n);

// The first four (two) members of an array, all numbers of any form;
// further elements are ignored. None otherwise.
std::optional<Rect> arg_rect(const json::Value& args, std::string_view key);
std::optional<Point> arg_point(const json::Value& args, std::string_view key);
// A spread reference: {"kind": "doc"|"parent", "index": n} (other members
// skipped; the kind may also be {"doc": null}) or ["doc"|"parent", n], with
// the JSON mapping's messages ("missing field `kind`", "unknown variant
// `{name}`, expected `doc` or `parent`", "invalid length {n}, expected fewer
// elements in array", ...). Any other value is refused.
Result<SpreadRef> spread_ref_from_json(json::Value value);
// A non-negative integer names a document spread; an object {"kind",
// "index"} (or its array form) any spread; everything else document spread 0.
SpreadRef arg_spread_ref(const json::Value& args, std::string_view key);
// The string member with every CR LF and lone CR made LF; "" otherwise.
std::string arg_text(const json::Value& args, std::string_view key);
// The string member as it is.
std::optional<std::string_view> json_get_str(const json::Value& args, std::string_view key);
// The boolean member; none when absent or of another kind.
std::optional<bool> arg_bool(const json::Value& args, std::string_view key);
// A copy of the object (an empty one for any other value) with `key` set.
json::Value json_object_with(const json::Value& args, std::string_view key, json::Value value);
// {top, bottom, inside, outside} or their four-element array.
Result<Margins> margins_from_json(const json::Value& value);
// Non-finite numbers become null.
json::Value json_from_f64x4(double a, double b, double c, double d);
json::Value json_from_f64x2(double a, double b);
json::Value cell_range_to_json(const CellRange& range);

}  // namespace pm
