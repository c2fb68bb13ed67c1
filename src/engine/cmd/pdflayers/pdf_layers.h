#pragma once
// Which layers (optional-content groups) of placed PDF pages are hidden.

#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_object_pdf_layers(Engine& engine, json::Value args);
CommandResult handle_object_layer_options(Engine& engine, json::Value args);

// The registry's own entries "object.pdfLayers" and "object.layerOptions".
std::vector<CommandSpec> pdf_layer_registry_entries();

}  // namespace pm
