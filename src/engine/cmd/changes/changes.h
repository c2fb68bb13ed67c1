#pragma once
// Tracked changes: turning tracking on or off, listing the runs of story
// text marked inserted or deleted, and accepting or rejecting one change or
// all of them. Marking text while tracking is on is the text commands' work.

#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// {on?} -> {on}
CommandResult handle_changes_track(Engine& engine, json::Value args);
// {} -> [{story, start, end, kind, text}]
CommandResult handle_changes_list(Engine& engine, json::Value args);
// {story, start} -> {start, end}
CommandResult handle_changes_accept(Engine& engine, json::Value args);
CommandResult handle_changes_reject(Engine& engine, json::Value args);
// {story?} -> {changes}
CommandResult handle_changes_accept_all(Engine& engine, json::Value args);
CommandResult handle_changes_reject_all(Engine& engine, json::Value args);

// "changes.track" to "changes.rejectAll", in registry order.
std::vector<CommandSpec> register_changes_commands();

}  // namespace pm
