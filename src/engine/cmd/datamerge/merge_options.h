#pragma once
// The merge options: reading them from command arguments, checking them,
// and their JSON form; with the "data.options" command.

#include <optional>
#include <string>

#include "base/json/value.h"
#include "doc/data_merge.h"
#include "engine/command.h"

namespace pm {

struct Engine;

// Writes each recognised key of `args` into `options`; the first bad value
// is the message.
std::optional<std::string> parse_merge_options(MergeOptions& options, const json::Value& args);
// Names checked exactly and lengths finite; the first failure is the message.
std::optional<std::string> validate_merge_options(const MergeOptions& options);
json::Value merge_options_to_json(const MergeOptions& options);

CommandResult handle_data_options(Engine& engine, json::Value args);

}  // namespace pm
