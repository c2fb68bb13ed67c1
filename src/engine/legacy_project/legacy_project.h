#pragma once
// The older edition's single-file projects: one JSON object marked
// "kvbe-1", only ever read, converted into a new document with a list of
// what had to be left out.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "doc/document.h"

namespace pm {

struct LegacyImport {
  Document document;
  std::vector<std::string> warnings;
  // Pictures read from outside the project's folder (also in `warnings`).
  std::vector<std::string> outside_links;
};

// Whether the first 400 bytes hold the marker "kvbe-1", quotes included.
bool is_legacy_project(std::string_view bytes);

// The file's path gives the title and the folder images are sought in;
// `french` chooses the style names.
Result<LegacyImport> read_legacy_project(std::string_view bytes,
                                         const std::optional<std::filesystem::path>& path, bool french);

}  // namespace pm
