#include "base/json/value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "base/json/literal.h"
#include "base/panic.h"
#include "base/strings.h"

namespace pm::json {

namespace {
[[noreturn]] void wrong_kind(const char* want) { panic(cat("json value is not ", want)); }

bool key_less(const Object::value_type& m, std::string_view key) { return std::string_view(m.first) < key; }
}  // namespace

namespace {
// A member's place in key order.
struct SortKey {
  std::uint64_t prefix;  // detail::key_prefix of the key
  std::size_t index;     // the written position
};
}  // namespace

Object Object::from_members(std::vector<value_type> members) {
  const std::size_t n = members.size();
  Object o;
  if (n < 2) {
    o.members_ = std::move(members);
    return o;
  }
  // Records are written in their own field order, so most objects need
  // sorting: through small keys, moving each member once. The written
  // position breaks ties, so repeats stay in their written order. Objects of
  // up to 32 members sort by insertion, without a buffer.
  auto before = [&](const SortKey& a, const SortKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (int c = members[a.index].first.compare(members[b.index].first); c != 0) return c < 0;
    return a.index < b.index;
  };
  std::array<SortKey, 32> small;
  std::vector<SortKey> large;
  SortKey* keys = small.data();
  if (n > small.size()) {
    large.resize(n);
    keys = large.data();
  }
  for (std::size_t i = 0; i < n; ++i) keys[i] = SortKey{detail::key_prefix(members[i].first), i};
  if (n <= small.size()) {
    for (std::size_t i = 1; i < n; ++i) {
      const SortKey k = keys[i];
      std::size_t j = i;
      for (; j > 0 && before(k, keys[j - 1]); --j) keys[j] = keys[j - 1];
      keys[j] = k;
    }
  } else {
    std::sort(keys, keys + n, before);
  }
  // Of a run of equal keys the last written stays.
  auto repeated = [&](std::size_t j) {
    return j + 1 < n && keys[j].prefix == keys[j + 1].prefix &&
           members[keys[j].index].first == members[keys[j + 1].index].first;
  };
  bool in_place = true;
  for (std::size_t j = 0; j < n && in_place; ++j) in_place = keys[j].index == j && !repeated(j);
  if (in_place) {
    o.members_ = std::move(members);
    return o;
  }
  // Put the members in order where they lie, one cycle of the permutation
  // at a time (a second buffer would cost fresh memory on every object of a
  // large document); a key done is marked by pointing at its own place.
  for (std::size_t start = 0; start < n; ++start) {
    if (keys[start].index == start) continue;
    value_type held = std::move(members[start]);
    for (std::size_t j = start;;) {
      const std::size_t from = keys[j].index;
      keys[j].index = j;
      if (from == start) {
        members[j] = std::move(held);
        break;
      }
      members[j] = std::move(members[from]);
      j = from;
    }
  }
  std::size_t kept = 0;
  for (std::size_t j = 0; j < n; ++j) {
    if (repeated(j)) {
      o.mark_repeated(members[j].first);
      continue;
    }
    if (kept != j) members[kept] = std::move(members[j]);
    ++kept;
  }
  members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
  o.members_ = std::move(members);
  return o;
}

Object::Object(const Object& other)
    : members_(other.members_),
      repeated_(other.repeated_ ? std::make_unique<std::vector<std::string>>(*other.repeated_) : nullptr) {}

Object& Object::operator=(const Object& other) {
  if (this != &other) *this = Object(other);
  return *this;
}

bool Object::named_repeated(std::string_view key) const {
  return std::binary_search(repeated_->begin(), repeated_->end(), key, std::less<>());
}

void Object::mark_repeated(std::string_view key) {
  if (!repeated_) repeated_ = std::make_unique<std::vector<std::string>>();
  auto it = std::lower_bound(repeated_->begin(), repeated_->end(), key, std::less<>());
  if (it == repeated_->end() || *it != key) repeated_->emplace(it, key);
}

Object::iterator Object::find(std::string_view key) {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, key_less);
  return it != members_.end() && it->first == key ? it : members_.end();
}

Object::const_iterator Object::find(std::string_view key) const {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, key_less);
  return it != members_.end() && it->first == key ? it : members_.end();
}

Value& Object::at(std::string_view key) {
  auto it = find(key);
  if (it == end()) panic(cat("json object has no key ", key));
  return it->second;
}

const Value& Object::at(std::string_view key) const {
  auto it = find(key);
  if (it == end()) panic(cat("json object has no key ", key));
  return it->second;
}

Value& Object::operator[](std::string_view key) {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, key_less);
  if (it == members_.end() || it->first != key) it = members_.emplace(it, std::string(key), Value());
  return it->second;
}

std::pair<Object::iterator, bool> Object::emplace(std::string key, Value v) {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, key_less);
  if (it != members_.end() && it->first == key) return {it, false};
  return {members_.emplace(it, std::move(key), std::move(v)), true};
}

std::pair<Object::iterator, bool> Object::insert_or_assign(std::string key, Value v) {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, key_less);
  if (it != members_.end() && it->first == key) {
    it->second = std::move(v);
    return {it, false};
  }
  return {members_.emplace(it, std::move(key), std::move(v)), true};
}

Object::iterator Object::erase(const_iterator pos) { return members_.erase(pos); }

bool Value::as_bool() const {
  if (auto* p = std::get_if<bool>(&v_)) return *p;
  wrong_kind("a boolean");
}
std::uint64_t Value::as_u64() const {
  if (auto* p = std::get_if<std::uint64_t>(&v_)) return *p;
  wrong_kind("a non-negative integer");
}
std::int64_t Value::as_i64() const {
  if (auto* p = std::get_if<std::int64_t>(&v_)) return *p;
  if (auto* p = std::get_if<std::uint64_t>(&v_); p && *p <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(*p);
  wrong_kind("a signed integer");
}
double Value::as_f64() const {
  switch (kind()) {
    case Kind::U64:
      return static_cast<double>(std::get<std::uint64_t>(v_));
    case Kind::I64:
      return static_cast<double>(std::get<std::int64_t>(v_));
    case Kind::F64:
      return std::get<double>(v_);
    default:
      wrong_kind("a number");
  }
}
const std::string& Value::as_string() const {
  if (auto* p = std::get_if<std::string>(&v_)) return *p;
  wrong_kind("a string");
}
std::string& Value::as_string() {
  if (auto* p = std::get_if<std::string>(&v_)) return *p;
  wrong_kind("a string");
}
const Array& Value::as_array() const {
  if (auto* p = std::get_if<Array>(&v_)) return *p;
  wrong_kind("an array");
}
Array& Value::as_array() {
  if (auto* p = std::get_if<Array>(&v_)) return *p;
  wrong_kind("an array");
}
const Object& Value::as_object() const {
  if (auto* p = std::get_if<Object>(&v_)) return *p;
  wrong_kind("an object");
}
Object& Value::as_object() {
  if (auto* p = std::get_if<Object>(&v_)) return *p;
  wrong_kind("an object");
}

const Value* Value::find(std::string_view key) const {
  auto* o = std::get_if<Object>(&v_);
  if (!o) return nullptr;
  auto it = o->find(key);
  return it == o->end() ? nullptr : &it->second;
}

Value& Value::operator[](std::string_view key) {
  if (is_null()) v_ = Object{};
  return as_object()[key];
}

void Value::push_back(Value v) {
  if (is_null()) v_ = Array{};
  as_array().push_back(std::move(v));
}

std::string float_message_text(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  FloatDigits dg = shortest_digits(d);
  std::string out;
  if (dg.negative) out += '-';
  if (dg.digits == "0") {
    out += "0.0";
    return out;
  }
  // Plain form for magnitudes from 1e-4 up to below 1e16, as debuggers show.
  if (dg.exponent >= -4 && dg.exponent < 16) {
    append_plain(out, dg);
  } else {
    out += dg.digits[0];
    if (dg.digits.size() > 1) {
      out += '.';
      out.append(dg.digits, 1);
    }
    out += 'e';
    out += std::to_string(dg.exponent);
  }
  return out;
}

std::string quote(std::string_view s) {
  std::string out;
  append_escaped(out, s);
  return out;
}

namespace {
// Strings in messages are shown as a debugger shows them: quotes, backslashes
// and control characters escaped.
std::string debug_quote(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}
}  // namespace

std::string describe(const Value& v) {
  switch (v.kind()) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::U64:
      return cat("integer `", v.as_u64(), "`");
    case Kind::I64:
      return cat("integer `", v.as_i64(), "`");
    case Kind::F64:
      return cat("floating point `", float_message_text(v.as_f64()), "`");
    case Kind::String:
      return "string " + debug_quote(v.as_string());
    case Kind::Array:
      return "sequence";
    case Kind::Object:
      return "map";
  }
  return "null";
}

}  // namespace pm::json
