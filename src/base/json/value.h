#pragma once
// The JSON value tree: null, bool, u64 (a non-negative integer), i64 (a
// negative integer), f64, string, array and object. Objects keep one value
// per key, ordered by the key's bytes; numbers keep the kind they were
// written in ("5" is u64, "5.0" and "5e0" are f64).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"

namespace pm::json {

class Value;
using Array = std::vector<Value>;

// An object's members, one per key, sorted by the key's bytes: a flat vector
// with binary-search look-up, which builds and reads far faster than a tree
// of nodes. Keys must not be changed in place (that would break the order).
class Object {
 public:
  using value_type = std::pair<std::string, Value>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  Object() = default;
  Object(const Object& other);
  Object& operator=(const Object& other);
  Object(Object&&) noexcept = default;
  Object& operator=(Object&&) noexcept = default;
  ~Object() = default;

  // Members in any order; a repeated key keeps its last value, and is
  // remembered as repeated.
  static Object from_members(std::vector<value_type> members);

  // Whether the text this object was read from named the key more than once
  // (its value is the last). Plain values keep the last repeat; the record
  // readers refuse it.
  bool repeated(std::string_view key) const { return repeated_ && named_repeated(key); }
  void mark_repeated(std::string_view key);

  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  std::size_t size() const;
  bool empty() const;

  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  // Panic when the key is absent.
  Value& at(std::string_view key);
  const Value& at(std::string_view key) const;
  // Adds a null member when the key is absent.
  Value& operator[](std::string_view key);
  // Adds the member when the key is absent; false and no change otherwise.
  std::pair<iterator, bool> emplace(std::string key, Value v);
  // Adds the member or replaces the value of the key.
  std::pair<iterator, bool> insert_or_assign(std::string key, Value v);
  iterator erase(const_iterator pos);

  // Members only: how the text named them does not change the value.
  friend bool operator==(const Object& a, const Object& b);

 private:
  bool named_repeated(std::string_view key) const;

  std::vector<value_type> members_;
  // The repeated keys, sorted; none for almost every object.
  std::unique_ptr<std::vector<std::string>> repeated_;
};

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
    if (i < 0)
      v_ = static_cast<std::int64_t>(i);
    else
      v_ = static_cast<std::uint64_t>(i);
  }
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> v_;
};

inline Object::iterator Object::begin() { return members_.begin(); }
inline Object::iterator Object::end() { return members_.end(); }
inline Object::const_iterator Object::begin() const { return members_.begin(); }
inline Object::const_iterator Object::end() const { return members_.end(); }
inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

// Parses JSON text. Refuses nesting deeper than 127, trailing text, invalid
// UTF-8 and numbers beyond the 64-bit float range; the error names the line
// and column.
Result<Value> parse(std::string_view text);

// parse for a text that may have kParseRoom readable bytes past its end
// (`has_room`): the fast reader then reads it where it lies instead of
// copying it (for a large document the copy's fresh memory costs more than
// its bytes).
inline constexpr std::size_t kParseRoom = 64;
Result<Value> parse_with_room(std::string_view text, bool has_room);

namespace detail {
// The slower of parse's two readers, the one that words its errors; parse
// gives the same value or error for every text (tests hold them together).
Result<Value> parse_with_positions(std::string_view text);

// A key's first eight bytes as a big-endian number, zero-padded: keys in
// byte order have their prefixes in order, so comparing prefixes settles
// most comparisons of keys without reading them.
inline std::uint64_t key_prefix(std::string_view key) {
  std::uint64_t p = 0;
  const std::size_t n = key.size() < 8 ? key.size() : 8;
  for (std::size_t i = 0; i < n; ++i) p |= std::uint64_t{static_cast<unsigned char>(key[i])} << (56 - 8 * i);
  return p;
}
}  // namespace detail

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
