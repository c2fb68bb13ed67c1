#pragma once
// The preflight command over the checks of engine/preflight.h.

#include <vector>

#include "base/json/value.h"
#include "engine/command_error.h"
#include "engine/preflight.h"

namespace pm {

struct Engine;

// The issues of the active document; none without one.
std::vector<PreflightIssue> run_preflight_checks(const Engine& engine, double min_ppi);

json::Value preflight_issue_json(const PreflightIssue& issue);
CommandResult handle_preflight_run(Engine& engine, json::Value args);

}  // namespace pm
