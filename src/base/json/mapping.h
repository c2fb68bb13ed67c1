#pragma once
// The one record mapping. Each record declares its fields once, in order:
//
//   struct Layer {
//     Id id = 0;
//     std::string name;
//     bool visible = true;
//     static constexpr std::string_view type_name = "Layer";
//     template <class V> static void fields(V& v) {
//       v("id", &Layer::id, json::required);
//       v("name", &Layer::name, json::required);
//       v("visible", &Layer::visible);          // absent: member initialiser
//     }
//   };
//
// and everything else derives from that table: the written form
// (json::write), the value form (json::to_value, keys sorted), and the
// readers of the object form, the array form and the buffered form used
// inside internally tagged variants (json::read), with their messages.
//
// Absence rules: json::required; the plain form (absent takes the member
// initialiser, or json::dflt(x)); json::optional (absent, null and a
// position past the end of the array form are none). Write conditions:
// .when(json::if_some), .when(json::if_not_empty), .when(json::if_not_default)
// or .when(predicate on the record). Also .alias(key), json::flatten,
// .as_usize() and .with<Codec>().
//
// Enumerations declare json::EnumInfo<E> (name, and wire names in
// declaration order built with enum_names<E>(...) from base/enum_names.h,
// which checks their count against the enumeration); tagged variants (std::variant of structs) declare
// json::VariantInfo<V> (name, tag key, tagging, content key, wire names).
//
// The descriptors are built once per process. Instantiate them in one .cpp per
// record group (PM_JSON_INSTANTIATE_RECORD) and declare them extern in the
// header (PM_JSON_EXTERN_RECORD) to keep builds fast.

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/cow_vector.h"
#include "base/id.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/panic.h"
#include "base/result.h"
#include "base/shared.h"
#include "base/shared_values.h"

namespace pm::json {

// ---------------------------------------------------------------------------
// Reading context and messages

// The buffered path (inside internally tagged variants and flattened fields)
// differs from the direct path in a few messages and accepted forms.
struct Ctx {
  bool buffered = false;
};
inline constexpr Ctx kDirect{false};
inline constexpr Ctx kBuffered{true};

// "invalid type: {found}, expected {expected}"
Error invalid_type(const Value& found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
Error invalid_value(std::string_view found, std::string_view expected);
// "invalid length {n}, expected {expected}"
Error invalid_length(std::size_t n, std::string_view expected);
Error missing_field(std::string_view key);
Error duplicate_field(std::string_view key);
// "unknown variant `{name}`, expected `a` or `b`" / "one of `a`, `b`, `c`"
Error unknown_variant(std::string_view name, std::span<const std::string_view> names);
// "{n} elements in sequence" ("1 element in sequence")
std::string elements_in_sequence(std::size_t n);
// The leftover-elements message of a sequence of `taken` elements holding
// `total`: "fewer elements in array" on the direct path.
Error too_many_elements(std::size_t total, std::size_t taken, const Ctx& c);

// ---------------------------------------------------------------------------
// Codecs: how one C++ type is read, written and turned into a value.
//   static Result<T> read(Value&& v, const Ctx& c);
//   static void write(JsonWriter& w, const T& x);
//   static Value to_value(const T& x);
// Records and internally tagged variants also offer write_members and
// members_to_value (their keys without the braces), used by json::flatten.

template <class T>
struct Codec;

template <class T>
concept HasCodec = requires {
  sizeof(Codec<T>);
};

// ---------------------------------------------------------------------------
// Enumerations

template <class E>
struct EnumInfo;

template <class E>
concept Enumeration = std::is_enum_v<E> && requires {
  EnumInfo<E>::name;
  EnumInfo<E>::wire;
};

std::optional<std::size_t> match_name(std::span<const std::string_view> names, std::string_view text);
// A string, or an object with one key naming the value whose value is null
// (buffered path: also an empty object).
Result<std::size_t> read_enum_value(std::span<const std::string_view> names, Value&& v, const Ctx& c);
// The tag of a tagged variant: a string; on the buffered path also the
// variant's position as a non-negative integer.
Result<std::size_t> identify_variant(std::span<const std::string_view> names, Value&& v, const Ctx& c);

// clang-format off
template <class E>
  requires Enumeration<E>
std::string_view wire_name(E e) {
  // clang-format on
  return EnumInfo<E>::wire[static_cast<std::size_t>(e)];
}

// clang-format off
template <class E>
  requires Enumeration<E>
std::optional<E> from_wire(std::string_view text) {
  // clang-format on
  auto i = match_name(EnumInfo<E>::wire, text);
  if (!i) return std::nullopt;
  return static_cast<E>(*i);
}

// An enumeration spelled through another table (Table has `wire`).
template <class E, class Table>
struct EnumCodec {
  static Result<E> read(Value&& v, const Ctx& c) {
    auto i = read_enum_value(Table::wire, std::move(v), c);
    if (!i) return Err(std::move(i).error());
    return static_cast<E>(*i);
  }
  static void write(JsonWriter& w, const E& e) { w.string(Table::wire[static_cast<std::size_t>(e)]); }
  static Value to_value(const E& e) { return Value(Table::wire[static_cast<std::size_t>(e)]); }
};

// clang-format off
template <class E>
  requires Enumeration<E>
struct Codec<E> : EnumCodec<E, EnumInfo<E>> {};
// clang-format on

// ---------------------------------------------------------------------------
// Scalars

template <>
struct Codec<bool> {
  static Result<bool> read(Value&& v, const Ctx& c);
  static void write(JsonWriter& w, const bool& b) { w.boolean(b); }
  static Value to_value(const bool& b) { return Value(b); }
};

template <>
struct Codec<std::string> {
  static Result<std::string> read(Value&& v, const Ctx& c);
  static void write(JsonWriter& w, const std::string& s) { w.string(s); }
  static Value to_value(const std::string& s) { return Value(s); }
};

template <>
struct Codec<double> {
  static Result<double> read(Value&& v, const Ctx& c);
  static void write(JsonWriter& w, const double& d) { w.f64(d); }
  static Value to_value(const double& d);
};

template <>
struct Codec<float> {
  static Result<float> read(Value&& v, const Ctx& c);
  static void write(JsonWriter& w, const float& f) { w.f32(f); }
  static Value to_value(const float& f);
};

// Integers: within the width's range; a float is refused even when whole.
Result<std::uint64_t> read_unsigned(Value&& v, std::uint64_t max, std::string_view expected);
Result<std::int64_t> read_signed(Value&& v, std::int64_t min, std::int64_t max, std::string_view expected);

template <class I>
constexpr std::string_view int_name() {
  if constexpr (std::is_same_v<I, std::uint8_t>)
    return "u8";
  else if constexpr (std::is_same_v<I, std::uint16_t>)
    return "u16";
  else if constexpr (std::is_same_v<I, std::uint32_t>)
    return "u32";
  else if constexpr (std::is_same_v<I, std::uint64_t>)
    return "u64";
  else if constexpr (std::is_same_v<I, std::int8_t>)
    return "i8";
  else if constexpr (std::is_same_v<I, std::int16_t>)
    return "i16";
  else if constexpr (std::is_same_v<I, std::int32_t>)
    return "i32";
  else
    return "i64";
}

template <class I, class Name = void>
struct IntCodec {
  static constexpr std::string_view name() {
    if constexpr (std::is_void_v<Name>)
      return int_name<I>();
    else
      return Name::value;
  }
  static Result<I> read(Value&& v, const Ctx&) {
    if constexpr (std::is_unsigned_v<I>) {
      auto r = read_unsigned(std::move(v), std::numeric_limits<I>::max(), name());
      if (!r) return Err(std::move(r).error());
      return static_cast<I>(*r);
    } else {
      auto r =
          read_signed(std::move(v), std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), name());
      if (!r) return Err(std::move(r).error());
      return static_cast<I>(*r);
    }
  }
  static void write(JsonWriter& w, const I& i) {
    if constexpr (std::is_unsigned_v<I>)
      w.u64(i);
    else
      w.i64(i);
  }
  static Value to_value(const I& i) {
    if constexpr (std::is_unsigned_v<I>)
      return Value(static_cast<std::uint64_t>(i));
    else
      return Value::integer(i);
  }
};

// clang-format off
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
struct Codec<I> : IntCodec<I> {};
// clang-format on

struct UsizeName {
  static constexpr std::string_view value = "usize";
};
// size_t and uint64_t are one C++ type; counts and indexes say "usize".
using UsizeCodec = IntCodec<std::uint64_t, UsizeName>;

// ---------------------------------------------------------------------------
// Containers

// Null is none; anything else is read as the inner type.
template <class T, class Inner = Codec<T>>
struct OptionalCodec {
  static Result<std::optional<T>> read(Value&& v, const Ctx& c) {
    if (v.is_null()) return std::optional<T>();
    auto r = Inner::read(std::move(v), c);
    if (!r) return Err(std::move(r).error());
    return std::optional<T>(std::move(*r));
  }
  static void write(JsonWriter& w, const std::optional<T>& x) {
    if (x)
      Inner::write(w, *x);
    else
      w.null();
  }
  static Value to_value(const std::optional<T>& x) { return x ? Inner::to_value(*x) : Value(); }
};

template <class T>
struct Codec<std::optional<T>> : OptionalCodec<T> {};

// Room reserved before reading a list: at most 1 MiB of element storage.
std::size_t list_reserve(std::size_t count, std::size_t element_size);

template <class T, class ElemCodec = Codec<T>>
struct VectorCodec {
  static Result<std::vector<T>> read(Value&& v, const Ctx& c) {
    if (!v.is_array()) return Err(invalid_type(v, "a sequence"));
    Array& a = v.as_array();
    std::vector<T> out;
    out.reserve(list_reserve(a.size(), sizeof(T)));
    for (Value& e : a) {
      auto r = ElemCodec::read(std::move(e), c);
      if (!r) return Err(std::move(r).error());
      out.push_back(std::move(*r));
    }
    return out;
  }
  static void write(JsonWriter& w, const std::vector<T>& xs) {
    w.begin_array();
    for (const T& x : xs) ElemCodec::write(w, x);
    w.end_array();
  }
  static Value to_value(const std::vector<T>& xs) {
    Array a;
    a.reserve(xs.size());
    for (const T& x : xs) a.push_back(ElemCodec::to_value(x));
    return Value(std::move(a));
  }
};

template <class T>
struct Codec<std::vector<T>> : VectorCodec<T> {};

// A list whose copies share one buffer is the list itself in the file.
template <class T>
struct Codec<CowVector<T>> {
  static Result<CowVector<T>> read(Value&& v, const Ctx& c) {
    auto r = VectorCodec<T>::read(std::move(v), c);
    if (!r) return Err(std::move(r).error());
    return CowVector<T>(std::move(*r));
  }
  static void write(JsonWriter& w, const CowVector<T>& xs) { VectorCodec<T>::write(w, xs.vec()); }
  static Value to_value(const CowVector<T>& xs) { return VectorCodec<T>::to_value(xs.vec()); }
};

// A list whose equal neighbours share their values is the list of values in
// the file; read back, values equal to a recent one share its copy again.
template <class T>
struct Codec<SharedValues<T>> {
  static Result<SharedValues<T>> read(Value&& v, const Ctx& c) {
    if (!v.is_array()) return Err(invalid_type(v, "a sequence"));
    Array& a = v.as_array();
    SharedValuesBuilder<T> out;
    out.reserve(list_reserve(a.size(), sizeof(Shared<T>)));
    for (Value& e : a) {
      auto r = Codec<T>::read(std::move(e), c);
      if (!r) return Err(std::move(r).error());
      out.push_back(std::move(*r));
    }
    return out.take();
  }
  static void write(JsonWriter& w, const SharedValues<T>& xs) {
    w.begin_array();
    for (const T& x : xs) Codec<T>::write(w, x);
    w.end_array();
  }
  static Value to_value(const SharedValues<T>& xs) {
    Array a;
    a.reserve(xs.size());
    for (const T& x : xs) a.push_back(Codec<T>::to_value(x));
    return Value(std::move(a));
  }
};

std::string array_of_length(std::size_t n);  // "an array of length N"

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  static Result<std::array<T, N>> read(Value&& v, const Ctx& c) {
    if (!v.is_array()) return Err(invalid_type(v, array_of_length(N)));
    Array& a = v.as_array();
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
      if (i >= a.size()) return Err(invalid_length(a.size(), array_of_length(N)));
      auto r = Codec<T>::read(std::move(a[i]), c);
      if (!r) return Err(std::move(r).error());
      out[i] = std::move(*r);
    }
    if (a.size() > N) return Err(too_many_elements(a.size(), N, c));
    return out;
  }
  static void write(JsonWriter& w, const std::array<T, N>& xs) {
    w.begin_array();
    for (const T& x : xs) Codec<T>::write(w, x);
    w.end_array();
  }
  static Value to_value(const std::array<T, N>& xs) {
    Array a;
    for (const T& x : xs) a.push_back(Codec<T>::to_value(x));
    return Value(std::move(a));
  }
};

template <class A, class B>
struct Codec<std::pair<A, B>> {
  static Result<std::pair<A, B>> read(Value&& v, const Ctx& c) {
    static constexpr std::string_view kTuple = "a tuple of size 2";
    if (!v.is_array()) return Err(invalid_type(v, kTuple));
    Array& arr = v.as_array();
    if (arr.empty()) return Err(invalid_length(0, kTuple));
    auto a = Codec<A>::read(std::move(arr[0]), c);
    if (!a) return Err(std::move(a).error());
    if (arr.size() < 2) return Err(invalid_length(arr.size(), kTuple));
    auto b = Codec<B>::read(std::move(arr[1]), c);
    if (!b) return Err(std::move(b).error());
    if (arr.size() > 2) return Err(too_many_elements(arr.size(), 2, c));
    return std::pair<A, B>(std::move(*a), std::move(*b));
  }
  static void write(JsonWriter& w, const std::pair<A, B>& p) {
    w.begin_array();
    Codec<A>::write(w, p.first);
    Codec<B>::write(w, p.second);
    w.end_array();
  }
  static Value to_value(const std::pair<A, B>& p) {
    return Value(Array{Codec<A>::to_value(p.first), Codec<B>::to_value(p.second)});
  }
};

// A key of an id-keyed map: one JSON integer and nothing else.
Result<Id> read_id_key(std::string_view key);
std::string id_key_text(Id id);

template <class T, class Cmp, class Alloc>
struct Codec<std::map<Id, T, Cmp, Alloc>> {
  using Map = std::map<Id, T, Cmp, Alloc>;
  static Result<Map> read(Value&& v, const Ctx& c) {
    if (!v.is_object()) return Err(invalid_type(v, "a map"));
    Map out;
    for (auto& [k, e] : v.as_object()) {
      auto id = read_id_key(k);
      if (!id) return Err(std::move(id).error());
      auto r = Codec<T>::read(std::move(e), c);
      if (!r) return Err(std::move(r).error());
      out.insert_or_assign(*id, std::move(*r));
    }
    return out;
  }
  static void write(JsonWriter& w, const Map& m) {
    w.begin_object();
    for (const auto& [id, x] : m) {
      w.key(id_key_text(id));
      Codec<T>::write(w, x);
    }
    w.end_object();
  }
  static Value to_value(const Map& m) {
    Object o;
    for (const auto& [id, x] : m) o.emplace(id_key_text(id), Codec<T>::to_value(x));
    return Value(std::move(o));
  }
};

template <class T, class Cmp, class Alloc>
struct Codec<std::map<std::string, T, Cmp, Alloc>> {
  using Map = std::map<std::string, T, Cmp, Alloc>;
  static Result<Map> read(Value&& v, const Ctx& c) {
    if (!v.is_object()) return Err(invalid_type(v, "a map"));
    Map out;
    for (auto& [k, e] : v.as_object()) {
      auto r = Codec<T>::read(std::move(e), c);
      if (!r) return Err(std::move(r).error());
      out.emplace(k, std::move(*r));
    }
    return out;
  }
  static void write(JsonWriter& w, const Map& m) {
    w.begin_object();
    for (const auto& [k, x] : m) {
      w.key(k);
      Codec<T>::write(w, x);
    }
    w.end_object();
  }
  static Value to_value(const Map& m) {
    Object o;
    for (const auto& [k, x] : m) o.emplace(k, Codec<T>::to_value(x));
    return Value(std::move(o));
  }
};

// A record held through a shared reference is the record itself in the file.
template <class T>
struct Codec<std::shared_ptr<const T>> {
  static Result<Shared<T>> read(Value&& v, const Ctx& c) {
    auto r = Codec<T>::read(std::move(v), c);
    if (!r) return Err(std::move(r).error());
    return share(std::move(*r));
  }
  static void write(JsonWriter& w, const Shared<T>& p) {
    if (p)
      Codec<T>::write(w, *p);
    else
      Codec<T>::write(w, T{});
  }
  static Value to_value(const Shared<T>& p) { return p ? Codec<T>::to_value(*p) : Codec<T>::to_value(T{}); }
  static void write_members(JsonWriter& w, const Shared<T>& p) requires requires(const T& t) {
    Codec<T>::write_members(w, t);
  }
  { Codec<T>::write_members(w, p ? *p : T{}); }
  static void members_to_value(const Shared<T>& p, Object& o) requires requires(const T& t) {
    Codec<T>::members_to_value(t, o);
  }
  { Codec<T>::members_to_value(p ? *p : T{}, o); }
};

// ---------------------------------------------------------------------------
// Records

enum class Absence : std::uint8_t { Required, Default, Optional };
enum class WriteWhen : std::uint8_t { Always, IfSome, IfNotEmpty, IfNotDefault, Predicate };

struct RequiredRule {};
struct OptionalRule {};
struct FlattenRule {};
template <class T>
struct DefaultRule {
  T value;
};
inline constexpr RequiredRule required{};
inline constexpr OptionalRule optional{};
inline constexpr FlattenRule flatten{};
template <class T>
DefaultRule<std::decay_t<T>> dflt(T&& v) {
  return {std::forward<T>(v)};
}

struct IfSome {};
struct IfNotEmpty {};
struct IfNotDefault {};
inline constexpr IfSome if_some{};
inline constexpr IfNotEmpty if_not_empty{};
inline constexpr IfNotDefault if_not_default{};

// What the generic engine needs of one field, behind the member's type.
struct FieldOps {
  virtual ~FieldOps() = default;
  virtual Result<void> read(void* rec, Value&& v, const Ctx& c) const = 0;
  virtual void write(const void* rec, JsonWriter& w) const = 0;
  virtual Value to_value(const void* rec) const = 0;
  virtual void write_members(const void* rec, JsonWriter& w) const = 0;
  virtual void members_to_value(const void* rec, Object& o) const = 0;
  virtual void set_default(void* rec) const = 0;
  virtual void set_none(void* rec) const = 0;
  virtual bool is_some(const void* rec) const = 0;
  virtual bool is_empty(const void* rec) const = 0;
  virtual bool is_default(const void* rec) const = 0;
  virtual bool predicate(const void* rec) const = 0;
};

struct FieldDesc {
  std::string_view key;
  std::vector<std::string_view> aliases;
  Absence absence = Absence::Default;
  WriteWhen when = WriteWhen::Always;
  bool flatten = false;
  std::unique_ptr<const FieldOps> ops;
};

// A key or alias of a field, as the look-up holds it.
struct FieldKey {
  std::uint64_t prefix;  // detail::key_prefix(key)
  std::string_view key;
  std::uint16_t field;
};

struct RecordDesc {
  std::string_view name;
  std::string expecting;  // "struct Layer"
  bool object_only = false;
  bool has_flatten = false;
  std::vector<FieldDesc> fields;
  std::vector<FieldKey> lookup;  // keys and aliases in key order
};

// The generic engine (mapping.cpp).
Result<void> read_record(const RecordDesc& d, void* rec, Value&& v, const Ctx& c, std::string_view expecting);
void write_record(const RecordDesc& d, const void* rec, JsonWriter& w);
void write_record_members(const RecordDesc& d, const void* rec, JsonWriter& w);
Value record_to_value(const RecordDesc& d, const void* rec);
void record_members_to_value(const RecordDesc& d, const void* rec, Object& o);
// Checks every field has a codec and builds the key look-up.
void finish_record_desc(RecordDesc& d);
// The field whose key equals `key` ignoring underscores and ASCII case.
const FieldDesc* find_field_loose(const RecordDesc& d, std::string_view key);

template <class R>
struct Describer;

// Whether == compiles for a member type, looking inside the standard
// containers (whose own == is declared for every element type).
template <class T>
struct deep_eq : std::bool_constant<std::equality_comparable<T>> {};
template <class T, class A>
struct deep_eq<std::vector<T, A>> : deep_eq<T> {};
template <class T>
struct deep_eq<std::optional<T>> : deep_eq<T> {};
template <class T, std::size_t N>
struct deep_eq<std::array<T, N>> : deep_eq<T> {};
template <class K, class T, class C, class A>
struct deep_eq<std::map<K, T, C, A>> : deep_eq<T> {};
template <class A, class B>
struct deep_eq<std::pair<A, B>> : std::bool_constant<deep_eq<A>::value && deep_eq<B>::value> {};
template <class... T>
struct deep_eq<std::variant<T...>> : std::bool_constant<(deep_eq<T>::value && ...)> {};
template <class T>
struct deep_eq<std::shared_ptr<const T>> : deep_eq<T> {};

// Members compare with ==, except a shared record, which compares by value.
template <class T>
bool field_equal(const T& a, const T& b) {
  return a == b;
}
template <class T>
bool field_equal(const Shared<T>& a, const Shared<T>& b) {
  return equal_values(a, b);
}

template <class R>
concept Record = std::is_class_v<R> && requires(Describer<R>& v) {
  R::fields(v);
};

template <class R>
const RecordDesc& record_desc();

template <class R, class M, class C>
class FieldImpl final : public FieldOps {
 public:
  FieldImpl(M R::*mp, const R* proto, std::shared_ptr<const M> dflt, bool (*pred)(const R&))
      : mp_(mp), proto_(proto), dflt_(std::move(dflt)), pred_(pred) {}

  Result<void> read(void* rec, Value&& v, const Ctx& c) const override {
    auto r = C::read(std::move(v), c);
    if (!r) return Err(std::move(r).error());
    static_cast<R*>(rec)->*mp_ = std::move(*r);
    return {};
  }
  void write(const void* rec, JsonWriter& w) const override { C::write(w, get(rec)); }
  Value to_value(const void* rec) const override { return C::to_value(get(rec)); }
  void write_members(const void* rec, JsonWriter& w) const override {
    if constexpr (requires { C::write_members(w, get(rec)); })
      C::write_members(w, get(rec));
    else
      panic("json: flatten on a field that is not a record or an internally tagged variant");
  }
  void members_to_value(const void* rec, Object& o) const override {
    if constexpr (requires { C::members_to_value(get(rec), o); })
      C::members_to_value(get(rec), o);
    else
      panic("json: flatten on a field that is not a record or an internally tagged variant");
  }
  void set_default(void* rec) const override {
    if (dflt_) static_cast<R*>(rec)->*mp_ = *dflt_;
  }
  void set_none(void* rec) const override {
    if constexpr (requires(M & m) { m = std::nullopt; }) static_cast<R*>(rec)->*mp_ = std::nullopt;
  }
  bool is_some(const void* rec) const override {
    if constexpr (requires(const M& m) { m.has_value(); })
      return get(rec).has_value();
    else
      return true;
  }
  bool is_empty(const void* rec) const override {
    if constexpr (requires(const M& m) { m.empty(); })
      return get(rec).empty();
    else if constexpr (requires(const M& m) { m.has_value(); })
      return !get(rec).has_value();
    else
      return false;
  }
  bool is_default(const void* rec) const override {
    if constexpr (deep_eq<M>::value)
      return field_equal(get(rec), dflt_ ? *dflt_ : proto_->*mp_);
    else
      panic("json: if_not_default on a field without ==");
  }
  bool predicate(const void* rec) const override { return pred_ ? pred_(*static_cast<const R*>(rec)) : true; }

 private:
  const M& get(const void* rec) const { return static_cast<const R*>(rec)->*mp_; }
  M R::*mp_;
  const R* proto_;
  std::shared_ptr<const M> dflt_;
  bool (*pred_)(const R&);
};

template <class R, class M>
class FieldBuilder {
 public:
  FieldBuilder(FieldDesc* d, M R::*mp, const R* proto) : d_(d), mp_(mp), proto_(proto) {}

  FieldBuilder& alias(std::string_view key) {
    d_->aliases.push_back(key);
    return *this;
  }
  FieldBuilder& when(IfSome) { return set_when(WriteWhen::IfSome); }
  FieldBuilder& when(IfNotEmpty) { return set_when(WriteWhen::IfNotEmpty); }
  FieldBuilder& when(IfNotDefault) {
    static_assert(deep_eq<M>::value, "if_not_default needs == on the member type");
    return set_when(WriteWhen::IfNotDefault);
  }
  FieldBuilder& when(bool (*pred)(const R&)) {
    pred_ = pred;
    rebuild();
    return set_when(WriteWhen::Predicate);
  }
  template <class C>
  FieldBuilder& with() {
    rebuild_with<C>();
    return *this;
  }
  FieldBuilder& as_usize() {
    if constexpr (std::is_same_v<M, std::uint64_t>)
      return with<UsizeCodec>();
    else if constexpr (std::is_same_v<M, std::optional<std::uint64_t>>)
      return with<OptionalCodec<std::uint64_t, UsizeCodec>>();
    else if constexpr (std::is_same_v<M, std::vector<std::uint64_t>>)
      return with<VectorCodec<std::uint64_t, UsizeCodec>>();
    else
      static_assert(sizeof(M) == 0, "as_usize on a field that is not a 64-bit unsigned integer");
  }
  void set_default(std::shared_ptr<const M> v) {
    dflt_ = std::move(v);
    rebuild();
  }
  // A member type without a codec of its own gets its ops from with<C>().
  void make_default_ops() {
    if constexpr (HasCodec<M>) rebuild_with<Codec<M>>();
  }

 private:
  FieldBuilder& set_when(WriteWhen w) {
    d_->when = w;
    return *this;
  }
  void rebuild() {
    if (rebuild_) (this->*rebuild_)();
  }
  template <class C>
  void rebuild_with() {
    rebuild_ = &FieldBuilder::rebuild_with<C>;
    d_->ops = std::make_unique<FieldImpl<R, M, C>>(mp_, proto_, dflt_, pred_);
  }
  FieldDesc* d_;
  M R::*mp_;
  const R* proto_;
  std::shared_ptr<const M> dflt_;
  bool (*pred_)(const R&) = nullptr;
  void (FieldBuilder::*rebuild_)() = nullptr;
};

template <class R>
struct Describer {
  RecordDesc* desc;
  const R* proto;

  template <class M, class... Rules>
  FieldBuilder<R, M> operator()(std::string_view key, M R::*mp, Rules&&... rules) {
    desc->fields.emplace_back();
    FieldDesc* f = &desc->fields.back();
    f->key = key;
    FieldBuilder<R, M> b(f, mp, proto);
    b.make_default_ops();
    (apply(f, b, std::forward<Rules>(rules)), ...);
    return b;
  }

 private:
  template <class M>
  static void apply(FieldDesc* f, FieldBuilder<R, M>&, RequiredRule) {
    f->absence = Absence::Required;
  }
  template <class M>
  static void apply(FieldDesc* f, FieldBuilder<R, M>&, OptionalRule) {
    static_assert(
        requires(M & m) { m = std::nullopt; }, "json::optional needs a std::optional member");
    f->absence = Absence::Optional;
  }
  template <class M>
  static void apply(FieldDesc* f, FieldBuilder<R, M>&, FlattenRule) {
    f->flatten = true;
  }
  template <class M, class T>
  static void apply(FieldDesc* f, FieldBuilder<R, M>& b, DefaultRule<T> d) {
    f->absence = Absence::Default;
    b.set_default(std::make_shared<const M>(std::move(d.value)));
  }
};

template <class R>
const RecordDesc& record_desc() {
  static const RecordDesc* desc = [] {
    auto* d = new RecordDesc;
    const R* proto = new R{};
    if constexpr (requires { R::type_name; }) {
      d->name = R::type_name;
      d->expecting = std::string("struct ") + std::string(R::type_name);
    }
    if constexpr (requires { R::object_only; }) d->object_only = R::object_only;
    d->fields.reserve(32);
    Describer<R> v{d, proto};
    R::fields(v);
    finish_record_desc(*d);
    return d;
  }();
  return *desc;
}

// clang-format off
template <class R>
  requires Record<R>
struct Codec<R> {
  // clang-format on
  static Result<R> read(Value&& v, const Ctx& c) {
    const RecordDesc& d = record_desc<R>();
    R r{};
    auto res = read_record(d, &r, std::move(v), c, d.expecting);
    if (!res) return Err(std::move(res).error());
    return r;
  }
  static void write(JsonWriter& w, const R& r) { write_record(record_desc<R>(), &r, w); }
  static Value to_value(const R& r) { return record_to_value(record_desc<R>(), &r); }
  static void write_members(JsonWriter& w, const R& r) { write_record_members(record_desc<R>(), &r, w); }
  static void members_to_value(const R& r, Object& o) { record_members_to_value(record_desc<R>(), &r, o); }
};

// ---------------------------------------------------------------------------
// Tagged variants

enum class Tagging : std::uint8_t { Internal, Adjacent };
// Unit: no value. Struct: the alternative's own fields ("struct variant
// E::V"). Newtype: internally tagged, a record with its own name; adjacently
// tagged, a wrapper whose member `value` is the content.
enum class Form : std::uint8_t { Auto, Unit, Struct, Newtype };

template <class V>
struct VariantInfo;

template <class V>
concept TaggedVariant = requires {
  VariantInfo<V>::name;
  VariantInfo<V>::tag;
  VariantInfo<V>::wire;
};

struct AltOps {
  Form form = Form::Unit;
  std::string variant_name;  // "Color::Rgb"
  Result<void> (*read)(void* var, Value&& rest, const Ctx& c, const AltOps& self) = nullptr;
  void (*write_members)(const void* var, JsonWriter& w) = nullptr;
  void (*members_to_value)(const void* var, Object& o) = nullptr;
  void (*write_content)(const void* var, JsonWriter& w) = nullptr;
  Value (*content_to_value)(const void* var) = nullptr;
};

struct VariantDesc {
  std::string_view name;
  std::string_view tag;
  std::string_view content;
  Tagging tagging = Tagging::Internal;
  std::span<const std::string_view> wire;
  std::vector<AltOps> alts;
  std::size_t (*index)(const void* var) = nullptr;
};

Result<void> read_variant(const VariantDesc& d, void* var, Value&& v, const Ctx& c);
void write_variant(const VariantDesc& d, const void* var, JsonWriter& w);
void write_variant_members(const VariantDesc& d, const void* var, JsonWriter& w);
Value variant_to_value(const VariantDesc& d, const void* var);
void variant_members_to_value(const VariantDesc& d, const void* var, Object& o);
// The unit-variant check: "unit variant E::V" when content is not null.
Result<void> read_unit_content(Value&& content, const AltOps& alt);
// A wire name with its first letter in upper case ("goToPage" -> "GoToPage").
std::string variant_ident(std::string_view wire);

template <class A>
concept ValueWrapper = requires(A a) {
  a.value;
}
&&!Record<A>;

template <class V>
constexpr Tagging tagging_of() {
  if constexpr (requires { VariantInfo<V>::tagging; })
    return VariantInfo<V>::tagging;
  else
    return Tagging::Internal;
}

template <class V, std::size_t I>
struct AltImpl {
  using A = std::variant_alternative_t<I, V>;

  static constexpr Form form() {
    if constexpr (requires { VariantInfo<V>::forms; }) {
      if (VariantInfo<V>::forms[I] != Form::Auto) return VariantInfo<V>::forms[I];
    }
    if constexpr (std::is_empty_v<A>)
      return Form::Unit;
    else if constexpr (Record<A>)
      return Form::Struct;
    else
      return Form::Newtype;
  }

  static A& get(void* var) { return std::get<I>(*static_cast<V*>(var)); }
  static const A& get(const void* var) { return std::get<I>(*static_cast<const V*>(var)); }

  static Result<void> read(void* var, Value&& rest, const Ctx& c, const AltOps& self) {
    constexpr Form f = form();
    constexpr bool adjacent = tagging_of<V>() == Tagging::Adjacent;
    if constexpr (f == Form::Unit) {
      static_cast<V*>(var)->template emplace<I>();
      if constexpr (adjacent)
        return read_unit_content(std::move(rest), self);
      else
        return read_unit_rest(std::move(rest));
    } else if constexpr (f == Form::Struct) {
      A& a = static_cast<V*>(var)->template emplace<I>();
      return read_record(record_desc<A>(), &a, std::move(rest), c, "struct variant " + self.variant_name);
    } else if constexpr (adjacent) {
      auto r = Codec<decltype(A::value)>::read(std::move(rest), c);
      if (!r) return Err(std::move(r).error());
      static_cast<V*>(var)->template emplace<I>(A{std::move(*r)});
      return {};
    } else {
      auto r = Codec<A>::read(std::move(rest), c);
      if (!r) return Err(std::move(r).error());
      static_cast<V*>(var)->template emplace<I>(std::move(*r));
      return {};
    }
  }

  static void write_members(const void* var, JsonWriter& w) {
    if constexpr (form() == Form::Struct)
      write_record_members(record_desc<A>(), &get(var), w);
    else if constexpr (form() == Form::Newtype && Record<A>)
      Codec<A>::write_members(w, get(var));
  }
  static void members_to_value(const void* var, Object& o) {
    if constexpr (form() == Form::Struct)
      record_members_to_value(record_desc<A>(), &get(var), o);
    else if constexpr (form() == Form::Newtype && Record<A>)
      Codec<A>::members_to_value(get(var), o);
  }
  static void write_content(const void* var, JsonWriter& w) {
    if constexpr (form() == Form::Struct)
      write_record(record_desc<A>(), &get(var), w);
    else if constexpr (form() == Form::Newtype && ValueWrapper<A>)
      Codec<decltype(A::value)>::write(w, get(var).value);
    else
      w.null();
  }
  static Value content_to_value(const void* var) {
    if constexpr (form() == Form::Struct)
      return record_to_value(record_desc<A>(), &get(var));
    else if constexpr (form() == Form::Newtype && ValueWrapper<A>)
      return Codec<decltype(A::value)>::to_value(get(var).value);
    else
      return Value();
  }

 private:
  // The rest of a unit variant: an object's other keys are ignored; an array
  // must be empty.
  static Result<void> read_unit_rest(Value&& rest) {
    if (rest.is_array() && !rest.as_array().empty())
      return Err(invalid_length(rest.as_array().size(), elements_in_sequence(0)));
    return {};
  }
};

template <class V, std::size_t... I>
void fill_alts(VariantDesc& d, std::index_sequence<I...>) {
  (d.alts.push_back(AltOps{AltImpl<V, I>::form(),
                           std::string(VariantInfo<V>::name) + "::" + variant_ident(VariantInfo<V>::wire[I]),
                           &AltImpl<V, I>::read, &AltImpl<V, I>::write_members,
                           &AltImpl<V, I>::members_to_value, &AltImpl<V, I>::write_content,
                           &AltImpl<V, I>::content_to_value}),
   ...);
}

template <class V>
const VariantDesc& variant_desc() {
  static const VariantDesc* desc = [] {
    auto* d = new VariantDesc;
    using Info = VariantInfo<V>;
    static_assert(Info::wire.size() == std::variant_size_v<V>, "one wire name per alternative");
    d->name = Info::name;
    d->tag = Info::tag;
    if constexpr (requires { Info::content; }) d->content = Info::content;
    d->tagging = tagging_of<V>();
    d->wire = Info::wire;
    d->index = [](const void* var) { return static_cast<const V*>(var)->index(); };
    fill_alts<V>(*d, std::make_index_sequence<std::variant_size_v<V>>());
    return d;
  }();
  return *desc;
}

// clang-format off
template <class V>
  requires TaggedVariant<V>
struct Codec<V> {
  // clang-format on
  static Result<V> read(Value&& v, const Ctx& c) {
    V out;
    auto r = read_variant(variant_desc<V>(), &out, std::move(v), c);
    if (!r) return Err(std::move(r).error());
    return out;
  }
  static void write(JsonWriter& w, const V& x) { write_variant(variant_desc<V>(), &x, w); }
  static Value to_value(const V& x) { return variant_to_value(variant_desc<V>(), &x); }
  static void write_members(JsonWriter& w, const V& x) { write_variant_members(variant_desc<V>(), &x, w); }
  static void members_to_value(const V& x, Object& o) { variant_members_to_value(variant_desc<V>(), &x, o); }
};

// ---------------------------------------------------------------------------
// Entry points

// Reads a value of type T from a JSON value (object or array form for
// records), on the direct path unless told otherwise.
template <class T>
Result<T> read(Value v, const Ctx& c = kDirect) {
  return Codec<T>::read(std::move(v), c);
}

// Parses the text, then reads it.
template <class T>
Result<T> read_text(std::string_view text) {
  auto v = parse(text);
  if (!v) return Err(std::move(v).error());
  return Codec<T>::read(std::move(*v), kDirect);
}

template <class T>
void write(JsonWriter& w, const T& x) {
  Codec<T>::write(w, x);
}

// The written form of one value (the pretty style unless told otherwise).
template <class T>
std::string to_text(const T& x, JsonWriter::Style style = JsonWriter::Style::Pretty) {
  JsonWriter w(style);
  Codec<T>::write(w, x);
  return w.take();
}

// The value form: objects with sorted keys, non-finite numbers as null.
template <class T>
Value to_value(const T& x) {
  return Codec<T>::to_value(x);
}

// Sets the field whose key matches `key` ignoring underscores and ASCII
// case. Gives false when no field matches; the record is unchanged on error.
// clang-format off
template <class R>
  requires Record<R>
Result<bool> set_by_key(R& rec, std::string_view key, Value v, const Ctx& c = kDirect) {
  // clang-format on
  const FieldDesc* f = find_field_loose(record_desc<R>(), key);
  if (!f || f->flatten) return false;
  auto r = f->ops->read(&rec, std::move(v), c);
  if (!r) return Err(std::move(r).error());
  return true;
}

}  // namespace pm::json

// Keeps the descriptor of a record or variant in one translation unit.
#define PM_JSON_EXTERN_RECORD(R) extern template const ::pm::json::RecordDesc& ::pm::json::record_desc<R>();
#define PM_JSON_INSTANTIATE_RECORD(R) template const ::pm::json::RecordDesc& ::pm::json::record_desc<R>();
#define PM_JSON_EXTERN_VARIANT(V) \
  extern template const ::pm::json::VariantDesc& ::pm::json::variant_desc<V>();
#define PM_JSON_INSTANTIATE_VARIANT(V) template const ::pm::json::VariantDesc& ::pm::json::variant_desc<V>();
