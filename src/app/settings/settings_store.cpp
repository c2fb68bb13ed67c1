#include "app/settings/settings_store.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/synced_file.h"

namespace pm {

namespace fs = std::filesystem;

std::optional<std::string> read_settings_bytes(SettingsFile& file) {
  std::error_code ec;
  if (!fs::exists(file.path, ec)) {
    // A folder that cannot be searched hides a file that may be there.
    if (ec && ec != std::errc::no_such_file_or_directory) file.unreadable = true;
    return std::nullopt;
  }
  std::ifstream in(file.path, std::ios::binary);
  if (!in) {
    file.unreadable = true;
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    file.unreadable = true;
    return std::nullopt;
  }
  return bytes;
}

fs::path kept_copy_path(const fs::path& file) {
  const fs::path first = file.parent_path() / path_from_utf8(utf8_from_path(file.filename()) + ".unreadable");
  std::error_code ec;
  if (!fs::exists(first, ec)) return first;
  for (int n = 2;; ++n) {
    fs::path p = first;
    p += path_from_utf8(cat("-", n));
    if (!fs::exists(p, ec)) return p;
  }
}

Result<void> store_settings(const SettingsFile& file, std::string_view bytes) {
  std::error_code ec;
  const fs::path folder = file.path.parent_path();
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) return Err(cat(utf8_from_path(folder), ": ", ec.message()));
  }
  if (file.unreadable && fs::exists(file.path, ec)) {
    const fs::path keep = kept_copy_path(file.path);
    fs::copy_file(file.path, keep, ec);
    if (ec) return Err(cat("kept the unreadable ", utf8_from_path(file.path), ": ", ec.message()));
  }
  fs::path temp = file.path;
  temp += ".new";
  if (auto wec = platform::write_file_synced(temp, bytes)) {
    fs::remove(temp, ec);
    return Err(cat(utf8_from_path(temp), ": ", wec.message()));
  }
  fs::rename(temp, file.path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return Err(cat(utf8_from_path(file.path), ": ", ec.message()));
  }
  platform::sync_folder(folder);
  return {};
}

}  // namespace pm
