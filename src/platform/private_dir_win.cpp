#ifdef _WIN32
#include <system_error>

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/dirs.h"
#include "platform/private_dir.h"

namespace pm::platform {

// The temporary folder and the folders made in it are the user's own.
Result<void> make_private_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return Err(Error(cat(utf8_from_path(dir), ": ", ec.message())));
  if (std::filesystem::is_symlink(dir, ec))
    return Err(Error(cat(utf8_from_path(dir), ": is a symbolic link")));
  if (!std::filesystem::is_directory(dir, ec)) return Err(Error(cat(utf8_from_path(dir), ": not a folder")));
  return {};
}

Result<std::filesystem::path> private_temp_folder(std::string_view name) {
  const std::filesystem::path dir = temp_dir() / path_from_utf8(name);
  PM_TRY(make_private_folder(dir));
  return dir;
}

}  // namespace pm::platform
#endif
