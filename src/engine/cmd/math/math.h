#pragma once
// Math expression commands: a formula typeset to SVG and placed inline at
// the insertion point or as a graphic frame, or typeset without placing.

#include <optional>
#include <string_view>

#include "base/id.h"
#include "base/json/value.h"
#include "doc/document.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// Typesets the source, stores the SVG as a new asset of `doc` and returns a
// graphic item (not yet placed) showing it at (x, y) at its natural size,
// with the source as its alternative text.
Item make_math_item(Document& doc, std::string_view source, double size, std::optional<Id> layer, double x,
                    double y);

CommandResult handle_math_insert(Engine& engine, json::Value args);
CommandResult handle_math_svg(Engine& engine, json::Value args);

// The registry's own rows: "math.insert", "math.svg".
CommandSpec math_insert_command();
CommandSpec math_svg_command();

}  // namespace pm
