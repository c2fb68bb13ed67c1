#ifdef _WIN32
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/utf8.h"
#include "platform/file_dialogs.h"
#include "platform/regular_file.h"
#include "platform/synced_file.h"

namespace pm::platform {

namespace {

std::string os_error(int code) { return std::strerror(code); }

struct File {
  std::FILE* f;
  ~File() {
    if (f) std::fclose(f);
  }
};

}  // namespace

Result<std::string> read_file_bytes(std::string_view path) {
  File f{_wfopen(path_from_utf8(path).c_str(), L"rb")};
  if (!f.f) return Err(os_error(errno));
  std::string bytes;
  char buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.f)) > 0) bytes.append(buf, n);
  if (std::ferror(f.f)) return Err(os_error(errno));
  return bytes;
}

Result<void> write_file_bytes(std::string_view path, std::string_view bytes) {
  // As on other systems: a new file beside the target, renamed over it, so
  // the file at the name is never opened for writing in place.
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
  return {};
}

}  // namespace pm::platform
#endif
