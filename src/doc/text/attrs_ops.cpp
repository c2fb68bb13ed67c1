#include "doc/text/attrs_ops.h"

#include <utility>

#include "base/strings.h"

namespace pm {

std::string normalize_attr_key(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key)
    if (c != '_') out.push_back(c);
  return out;
}

std::string strip_underscores(std::string_view name) { return normalize_attr_key(name); }

namespace {

// The record mapping matches keys loosely and reads the value with the
// field's own codec. Null always clears, even the fields whose codec reads
// null as "set to no value".
template <class R>
Result<void> set_attr(R& attrs, std::string_view key, json::Value value) {
  const json::FieldDesc* f = json::find_field_loose(json::record_desc<R>(), key);
  if (!f) return Err(cat("unknown attribute `", key, "`"));
  if (value.is_null()) {
    f->ops->set_none(&attrs);
    return {};
  }
  auto r = json::set_by_key(attrs, key, std::move(value));
  if (!r) return Err(cat(key, ": ", r.error().message));
  return {};
}

template <class R>
void overlay(R& attrs, const R& other) {
  detail::for_each_member<R>([&](auto mp) {
    if ((other.*mp).has_value()) attrs.*mp = other.*mp;
  });
}

template <class R>
std::size_t count_set(const R& attrs) {
  std::size_t n = 0;
  detail::for_each_member<R>([&](auto mp) { n += (attrs.*mp).has_value() ? 1 : 0; });
  return n;
}

template <class T>
Result<std::vector<T>> list_from_json(json::Value value) {
  return json::read<std::vector<T>>(std::move(value));
}

}  // namespace

Result<void> para_attrs_set(ParaAttrs& attrs, std::string_view key, json::Value value) {
  return set_attr(attrs, key, std::move(value));
}
void para_attrs_overlay(ParaAttrs& attrs, const ParaAttrs& other) { overlay(attrs, other); }
std::size_t para_attrs_count_set(const ParaAttrs& attrs) { return count_set(attrs); }
bool para_attrs_is_empty(const ParaAttrs& attrs) { return count_set(attrs) == 0; }

Result<void> char_attrs_set(CharAttrs& attrs, std::string_view key, json::Value value) {
  return set_attr(attrs, key, std::move(value));
}
void char_attrs_overlay(CharAttrs& attrs, const CharAttrs& other) { overlay(attrs, other); }
std::size_t char_attrs_count_set(const CharAttrs& attrs) { return count_set(attrs); }
bool char_attrs_is_empty(const CharAttrs& attrs) { return count_set(attrs) == 0; }

Result<NestedStyle> nested_style_from_json(json::Value value) {
  return json::read<NestedStyle>(std::move(value));
}
Result<NestedLineStyle> nested_line_style_from_json(json::Value value) {
  return json::read<NestedLineStyle>(std::move(value));
}
Result<GrepStyle> grep_style_from_json(json::Value value) { return json::read<GrepStyle>(std::move(value)); }
Result<TabStop> tab_stop_from_json(json::Value value) { return json::read<TabStop>(std::move(value)); }
Result<Rule> rule_from_json(json::Value value) { return json::read<Rule>(std::move(value)); }
Result<Kinsoku> kinsoku_from_json(json::Value value) { return json::read<Kinsoku>(std::move(value)); }
Result<FourSides> four_sides_from_json(json::Value value) { return json::read<FourSides>(std::move(value)); }
Result<std::vector<NestedStyle>> nested_styles_from_json(json::Value value) {
  return list_from_json<NestedStyle>(std::move(value));
}
Result<std::vector<NestedLineStyle>> nested_line_styles_from_json(json::Value value) {
  return list_from_json<NestedLineStyle>(std::move(value));
}
Result<std::vector<GrepStyle>> grep_styles_from_json(json::Value value) {
  return list_from_json<GrepStyle>(std::move(value));
}
Result<std::vector<TabStop>> tab_stops_from_json(json::Value value) {
  return list_from_json<TabStop>(std::move(value));
}

}  // namespace pm
