#pragma once
// Preflight: what would print wrongly or not at all: overset text, missing
// fonts and glyphs, RGB swatches in a print document, missing images and
// links, and images below a resolution. The checks read one snapshot and
// the composition cache, and may run on any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"

namespace pm {

struct Document;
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

}  // namespace pm
