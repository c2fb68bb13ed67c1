#include "engine/file_source.h"

#include <cstdio>
#include <filesystem>

#include "base/utf8.h"
#include "engine/args.h"
#include "engine/idml_links.h"
#include "engine/output_files.h"
#include "images/picture_kinds.h"
#include "platform/regular_file.h"

namespace pm {

namespace {

// A picture larger than its kind's ceiling is refused on its first bytes,
// before the rest is read; anything else is left to the whole read.
Result<void, CommandError> within_picture_ceiling(const std::filesystem::path& path) {
  auto file = platform::open_regular_file(path, platform::kLargeFileLimit);
  if (!file) return {};
  Bytes head(4096);
  head.resize(std::fread(head.data(), 1, head.size(), file->get()));
  const PictureKind* kind = picture_kind_of(head);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!kind || ec || size <= kind->ceiling) return {};
  return Err(CommandError::invalid_params(
      "place", picture_refused_warning(utf8::sanitize(utf8_from_path(path)),
                                       PictureExtent::Refusal::PastCeiling, kind->ceiling)));
}

}  // namespace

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
    PM_TRY(within_picture_ceiling(fs_path));
    source.bytes = PM_TRY(read_whole_file(fs_path));
    const std::string file_name = utf8_from_path(fs_path.filename());
    source.name = file_name.empty() ? std::string(*path) : file_name;
    source.link = std::string(*path);
    return source;
  }
  return Err(CommandError::invalid_params("place", "missing `path` or `base64`"));
}

}  // namespace pm
