#include "base/json/mapping.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/json/field_lookup.h"
#include "base/strings.h"

namespace pm::json {

// ---------------------------------------------------------------------------
// Messages

Error invalid_type(const Value& found, std::string_view expected) {
  return Error(cat("invalid type: ", describe(found), ", expected ", expected));
}
Error invalid_value(std::string_view found, std::string_view expected) {
  return Error(cat("invalid value: ", found, ", expected ", expected));
}
Error invalid_length(std::size_t n, std::string_view expected) {
  return Error(cat("invalid length ", n, ", expected ", expected));
}
Error missing_field(std::string_view key) { return Error(cat("missing field `", key, "`")); }
Error duplicate_field(std::string_view key) { return Error(cat("duplicate field `", key, "`")); }

Error unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string msg = cat("unknown variant `", name, "`, ");
  if (names.empty()) {
    msg += "there are no variants";
  } else if (names.size() == 1) {
    msg += cat("expected `", names[0], "`");
  } else if (names.size() == 2) {
    msg += cat("expected `", names[0], "` or `", names[1], "`");
  } else {
    msg += "expected one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) msg += ", ";
      msg += cat("`", names[i], "`");
    }
  }
  return Error(std::move(msg));
}

std::string elements_in_sequence(std::size_t n) {
  return cat(n, n == 1 ? " element in sequence" : " elements in sequence");
}

Error too_many_elements(std::size_t total, std::size_t taken, const Ctx& c) {
  if (c.buffered) return invalid_length(total, elements_in_sequence(taken));
  return invalid_length(total, "fewer elements in array");
}

std::string array_of_length(std::size_t n) { return cat("an array of length ", n); }

std::size_t list_reserve(std::size_t count, std::size_t element_size) {
  std::size_t cap = (std::size_t{1} << 20) / std::max<std::size_t>(element_size, 1);
  return std::min(count, cap);
}

// ---------------------------------------------------------------------------
// Enumerations and variant tags

std::optional<std::size_t> match_name(std::span<const std::string_view> names, std::string_view text) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].size() == text.size() && names[i] == text) return i;
  return std::nullopt;
}

namespace {
Result<std::size_t> match_or_error(std::span<const std::string_view> names, std::string_view text) {
  if (auto i = match_name(names, text)) return *i;
  return Err(unknown_variant(text, names));
}
}  // namespace

Result<std::size_t> read_enum_value(std::span<const std::string_view> names, Value&& v, const Ctx& c) {
  if (v.is_string()) return match_or_error(names, v.as_string());
  if (v.is_object()) {
    Object& o = v.as_object();
    if (o.size() != 1) return Err(invalid_value("map", "map with a single key"));
    auto& [key, val] = *o.begin();
    auto i = match_or_error(names, key);
    if (!i) return i;
    bool unit = val.is_null() || (c.buffered && val.is_object() && val.as_object().empty());
    if (!unit) return Err(invalid_type(val, "unit"));
    return i;
  }
  return Err(invalid_type(v, "string or map"));
}

Result<std::size_t> identify_variant(std::span<const std::string_view> names, Value&& v, const Ctx& c) {
  if (v.is_string()) return match_or_error(names, v.as_string());
  if (c.buffered && v.kind() == Kind::U64) {
    std::uint64_t i = v.as_u64();
    if (i < names.size()) return static_cast<std::size_t>(i);
    return Err(invalid_value(cat("integer `", i, "`"), cat("variant index 0 <= i < ", names.size())));
  }
  return Err(invalid_type(v, "variant identifier"));
}

// ---------------------------------------------------------------------------
// Scalars

Result<bool> Codec<bool>::read(Value&& v, const Ctx&) {
  if (v.is_bool()) return v.as_bool();
  return Err(invalid_type(v, "a boolean"));
}

Result<std::string> Codec<std::string>::read(Value&& v, const Ctx&) {
  if (v.is_string()) return std::move(v.as_string());
  return Err(invalid_type(v, "a string"));
}

// A number beyond its field's width is refused like an integer beyond its
// width: as an infinity it could never be written back.
Result<double> Codec<double>::read(Value&& v, const Ctx&) {
  if (!v.is_number()) return Err(invalid_type(v, "f64"));
  if (!std::isfinite(v.as_f64())) return Err(invalid_value(describe(v), "f64"));
  return v.as_f64();
}

Value Codec<double>::to_value(const double& d) { return std::isfinite(d) ? Value(d) : Value(); }

namespace {
// Nearest 32-bit float; magnitudes beyond the range become infinities.
float narrow_to_f32(double d) {
  if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) {
    // Halfway between FLT_MAX and the next power of two rounds to infinity.
    const double limit = 0x1.ffffffp127;
    if (std::fabs(d) >= limit) return d < 0 ? -INFINITY : INFINITY;
    return d < 0 ? -FLT_MAX : FLT_MAX;
  }
  return static_cast<float>(d);
}
}  // namespace

Result<float> Codec<float>::read(Value&& v, const Ctx&) {
  switch (v.kind()) {
    case Kind::U64:
      return static_cast<float>(v.as_u64());
    case Kind::I64:
      return static_cast<float>(v.as_i64());
    case Kind::F64: {
      const float f = narrow_to_f32(v.as_f64());
      if (!std::isfinite(f)) return Err(invalid_value(describe(v), "f32"));
      return f;
    }
    default:
      return Err(invalid_type(v, "f32"));
  }
}

Value Codec<float>::to_value(const float& f) { return std::isfinite(f) ? Value(f) : Value(); }

Result<std::uint64_t> read_unsigned(Value&& v, std::uint64_t max, std::string_view expected) {
  if (v.kind() == Kind::U64) {
    if (v.as_u64() <= max) return v.as_u64();
    return Err(invalid_value(cat("integer `", v.as_u64(), "`"), expected));
  }
  if (v.kind() == Kind::I64) return Err(invalid_value(cat("integer `", v.as_i64(), "`"), expected));
  return Err(invalid_type(v, expected));
}

Result<std::int64_t> read_signed(Value&& v, std::int64_t min, std::int64_t max, std::string_view expected) {
  if (v.kind() == Kind::U64) {
    if (v.as_u64() <= static_cast<std::uint64_t>(max)) return static_cast<std::int64_t>(v.as_u64());
    return Err(invalid_value(cat("integer `", v.as_u64(), "`"), expected));
  }
  if (v.kind() == Kind::I64) {
    std::int64_t i = v.as_i64();
    if (i >= min && i <= max) return i;
    return Err(invalid_value(cat("integer `", i, "`"), expected));
  }
  return Err(invalid_type(v, expected));
}

// ---------------------------------------------------------------------------
// Id keys: one JSON integer filling the whole key, read as u64. Errors from
// the number carry the position within the key, as a JSON reader reports it.

std::string id_key_text(Id id) { return cat(id); }

Result<Id> read_id_key(std::string_view key) {
  static constexpr std::string_view kNotNumber = "invalid value: expected key to be a number in quotes";
  auto is_digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  if (key.empty() || !(key[0] == '-' || is_digit(key[0]))) return Err(kNotNumber);
  auto at = [&](std::size_t column) { return cat(" at line 1 column ", column); };
  std::size_t i = 0;
  bool negative = false;
  if (key[i] == '-') {
    negative = true;
    ++i;
    if (i == key.size()) return Err(cat("EOF while parsing a value", at(i)));
    if (!is_digit(key[i])) return Err(cat("invalid number", at(i + 1)));
  }
  std::size_t int_start = i;
  if (key[i] == '0') {
    ++i;
    if (i < key.size() && is_digit(key[i])) return Err(cat("invalid number", at(i + 1)));
  } else {
    while (i < key.size() && is_digit(key[i])) ++i;
  }
  std::string_view int_digits = key.substr(int_start, i - int_start);
  bool is_float = false;
  if (i < key.size() && key[i] == '.') {
    is_float = true;
    ++i;
    std::size_t s = i;
    while (i < key.size() && is_digit(key[i])) ++i;
    if (i == s) {
      if (i == key.size()) return Err(cat("EOF while parsing a value", at(i + 1)));
      return Err(cat("invalid number", at(i + 1)));
    }
  }
  if (i < key.size() && (key[i] == 'e' || key[i] == 'E')) {
    is_float = true;
    ++i;
    if (i < key.size() && (key[i] == '+' || key[i] == '-')) ++i;
    std::size_t s = i;
    while (i < key.size() && is_digit(key[i])) ++i;
    if (i == s) {
      if (i == key.size()) return Err(cat("EOF while parsing a value", at(i + 1)));
      return Err(cat("invalid number", at(i + 1)));
    }
  }
  std::string_view number = key.substr(0, i);
  const std::size_t column = i;
  // An integer beyond 64 bits, a fraction, an exponent or "-0" is a float.
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (char ch : int_digits) {
    std::uint64_t d = static_cast<std::uint64_t>(ch - '0');
    if (magnitude > (UINT64_MAX - d) / 10) {
      overflow = true;
      break;
    }
    magnitude = magnitude * 10 + d;
  }
  if (negative && !is_float && !overflow && magnitude != 0 && magnitude <= (std::uint64_t{1} << 63)) {
    std::int64_t value =
        magnitude == (std::uint64_t{1} << 63) ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    return Err(cat(invalid_value(cat("integer `", value, "`"), "u64").message, at(column)));
  }
  if (is_float || overflow || negative) {
    double d = std::strtod(std::string(number).c_str(), nullptr);
    return Err(cat(invalid_type(Value(d), "u64").message, at(column)));
  }
  if (i != key.size()) return Err(kNotNumber);
  return magnitude;
}

// ---------------------------------------------------------------------------
// Records

void finish_record_desc(RecordDesc& d) {
  for (const FieldDesc& f : d.fields)
    if (!f.ops)
      panic(cat("json: field `", f.key, "` of ", d.name, " has no codec; declare one with .with<C>()"));
  d.lookup.clear();
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    const FieldDesc& f = d.fields[i];
    if (f.flatten) {
      d.has_flatten = true;
      continue;
    }
    const auto field = static_cast<std::uint16_t>(i);
    d.lookup.push_back(FieldKey{detail::key_prefix(f.key), f.key, field});
    for (std::string_view a : f.aliases) d.lookup.push_back(FieldKey{detail::key_prefix(a), a, field});
  }
  std::sort(d.lookup.begin(), d.lookup.end(), [](const FieldKey& a, const FieldKey& b) {
    return a.key != b.key ? a.key < b.key : a.field < b.field;
  });
  // A record with flattened fields has only the object form.
  if (d.has_flatten) d.object_only = true;
}

namespace {

Result<void> read_object_form(const RecordDesc& d, void* rec, Object&& obj, const Ctx& c) {
  detail::SeenSet seen(d.fields.size());
  Object rest;  // members no field took, for flattened fields
  std::size_t from = 0;
  for (auto& [key, val] : obj) {
    int i = detail::find_field(d, from, key);
    if (i < 0) {
      if (d.has_flatten) {
        if (obj.repeated(key)) rest.mark_repeated(key);
        rest.emplace(key, std::move(val));
      }
      continue;
    }
    const FieldDesc& f = d.fields[static_cast<std::size_t>(i)];
    // The text named the key twice: the value holds only the last.
    if (seen.test(static_cast<std::size_t>(i)) || obj.repeated(key)) return Err(duplicate_field(f.key));
    auto r = f.ops->read(rec, std::move(val), c);
    if (!r) return r;
    seen.set(static_cast<std::size_t>(i));
  }
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    const FieldDesc& f = d.fields[i];
    if (f.flatten) {
      // Flattened members are read from a buffered copy of what is left.
      auto r = f.ops->read(rec, Value(std::move(rest)), kBuffered);
      if (!r) return r;
      rest = Object{};
      continue;
    }
    if (seen.test(i)) continue;
    auto r = detail::fill_absent(f, rec);
    if (!r) return r;
  }
  return {};
}

Result<void> read_array_form(const RecordDesc& d, void* rec, Array&& arr, const Ctx& c,
                             std::string_view expecting) {
  const std::size_t n = d.fields.size();
  for (std::size_t i = 0; i < n; ++i) {
    const FieldDesc& f = d.fields[i];
    if (i < arr.size()) {
      auto r = f.ops->read(rec, std::move(arr[i]), c);
      if (!r) return r;
    } else if (f.absence == Absence::Default) {
      f.ops->set_default(rec);
    } else if (f.absence == Absence::Optional) {
      f.ops->set_none(rec);
    } else {
      return Err(invalid_length(i, cat(expecting, " with ", n, n == 1 ? " element" : " elements")));
    }
  }
  if (arr.size() > n) return Err(too_many_elements(arr.size(), n, c));
  return {};
}

bool should_write(const FieldDesc& f, const void* rec) {
  switch (f.when) {
    case WriteWhen::Always:
      return true;
    case WriteWhen::IfSome:
      return f.ops->is_some(rec);
    case WriteWhen::IfNotEmpty:
      return !f.ops->is_empty(rec);
    case WriteWhen::IfNotDefault:
      return !f.ops->is_default(rec);
    case WriteWhen::Predicate:
      return f.ops->predicate(rec);
  }
  return true;
}

}  // namespace

Result<void> read_record(const RecordDesc& d, void* rec, Value&& v, const Ctx& c,
                         std::string_view expecting) {
  if (v.is_object()) return read_object_form(d, rec, std::move(v.as_object()), c);
  if (v.is_array() && !d.object_only) return read_array_form(d, rec, std::move(v.as_array()), c, expecting);
  return Err(invalid_type(v, expecting));
}

void write_record_members(const RecordDesc& d, const void* rec, JsonWriter& w) {
  for (const FieldDesc& f : d.fields) {
    if (f.flatten) {
      f.ops->write_members(rec, w);
    } else if (should_write(f, rec)) {
      w.key(f.key);
      f.ops->write(rec, w);
      if (w.fault_field_unknown()) w.set_fault_field(d.name, f.key);
    }
  }
}

void write_record(const RecordDesc& d, const void* rec, JsonWriter& w) {
  w.begin_object();
  write_record_members(d, rec, w);
  w.end_object();
}

void record_members_to_value(const RecordDesc& d, const void* rec, Object& o) {
  for (const FieldDesc& f : d.fields) {
    if (f.flatten)
      f.ops->members_to_value(rec, o);
    else if (should_write(f, rec))
      o.insert_or_assign(std::string(f.key), f.ops->to_value(rec));
  }
}

Value record_to_value(const RecordDesc& d, const void* rec) {
  Object o;
  record_members_to_value(d, rec, o);
  return Value(std::move(o));
}

const FieldDesc* find_field_loose(const RecordDesc& d, std::string_view key) {
  auto norm = [](std::string_view s) {
    std::string out;
    for (char ch : s) {
      if (ch == '_') continue;
      out += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return out;
  };
  std::string k = norm(key);
  for (const FieldDesc& f : d.fields)
    if (!f.flatten && norm(f.key) == k) return &f;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Tagged variants

std::string variant_ident(std::string_view wire) {
  std::string s(wire);
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

Result<void> read_unit_content(Value&& content, const AltOps& alt) {
  if (content.is_null()) return {};
  return Err(invalid_type(content, "unit variant " + alt.variant_name));
}

namespace {

Result<void> read_internal(const VariantDesc& d, void* var, Value&& v, const Ctx& c) {
  if (v.is_object()) {
    Object& o = v.as_object();
    auto it = o.find(d.tag);
    if (it == o.end()) return Err(missing_field(d.tag));
    if (o.repeated(d.tag)) return Err(duplicate_field(d.tag));
    Value tag = std::move(it->second);
    o.erase(it);
    auto idx = identify_variant(d.wire, std::move(tag), c);
    if (!idx) return Err(std::move(idx).error());
    const AltOps& alt = d.alts[*idx];
    return alt.read(var, std::move(v), kBuffered, alt);
  }
  if (v.is_array()) {
    Array& a = v.as_array();
    if (a.empty()) return Err(missing_field(d.tag));
    auto idx = identify_variant(d.wire, std::move(a[0]), c);
    if (!idx) return Err(std::move(idx).error());
    a.erase(a.begin());
    const AltOps& alt = d.alts[*idx];
    return alt.read(var, std::move(v), kBuffered, alt);
  }
  return Err(invalid_type(v, cat("internally tagged enum ", d.name)));
}

Result<void> read_adjacent(const VariantDesc& d, void* var, Value&& v, const Ctx& c) {
  const std::string expecting = cat("adjacently tagged enum ", d.name);
  if (v.is_object()) {
    std::optional<std::size_t> idx;
    std::optional<Value> held;  // content met before the tag
    bool content_done = false;
    for (auto& [key, val] : v.as_object()) {
      if (key == d.tag) {
        auto i = read_enum_value(d.wire, std::move(val), c);
        if (!i) return Err(std::move(i).error());
        idx = *i;
      } else if (key == d.content) {
        if (idx) {
          const AltOps& alt = d.alts[*idx];
          auto r = alt.read(var, std::move(val), c, alt);
          if (!r) return r;
          content_done = true;
        } else {
          held = std::move(val);
        }
      }
    }
    if (!idx) return Err(missing_field(d.tag));
    if (content_done) return {};
    const AltOps& alt = d.alts[*idx];
    if (held) return alt.read(var, std::move(*held), kBuffered, alt);
    if (alt.form == Form::Unit) return alt.read(var, Value(), c, alt);
    return Err(missing_field(d.content));
  }
  if (v.is_array()) {
    Array& a = v.as_array();
    if (a.empty()) return Err(invalid_length(0, expecting));
    auto idx = identify_variant(d.wire, std::move(a[0]), c);
    if (!idx) return Err(std::move(idx).error());
    if (a.size() < 2) return Err(invalid_length(a.size(), expecting));
    const AltOps& alt = d.alts[*idx];
    auto r = alt.read(var, std::move(a[1]), c, alt);
    if (!r) return r;
    if (a.size() > 2) return Err(too_many_elements(a.size(), 2, c));
    return {};
  }
  return Err(invalid_type(v, expecting));
}

}  // namespace

Result<void> read_variant(const VariantDesc& d, void* var, Value&& v, const Ctx& c) {
  if (d.tagging == Tagging::Adjacent) return read_adjacent(d, var, std::move(v), c);
  return read_internal(d, var, std::move(v), c);
}

void write_variant_members(const VariantDesc& d, const void* var, JsonWriter& w) {
  std::size_t i = d.index(var);
  w.key(d.tag);
  w.string(d.wire[i]);
  if (d.tagging == Tagging::Adjacent) {
    if (d.alts[i].form != Form::Unit) {
      w.key(d.content);
      d.alts[i].write_content(var, w);
    }
  } else {
    d.alts[i].write_members(var, w);
  }
}

void write_variant(const VariantDesc& d, const void* var, JsonWriter& w) {
  w.begin_object();
  write_variant_members(d, var, w);
  w.end_object();
}

void variant_members_to_value(const VariantDesc& d, const void* var, Object& o) {
  std::size_t i = d.index(var);
  if (d.tagging == Tagging::Adjacent) {
    if (d.alts[i].form != Form::Unit)
      o.insert_or_assign(std::string(d.content), d.alts[i].content_to_value(var));
  } else {
    d.alts[i].members_to_value(var, o);
  }
  o.insert_or_assign(std::string(d.tag), Value(d.wire[i]));
}

Value variant_to_value(const VariantDesc& d, const void* var) {
  Object o;
  variant_members_to_value(d, var, o);
  return Value(std::move(o));
}

}  // namespace pm::json
