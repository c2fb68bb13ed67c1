#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <random>

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/regular_file.h"
#include "platform/synced_file.h"

namespace pm::platform {

namespace fs = std::filesystem;

namespace {

FileError status_fault(const std::error_code& ec) {
  const bool missing = ec == std::errc::no_such_file_or_directory;
  return FileError{missing ? FileFault::Missing : FileFault::Failed, ec.message()};
}

Result<void, FileError> check_status(const fs::path& path, std::uint64_t limit) {
  if (path.native().find(L'\0') != std::wstring::npos)
    return Err(FileError{FileFault::BadPath, "the path holds a NUL byte"});
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec) return Err(status_fault(ec));
  if (fs::is_directory(st)) return Err(FileError{FileFault::NotRegular, "Is a directory"});
  if (!fs::is_regular_file(st)) return Err(FileError{FileFault::NotRegular, "not a regular file"});
  const std::uint64_t size = fs::file_size(path, ec);
  if (ec) return Err(status_fault(ec));
  if (size > limit)
    return Err(FileError{FileFault::TooLarge, cat("too large (", size, " bytes; the limit is ", limit, ")")});
  return {};
}

}  // namespace

Result<FilePtr, FileError> open_regular_file(const fs::path& path, std::uint64_t limit) {
  PM_TRY(check_status(path, limit));
  std::FILE* f = ::_wfopen(path.c_str(), L"rb");
  if (!f) return Err(FileError{FileFault::Failed, "cannot be opened"});
  if (::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(f)))) != FILE_TYPE_DISK) {
    std::fclose(f);
    return Err(FileError{FileFault::NotRegular, "not a regular file"});
  }
  return FilePtr(f);
}

namespace {
template <class Out>
Result<Out, FileError> read_all(const fs::path& path, std::uint64_t limit) {
  FilePtr f = PM_TRY(open_regular_file(path, limit));
  Out bytes;
  char buffer[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    if (bytes.size() + n > limit)
      return Err(FileError{FileFault::TooLarge, cat("too large (over ", limit, " bytes)")});
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(f.get())) return Err(FileError{FileFault::Failed, "cannot be read"});
  return bytes;
}
}  // namespace

Result<std::string, FileError> read_regular_file(const fs::path& path, std::uint64_t limit) {
  return read_all<std::string>(path, limit);
}

Result<std::vector<std::uint8_t>, FileError> read_regular_file_bytes(const fs::path& path,
                                                                     std::uint64_t limit) {
  return read_all<std::vector<std::uint8_t>>(path, limit);
}

Result<void, FileError> check_regular_file(const fs::path& path, std::uint64_t limit) {
  return check_status(path, limit);
}

Result<std::string, FileError> read_own_file(const fs::path& path, std::uint64_t limit) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec)))
    return Err(FileError{FileFault::NotRegular, "a symbolic link"});
  return read_all<std::string>(path, limit);
}

Result<void, FileError> write_own_file_via(const fs::path& path, const fs::path& temp,
                                           std::string_view bytes) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (fs::is_directory(st)) return Err(FileError{FileFault::NotRegular, "Is a directory"});
  if (fs::exists(st) && !fs::is_regular_file(st) && !fs::is_symlink(st))
    return Err(FileError{FileFault::NotRegular, "not a regular file"});
  if (std::error_code wec = write_file_synced(temp, bytes)) {
    if (wec != std::errc::file_exists) fs::remove(temp, ec);
    return Err(FileError{FileFault::Failed, wec.message()});
  }
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return Err(status_fault(ec));
  }
  return {};
}

Result<void, FileError> write_own_file(const fs::path& path, std::string_view bytes) {
  return write_own_file_via(path, save_temp_path(path), bytes);
}

Result<void, FileError> append_own_file(const fs::path& path, std::string_view bytes, std::uint64_t keep,
                                        OwnBytesJudge is_own) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (fs::is_symlink(st)) return Err(FileError{FileFault::NotRegular, "a symbolic link"});
  if (fs::is_directory(st)) return Err(FileError{FileFault::NotRegular, "Is a directory"});
  if (fs::exists(st) && !fs::is_regular_file(st))
    return Err(FileError{FileFault::NotRegular, "not a regular file"});
  const std::uint64_t room = bytes.size() < keep ? keep - bytes.size() : 0;
  std::string log;
  if (fs::exists(st)) {
    std::string held = PM_TRY(read_regular_file(path, keep + kOwnRecordLineBound));
    if (!is_own(held)) return Err(FileError{FileFault::NotOwn, "it holds more than the record's lines"});
    // A file with another name too is no record of the program's alone.
    if (fs::hard_link_count(path, ec) == 1 && !ec) {
      if (held.size() > room) {
        const std::size_t nl = held.find('\n', held.size() - static_cast<std::size_t>(room) - 1);
        held.erase(0, nl == std::string::npos ? held.size() : nl + 1);
      }
      log = std::move(held);
    }
  }
  log.append(bytes);
  return write_own_file(path, log);
}

bool name_is_free(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  return st.type() == fs::file_type::not_found;
}

Result<void, FileError> write_new_file(const fs::path& path, std::string_view bytes) {
  bool made = false;
  if (std::error_code wec = write_file_synced(path, bytes, nullptr, &made)) {
    if (wec == std::errc::file_exists) return Err(FileError{FileFault::Taken, "the name is taken"});
    std::error_code ec;
    if (made) fs::remove(path, ec);
    return Err(FileError{FileFault::Failed, wec.message()});
  }
  return {};
}

Result<void, FileError> rename_to_free_name(const fs::path& from, const fs::path& to) {
  // MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces.
  if (!::MoveFileExW(from.c_str(), to.c_str(), 0)) {
    const DWORD e = ::GetLastError();
    if (e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS)
      return Err(FileError{FileFault::Taken, "the name is taken"});
    return Err(FileError{FileFault::Failed, std::system_category().message(static_cast<int>(e))});
  }
  return {};
}

Result<fs::path, FileError> save_target(const fs::path& path) {
  if (path.native().find(L'\0') != std::wstring::npos)
    return Err(FileError{FileFault::BadPath, "the path holds a NUL byte"});
  std::error_code ec;
  fs::path at = path;
  if (fs::is_symlink(fs::symlink_status(at, ec))) {
    at = fs::weakly_canonical(at, ec);
    if (ec) return Err(status_fault(ec));
  }
  const fs::file_status st = fs::status(at, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return Err(status_fault(ec));
  if (!fs::exists(st) || fs::is_regular_file(st)) return at;
  if (fs::is_directory(st)) return Err(FileError{FileFault::NotRegular, "Is a directory"});
  return Err(FileError{FileFault::NotRegular, "not a regular file"});
}

namespace {
std::uint64_t process_token() {
  static const std::uint64_t token = std::random_device{}();
  return token;
}
}  // namespace

fs::path save_temp_path(const fs::path& target) {
  static std::atomic<std::uint64_t> counter{0};
  fs::path temp = target;
  temp += path_from_utf8(cat(".part-", static_cast<std::uint64_t>(::GetCurrentProcessId()), "-",
                             process_token(), "-", counter.fetch_add(1)));
  return temp;
}

SaveOwner this_save_owner() {
  return SaveOwner{static_cast<std::uint64_t>(::GetCurrentProcessId()), process_token()};
}

// Windows keeps a file open for writing from being removed; leftovers of a
// process that ended are left for the user.
bool save_owner_gone(const SaveOwner&) { return false; }
std::optional<SaveOwner> save_temp_owner(const fs::path&) { return std::nullopt; }
Result<bool, FileError> remove_save_leftover(const fs::path&) { return false; }

}  // namespace pm::platform
#endif
