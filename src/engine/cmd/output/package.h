#pragma once
// Gathering a document's files: "links.copyTo" copies the placed files into
// a folder and relinks the document to the copies; "file.package" builds a
// package folder (the document relinked to its Links folder, the links, the
// fonts that draw its text, an optional PDF and a report) and leaves the open
// document as it is.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct Document;
struct Engine;

struct CopiedLinks {
  std::vector<std::filesystem::path> files;  // each file written or found already there
  std::vector<std::string> warnings;         // assets that had nothing to copy
  // The copies read from a linked file, with that file's path: the package
  // tells which of the user's files it took.
  std::vector<std::pair<std::filesystem::path, std::string>> read_from;
};

// Copies the assets (all when `ids` is none) into `dir`, creating it, and
// points each copied asset's link at its copy. A file of the same name is
// reused when its bytes are the same and never overwritten otherwise.
Result<CopiedLinks, CommandError> copy_links(Document& doc, const std::filesystem::path& dir,
                                             const std::optional<std::vector<Id>>& ids);

CommandResult handle_links_copy_to(Engine& engine, json::Value args);
CommandResult handle_file_package(Engine& engine, json::Value args);

}  // namespace pm
