#include "engine/file_source.h"

#include <filesystem>

#include "base/utf8.h"
#include "engine/args.h"
#include "engine/output_files.h"

namespace pm {

Result<FileSource, CommandError> read_file_source(const json::Value& args) {
  if (auto b64 = json_get_str(args, "base64")) {
    FileSource source;
    source.bytes = base64_decode(*b64);
    const auto name = json_get_str(args, "name");
    source.name = name ? std::string(*name) : std::string("image");
    return source;
  }
  if (auto path = json_get_str(args, "path")) {
    const std::filesystem::path fs_path = path_from_utf8(*path);
    FileSource source;
    source.bytes = PM_TRY(read_whole_file(fs_path));
    const std::string file_name = utf8_from_path(fs_path.filename());
    source.name = file_name.empty() ? std::string(*path) : file_name;
    source.link = std::string(*path);
    return source;
  }
  return Err(CommandError::invalid_params("place", "missing `path` or `base64`"));
}

}  // namespace pm
