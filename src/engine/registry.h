#pragma once
// The command registry: every engine command with its presentation, its
// availability check, its handler and the two flags that tell the runner
// which bookkeeping it needs. Built once on first use, read-only after.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// Success, or the reason the command cannot run now.
using Availability = Result<void> (*)(const Engine&);
using CommandHandler = CommandResult (*)(Engine&, json::Value);

struct CommandSpec {
  std::optional<std::string_view> shortcut;  // "Cmd+Shift+Z"
  std::string_view id;                       // "layout.pages.duplicateSpread"
  std::string_view title;                    // menu text and undo label
  std::span<const std::string_view> menu;    // top level first; empty for none
  std::string_view help;                     // argument synopsis
  Availability available = nullptr;
  CommandHandler run = nullptr;
  bool changes_state = false;   // journalled; ends a data-merge preview
  bool edits_document = false;  // refreshed and recorded as one undo step
};

// The family builders' lists and the registry's own entries, in registry
// order. Called once, by command_registry.
std::vector<CommandSpec> build_command_registry();
// The process-wide registry.
std::span<const CommandSpec> command_registry();
// The entry whose id equals `id` byte for byte, or nullptr.
const CommandSpec* find_command(std::string_view id);
const CommandSpec* find_command_in(std::span<const CommandSpec> commands, std::string_view id);

}  // namespace pm
