#ifdef _WIN32
#include <windows.h>

#include <algorithm>

#include "platform/synced_file.h"

namespace pm::platform {

namespace {
std::error_code last_error() { return {static_cast<int>(::GetLastError()), std::system_category()}; }
constexpr std::size_t kChunk = std::size_t{1} << 20;
}  // namespace

std::error_code write_file_synced(const std::filesystem::path& file, std::string_view bytes,
                                  void (*progress)(std::size_t written), bool* made) {
  if (made) *made = false;
  HANDLE h =
      ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  if (made) *made = true;
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(std::min(kChunk, bytes.size() - done));
    if (!::WriteFile(h, bytes.data() + done, want, &written, nullptr)) {
      const std::error_code ec = last_error();
      ::CloseHandle(h);
      return ec;
    }
    done += written;
    if (progress) progress(done);
  }
  if (!::FlushFileBuffers(h)) {
    const std::error_code ec = last_error();
    ::CloseHandle(h);
    return ec;
  }
  if (!::CloseHandle(h)) return last_error();
  return {};
}

// Windows commits a rename with the file system's own journal.
void sync_folder(const std::filesystem::path&) {}

}  // namespace pm::platform
#endif
