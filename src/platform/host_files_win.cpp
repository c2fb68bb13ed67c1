#ifdef _WIN32
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/utf8.h"
#include "platform/file_dialogs.h"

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
  File f{_wfopen(path_from_utf8(path).c_str(), L"wb")};
  if (!f.f) return Err(os_error(errno));
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.f) != bytes.size()) return Err(os_error(errno));
  std::FILE* raw = f.f;
  f.f = nullptr;
  if (std::fclose(raw) != 0) return Err(os_error(errno));
  return {};
}

}  // namespace pm::platform
#endif
