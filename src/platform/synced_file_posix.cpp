#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/synced_file.h"

namespace pm::platform {

namespace {
std::error_code last_error() { return {errno ? errno : EIO, std::generic_category()}; }
constexpr std::size_t kChunk = std::size_t{1} << 20;
}  // namespace

namespace {
std::error_code write_synced(int folder, const std::filesystem::path& file, std::string_view bytes,
                             void (*progress)(std::size_t written), bool* made) {
  if (made) *made = false;
  // A new file only: nothing already there is opened, so a link, a pipe or
  // a folder put at a temporary name beforehand is never written through.
  const int fd =
      ::openat(folder, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return last_error();
  if (made) *made = true;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, std::min(kChunk, bytes.size() - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::error_code ec = last_error();
      ::close(fd);
      return ec;
    }
    done += static_cast<std::size_t>(n);
    if (progress) progress(done);
  }
  if (::fsync(fd) != 0) {
    const std::error_code ec = last_error();
    ::close(fd);
    return ec;
  }
  if (::close(fd) != 0) return last_error();
  return {};
}
}  // namespace

std::error_code write_file_synced(const std::filesystem::path& file, std::string_view bytes,
                                  void (*progress)(std::size_t written), bool* made) {
  return write_synced(AT_FDCWD, file, bytes, progress, made);
}

std::error_code write_file_synced_at(int folder, const std::filesystem::path& name, std::string_view bytes,
                                     bool* made) {
  return write_synced(folder, name, bytes, nullptr, made);
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace pm::platform
#endif
