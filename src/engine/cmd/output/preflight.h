#pragma once
// Preflight: what would print wrongly or not at all: overset text, missing
// fonts and glyphs, RGB swatches in a print document, missing images and
// links, and images below a resolution.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct Document;
struct Engine;
class ComposeCache;

struct PreflightIssue {
  std::string severity;  // "error" or "warning"
  std::string kind;      // "overset", "missingFont", "missingGlyphs", "rgbSwatch", "missingImage",
                         // "missingLink", "lowResolution"
  std::string message;
  std::optional<Id> item;
  std::optional<std::size_t> page;  // 0-based
  friend bool operator==(const PreflightIssue&, const PreflightIssue&) = default;
};

// The issues of the document, check by check; `min_ppi` is the lowest
// effective resolution of placed images that passes.
std::vector<PreflightIssue> preflight_document(const Document& doc, ComposeCache& cache, double min_ppi);
// The issues of the active document; none without one.
std::vector<PreflightIssue> run_preflight_checks(const Engine& engine, double min_ppi);

json::Value preflight_issue_json(const PreflightIssue& issue);
CommandResult handle_preflight_run(Engine& engine, json::Value args);

}  // namespace pm
