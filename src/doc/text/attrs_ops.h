#pragma once
// Behaviour of the attribute records: setting one field by a loosely matched
// key from a JSON value, laying one record over another, counting set
// fields; and the readers of attribute values and paragraph sub-records.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/mapping.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/text_attrs.h"

namespace pm {

// The key with every "_" removed; every other character kept in order.
std::string normalize_attr_key(std::string_view key);
// A field name with every "_" removed.
std::string strip_underscores(std::string_view name);

// Sets (or, for null, clears) the field the key names. Fails with
// "unknown attribute `{key}`" or "{key}: {reason}", the key as given; the
// record is unchanged on failure.
Result<void> para_attrs_set(ParaAttrs& attrs, std::string_view key, json::Value value);
// Every field set in `other` (set to none included) replaces the field of
// `attrs`; lists and records are replaced whole.
void para_attrs_overlay(ParaAttrs& attrs, const ParaAttrs& other);
std::size_t para_attrs_count_set(const ParaAttrs& attrs);
bool para_attrs_is_empty(const ParaAttrs& attrs);

Result<void> char_attrs_set(CharAttrs& attrs, std::string_view key, json::Value value);
void char_attrs_overlay(CharAttrs& attrs, const CharAttrs& other);
std::size_t char_attrs_count_set(const CharAttrs& attrs);
bool char_attrs_is_empty(const CharAttrs& attrs);

// Attribute values read from JSON, with the mapping's messages.
template <json::Enumeration E>
Result<E> variant_from_name(std::string_view name) {
  if (auto e = json::from_wire<E>(name)) return *e;
  return Err(json::unknown_variant(name, json::EnumInfo<E>::wire));
}
template <json::Enumeration E>
Result<E> enum_from_json(json::Value value) {
  return json::read<E>(std::move(value));
}
template <json::TaggedVariant V>
Result<V> tagged_enum_from_json(json::Value value) {
  return json::read<V>(std::move(value));
}

Result<NestedStyle> nested_style_from_json(json::Value value);
Result<NestedLineStyle> nested_line_style_from_json(json::Value value);
Result<GrepStyle> grep_style_from_json(json::Value value);
Result<TabStop> tab_stop_from_json(json::Value value);
Result<Rule> rule_from_json(json::Value value);
Result<Kinsoku> kinsoku_from_json(json::Value value);
Result<FourSides> four_sides_from_json(json::Value value);
Result<std::vector<NestedStyle>> nested_styles_from_json(json::Value value);
Result<std::vector<NestedLineStyle>> nested_line_styles_from_json(json::Value value);
Result<std::vector<GrepStyle>> grep_styles_from_json(json::Value value);
Result<std::vector<TabStop>> tab_stops_from_json(json::Value value);

namespace detail {

// Walks the members of an attribute record through its field table, giving
// each member pointer to `fn`; the write rules of the table are ignored.
template <class R, class Fn>
struct MemberWalker {
  Fn& fn;
  struct Chain {
    template <class W>
    Chain& when(W) {
      return *this;
    }
    template <class C>
    Chain& with() {
      return *this;
    }
  };
  template <class M, class... Rules>
  Chain operator()(std::string_view, M R::*mp, Rules&&...) {
    fn(mp);
    return {};
  }
};

template <class R, class Fn>
void for_each_member(Fn&& fn) {
  MemberWalker<R, std::remove_reference_t<Fn>> w{fn};
  R::fields(w);
}

}  // namespace detail

}  // namespace pm
