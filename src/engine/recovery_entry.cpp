#include "engine/recovery_entry.h"

#include <system_error>

#include "base/strings.h"
#include "base/utf8.h"

namespace pm {

namespace fs = std::filesystem;

fs::path recovery_entry_path(const fs::path& folder, std::uint64_t uid, std::string_view ext) {
  return folder / path_from_utf8(cat(uid, ".", ext));
}

void clear_recovery_entry(const fs::path& folder, std::uint64_t uid) {
  std::error_code ec;
  fs::remove(recovery_entry_path(folder, uid, "pressmere"), ec);
  fs::remove(recovery_entry_path(folder, uid, "json"), ec);
}

}  // namespace pm
