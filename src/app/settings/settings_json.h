#pragma once
// The settings files' reader and writer ("prefs.json", "ui.json").
//
// Reading is stricter than the project reader and all or nothing: a number
// outside its field's type ("-0", 256 in a u8, 1e39 in an f32), null in a
// field that is not optional, text before or after the value: any of them
// fails the whole file. A key repeated in a record keeps its last value. The text is mapped
// onto the record straight from the parser's events, so the reader sees
// what a value tree would hide (repeated keys, numbers as written); values
// of unknown keys are skipped, at any depth, without being kept.
//
// The records' own field tables (their `fields` functions, as the record
// mapping uses them) give the keys, their order and what a missing key
// takes; the writer is the mapping's own, after every float that is not
// finite has been replaced by the member's default.

#include <array>
#include <cmath>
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
#include <vector>

#include "base/json/mapping.h"
#include "base/panic.h"
#include "base/result.h"

namespace pm::settings {

// One scalar value as the parser gave it.
struct Scalar {
  enum class Kind : std::uint8_t { Null, Bool, Unsigned, Negative, Float, String };
  Kind kind = Kind::Null;
  bool b = false;
  std::uint64_t u = 0;         // Unsigned
  std::int64_t i = 0;          // Negative; 0 stands for the text "-0"
  double d = 0;                // Float: the nearest double
  std::string_view text;       // Float: the number as written
  std::string* str = nullptr;  // String: the text, which the reader may take
};

class Frame;

// What a value of one type does with a scalar or with an opening bracket.
struct SlotOps {
  Result<void> (*scalar)(void* out, Scalar& s);
  Result<std::unique_ptr<Frame>> (*open)(void* out, bool object);
};

// Where the next value goes; without ops the value is skipped.
struct Slot {
  void* out = nullptr;
  const SlotOps* ops = nullptr;
};

// An open array or object being read.
class Frame {
 public:
  virtual ~Frame() = default;
  // Objects only: the key of the member whose value comes next.
  virtual Result<void> key(std::string& k);
  // The slot of the next element or member value.
  virtual Result<Slot> next() = 0;
  // The closing bracket.
  virtual Result<void> close() = 0;
};

// Reads the whole text into the root slot; the top-level value must be an
// object or an array.
Result<void> read_into(std::string_view text, Slot root);

// Messages (no caller shows them; they help tests and debugging).
Error wrong_scalar(const Scalar& s, std::string_view expected);
Error wrong_container(bool object, std::string_view expected);
Error too_long(std::size_t n, std::string_view expected);
Error too_short(std::size_t n, std::string_view expected);

// ---------------------------------------------------------------------------
// Readers of one type: Strict<T>::scalar(T&, Scalar&) and
// Strict<T>::open(T&, bool object).

template <class T>
struct Strict;

template <class S, class T>
inline constexpr SlotOps kSlotOps{
    [](void* out, Scalar& s) { return S::scalar(*static_cast<T*>(out), s); },
    [](void* out, bool object) { return S::open(*static_cast<T*>(out), object); },
};

template <class S, class T>
Slot slot_of(T& x) {
  return Slot{&x, &kSlotOps<S, T>};
}

// A type read from scalars only.
struct ScalarOnly {
  template <class T>
  static Result<std::unique_ptr<Frame>> open(T&, bool object) {
    return Err(wrong_container(object, "a scalar"));
  }
};

template <>
struct Strict<bool> : ScalarOnly {
  static Result<void> scalar(bool& out, Scalar& s);
};

template <>
struct Strict<std::string> : ScalarOnly {
  static Result<void> scalar(std::string& out, Scalar& s);
};

template <>
struct Strict<double> : ScalarOnly {
  static Result<void> scalar(double& out, Scalar& s);
};

// Rounded once, from the number's text, to the nearest float.
template <>
struct Strict<float> : ScalarOnly {
  static Result<void> scalar(float& out, Scalar& s);
};

// Integer literals only: no fraction, no exponent, no "-0", within range.
Result<std::uint64_t> read_unsigned(const Scalar& s, std::uint64_t max, std::string_view name);
Result<std::int64_t> read_signed(const Scalar& s, std::int64_t min, std::int64_t max, std::string_view name);

// clang-format off
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
struct Strict<I> : ScalarOnly {
  // clang-format on
  static Result<void> scalar(I& out, Scalar& s) {
    if constexpr (std::is_unsigned_v<I>) {
      auto r = read_unsigned(s, std::numeric_limits<I>::max(), json::int_name<I>());
      if (!r) return Err(std::move(r).error());
      out = static_cast<I>(*r);
    } else {
      auto r =
          read_signed(s, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), json::int_name<I>());
      if (!r) return Err(std::move(r).error());
      out = static_cast<I>(*r);
    }
    return {};
  }
};

// Enumerations: a name, matched exactly, or an object whose one key is a
// name and whose value is null.
Result<std::size_t> read_enum_name(std::span<const std::string_view> names, const Scalar& s);
std::unique_ptr<Frame> enum_object_frame(std::span<const std::string_view> names, void* out,
                                         void (*set)(void* out, std::size_t index));

template <class E, class Table>
struct EnumStrict {
  static Result<void> scalar(E& out, Scalar& s) {
    auto i = read_enum_name(Table::wire, s);
    if (!i) return Err(std::move(i).error());
    out = static_cast<E>(*i);
    return {};
  }
  static Result<std::unique_ptr<Frame>> open(E& out, bool object) {
    if (!object) return Err(wrong_container(object, "string or map"));
    return enum_object_frame(Table::wire, &out,
                             [](void* o, std::size_t i) { *static_cast<E*>(o) = static_cast<E>(i); });
  }
};

// clang-format off
template <class E>
  requires json::Enumeration<E>
struct Strict<E> : EnumStrict<E, json::EnumInfo<E>> {};
// clang-format on

// Null is none; anything else is the inner type's.
template <class T, class Inner = Strict<T>>
struct OptionalStrict {
  static Result<void> scalar(std::optional<T>& out, Scalar& s) {
    if (s.kind == Scalar::Kind::Null) {
      out.reset();
      return {};
    }
    return Inner::scalar(out.emplace(), s);
  }
  static Result<std::unique_ptr<Frame>> open(std::optional<T>& out, bool object) {
    return Inner::open(out.emplace(), object);
  }
};

template <class T>
struct Strict<std::optional<T>> : OptionalStrict<T> {};

// A frame over the elements of an array, each read by `next_slot`.
template <class Fn>
class ArrayFrame final : public Frame {
 public:
  explicit ArrayFrame(Fn next_slot, Result<void> (*done)(void* out, std::size_t n), void* out)
      : next_slot_(std::move(next_slot)), done_(done), out_(out) {}
  Result<Slot> next() override { return next_slot_(n_++); }
  Result<void> close() override { return done_ ? done_(out_, n_) : Result<void>(); }

 private:
  Fn next_slot_;
  Result<void> (*done_)(void* out, std::size_t n);
  void* out_;
  std::size_t n_ = 0;
};

template <class Fn>
std::unique_ptr<Frame> array_frame(Fn fn, Result<void> (*done)(void*, std::size_t) = nullptr,
                                   void* out = nullptr) {
  return std::make_unique<ArrayFrame<Fn>>(std::move(fn), done, out);
}

template <class T, class Elem = Strict<T>>
struct VectorStrict {
  static Result<void> scalar(std::vector<T>&, Scalar& s) { return Err(wrong_scalar(s, "a sequence")); }
  static Result<std::unique_ptr<Frame>> open(std::vector<T>& out, bool object) {
    if (object) return Err(wrong_container(object, "a sequence"));
    out.clear();
    return array_frame([&out](std::size_t) -> Result<Slot> { return slot_of<Elem>(out.emplace_back()); });
  }
};

template <class T>
struct Strict<std::vector<T>> : VectorStrict<T> {};

// A pair: an array of exactly two elements.
template <class A, class B>
struct Strict<std::pair<A, B>> {
  static constexpr std::string_view kExpected = "a tuple of size 2";
  static Result<void> scalar(std::pair<A, B>&, Scalar& s) { return Err(wrong_scalar(s, kExpected)); }
  static Result<std::unique_ptr<Frame>> open(std::pair<A, B>& out, bool object) {
    if (object) return Err(wrong_container(object, kExpected));
    return array_frame(
        [&out](std::size_t n) -> Result<Slot> {
          if (n == 0) return slot_of<Strict<A>>(out.first);
          if (n == 1) return slot_of<Strict<B>>(out.second);
          return Err(too_long(n + 1, kExpected));
        },
        [](void*, std::size_t n) -> Result<void> {
          if (n < 2) return Err(too_short(n, kExpected));
          return {};
        });
  }
};

template <class T, std::size_t N>
struct Strict<std::array<T, N>> {
  static Result<void> scalar(std::array<T, N>&, Scalar& s) {
    return Err(wrong_scalar(s, json::array_of_length(N)));
  }
  static Result<std::unique_ptr<Frame>> open(std::array<T, N>& out, bool object) {
    if (object) return Err(wrong_container(object, json::array_of_length(N)));
    return array_frame(
        [&out](std::size_t n) -> Result<Slot> {
          if (n >= N) return Err(too_long(n + 1, json::array_of_length(N)));
          return slot_of<Strict<T>>(out[n]);
        },
        [](void*, std::size_t n) -> Result<void> {
          if (n < N) return Err(too_short(n, json::array_of_length(N)));
          return {};
        });
  }
};

// A text map: a repeated key is no failure, the later value replaces the
// earlier one.
class MapFrameBase : public Frame {
 public:
  Result<void> key(std::string& k) override {
    key_ = std::move(k);
    return {};
  }
  Result<void> close() override { return {}; }

 protected:
  std::string key_;
};

template <class T>
struct Strict<std::map<std::string, T>> {
  using Map = std::map<std::string, T>;
  class MapFrame final : public MapFrameBase {
   public:
    explicit MapFrame(Map& m) : m_(m) {}
    Result<Slot> next() override {
      auto [it, inserted] = m_.insert_or_assign(std::move(key_), T{});
      return slot_of<Strict<T>>(it->second);
    }

   private:
    Map& m_;
  };
  static Result<void> scalar(Map&, Scalar& s) { return Err(wrong_scalar(s, "a map")); }
  static Result<std::unique_ptr<Frame>> open(Map& out, bool object) {
    if (!object) return Err(wrong_container(object, "a map"));
    out.clear();
    return std::unique_ptr<Frame>(std::make_unique<MapFrame>(out));
  }
};

// ---------------------------------------------------------------------------
// The strict reader of a codec that a field names with `.with<C>()`.

template <class C>
struct StrictOfCodec;  // a codec without a strict reader stops the build here

template <class T>
struct StrictOfCodec<json::Codec<T>> : Strict<T> {};
template <class E, class Table>
struct StrictOfCodec<json::EnumCodec<E, Table>> : EnumStrict<E, Table> {};
template <class I, class Name>
struct StrictOfCodec<json::IntCodec<I, Name>> : Strict<I> {};
template <class T, class Inner>
struct StrictOfCodec<json::OptionalCodec<T, Inner>> : OptionalStrict<T, StrictOfCodec<Inner>> {};
template <class T, class Elem>
struct StrictOfCodec<json::VectorCodec<T, Elem>> : VectorStrict<T, StrictOfCodec<Elem>> {};

// ---------------------------------------------------------------------------
// Floats that are not finite give way to a default before writing.

template <class T>
struct Sanitize {
  static void run(T&, const T&) {}
};

// ---------------------------------------------------------------------------
// Records, through their field tables.

// One field of a record's table, behind its member type.
class FieldHandle {
 public:
  virtual ~FieldHandle() = default;
  virtual Slot slot(void* rec) const = 0;
  // What a missing key takes beyond the record's starting value: a declared
  // default, or none for an optional field.
  virtual void fill_absent(void* rec) const = 0;
  virtual void sanitize(void* rec, const void* dflt) const = 0;
};

struct RecordTable {
  std::string_view name;
  struct Field {
    std::string_view key;
    json::Absence absence = json::Absence::Default;
    std::unique_ptr<const FieldHandle> handle;
  };
  std::vector<Field> fields;
};

// Frames over a record's object and array forms.
std::unique_ptr<Frame> record_object_frame(const RecordTable& t, void* rec);
std::unique_ptr<Frame> record_array_frame(const RecordTable& t, void* rec);
Result<void> record_scalar(const RecordTable& t, const Scalar& s);

template <class R, class M, class S>
class FieldHandleImpl final : public FieldHandle {
 public:
  FieldHandleImpl(M R::*mp, json::Absence absence, std::shared_ptr<const M> dflt)
      : mp_(mp), absence_(absence), dflt_(std::move(dflt)) {}
  Slot slot(void* rec) const override { return slot_of<S>(static_cast<R*>(rec)->*mp_); }
  void fill_absent(void* rec) const override {
    M& m = static_cast<R*>(rec)->*mp_;
    if (dflt_) m = *dflt_;
    if constexpr (requires(M & x) { x = std::nullopt; })
      if (absence_ == json::Absence::Optional) m = std::nullopt;
  }
  void sanitize(void* rec, const void* dflt) const override {
    Sanitize<M>::run(static_cast<R*>(rec)->*mp_, static_cast<const R*>(dflt)->*mp_);
  }

 private:
  M R::*mp_;
  json::Absence absence_;
  std::shared_ptr<const M> dflt_;
};

template <class R, class M>
class FieldSpec {
 public:
  FieldSpec(RecordTable* t, std::size_t i, M R::*mp) : t_(t), i_(i), mp_(mp) { rebuild<Strict<M>>(); }
  // The settings files know each field by its key alone, and write every
  // field the mapping writes.
  FieldSpec& alias(std::string_view) { return *this; }
  template <class W>
  FieldSpec& when(W&&) {
    return *this;
  }
  FieldSpec& as_usize() { return *this; }
  template <class C>
  FieldSpec& with() {
    rebuild_ = [](FieldSpec& s) { s.template rebuild<StrictOfCodec<C>>(); };
    rebuild_(*this);
    return *this;
  }
  void set_absence(json::Absence a) {
    field().absence = a;
    rebuild_(*this);
  }
  void set_default(std::shared_ptr<const M> d) {
    field().absence = json::Absence::Default;
    dflt_ = std::move(d);
    rebuild_(*this);
  }

 private:
  template <class S>
  void rebuild() {
    field().handle = std::make_unique<FieldHandleImpl<R, M, S>>(mp_, field().absence, dflt_);
  }
  RecordTable::Field& field() { return t_->fields[i_]; }
  RecordTable* t_;
  std::size_t i_;
  M R::*mp_;
  std::shared_ptr<const M> dflt_;
  void (*rebuild_)(FieldSpec&) = [](FieldSpec& s) { s.template rebuild<Strict<M>>(); };
};

template <class R>
struct TableBuilder {
  RecordTable* table;

  template <class M, class... Rules>
  FieldSpec<R, M> operator()(std::string_view key, M R::*mp, Rules&&... rules) {
    table->fields.emplace_back().key = key;
    FieldSpec<R, M> spec(table, table->fields.size() - 1, mp);
    (apply(spec, std::forward<Rules>(rules)), ...);
    return spec;
  }

 private:
  template <class M>
  static void apply(FieldSpec<R, M>& s, json::RequiredRule) {
    s.set_absence(json::Absence::Required);
  }
  template <class M>
  static void apply(FieldSpec<R, M>& s, json::OptionalRule) {
    s.set_absence(json::Absence::Optional);
  }
  template <class M>
  static void apply(FieldSpec<R, M>&, json::FlattenRule) {
    panic("settings: a settings record has no flattened fields");
  }
  template <class M, class T>
  static void apply(FieldSpec<R, M>& s, json::DefaultRule<T> d) {
    s.set_default(std::make_shared<const M>(std::move(d.value)));
  }
};

template <class R>
const RecordTable& record_table() {
  static const RecordTable* table = [] {
    auto* t = new RecordTable;
    if constexpr (requires { R::type_name; }) t->name = R::type_name;
    TableBuilder<R> b{t};
    R::fields(b);
    return t;
  }();
  return *table;
}

// A nested record starts from its own default value, whatever the member
// held before.
// clang-format off
template <class R>
  requires json::Record<R>
struct Strict<R> {
  // clang-format on
  static Result<void> scalar(R&, Scalar& s) { return record_scalar(record_table<R>(), s); }
  static Result<std::unique_ptr<Frame>> open(R& out, bool object) {
    out = R{};
    return open_in_place(out, object);
  }
  // The top-level record keeps the starting value it was given.
  static Result<std::unique_ptr<Frame>> open_in_place(R& out, bool object) {
    return object ? record_object_frame(record_table<R>(), &out)
                  : record_array_frame(record_table<R>(), &out);
  }
};

template <std::floating_point F>
struct Sanitize<F> {
  static void run(F& x, const F& dflt) {
    if (!std::isfinite(x)) x = std::isfinite(dflt) ? dflt : F{0};
  }
};
template <class T>
struct Sanitize<std::optional<T>> {
  static void run(std::optional<T>& x, const std::optional<T>& dflt) {
    if (x) Sanitize<T>::run(*x, dflt ? *dflt : T{});
  }
};
template <class T>
struct Sanitize<std::vector<T>> {
  static void run(std::vector<T>& xs, const std::vector<T>&) {
    const T empty{};
    for (T& x : xs) Sanitize<T>::run(x, empty);
  }
};
template <class A, class B>
struct Sanitize<std::pair<A, B>> {
  static void run(std::pair<A, B>& x, const std::pair<A, B>& dflt) {
    Sanitize<A>::run(x.first, dflt.first);
    Sanitize<B>::run(x.second, dflt.second);
  }
};
template <class T, std::size_t N>
struct Sanitize<std::array<T, N>> {
  static void run(std::array<T, N>& x, const std::array<T, N>& dflt) {
    for (std::size_t i = 0; i < N; ++i) Sanitize<T>::run(x[i], dflt[i]);
  }
};
template <class T>
struct Sanitize<std::map<std::string, T>> {
  static void run(std::map<std::string, T>& m, const std::map<std::string, T>&) {
    const T empty{};
    for (auto& [k, x] : m) Sanitize<T>::run(x, empty);
  }
};
// clang-format off
template <class R>
  requires json::Record<R>
struct Sanitize<R> {
  // clang-format on
  static void run(R& x, const R& dflt) {
    for (const auto& f : record_table<R>().fields) f.handle->sanitize(&x, &dflt);
  }
};

// ---------------------------------------------------------------------------
// Entry points

// The keys of the object a settings file's text holds at its top, in order
// and repeats kept, its values skipped at any depth; none when the text is
// no JSON object (an array, a scalar, no JSON at all).
std::optional<std::vector<std::string>> top_level_keys(std::string_view text);

// The keys a record's settings file holds: those of its field table, as the
// record mapping gives them.
template <class R>
std::vector<std::string> record_keys() {
  std::vector<std::string> keys;
  for (const auto& f : record_table<R>().fields) keys.emplace_back(f.key);
  return keys;
}

// Reads a settings file's text into a record that starts as `start` (the
// record's default): a missing key keeps the starting value.
template <class R>
Result<R> read_settings(std::string_view text, R start) {
  static constexpr SlotOps kRoot{
      [](void* out, Scalar& s) { return Strict<R>::scalar(*static_cast<R*>(out), s); },
      [](void* out, bool object) { return Strict<R>::open_in_place(*static_cast<R*>(out), object); },
  };
  auto r = read_into(text, Slot{&start, &kRoot});
  if (!r) return Err(std::move(r).error());
  return start;
}

// Appends the record's file text to `out`: two-space indentation, keys in
// declared order, no line feed at the end. A float that is not finite would
// be written as null, which the reader refuses, and so would lose the whole
// file at the next start: the member's value in `dflt` is written instead.
template <class R>
void write_settings(std::string& out, const R& record, const R& dflt) {
  R clean = record;
  Sanitize<R>::run(clean, dflt);
  out += json::to_text(clean);
}

}  // namespace pm::settings
