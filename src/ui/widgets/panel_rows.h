#pragma once
// Small rows other panels draw: a spot ink's "to process" checkbox, the
// text wrap's "Invert" checkbox, the data-merge record navigation in a group
// that can be disabled, and the name of a stroke type.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "ui/lib/toolkit.h"

namespace pm {

// Runs an interface command (the caller's runner, which reports failures).
using PanelCommandRunner = std::function<void(std::string_view id, json::Value args)>;

// "{ink} → process" bound to `process`, greyed and inert unless `enabled`
// (all spots to process is off); a change runs "ink.options" with
// {"ink", "toProcess"} once. Answers whether the flag changed.
bool spot_ink_row_ui(bool enabled, std::string_view ink, bool& process, const PanelCommandRunner& run);

// The themed "Invert" checkbox (translated), greyed and inert unless
// enabled; answers its response (changed when the flag flipped).
ui::Response text_wrap_invert_ui(bool enabled, bool& invert, bool french);

// The record navigation row in a horizontal group drawn disabled unless
// `enabled`.
void record_navigation_group_ui(bool enabled, const std::function<void()>& row);

// The name of a stroke type's JSON form: the string itself, or the "kind"
// member of an object when it is a string; none otherwise.
std::optional<std::string> stroke_kind_name(const json::Value& stroke_type);
// The name the selection summary shows: stroke_kind_name, else "solid".
std::string stroke_kind_name_or_solid(const std::optional<json::Value>& stroke_type);

}  // namespace pm
