#pragma once
// A file given to a command as a path or as Base64 bytes.

#include <optional>
#include <string>

#include "base/json/value.h"
#include "base/result.h"
#include "engine/command_error.h"

namespace pm {

// What a command that takes `path` or `base64` with `name` reads.
struct FileSource {
  std::string bytes;
  std::string name;                 // the path's file name, `name`, or "image"
  std::optional<std::string> link;  // the path as given, for bytes read from a file
};

// `base64` wins over `path`; neither gives invalid parameters for "place".
Result<FileSource, CommandError> read_file_source(const json::Value& args);

}  // namespace pm
