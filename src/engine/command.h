#pragma once
// One engine command as the registry lists it: its presentation, its
// availability check, its handler and the two flags that tell the runner
// which bookkeeping it needs. The families build these; the registry
// gathers them.

#include <optional>
#include <span>
#include <string_view>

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

}  // namespace pm
