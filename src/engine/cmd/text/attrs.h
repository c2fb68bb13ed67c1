#pragma once
// The resolved character and paragraph attributes at the text selection,
// with the style names and the counts of local overrides there.

#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// {} → {"story", "paragraphStyle", "characterStyle", "para", "chars",
// "paraOverrides", "charOverrides"}, or null when no text is designated.
CommandResult handle_type_selection_attrs(Engine& engine, json::Value args);

}  // namespace pm
