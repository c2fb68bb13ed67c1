#pragma once
// run_command: the one entry through which every command runs. Around the
// handler it looks the command up, checks availability (explicit `ids` may
// stand in for an empty selection), ends a data-merge preview, guards
// against panics, and after a success keeps the transform memory, records
// one undo step and journals the command.

#include <cstdint>
#include <string_view>

#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// Commands may run commands (a script step running a script): past this
// nesting a command is refused with a message instead of overflowing the
// stack.
inline constexpr std::uint32_t kMaxCommandDepth = 32;

// Re-entrant: a handler may run further commands through it; each is a
// full run of its own.
CommandResult run_command(Engine& engine, std::string_view id, json::Value args);

// Runs the handler of command `id` as a part of the calling command: no
// availability check, undo step or journal entry of its own, so that what it
// changes joins the caller's one undo step. "unknown command" when no entry
// has that id.
CommandResult run_handler(Engine& engine, std::string_view id, json::Value args);

}  // namespace pm
