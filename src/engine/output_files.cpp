#include "engine/output_files.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <random>

#include "base/strings.h"
#include "base/utf8.h"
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
std::error_code last_error() { return {errno ? errno : EIO, std::generic_category()}; }
void (*g_chunk_written)(std::size_t) = nullptr;
}  // namespace

void set_write_progress_hook(void (*hook)(std::size_t written)) { g_chunk_written = hook; }

Result<void, CommandError> write_file_via(const fs::path& path, const fs::path& temp,
                                          std::string_view bytes) {
  if (std::error_code ec = platform::write_file_synced(temp, bytes, g_chunk_written)) {
    std::error_code ignored;
    fs::remove(temp, ignored);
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
  // A random token per process keeps two instances writing the same file
  // apart; the counter keeps this process's own writes apart.
  static const std::uint64_t token = std::random_device{}();
  static std::atomic<std::uint64_t> counter{0};
  fs::path temp = path;
  temp += cat(".part-", token, "-", counter.fetch_add(1));
  return write_file_via(path, temp, bytes);
}

Result<void, CommandError> write_file_replacing(const fs::path& path, std::span<const std::uint8_t> bytes) {
  return write_file_replacing(path,
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<std::string, CommandError> read_whole_file(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec))
    return Err(file_error(path, std::make_error_code(std::errc::is_a_directory)));
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Err(file_error(path, last_error()));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Err(file_error(path, last_error()));
  return bytes;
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
