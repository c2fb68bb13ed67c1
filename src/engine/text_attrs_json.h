#pragma once
// The JSON form of resolved text attributes: what "type.selectionAttrs"
// reports as "chars" and "para", and what the commands that start from the
// current attributes (point-size steps, OpenType switches, a paragraph
// style made from the selection) read back. One form, written and read
// through the records' own field tables, so both directions always agree.

#include "base/json/value.h"
#include "base/result.h"
#include "doc/enums.h"
#include "doc/text/resolve.h"

namespace pm {

// Every field, always; numbers as floating point, non-finite as null,
// single-precision tints as their double value, keys in byte order.
json::Value char_props_to_json(const CharProps& props);
json::Value para_props_to_json(const ParaProps& props);

// An object (exact keys; unknown ones skipped, missing ones at their
// defaults) or an array in field order. The JSON reader's error otherwise.
Result<CharProps> read_char_props_json(json::Value value);
Result<ParaProps> read_para_props_json(json::Value value);

// A value name ("otNumerator") or a one-member object {"otNumerator": null}.
Result<Position> position_from_json(json::Value value);
// The same two forms for the enumerations other commands take as arguments.
Result<Position> position_variant_from_json(json::Value value);
Result<TextDirection> direction_variant_from_json(json::Value value);
Result<NumberStyle> numbering_style_from_json(json::Value value);

// The wire name as a JSON string.
json::Value change_mark_to_json(ChangeMark mark);
json::Value list_type_to_json(ListType type);
json::Value kinsoku_hang_to_json(KinsokuHang hang);

// The value converters of the style forms, one per enumeration, tagged
// value and record; each writes the same form as the records above.
json::Value align_to_json(Align value);
json::Value start_paragraph_to_json(StartParagraph value);
json::Value number_style_to_json(NumberStyle value);
json::Value capitalization_to_json(Capitalization value);
json::Value position_to_json(Position value);
json::Value digits_to_json(Digits value);
json::Value tab_align_to_json(TabAlign value);
json::Value leading_to_json(const Leading& value);
json::Value kerning_to_json(const Kerning& value);
json::Value span_columns_to_json(const SpanColumns& value);
json::Value nested_until_to_json(const NestedUntil& value);
json::Value nested_style_to_json(const NestedStyle& value);
json::Value nested_line_style_to_json(const NestedLineStyle& value);
json::Value grep_style_to_json(const GrepStyle& value);
json::Value tab_stop_to_json(const TabStop& value);
json::Value rule_to_json(const Rule& value);

// Exactly one of the nine alignment names; another string fails naming it
// and the nine, any other value with the invalid-type message.
Result<Align> align_from_json(json::Value value);

// Attribute records with every field set from the resolved properties; the
// properties that may be absent stay unset when they are.
ParaAttrs para_attrs_from_props(const ParaProps& props);
CharAttrs char_attrs_from_props(const CharProps& props);

}  // namespace pm
