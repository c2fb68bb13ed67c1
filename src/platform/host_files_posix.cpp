#ifndef _WIN32
#include <filesystem>
#include <system_error>

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/file_dialogs.h"
#include "platform/regular_file.h"
#include "platform/synced_file.h"

namespace pm::platform {

Result<std::string> read_file_bytes(std::string_view path) {
  auto bytes = read_regular_file(path_from_utf8(path), kLargeFileLimit);
  if (!bytes) return Err(std::move(bytes.error().message));
  return std::move(*bytes);
}

Result<void> write_file_bytes(std::string_view path, std::string_view bytes) {
  // Only a regular file is replaced, as saves do: a pipe or a device in its
  // place is refused. The bytes go to a file beside it that is then renamed
  // over it, so a failure (a full disk, a folder that takes no new file)
  // leaves any earlier file whole.
  auto target = save_target(path_from_utf8(path));
  if (!target) return Err(std::move(target.error().message));
  const std::filesystem::path temp = save_temp_path(*target);
  std::error_code ec = write_file_synced(temp, bytes);
  const bool made = ec != std::errc::file_exists;  // a name taken already is not this save's
  if (!ec) std::filesystem::rename(temp, *target, ec);
  if (ec) {
    std::error_code ignored;
    if (made) std::filesystem::remove(temp, ignored);
    return Err(ec.message());
  }
  sync_folder(target->parent_path());
  return {};
}

}  // namespace pm::platform
#endif
