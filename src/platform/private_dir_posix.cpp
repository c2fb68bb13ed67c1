#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/dirs.h"
#include "platform/private_dir.h"

namespace pm::platform {

namespace {
Error folder_error(const std::filesystem::path& dir, std::string_view reason) {
  return Error(cat(utf8_from_path(dir), ": ", reason));
}
std::string errno_text(int e) { return std::generic_category().message(e); }
}  // namespace

Result<void> make_private_folder(const std::filesystem::path& dir) {
  if (dir.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(dir.parent_path(), ec);
    if (ec) return Err(folder_error(dir.parent_path(), ec.message()));
  }
  // mkdir never follows a link at the last component: an existing link is
  // EEXIST, and O_NOFOLLOW below refuses it.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Err(folder_error(dir, errno_text(errno)));
  struct stat link {};
  if (::lstat(dir.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    return Err(folder_error(dir, "is a symbolic link"));
  // O_NOFOLLOW also refuses a link put in its place since.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ELOOP) return Err(folder_error(dir, "is a symbolic link"));
    if (e == ENOTDIR) return Err(folder_error(dir, "not a folder"));
    return Err(folder_error(dir, errno_text(e)));
  }
  struct stat st {};
  Result<void> result;
  if (::fstat(fd, &st) != 0)
    result = Err(folder_error(dir, errno_text(errno)));
  else if (!S_ISDIR(st.st_mode))
    result = Err(folder_error(dir, "not a folder"));
  else if (st.st_uid != ::geteuid())
    result = Err(folder_error(dir, "belongs to another user"));
  else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
    result = Err(folder_error(dir, errno_text(errno)));
  ::close(fd);
  return result;
}

Result<std::filesystem::path> private_temp_folder(std::string_view name) {
  // The user's id in the name keeps users of one temporary folder apart, so
  // another user cannot take the name first.
  const std::filesystem::path dir =
      temp_dir() / path_from_utf8(cat(name, "-", static_cast<unsigned long long>(::geteuid())));
  PM_TRY(make_private_folder(dir));
  return dir;
}

}  // namespace pm::platform
#endif
