#pragma once
// Commands that report the engine's state as JSON: the active document,
// the open documents, the undo history and the tool box; and the one that
// makes a canvas tool current.

#include <vector>

#include "base/json/value.h"
#include "doc/edit/selection.h"
#include "engine/command.h"

namespace pm {

// {"items", "content"} and, when set, "anchors", "text", "cells", "key".
json::Value selection_to_json(const Selection& selection);

std::vector<CommandSpec> register_inspect_commands();

}  // namespace pm
