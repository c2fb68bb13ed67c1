#pragma once
// Handlers of the text command table that live outside the typing and
// formatting files: the placeholder fill.

#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// "type.fillWithPlaceholder": {frame?} -> null. Fills the frame's story with
// whole sentences of placeholder prose, as many as its thread holds.
CommandResult handle_type_fill_with_placeholder(Engine& engine, json::Value args);

}  // namespace pm
