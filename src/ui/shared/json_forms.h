#pragma once
// The JSON texts the interface writes into command arguments (and reads
// back) for a few document values, in the document's own spelling, so that
// every panel, bar and dialog writes the same texts. In a namespace of
// their own: the engine has a stroke-type writer of the same name.

#include "base/json/value.h"
#include "base/result.h"
#include "doc/enums.h"
#include "doc/stroke.h"

namespace pm::ui_json {

// {"kind": …} with "pattern", "bands" or "name" for the kinds that carry
// one.
json::Value stroke_type_to_json(const StrokeType& type);
// The object form (any member order; further members of other kinds
// ignored) or the list form ["dashed", [3, 2]]; kind texts are
// case-sensitive.
Result<StrokeType> stroke_type_from_json(const json::Value& value);
json::Value fitting_to_json(Fitting f);
json::Value arrowhead_to_json(Arrowhead a);
json::Value first_baseline_to_json(FirstBaseline f);
json::Value field_kind_to_json(FieldKind k);

}  // namespace pm::ui_json
