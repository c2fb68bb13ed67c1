#include "engine/output_files.h"

#include <algorithm>
#include <iostream>

#include "base/strings.h"
#include "base/utf8.h"
#include "engine/recovery.h"
#include "platform/regular_file.h"
#include "platform/synced_file.h"

namespace pm {

namespace fs = std::filesystem;

CommandError file_error(const fs::path& path, const std::error_code& ec) {
  return file_error(path, ec.message());
}

CommandError file_error(const fs::path& path, std::string_view what) {
  return CommandError::msg(cat(utf8_from_path(path), ": ", what));
}

namespace {
void (*g_chunk_written)(std::size_t) = nullptr;
}  // namespace

void set_write_progress_hook(void (*hook)(std::size_t written)) { g_chunk_written = hook; }

namespace {
// The leftovers of an interrupted save of this file go first, so they
// cannot pile up beside it: only those a note of that save names.
void remove_leftovers_of(const fs::path& target) {
  const InterruptedSaves left = remove_noted_leftovers(target);
  for (const fs::path& part : left.removed)
    std::cerr << "removed what an interrupted save left: " << utf8_from_path(part) << "\n";
  for (const std::string& why : left.passed_over) std::cerr << why << "\n";
}
}  // namespace

Result<void, CommandError> write_file_via(const fs::path& path, const fs::path& temp,
                                          std::string_view bytes) {
  bool made = false;
  if (std::error_code ec = platform::write_file_synced(temp, bytes, g_chunk_written, &made)) {
    // A name taken already (a link there too) is not this save's to remove.
    std::error_code ignored;
    if (made) fs::remove(temp, ignored);
    return Err(file_error(path, ec));
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return Err(file_error(path, ec));
  }
  platform::sync_folder(path.parent_path());
  return {};
}

Result<void, CommandError> write_file_replacing(const fs::path& path, std::string_view bytes) {
  // A link is followed: the file it names is replaced in its own folder,
  // and the link stays. Anything but a regular file or nothing is refused,
  // so a save never writes into a pipe or a device.
  auto target = platform::save_target(path);
  if (!target) return Err(file_error(path, target.error().message));
  remove_leftovers_of(*target);
  for (int tries = 1;; ++tries) {
    const fs::path temp = platform::save_temp_path(*target);
    // Noted while it is written: a save killed halfway leaves it for the
    // next start to remove.
    const SaveInProgress noted(temp);
    auto written = write_file_via(*target, temp, bytes);
    // A temporary name taken already (a failed write removes its own) is
    // passed over for the next one.
    if (written || tries == 8 || platform::name_is_free(temp)) return written;
  }
}

Result<void, CommandError> write_files_replacing(const std::vector<std::pair<fs::path, std::string>>& files) {
  struct Pending {
    fs::path target, temp;
    const std::string* bytes = nullptr;
  };
  std::vector<Pending> pending;
  auto drop_temps = [&pending] {
    std::error_code ignored;
    for (const Pending& p : pending)
      if (!p.temp.empty()) fs::remove(p.temp, ignored);
  };
  for (const auto& [path, bytes] : files) {
    auto target = platform::save_target(path);
    if (!target) {
      drop_temps();
      return Err(file_error(path, target.error().message));
    }
    auto same_target =
        std::find_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.target == *target; });
    if (same_target != pending.end()) {
      same_target->bytes = &bytes;
      continue;
    }
    remove_leftovers_of(*target);
    pending.push_back({*target, fs::path(), &bytes});
  }
  std::vector<SaveInProgress> noted;
  noted.reserve(pending.size());
  for (Pending& p : pending) {
    p.temp = platform::save_temp_path(p.target);
    noted.emplace_back(p.temp);
    if (std::error_code ec = platform::write_file_synced(p.temp, *p.bytes, g_chunk_written)) {
      if (ec == std::errc::file_exists) p.temp.clear();  // not this save's
      drop_temps();
      return Err(file_error(p.target, ec));
    }
  }
  for (std::size_t i = 0; i < pending.size(); ++i) {
    std::error_code ec;
    fs::rename(pending[i].temp, pending[i].target, ec);
    if (ec) {
      std::error_code ignored;
      for (std::size_t j = i; j < pending.size(); ++j) fs::remove(pending[j].temp, ignored);
      return Err(file_error(pending[i].target, ec));
    }
    platform::sync_folder(pending[i].target.parent_path());
  }
  return {};
}

Result<void, CommandError> write_file_replacing(const fs::path& path, std::span<const std::uint8_t> bytes) {
  return write_file_replacing(path,
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<std::string, CommandError> read_whole_file(const fs::path& path) {
  auto bytes = platform::read_regular_file(path, platform::kLargeFileLimit);
  if (!bytes) return Err(file_error(path, bytes.error().message));
  return std::move(*bytes);
}

std::string safe_file_name(std::string_view name, std::string_view fallback) {
  if (const auto cut = name.find_last_of("/\\"); cut != std::string_view::npos) name.remove_prefix(cut + 1);
  std::string out;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f && c != ':') out.push_back(c);
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  if (out.empty() || out == "." || out == "..") return std::string(fallback);
  return out;
}

}  // namespace pm
