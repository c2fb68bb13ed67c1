#pragma once
// The object, path and effect commands: creating, transforming, arranging,
// aligning and grouping page items, their paint, and editing their paths.

#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

std::vector<CommandSpec> register_object_commands();
std::vector<CommandSpec> register_anchors_commands();
std::vector<CommandSpec> register_paths_commands();
std::vector<CommandSpec> register_stroke_style_commands();
// "type.onPath" and "type.pathOptions", which the registry lists as a pair.
std::vector<CommandSpec> register_type_on_path_entries();
// "object.qrCode", listed alone right after them.
std::vector<CommandSpec> register_qr_code_entry();
// "object.caption", listed alone after the book commands.
std::vector<CommandSpec> register_caption_entry();
// {text?, position?, offset?, height?, style?, live?, ids?} -> {ids}: one
// caption frame per target item.
CommandResult handle_object_caption(Engine& engine, json::Value args);

}  // namespace pm
