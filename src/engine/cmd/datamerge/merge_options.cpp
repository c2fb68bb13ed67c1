#include "engine/cmd/datamerge/merge_options.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "engine/args.h"
#include "engine/command_error.h"
#include "engine/edit.h"

namespace pm {

namespace {

constexpr std::uint64_t kMaxRecordNumber = std::numeric_limits<std::uint32_t>::max();

// A non-negative integer, whatever its JSON kind (2.0 counts).
std::optional<std::uint64_t> whole_number(const json::Value& v) {
  if (v.kind() == json::Kind::U64) return v.as_u64();
  if (v.kind() != json::Kind::F64) return std::nullopt;
  const double d = v.as_f64();
  if (!(d >= 0) || d != std::floor(d) || d >= 18446744073709551616.0) return std::nullopt;
  return static_cast<std::uint64_t>(d);
}

void take_string(const json::Value& args, std::string_view key, std::string& into) {
  if (const json::Value* v = json_object_get(args, key); v && v->is_string()) into = v->as_string();
}

void take_bool(const json::Value& args, std::string_view key, bool& into) {
  if (const json::Value* v = json_object_get(args, key); v && v->is_bool()) into = v->as_bool();
}

bool one_of(const std::string& value, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (value == n) return true;
  return false;
}

}  // namespace

std::optional<std::string> parse_merge_options(MergeOptions& o, const json::Value& args) {
  if (!args.is_object()) return std::nullopt;
  take_string(args, "records", o.records);
  if (const json::Value* v = json_object_get(args, "one")) {
    const auto n = whole_number(*v);
    if (!n) return "one must be a record number";
    if (*n > kMaxRecordNumber) return "one is too large";
    o.one = static_cast<std::uint32_t>(*n);
  }
  take_string(args, "range", o.range);
  take_string(args, "perPage", o.perPage);
  take_string(args, "arrange", o.arrange);
  if (const json::Value* v = json_object_get(args, "insets")) {
    if (!v->is_array() || v->as_array().size() != 4) return "insets need four numbers";
    std::array<double, 4> insets{};
    for (std::size_t i = 0; i < 4; ++i) {
      if (!v->as_array()[i].is_number()) return "insets need four numbers";
      insets[i] = v->as_array()[i].as_f64();
    }
    o.insets = insets;
  }
  for (auto [key, member] : {std::pair{"columnSpacing", &MergeOptions::columnSpacing},
                             std::pair{"rowSpacing", &MergeOptions::rowSpacing}}) {
    const json::Value* v = json_object_get(args, key);
    if (!v) continue;
    if (!v->is_number()) return cat(key, " must be a number");
    o.*member = v->as_f64();
  }
  take_string(args, "fitting", o.fitting);
  take_bool(args, "center", o.center);
  take_bool(args, "linkImages", o.linkImages);
  if (const json::Value* v = json_object_get(args, "limit")) {
    if (v->is_null()) {
      o.limit.reset();
    } else {
      const auto n = whole_number(*v);
      if (!n) return "limit must be a number";
      if (*n > kMaxRecordNumber) return "limit is too large";
      o.limit = static_cast<std::uint32_t>(*n);
    }
  }
  return std::nullopt;
}

std::optional<std::string> validate_merge_options(const MergeOptions& o) {
  if (!one_of(o.records, {"all", "one", "range"})) return cat("unknown records value \"", o.records, "\"");
  if (!one_of(o.perPage, {"single", "multiple"})) return cat("unknown perPage value \"", o.perPage, "\"");
  if (!one_of(o.arrange, {"columns", "rows"})) return cat("unknown arrange value \"", o.arrange, "\"");
  if (!one_of(o.fitting, {"none", "fitProportionally", "fitContentToFrame", "fillProportionally"}))
    return cat("unknown fitting \"", o.fitting, "\"");
  bool finite = std::isfinite(o.columnSpacing) && std::isfinite(o.rowSpacing);
  for (double inset : o.insets) finite = finite && std::isfinite(inset);
  if (!finite) return "spacing and insets must be finite numbers";
  return std::nullopt;
}

json::Value merge_options_to_json(const MergeOptions& o) { return json::to_value(o); }

CommandResult handle_data_options(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "data.options";
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    MergeOptions& options = doc.dataMerge.options;
    if (auto bad = parse_merge_options(options, args)) return Err(invalid_params_error(kId, *bad));
    if (auto bad = validate_merge_options(options)) return Err(invalid_params_error(kId, *bad));
    return merge_options_to_json(options);
  });
}

}  // namespace pm
