#pragma once
// The data-merge family: attaching a data source to the document, reading
// its file again, dropping it, and listing fields; with the argument reader
// the merge shares.

#include <optional>
#include <string>

#include "base/json/value.h"
#include "base/result.h"
#include "engine/cmd/datamerge/data_read.h"
#include "engine/command.h"

namespace pm {

struct Engine;

// What the file arguments load.
struct DataInput {
  std::string bytes;
  std::string name;
  std::optional<std::string> path;  // as given
};

// "delimiter": one of the three names, or none (detect) when absent or no
// text.
Result<std::optional<Delimiter>> parse_delimiter_arg(const json::Value& args);
// `path`, or `bytes`/`base64` with `name`.
Result<DataInput> load_data_input(const json::Value& args);
// The whole file, refused from its size above 256 MiB before a byte is read.
Result<std::string> read_data_path(const std::string& path);
// `rows`, `csv` or the file arguments, read; with the data file's folder
// when there is one.
struct DataArgs {
  ParsedData data;
  std::optional<std::string> folder;
};
Result<DataArgs> read_data_args(const json::Value& args);

CommandResult handle_data_source_select(Engine& engine, json::Value args);
CommandResult handle_data_source_update(Engine& engine, json::Value args);
CommandResult handle_data_source_remove(Engine& engine, json::Value args);
CommandResult handle_data_fields(Engine& engine, json::Value args);

}  // namespace pm
