#pragma once
// The command registry: every engine command, family by family. Built once
// on first use, read-only after.

#include <span>
#include <string_view>
#include <vector>

#include "engine/command.h"

namespace pm {

// The family builders' lists and the registry's own entries, in registry
// order. Called once, by command_registry.
std::vector<CommandSpec> build_command_registry();
// The process-wide registry.
std::span<const CommandSpec> command_registry();
// The entry whose id equals `id` byte for byte, or nullptr.
const CommandSpec* find_command(std::string_view id);
const CommandSpec* find_command_in(std::span<const CommandSpec> commands, std::string_view id);

}  // namespace pm
