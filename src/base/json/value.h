#pragma once
// The JSON value tree: null, bool, u64 (a non-negative integer), i64 (a
// negative integer), f64, string, array and object. Objects keep one value
// per key, ordered by the key's bytes; numbers keep the kind they were
// written in ("5" is u64, "5.0" and "5e0" are f64).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace pm::json {

class Value;
using Array = std::vector<Value>;
using Object = std::map<std::string, Value, std::less<>>;

enum class Kind : std::uint8_t { Null, Bool, U64, I64, F64, String, Array, Object };

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) { set_signed(i); }
  Value(long i) { set_signed(i); }
  Value(long long i) { set_signed(i); }
  Value(unsigned i) : v_(static_cast<std::uint64_t>(i)) {}
  Value(unsigned long i) : v_(static_cast<std::uint64_t>(i)) {}
  Value(unsigned long long i) : v_(static_cast<std::uint64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(float f) : v_(static_cast<double>(f)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  // A negative number is an i64, any other integer a u64, as the parser
  // would give for the same text.
  static Value integer(std::int64_t i) {
    Value v;
    v.set_signed(i);
    return v;
  }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_number() const { return kind() == Kind::U64 || kind() == Kind::I64 || kind() == Kind::F64; }
  bool is_integer() const { return kind() == Kind::U64 || kind() == Kind::I64; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }

  // Accessors panic on the wrong kind.
  bool as_bool() const;
  std::uint64_t as_u64() const;
  std::int64_t as_i64() const;
  double as_f64() const;  // the value of any number kind
  const std::string& as_string() const;
  std::string& as_string();
  const Array& as_array() const;
  Array& as_array();
  const Object& as_object() const;
  Object& as_object();

  // Object helpers: find gives nullptr when absent or not an object;
  // operator[] makes this value an object when it is null.
  const Value* find(std::string_view key) const;
  Value& operator[](std::string_view key);
  // Array helper: makes this value an array when it is null.
  void push_back(Value v);

  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  void set_signed(long long i) {
    if (i < 0) v_ = static_cast<std::int64_t>(i);
    else v_ = static_cast<std::uint64_t>(i);
  }
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> v_;
};

// Parses JSON text. Refuses nesting deeper than 127, trailing text, invalid
// UTF-8 and numbers beyond the 64-bit float range; the error names the line
// and column.
Result<Value> parse(std::string_view text);

inline constexpr int kMaxDepth = 127;

// The "{found}" part of reading errors: null, boolean `true`, integer `-7`,
// floating point `2.0`, string "x", sequence, map.
std::string describe(const Value& v);

// Text of a float as reading errors show it: the shortest digits that read
// back as the same value, ".0" on whole values, exponent form for very large
// or small magnitudes (1e300, 1e-7).
std::string float_message_text(double d);

// The JSON string literal of a text (escaped as the written form escapes).
std::string quote(std::string_view s);

}  // namespace pm::json
