#include "engine/text_attrs_json.h"

#include <type_traits>
#include <utility>

#include "base/json/mapping.h"

namespace pm {

json::Value char_props_to_json(const CharProps& props) { return json::to_value(props); }

json::Value para_props_to_json(const ParaProps& props) { return json::to_value(props); }

Result<CharProps> read_char_props_json(json::Value value) { return json::read<CharProps>(std::move(value)); }

Result<ParaProps> read_para_props_json(json::Value value) { return json::read<ParaProps>(std::move(value)); }

Result<Position> position_from_json(json::Value value) { return json::read<Position>(std::move(value)); }

Result<Position> position_variant_from_json(json::Value value) {
  return json::read<Position>(std::move(value));
}

Result<TextDirection> direction_variant_from_json(json::Value value) {
  return json::read<TextDirection>(std::move(value));
}

Result<NumberStyle> numbering_style_from_json(json::Value value) {
  return json::read<NumberStyle>(std::move(value));
}

json::Value change_mark_to_json(ChangeMark mark) { return json::to_value(mark); }
json::Value list_type_to_json(ListType type) { return json::to_value(type); }
json::Value kinsoku_hang_to_json(KinsokuHang hang) { return json::to_value(hang); }

json::Value align_to_json(Align value) { return json::to_value(value); }
json::Value start_paragraph_to_json(StartParagraph value) { return json::to_value(value); }
json::Value number_style_to_json(NumberStyle value) { return json::to_value(value); }
json::Value capitalization_to_json(Capitalization value) { return json::to_value(value); }
json::Value position_to_json(Position value) { return json::to_value(value); }
json::Value digits_to_json(Digits value) { return json::to_value(value); }
json::Value tab_align_to_json(TabAlign value) { return json::to_value(value); }
json::Value leading_to_json(const Leading& value) { return json::to_value(value); }
json::Value kerning_to_json(const Kerning& value) { return json::to_value(value); }
json::Value span_columns_to_json(const SpanColumns& value) { return json::to_value(value); }
json::Value nested_until_to_json(const NestedUntil& value) { return json::to_value(value); }
json::Value nested_style_to_json(const NestedStyle& value) { return json::to_value(value); }
json::Value nested_line_style_to_json(const NestedLineStyle& value) { return json::to_value(value); }
json::Value grep_style_to_json(const GrepStyle& value) { return json::to_value(value); }
json::Value tab_stop_to_json(const TabStop& value) { return json::to_value(value); }
json::Value rule_to_json(const Rule& value) { return json::to_value(value); }

Result<Align> align_from_json(json::Value value) {
  // Only the plain name: the one-member object that enumeration readers
  // also take is not an alignment anyone typed or chose.
  if (!value.is_string()) return Err(json::invalid_type(value, "a string"));
  return json::read<Align>(std::move(value));
}

namespace {

template <class T>
struct IsTriState : std::false_type {};
template <class T>
struct IsTriState<TriState<T>> : std::true_type {};

template <class A, class P>
void set_attr_from(A& attr, const P& prop) {
  if constexpr (IsTriState<A>::value) {
    if (prop)
      attr.emplace(*prop);
    else
      attr.reset();
  } else {
    attr = prop;
  }
}

}  // namespace

ParaAttrs para_attrs_from_props(const ParaProps& props) {
  ParaAttrs attrs;
#define PM_FROM_PROPS(f) set_attr_from(attrs.f, props.f);
  PM_PARA_FIELDS(PM_FROM_PROPS)
#undef PM_FROM_PROPS
  return attrs;
}

CharAttrs char_attrs_from_props(const CharProps& props) {
  CharAttrs attrs;
#define PM_FROM_PROPS(f) set_attr_from(attrs.f, props.f);
  PM_CHAR_FIELDS(PM_FROM_PROPS)
#undef PM_FROM_PROPS
  return attrs;
}

}  // namespace pm
