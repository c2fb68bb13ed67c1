#include "engine/args.h"

#include <cmath>
#include <string>

#include "base/json/mapping.h"

namespace pm {

namespace {
std::optional<std::array<double, 4>> leading_numbers(const json::Value& args, std::string_view key,
                                                     std::size_t n) {
  const json::Value* v = json_object_get(args, key);
  if (!v || !v->is_array() || v->as_array().size() < n) return std::nullopt;
  std::array<double, 4> out{};
  for (std::size_t i = 0; i < n; ++i) {
    const json::Value& e = v->as_array()[i];
    if (!e.is_number()) return std::nullopt;
    out[i] = e.as_f64();
  }
  return out;
}

std::string normalize_line_ends(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}
}  // namespace

json::Value finite_or_null(double d) { return std::isfinite(d) ? json::Value(d) : json::Value(); }

const json::Value* json_object_get(const json::Value& args, std::string_view key) { return args.find(key); }

std::optional<Rect> arg_rect(const json::Value& args, std::string_view key) {
  auto n = leading_numbers(args, key, 4);
  if (!n) return std::nullopt;
  return Rect{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}

std::optional<Point> arg_point(const json::Value& args, std::string_view key) {
  auto n = leading_numbers(args, key, 2);
  if (!n) return std::nullopt;
  return Point{(*n)[0], (*n)[1]};
}

namespace {

constexpr std::array<std::string_view, 2> kSpreadKindNames{"doc", "parent"};

Result<SpreadList> spread_kind_from_name(const std::string& name) {
  if (name == kSpreadKindNames[0]) return SpreadList::Doc;
  if (name == kSpreadKindNames[1]) return SpreadList::Parent;
  return Err(json::unknown_variant(name, kSpreadKindNames));
}

// The "kind" member: a name, or (object form only) a one-member object
// whose key is the name and whose value is null.
Result<SpreadList> spread_kind_from_json(const json::Value& v, bool allow_map) {
  if (v.is_string()) return spread_kind_from_name(v.as_string());
  if (allow_map && v.is_object()) {
    const json::Object& members = v.as_object();
    if (members.size() != 1) return Err(json::invalid_value("map", "map with a single key"));
    const auto& [name, unit] = *members.begin();
    const SpreadList kind = PM_TRY(spread_kind_from_name(name));
    if (!unit.is_null()) return Err(json::invalid_type(unit, "unit"));
    return kind;
  }
  return Err(json::invalid_type(v, allow_map ? "string or map" : "variant identifier"));
}

// Only a JSON integer from 0 to 2^64 - 1; 2.0 is a float and is refused.
Result<std::size_t> spread_index_from_json(const json::Value& v) {
  if (v.kind() == json::Kind::U64) return static_cast<std::size_t>(v.as_u64());
  if (v.kind() == json::Kind::I64) return Err(json::invalid_value(std::to_string(v.as_i64()), "usize"));
  return Err(json::invalid_type(v, "usize"));
}

}  // namespace

Result<SpreadRef> spread_ref_from_json(json::Value value) {
  if (value.is_object()) {
    const json::Value* kind = value.find("kind");
    if (!kind) return Err(json::missing_field("kind"));
    const SpreadList list = PM_TRY(spread_kind_from_json(*kind, true));
    const json::Value* index = value.find("index");
    if (!index) return Err(json::missing_field("index"));
    const std::size_t n = PM_TRY(spread_index_from_json(*index));
    return SpreadRef{list, n};
  }
  if (value.is_array()) {
    const json::Array& elements = value.as_array();
    const std::string_view expected = "tuple struct SpreadRef with 2 elements";
    if (elements.empty()) return Err(json::invalid_length(0, expected));
    const SpreadList list = PM_TRY(spread_kind_from_json(elements[0], false));
    if (elements.size() < 2) return Err(json::invalid_length(1, expected));
    const std::size_t n = PM_TRY(spread_index_from_json(elements[1]));
    if (elements.size() > 2) return Err(json::invalid_length(elements.size(), "fewer elements in array"));
    return SpreadRef{list, n};
  }
  return Err(json::invalid_type(value, "struct SpreadRef"));
}

SpreadRef arg_spread_ref(const json::Value& args, std::string_view key) {
  const json::Value* v = json_object_get(args, key);
  if (!v) return {};
  if (v->is_number())
    return v->kind() == json::Kind::U64 ? SpreadRef{SpreadList::Doc, v->as_u64()} : SpreadRef{};
  auto ref = spread_ref_from_json(*v);
  return ref ? *ref : SpreadRef{};
}

std::string arg_text(const json::Value& args, std::string_view key) {
  const json::Value* v = json_object_get(args, key);
  if (!v || !v->is_string()) return {};
  return normalize_line_ends(v->as_string());
}

std::optional<std::string_view> json_get_str(const json::Value& args, std::string_view key) {
  const json::Value* v = json_object_get(args, key);
  if (!v || !v->is_string()) return std::nullopt;
  return std::string_view(v->as_string());
}

std::optional<bool> arg_bool(const json::Value& args, std::string_view key) {
  const json::Value* v = json_object_get(args, key);
  if (!v || !v->is_bool()) return std::nullopt;
  return v->as_bool();
}

json::Value json_object_with(const json::Value& args, std::string_view key, json::Value value) {
  json::Object out = args.is_object() ? args.as_object() : json::Object{};
  out.insert_or_assign(std::string(key), std::move(value));
  return json::Value(std::move(out));
}

Result<Margins> margins_from_json(const json::Value& value) { return json::read<Margins>(value); }

json::Value json_from_f64x4(double a, double b, double c, double d) {
  return json::Value(json::Array{finite_or_null(a), finite_or_null(b), finite_or_null(c), finite_or_null(d)});
}

json::Value json_from_f64x2(double a, double b) {
  return json::Value(json::Array{finite_or_null(a), finite_or_null(b)});
}

json::Value cell_range_to_json(const CellRange& range) {
  json::Object o;
  o.insert_or_assign("c0", json::Value(static_cast<std::uint64_t>(range.c0)));
  o.insert_or_assign("c1", json::Value(static_cast<std::uint64_t>(range.c1)));
  o.insert_or_assign("r0", json::Value(static_cast<std::uint64_t>(range.r0)));
  o.insert_or_assign("r1", json::Value(static_cast<std::uint64_t>(range.r1)));
  return json::Value(std::move(o));
}

std::optional<std::uint64_t> arg_u64(const json::Value& args, std::string_view key) {
  const json::Value* v = json_object_get(args, key);
  if (!v || v->kind() != json::Kind::U64) return std::nullopt;
  return v->as_u64();
}

std::optional<double> arg_f64(const json::Value& args, std::string_view key) {
  const json::Value* v = json_object_get(args, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->as_f64();
}

json::Value id_result(Id id) { return count_result("id", id); }

json::Value ids_result(const std::vector<Id>& ids) {
  json::Array list;
  list.reserve(ids.size());
  for (Id id : ids) list.emplace_back(id);
  json::Object out;
  out.insert_or_assign("ids", json::Value(std::move(list)));
  return json::Value(std::move(out));
}

json::Value count_result(std::string_view key, std::uint64_t n) {
  json::Object out;
  out.insert_or_assign(std::string(key), json::Value(n));
  return json::Value(std::move(out));
}

}  // namespace pm
