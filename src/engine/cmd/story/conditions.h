#pragma once
// Conditional text: the document's named, coloured conditions and the
// condition names that character runs carry.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "doc/document.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_condition_list(Engine& engine, json::Value args);
CommandResult handle_condition_new(Engine& engine, json::Value args);
CommandResult handle_condition_options(Engine& engine, json::Value args);
CommandResult handle_condition_delete(Engine& engine, json::Value args);
CommandResult handle_condition_apply(Engine& engine, json::Value args);

// "color": the first three numbers of an array, each clamped to 0..255 and
// truncated; none for anything else.
std::optional<std::array<std::uint8_t, 3>> read_condition_color(const json::Value& args);

// Replaces (or, without a new name, removes) the name on the runs of every
// story, its table cells and its notes; only texts that carry the name are
// made unique for writing.
void rename_condition_in_stories(Document& doc, std::string_view old_name,
                                 std::optional<std::string_view> new_name);
// The same for one story and the texts nested in it. Whether anything changed.
bool story_rename_condition(Story& story, std::string_view old_name,
                            std::optional<std::string_view> new_name);
// Adds, moves to the end or removes the condition on the runs of
// [start, end); `only` starts every run from an empty list.
void story_apply_condition(Story& text, std::size_t start, std::size_t end,
                           std::optional<std::string_view> name, bool on, bool only);

// In registry order: list, new, options, delete, apply.
std::vector<CommandSpec> register_conditions_commands();

}  // namespace pm
