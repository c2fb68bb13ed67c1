#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/file_dialogs.h"
#include "platform/regular_file.h"

namespace pm::platform {

namespace {

std::string os_error(int code) { return std::strerror(code); }

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Result<std::string> read_file_bytes(std::string_view path) {
  auto bytes = read_regular_file(path_from_utf8(path), kLargeFileLimit);
  if (!bytes) return Err(std::move(bytes.error().message));
  return std::move(*bytes);
}

Result<void> write_file_bytes(std::string_view path, std::string_view bytes) {
  // Only a regular file is written, as saves do: opening a named pipe with
  // no reader would wait for one, and a device takes bytes without end.
  // Non-blocking, so the open itself never waits; the check after it holds
  // even if something else took the path's place meanwhile.
  auto target = save_target(path_from_utf8(path));
  if (!target) return Err(std::move(target.error().message));
  Fd f{::open(target->c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666)};
  if (f.fd < 0) return Err(os_error(errno));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return Err(os_error(errno));
  if (!S_ISREG(st.st_mode)) return Err(std::string("not a regular file"));
  if (::ftruncate(f.fd, 0) != 0) return Err(os_error(errno));
  while (!bytes.empty()) {
    const ssize_t n = ::write(f.fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err(os_error(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  const int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) return Err(os_error(errno));
  return {};
}

}  // namespace pm::platform
#endif
