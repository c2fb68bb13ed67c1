#pragma once
// Scripts: command lines (`command.id {json}`), JSON lines or a JSON array,
// run step by step through the runner; `$N.path` refers to the result of an
// earlier step.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

struct ScriptStep {
  std::string command;
  json::Value params;
};

struct ScriptFailure {
  std::size_t index = 0;
  std::string command;
  std::string message;
};

struct ScriptOutcome {
  std::vector<json::Value> results;
  std::optional<ScriptFailure> failure;
};

Result<std::vector<ScriptStep>> split_script(std::string_view text);
Result<ScriptStep> parse_script_step(const json::Value& value);
// What the results of one script's steps may take together (they are all
// kept and answered, then written out as text).
inline constexpr std::size_t kScriptResultsLimit = std::size_t{256} << 20;

// Runs the steps in order until one fails; `after_step`, when given, runs
// after each step that succeeded. A step whose result takes the results
// past `results_limit` bytes fails.
ScriptOutcome run_script_steps(Engine& engine, const std::vector<ScriptStep>& steps,
                               const std::function<void()>& after_step = {},
                               std::size_t results_limit = kScriptResultsLimit);
Result<json::Value> substitute_step_refs(const json::Value& params, const std::vector<json::Value>& results);
Result<json::Value> resolve_step_ref(std::string_view reference, const std::vector<json::Value>& results);
// The same value where it lies in `results`, without a copy.
Result<const json::Value*> find_step_ref(std::string_view reference, const std::vector<json::Value>& results);

// "script.run": {text} → {results, steps}.
CommandResult handle_script_run(Engine& engine, json::Value args);

}  // namespace pm
