#pragma once
// A file given to a command as a path or as Base64 bytes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "engine/command_error.h"
#include "images/bytes.h"

namespace pm {

// What a command that takes `path` or `base64` with `name` reads.
struct FileSource {
  std::string bytes;
  std::string name;                 // the path's file name, `name`, or "image"
  std::optional<std::string> link;  // the path as given, for bytes read from a file
  // A picture read short of its file or of its own end, named.
  std::vector<std::string> warnings;
};

// Whether a command reads a file of this name (lower case) and these first
// bytes whole, as something other than a picture (a text, a package, a
// sound).
using WholeFileTest = bool (*)(std::string_view lower_name, ByteView head);

// `base64` wins over `path`; neither gives invalid parameters for "place".
// A file is read whole, a picture larger than its kind's ceiling refused on
// its first bytes.
Result<FileSource, CommandError> read_file_source(const json::Value& args);

// As read_file_source, but a file `whole` does not take is read as a link to
// a picture is (read_picture_bytes, engine/linked_files.h): its first bytes
// decide, a file no picture kind claims is refused after them, a refused one
// is named as the links name it, and a picture is read only to its end.
// `unclaimed` is what a file no picture kind claims is told.
Result<FileSource, CommandError> read_picture_source(
    const json::Value& args, std::string_view command, WholeFileTest whole = nullptr,
    std::string_view unclaimed = "unsupported or corrupt image");

// The source's warnings as a reply's "warnings", when there are any.
void put_source_warnings(json::Object& reply, const FileSource& source);

}  // namespace pm
