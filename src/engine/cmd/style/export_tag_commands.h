#pragma once
// Export tagging: the element name and class a style's text is exported as.

#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_style_export_tag(Engine& engine, json::Value args);

}  // namespace pm
