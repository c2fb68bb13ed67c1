#pragma once
// The record mapping read straight from a parsed tape (base/json/node.h):
// the same field tables, rules and messages as json::read over a Value, with
// no value tree in between. A record's fields are visited a second time with
// a describer of its own that keeps, per field, how to read it from a node;
// absence rules, defaults, aliases and keys come from the record's one
// descriptor (record_desc).
//
// Codecs of containers, records, tagged variants, scalars and enumerations
// read nodes themselves; any other codec (codecs a type declares by hand)
// reads the node's value. Records are read into objects fresh from R{}
// where they are to stay, and only absences that change such an object are
// filled. A type whose own codec reads containers may declare a NodeReader
// beside it, visible wherever its records are instantiated.
//
// Instantiate in one translation unit per document type: the readers of
// every record below it are built there, unless a branch is declared
// extern (PM_JSON_EXTERN_NODE_RECORD) and built in a unit of its own.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/json/mapping.h"
#include "base/json/node.h"

namespace pm::json {

// describe() of the value the node stands for.
std::string describe(const Node& n);
Error invalid_type(const Node& found, std::string_view expected);

// The members of an object not taken by a field, as the buffered path reads
// them for a flattened field.
Value members_value(std::span<const NodeMember> members);

template <class C>
using codec_result_t = decltype(C::read(std::declval<Value&&>(), std::declval<const Ctx&>()));

// How values of codec C are read from a node.
template <class C>
struct NodeReader {
  static codec_result_t<C> read(const Node& n, const Ctx& c) { return C::read(n.to_value(), c); }
};

// ---------------------------------------------------------------------------
// Scalars: taken straight from a node of the kind they accept, without a
// value in between; any other node goes to the codec, which words the
// refusal.

template <>
struct NodeReader<Codec<bool>> {
  static Result<bool> read(const Node& n, const Ctx& c) {
    if (n.kind() == Kind::Bool) return n.as_bool();
    return Codec<bool>::read(n.to_value(), c);
  }
};

template <>
struct NodeReader<Codec<std::string>> {
  static Result<std::string> read(const Node& n, const Ctx& c) {
    if (n.is_string()) return std::string(n.as_string());
    return Codec<std::string>::read(n.to_value(), c);
  }
};

template <>
struct NodeReader<Codec<double>> {
  static Result<double> read(const Node& n, const Ctx& c) {
    // The tape holds no number beyond the range, but the codec's rule is
    // kept where it would apply.
    if (const Kind k = n.kind();
        k == Kind::U64 || k == Kind::I64 || (k == Kind::F64 && std::isfinite(n.as_f64())))
      return n.as_f64();
    return Codec<double>::read(n.to_value(), c);
  }
};

template <>
struct NodeReader<Codec<float>> {
  static Result<float> read(const Node& n, const Ctx& c) {
    switch (n.kind()) {
      case Kind::U64:
        return static_cast<float>(n.as_u64());
      case Kind::I64:
        return static_cast<float>(n.as_i64());
      case Kind::F64:
        // Within the range a float holds, the nearest float is finite.
        if (const double d = n.as_f64(); std::fabs(d) <= static_cast<double>(FLT_MAX))
          return static_cast<float>(d);
        break;
      default:
        break;
    }
    return Codec<float>::read(n.to_value(), c);
  }
};

template <class I, class Name>
struct NodeReader<IntCodec<I, Name>> {
  static Result<I> read(const Node& n, const Ctx& c) {
    const Kind k = n.kind();
    if (k == Kind::U64 && n.as_u64() <= static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
      return static_cast<I>(n.as_u64());
    if constexpr (std::is_signed_v<I>) {
      if (k == Kind::I64 && n.as_i64() >= std::numeric_limits<I>::min()) return static_cast<I>(n.as_i64());
    }
    return IntCodec<I, Name>::read(n.to_value(), c);
  }
};
// clang-format off
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char> &&
           std::is_base_of_v<IntCodec<I>, Codec<I>>)
struct NodeReader<Codec<I>> : NodeReader<IntCodec<I>> {};
// clang-format on

template <class E, class Table>
struct NodeReader<EnumCodec<E, Table>> {
  static Result<E> read(const Node& n, const Ctx& c) {
    if (n.is_string())
      if (auto i = match_name(Table::wire, n.as_string())) return static_cast<E>(*i);
    return EnumCodec<E, Table>::read(n.to_value(), c);
  }
};
// clang-format off
template <class E>
  requires(Enumeration<E> && std::is_base_of_v<EnumCodec<E, EnumInfo<E>>, Codec<E>>)
struct NodeReader<Codec<E>> : NodeReader<EnumCodec<E, EnumInfo<E>>> {};
// clang-format on

// ---------------------------------------------------------------------------
// Records

struct NodeFieldOps {
  virtual ~NodeFieldOps() = default;
  virtual Result<void> read(void* rec, const Node& n, const Ctx& c) const = 0;
  // A flattened field from the members no other field took.
  virtual Result<void> read_members(void* rec, std::span<const NodeMember> rest, const Ctx& c) const = 0;
};

// How a record's fields are read from nodes, parallel to its descriptor's
// fields.
struct NodeFieldList {
  std::vector<std::unique_ptr<const NodeFieldOps>> ops;
  // The fields whose absence changes a record fresh from R{} or refuses it
  // (required, with a default value, or optional where R{} holds a value):
  // the others are left as they are when absent.
  std::vector<std::uint16_t> absent_work;
  // key_word of each field's key, for comparing keys without a call.
  std::vector<std::uint64_t> key_words;
  const NodeFieldOps& operator[](std::size_t i) const { return *ops[i]; }
};

// The bytes of a key's first eight (or fewer) positions folded into one
// word, read within the key: two keys of one length up to 8 bytes are equal
// exactly when their words are, and longer ones differ when their words do.
inline std::uint64_t key_word(std::string_view key) {
  const char* p = key.data();
  const std::size_t n = key.size();
  auto load32 = [](const char* at) {
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return std::uint64_t{v};
  };
  if (n >= 8) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  if (n >= 4) return load32(p) | load32(p + n - 4) << 32;
  if (n == 0) return 0;
  return std::uint64_t{static_cast<unsigned char>(p[0])} |
         std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
         std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
}

// The generic engine (node_read.cpp); `fields` runs parallel to d.fields,
// `rec` is fresh from R{}.
Result<void> read_record_node(const RecordDesc& d, const NodeFieldList& fields, void* rec, const Node& n,
                              const Ctx& c, std::string_view expecting);
Result<void> read_record_members(const RecordDesc& d, const NodeFieldList& fields, void* rec,
                                 std::span<const NodeMember> members, const Ctx& c);
// An object read into a record fresh from R{} straight off the tape, its
// members in text order, those named `*skip` passed over; none, with
// nothing read, for an object the sorted members must read (a flattened
// field, a field named twice, more than 64 fields named).
std::optional<Result<void>> read_record_on_tape(const RecordDesc& d, const NodeFieldList& fields, void* rec,
                                                const Node& n, const Ctx& c, const std::string_view* skip);

template <class T>
struct NodeMembersReader;

template <class R, class M, class C>
class NodeFieldImpl final : public NodeFieldOps {
 public:
  explicit NodeFieldImpl(M R::*mp) : mp_(mp) {}
  Result<void> read(void* rec, const Node& n, const Ctx& c) const override {
    auto r = NodeReader<C>::read(n, c);
    if (!r) return Err(std::move(r).error());
    static_cast<R*>(rec)->*mp_ = std::move(*r);
    return {};
  }
  Result<void> read_members(void* rec, std::span<const NodeMember> rest, const Ctx& c) const override {
    if constexpr (requires { NodeMembersReader<C>::read(rest, c); }) {
      auto r = NodeMembersReader<C>::read(rest, c);
      if (!r) return Err(std::move(r).error());
      static_cast<R*>(rec)->*mp_ = std::move(*r);
      return {};
    } else {
      // Only records and internally tagged variants flatten (the writer
      // refuses the rest); reading any other codec here would build its
      // value-tree reader into every record's reader for nothing.
      (void)rec, (void)rest, (void)c;
      panic("json: flatten on a field that is not a record or an internally tagged variant");
    }
  }

 private:
  M R::*mp_;
};

// Visits a record's field table like json::Describer, keeping only how each
// field is read.
template <class R, class M>
class NodeFieldBuilder {
 public:
  NodeFieldBuilder(std::unique_ptr<const NodeFieldOps>* slot, M R::*mp) : slot_(slot), mp_(mp) {}
  NodeFieldBuilder& alias(std::string_view) { return *this; }
  template <class W>
  NodeFieldBuilder& when(W&&) {
    return *this;
  }
  template <class C>
  NodeFieldBuilder& with() {
    *slot_ = std::make_unique<NodeFieldImpl<R, M, C>>(mp_);
    return *this;
  }
  NodeFieldBuilder& as_usize() {
    if constexpr (std::is_same_v<M, std::uint64_t>)
      return with<UsizeCodec>();
    else if constexpr (std::is_same_v<M, std::optional<std::uint64_t>>)
      return with<OptionalCodec<std::uint64_t, UsizeCodec>>();
    else if constexpr (std::is_same_v<M, std::vector<std::uint64_t>>)
      return with<VectorCodec<std::uint64_t, UsizeCodec>>();
    else
      static_assert(sizeof(M) == 0, "as_usize on a field that is not a 64-bit unsigned integer");
  }

 private:
  std::unique_ptr<const NodeFieldOps>* slot_;
  M R::*mp_;
};

template <class R>
struct NodeDescriber {
  NodeFieldList* fields;
  const R* fresh;
  template <class M, class... Rules>
  NodeFieldBuilder<R, M> operator()(std::string_view, M R::*mp, Rules&&...) {
    const auto index = static_cast<std::uint16_t>(fields->ops.size());
    if (absence_works<Rules...>(fresh->*mp)) fields->absent_work.push_back(index);
    fields->ops.emplace_back();
    NodeFieldBuilder<R, M> b(&fields->ops.back(), mp);
    if constexpr (HasCodec<M>) b.template with<Codec<M>>();
    return b;
  }

 private:
  // Mirrors what the descriptor's rules make of an absent field.
  template <class... Rules, class M>
  static bool absence_works(const M& fresh_value) {
    if constexpr ((std::is_same_v<std::decay_t<Rules>, RequiredRule> || ...))
      return true;
    else if constexpr ((is_default_rule<std::decay_t<Rules>>::value || ...))
      return true;
    else if constexpr ((std::is_same_v<std::decay_t<Rules>, OptionalRule> || ...))
      return fresh_value.has_value();
    else
      return false;
  }
  template <class T>
  struct is_default_rule : std::false_type {};
  template <class T>
  struct is_default_rule<DefaultRule<T>> : std::true_type {};
};

template <class R>
const NodeFieldList& node_fields() {
  static const NodeFieldList* list = [] {
    auto* l = new NodeFieldList;
    l->ops.reserve(record_desc<R>().fields.size());
    static const R fresh{};
    NodeDescriber<R> v{l, &fresh};
    R::fields(v);
    for (const FieldDesc& f : record_desc<R>().fields) l->key_words.push_back(key_word(f.key));
    return l;
  }();
  return *list;
}

// clang-format off
template <class R>
  requires Record<R>
struct NodeReader<Codec<R>> {
  // clang-format on
  static Result<R> read(const Node& n, const Ctx& c) {
    R r{};
    auto res = read_into(r, n, c);
    if (!res) return Err(std::move(res).error());
    return r;
  }
  // Reads into a record fresh from R{}, where it is to stay: a large record
  // is not moved there afterwards.
  static Result<void> read_into(R& r, const Node& n, const Ctx& c) {
    const RecordDesc& d = record_desc<R>();
    return read_record_node(d, node_fields<R>(), &r, n, c, d.expecting);
  }
};

// clang-format off
template <class R>
  requires Record<R>
struct NodeMembersReader<Codec<R>> {
  // clang-format on
  static Result<R> read(std::span<const NodeMember> members, const Ctx& c) {
    R r{};
    auto res = read_record_members(record_desc<R>(), node_fields<R>(), &r, members, c);
    if (!res) return Err(std::move(res).error());
    return r;
  }
};

// ---------------------------------------------------------------------------
// Containers

template <class T, class Inner>
struct NodeReader<OptionalCodec<T, Inner>> {
  static Result<std::optional<T>> read(const Node& n, const Ctx& c) {
    if (n.is_null()) return std::optional<T>();
    auto r = NodeReader<Inner>::read(n, c);
    if (!r) return Err(std::move(r).error());
    return std::optional<T>(std::move(*r));
  }
};
template <class T>
struct NodeReader<Codec<std::optional<T>>> : NodeReader<OptionalCodec<T>> {};

template <class T, class E>
struct NodeReader<VectorCodec<T, E>> {
  static Result<std::vector<T>> read(const Node& n, const Ctx& c) {
    if (!n.is_array()) return Err(invalid_type(n, "a sequence"));
    std::vector<T> out;
    out.reserve(list_reserve(n.count_hint(), sizeof(T)));
    Result<void> failed;
    n.for_each_element([&](const Node& e) {
      if constexpr (requires(T & t) { NodeReader<E>::read_into(t, e, c); }) {
        failed = NodeReader<E>::read_into(out.emplace_back(), e, c);
        return bool(failed);
      } else {
        auto r = NodeReader<E>::read(e, c);
        if (!r) {
          failed = Err(std::move(r).error());
          return false;
        }
        out.push_back(std::move(*r));
        return true;
      }
    });
    if (!failed) return Err(std::move(failed).error());
    return out;
  }
};
template <class T>
struct NodeReader<Codec<std::vector<T>>> : NodeReader<VectorCodec<T>> {};
template <class T>
struct NodeReader<Codec<CowVector<T>>> {
  static Result<CowVector<T>> read(const Node& n, const Ctx& c) {
    auto r = NodeReader<VectorCodec<T>>::read(n, c);
    if (!r) return Err(std::move(r).error());
    return CowVector<T>(std::move(*r));
  }
};

template <class T>
struct NodeReader<Codec<SharedValues<T>>> {
  static Result<SharedValues<T>> read(const Node& n, const Ctx& c) {
    if (!n.is_array()) return Err(invalid_type(n, "a sequence"));
    SharedValuesBuilder<T> out;
    out.reserve(list_reserve(n.count_hint(), sizeof(Shared<T>)));
    Result<void> failed;
    n.for_each_element([&](const Node& e) {
      if constexpr (requires(T & t) { NodeReader<Codec<T>>::read_into(t, e, c); }) {
        T value{};
        failed = NodeReader<Codec<T>>::read_into(value, e, c);
        if (failed) out.push_back(std::move(value));
      } else {
        auto r = NodeReader<Codec<T>>::read(e, c);
        if (!r)
          failed = Err(std::move(r).error());
        else
          out.push_back(std::move(*r));
      }
      return bool(failed);
    });
    if (!failed) return Err(std::move(failed).error());
    return out.take();
  }
};

template <class T, std::size_t N>
struct NodeReader<Codec<std::array<T, N>>> {
  static Result<std::array<T, N>> read(const Node& n, const Ctx& c) {
    if (!n.is_array()) return Err(invalid_type(n, array_of_length(N)));
    const std::size_t size = n.element_count();
    std::array<T, N> out{};
    std::size_t i = 0;
    Result<void> failed;
    n.for_each_element([&](const Node& e) {
      if (i >= N) return false;
      auto r = NodeReader<Codec<T>>::read(e, c);
      if (!r) {
        failed = Err(std::move(r).error());
        return false;
      }
      out[i++] = std::move(*r);
      return true;
    });
    if (!failed) return Err(std::move(failed).error());
    if (size < N) return Err(invalid_length(size, array_of_length(N)));
    if (size > N) return Err(too_many_elements(size, N, c));
    return out;
  }
};

template <class A, class B>
struct NodeReader<Codec<std::pair<A, B>>> {
  static Result<std::pair<A, B>> read(const Node& n, const Ctx& c) {
    static constexpr std::string_view kTuple = "a tuple of size 2";
    if (!n.is_array()) return Err(invalid_type(n, kTuple));
    std::vector<Node> e;
    n.elements(e);
    if (e.empty()) return Err(invalid_length(0, kTuple));
    auto a = NodeReader<Codec<A>>::read(e[0], c);
    if (!a) return Err(std::move(a).error());
    if (e.size() < 2) return Err(invalid_length(e.size(), kTuple));
    auto b = NodeReader<Codec<B>>::read(e[1], c);
    if (!b) return Err(std::move(b).error());
    if (e.size() > 2) return Err(too_many_elements(e.size(), 2, c));
    return std::pair<A, B>(std::move(*a), std::move(*b));
  }
};

template <class T, class Cmp, class Alloc>
struct NodeReader<Codec<std::map<Id, T, Cmp, Alloc>>> {
  using Map = std::map<Id, T, Cmp, Alloc>;
  static Result<Map> read(const Node& n, const Ctx& c) {
    if (!n.is_object()) return Err(invalid_type(n, "a map"));
    std::vector<Node> values;
    std::vector<NodeMember> members;
    n.members(values, members);
    Map out;
    for (const NodeMember& m : members) {
      auto id = read_id_key(m.key);
      if (!id) return Err(std::move(id).error());
      auto r = NodeReader<Codec<T>>::read(*m.value, c);
      if (!r) return Err(std::move(r).error());
      out.insert_or_assign(out.end(), *id, std::move(*r));
    }
    return out;
  }
};

template <class T, class Cmp, class Alloc>
struct NodeReader<Codec<std::map<std::string, T, Cmp, Alloc>>> {
  using Map = std::map<std::string, T, Cmp, Alloc>;
  static Result<Map> read(const Node& n, const Ctx& c) {
    if (!n.is_object()) return Err(invalid_type(n, "a map"));
    std::vector<Node> values;
    std::vector<NodeMember> members;
    n.members(values, members);
    Map out;
    for (const NodeMember& m : members) {
      auto r = NodeReader<Codec<T>>::read(*m.value, c);
      if (!r) return Err(std::move(r).error());
      out.emplace_hint(out.end(), std::string(m.key), std::move(*r));
    }
    return out;
  }
};

template <class T>
struct NodeReader<Codec<std::shared_ptr<const T>>> {
  static Result<Shared<T>> read(const Node& n, const Ctx& c) {
    if constexpr (requires(T & t) { NodeReader<Codec<T>>::read_into(t, n, c); }) {
      auto p = std::make_shared<T>();
      auto r = NodeReader<Codec<T>>::read_into(*p, n, c);
      if (!r) return Err(std::move(r).error());
      return Shared<T>(std::move(p));
    } else {
      auto r = NodeReader<Codec<T>>::read(n, c);
      if (!r) return Err(std::move(r).error());
      return share(std::move(*r));
    }
  }
};
template <class T>
struct NodeMembersReader<Codec<std::shared_ptr<const T>>> {
  static Result<Shared<T>> read(std::span<const NodeMember> members, const Ctx& c) requires requires {
    NodeMembersReader<Codec<T>>::read(members, c);
  }
  {
    auto r = NodeMembersReader<Codec<T>>::read(members, c);
    if (!r) return Err(std::move(r).error());
    return share(std::move(*r));
  }
};

// ---------------------------------------------------------------------------
// Tagged variants

// Reading one alternative from a node (adjacent content) or from an
// object's other members (internal tagging); `alt` is its descriptor.
struct NodeAltOps {
  Result<void> (*read)(void* var, const Node& content, const Ctx& c, const AltOps& alt) = nullptr;
  Result<void> (*read_members)(void* var, std::span<const NodeMember> rest, const Ctx& c,
                               const AltOps& alt) = nullptr;
  // Internal tagging: the alternative read from the object's members but
  // the tag, as read_members does, straight off the tape; none when it
  // cannot be (nothing read). Null for an alternative that never can.
  std::optional<Result<void>> (*read_on_tape)(void* var, const Node& object, std::string_view tag) = nullptr;
};

Result<void> read_variant_node(const VariantDesc& d, std::span<const NodeAltOps> alts, void* var,
                               const Node& n, const Ctx& c);
Result<void> read_variant_members(const VariantDesc& d, std::span<const NodeAltOps> alts, void* var,
                                  std::span<const NodeMember> members, const Ctx& c);

template <class V, std::size_t I>
struct NodeAltImpl {
  using A = std::variant_alternative_t<I, V>;
  static constexpr Form form() { return AltImpl<V, I>::form(); }

  static Result<void> read(void* var, const Node& content, const Ctx& c, const AltOps& alt) {
    constexpr Form f = form();
    if constexpr (f == Form::Struct) {
      A& a = static_cast<V*>(var)->template emplace<I>();
      return read_record_node(record_desc<A>(), node_fields<A>(), &a, content, c,
                              "struct variant " + alt.variant_name);
    } else if constexpr (f == Form::Newtype && tagging_of<V>() == Tagging::Adjacent) {
      auto r = NodeReader<Codec<decltype(A::value)>>::read(content, c);
      if (!r) return Err(std::move(r).error());
      static_cast<V*>(var)->template emplace<I>(A{std::move(*r)});
      return {};
    } else {
      return alt.read(var, content.to_value(), c, alt);
    }
  }

  static Result<void> read_members(void* var, std::span<const NodeMember> rest, const Ctx& c,
                                   const AltOps& alt) {
    constexpr Form f = form();
    if constexpr (f == Form::Unit) {
      // An object's other keys are ignored.
      static_cast<V*>(var)->template emplace<I>();
      return {};
    } else if constexpr (f == Form::Struct) {
      A& a = static_cast<V*>(var)->template emplace<I>();
      return read_record_members(record_desc<A>(), node_fields<A>(), &a, rest, c);
    } else if constexpr (requires { NodeMembersReader<Codec<A>>::read(rest, c); }) {
      auto r = NodeMembersReader<Codec<A>>::read(rest, c);
      if (!r) return Err(std::move(r).error());
      static_cast<V*>(var)->template emplace<I>(std::move(*r));
      return {};
    } else {
      return alt.read(var, members_value(rest), c, alt);
    }
  }
};

template <class V, std::size_t I>
struct NodeAltOnTape {
  using A = std::variant_alternative_t<I, V>;
  static constexpr bool can() {
    constexpr Form f = NodeAltImpl<V, I>::form();
    if constexpr (tagging_of<V>() != Tagging::Internal)
      return false;
    else if constexpr (f == Form::Unit || f == Form::Struct)
      return true;
    else if constexpr (f == Form::Newtype && Record<A>)
      return requires(A & a, const Node& n) { NodeReader<Codec<A>>::read_into(a, n, kBuffered); };
    else
      return false;
  }
  static constexpr bool kCan = can();

  static std::optional<Result<void>> read(void* var, const Node& object, std::string_view tag) {
    if constexpr (!kCan) {
      (void)var, (void)object, (void)tag;
      return std::nullopt;
    } else if constexpr (NodeAltImpl<V, I>::form() == Form::Unit) {
      static_cast<V*>(var)->template emplace<I>();  // an object's other keys are ignored
      return Result<void>{};
    } else {
      A& a = static_cast<V*>(var)->template emplace<I>();
      return read_record_on_tape(record_desc<A>(), node_fields<A>(), &a, object, kBuffered, &tag);
    }
  }
};

template <class V, std::size_t... I>
std::array<NodeAltOps, sizeof...(I)> node_alts(std::index_sequence<I...>) {
  return {NodeAltOps{&NodeAltImpl<V, I>::read, &NodeAltImpl<V, I>::read_members,
                     NodeAltOnTape<V, I>::kCan ? &NodeAltOnTape<V, I>::read : nullptr}...};
}

template <class V>
const std::array<NodeAltOps, std::variant_size_v<V>>& node_variant_alts() {
  static const auto alts = node_alts<V>(std::make_index_sequence<std::variant_size_v<V>>());
  return alts;
}

// clang-format off
template <class V>
  requires TaggedVariant<V>
struct NodeReader<Codec<V>> {
  // clang-format on
  static Result<V> read(const Node& n, const Ctx& c) {
    V out;
    auto r = read_variant_node(variant_desc<V>(), node_variant_alts<V>(), &out, n, c);
    if (!r) return Err(std::move(r).error());
    return out;
  }
};

// clang-format off
template <class V>
  requires(TaggedVariant<V> && tagging_of<V>() == Tagging::Internal)
struct NodeMembersReader<Codec<V>> {
  // clang-format on
  static Result<V> read(std::span<const NodeMember> members, const Ctx& c) {
    V out;
    auto r = read_variant_members(variant_desc<V>(), node_variant_alts<V>(), &out, members, c);
    if (!r) return Err(std::move(r).error());
    return out;
  }
};

// ---------------------------------------------------------------------------
// Entry point

template <class T>
Result<T> read_node(const Node& n, const Ctx& c = kDirect) {
  return NodeReader<Codec<T>>::read(n, c);
}

}  // namespace pm::json

// Keeps the node reader of a record in one translation unit, as
// PM_JSON_EXTERN_RECORD does its descriptor.
#define PM_JSON_EXTERN_NODE_RECORD(R) \
  extern template const ::pm::json::NodeFieldList& ::pm::json::node_fields<R>();
#define PM_JSON_INSTANTIATE_NODE_RECORD(R) \
  template const ::pm::json::NodeFieldList& ::pm::json::node_fields<R>();
