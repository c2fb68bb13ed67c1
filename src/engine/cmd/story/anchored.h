#pragma once
// Anchored objects: page items moved into story text as marker characters,
// their placement options, their release back onto a spread, and the list
// of them.

#include <cstddef>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/anchor.h"
#include "doc/item.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_anchored_insert(Engine& engine, json::Value args);
CommandResult handle_anchored_options(Engine& engine, json::Value args);
CommandResult handle_anchored_release(Engine& engine, json::Value args);
CommandResult handle_anchored_list(Engine& engine, json::Value args);

// The placement the flat arguments ("position", "yOffset", "align", ...)
// describe, starting from `base`; refusals are reported under "anchored".
Result<AnchorPosition, CommandError> read_anchor_position(const json::Value& args,
                                                          const AnchorPosition& base);
// {"kind", ...snake-case fields}; non-finite lengths become null.
json::Value anchor_position_to_json(const AnchorPosition& position);
// (story id, object index) from "story" and "index", else the object next
// to the text insertion point; refusals name `id`.
Result<std::pair<Id, std::size_t>, CommandError> anchored_target(const Engine& engine,
                                                                 const json::Value& args,
                                                                 std::string_view id);
// A text frame, or a group holding one at any depth.
bool item_holds_text_frame(const Item& item);

// In registry order: insert, options, release, list.
std::vector<CommandSpec> register_anchored_commands();

}  // namespace pm
