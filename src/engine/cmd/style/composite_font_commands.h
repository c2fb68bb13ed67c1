#pragma once
// Composite fonts: the document's font definitions that combine several
// fonts, each entry serving the characters it lists.

#include "base/json/value.h"
#include "base/result.h"
#include "doc/composite_font.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// The object form {name, entries} or the array form [name, entries].
Result<CompositeFont> composite_font_from_json(json::Value value);
Result<CompositeFontEntry> composite_font_entry_from_json(json::Value value);
json::Value composite_fonts_to_json(const std::vector<CompositeFont>& fonts);

CommandResult handle_style_composite_font_list(Engine& engine, json::Value args);
CommandResult handle_style_composite_font_set(Engine& engine, json::Value args);

}  // namespace pm
