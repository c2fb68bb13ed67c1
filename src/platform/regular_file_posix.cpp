#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings.h"
#include "platform/private_dir.h"
#include "platform/regular_file.h"
#include "platform/synced_file.h"

namespace pm::platform {

namespace fs = std::filesystem;

namespace {

FileError system_fault(int e) {
  return FileError{e == ENOENT || e == ENOTDIR ? FileFault::Missing : FileFault::Failed, std::strerror(e)};
}

// The words other readers of the program already use for these cases.
FileError kind_fault(mode_t mode) {
  return FileError{FileFault::NotRegular, S_ISDIR(mode) ? std::strerror(EISDIR) : "not a regular file"};
}

FileError too_large(std::uint64_t size, std::uint64_t limit) {
  return FileError{FileFault::TooLarge, cat("too large (", size, " bytes; the limit is ", limit, ")")};
}

FileError link_fault() { return FileError{FileFault::NotRegular, "a symbolic link"}; }

bool holds_nul(const fs::path& path) { return path.native().find('\0') != std::string::npos; }

FileError nul_fault() { return FileError{FileFault::BadPath, "the path holds a NUL byte"}; }

// The checks on what stat found, shared by every entry point.
Result<void, FileError> check_stat(const struct stat& st, std::uint64_t limit) {
  if (!S_ISREG(st.st_mode)) return Err(kind_fault(st.st_mode));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > limit) return Err(too_large(size, limit));
  return {};
}

// Opens without ever blocking: the path is looked at first, so a pipe or a
// device is never opened; O_NONBLOCK covers one put in its place since, and
// fstat decides on what was actually opened.
// With `follow` false a link at `path` is refused, not followed. `at` is
// the folder a relative `path` is in (a held folder's descriptor).
Result<int, FileError> open_checked(const fs::path& path, std::uint64_t limit, bool follow = true,
                                    int at = AT_FDCWD) {
  if (holds_nul(path)) return Err(nul_fault());
  struct stat st {};
  if (::fstatat(at, path.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return Err(system_fault(errno));
  if (!follow && S_ISLNK(st.st_mode)) return Err(link_fault());
  PM_TRY(check_stat(st, limit));
  int fd = -1;
  do {
    fd = ::openat(at, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Err(!follow && errno == ELOOP ? link_fault() : system_fault(errno));
  Result<void, FileError> checked =
      ::fstat(fd, &st) != 0 ? Result<void, FileError>(Err(system_fault(errno))) : check_stat(st, limit);
  if (!checked) {
    ::close(fd);
    return Err(std::move(checked.error()));
  }
  // Regular files never block; reads go on in the ordinary way.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::uint64_t process_token() {
  static const std::uint64_t token = std::random_device{}();
  return token;
}

bool process_runs(std::uint64_t pid) {
  if (pid == 0 || pid > static_cast<std::uint64_t>(INT32_MAX)) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A stream over a file descriptor opened for reading, closed with it.
Result<FilePtr, FileError> stream_of(int fd) {
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    const int e = errno;
    ::close(fd);
    return Err(system_fault(e));
  }
  return FilePtr(f);
}

}  // namespace

Result<FilePtr, FileError> open_regular_file(const fs::path& path, std::uint64_t limit) {
  return stream_of(PM_TRY(open_checked(path, limit)));
}

namespace {
template <class Out>
Result<Out, FileError> read_all(const fs::path& path, std::uint64_t limit, bool follow = true,
                                int at = AT_FDCWD) {
  const int fd = PM_TRY(open_checked(path, limit, follow, at));
  struct stat st {};
  Out bytes;
  if (::fstat(fd, &st) == 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return Err(system_fault(e));
    }
    if (n == 0) break;
    // A file that grows while it is read keeps to the bound too.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) {
      ::close(fd);
      return Err(too_large(bytes.size() + static_cast<std::size_t>(n), limit));
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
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

Result<std::string, FileError> read_own_file(const fs::path& path, std::uint64_t limit) {
  return read_all<std::string>(path, limit, false);
}

namespace {
FileError taken_fault() { return FileError{FileFault::Taken, "the name is taken"}; }

// Renames `from` to `to` (both relative to `at`) only while nothing stands
// at `to`: the check and the rename are one step.
Result<void, FileError> rename_free_at(int at, const fs::path& from, const fs::path& to) {
  if (::renameat2(at, from.c_str(), at, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno == EEXIST) return Err(taken_fault());
  if (errno != EINVAL && errno != ENOSYS) return Err(system_fault(errno));
  // A file system without that rename: a second name made only where none
  // is, then the first removed.
  if (::linkat(at, from.c_str(), at, to.c_str(), 0) != 0)
    return Err(errno == EEXIST ? taken_fault() : system_fault(errno));
  if (::unlinkat(at, from.c_str(), 0) != 0) return Err(system_fault(errno));
  return {};
}

// `at`: as for `open_checked`; then `path` and `temp` are names in it.
// With `replace` false the new file takes `path` only while nothing stands
// there.
Result<void, FileError> write_own_at(const fs::path& path, const fs::path& temp, std::string_view bytes,
                                     bool& temp_taken, int at = AT_FDCWD, bool replace = true) {
  if (holds_nul(path) || holds_nul(temp)) return Err(nul_fault());
  // Looked at, never opened: the rename below replaces a link itself and
  // would fail on a folder; a pipe or a device is no file of the program's.
  struct stat st {};
  if (::fstatat(at, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return Err(kind_fault(st.st_mode));
  } else if (errno != ENOENT) {
    return Err(system_fault(errno));
  }
  bool made = false;
  if (const std::error_code ec = write_file_synced_at(at, temp, bytes, &made)) {
    // Only a file this call made is removed: one already there (a link
    // too) stays.
    temp_taken = !made && (ec == std::errc::file_exists || ec == std::errc::too_many_symbolic_link_levels);
    if (made) ::unlinkat(at, temp.c_str(), 0);
    return Err(FileError{FileFault::Failed, ec.message()});
  }
  if (!replace) {
    if (auto taken = rename_free_at(at, temp, path); !taken) {
      ::unlinkat(at, temp.c_str(), 0);
      return Err(std::move(taken.error()));
    }
  } else if (::renameat(at, temp.c_str(), at, path.c_str()) != 0) {
    const int e = errno;
    ::unlinkat(at, temp.c_str(), 0);
    return Err(e == EISDIR ? kind_fault(S_IFDIR) : system_fault(e));
  }
  if (at == AT_FDCWD)
    sync_folder(path.parent_path());
  else
    ::fsync(at);
  return {};
}
}  // namespace

Result<void, FileError> write_own_file_via(const fs::path& path, const fs::path& temp,
                                           std::string_view bytes) {
  bool taken = false;
  return write_own_at(path, temp, bytes, taken);
}

Result<void, FileError> write_own_file(const fs::path& path, std::string_view bytes) {
  // A temporary name taken already (by someone who guessed it) is passed
  // over for the next one.
  Result<void, FileError> written;
  for (int tries = 0; tries < 8; ++tries) {
    bool taken = false;
    written = write_own_at(path, save_temp_path(path), bytes, taken);
    if (!taken) break;
  }
  return written;
}

Result<void, FileError> check_regular_file(const fs::path& path, std::uint64_t limit) {
  if (holds_nul(path)) return Err(nul_fault());
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Err(system_fault(errno));
  return check_stat(st, limit);
}

namespace {
// A log's line boundary at or after `at`: a log cut at a bound starts with a
// whole line.
std::size_t line_start_from(std::string_view text, std::size_t at) {
  if (at == 0) return 0;
  const std::size_t nl = text.find('\n', at - 1);
  return nl == std::string_view::npos ? text.size() : nl + 1;
}

// What the log at `path` holds that the next one keeps: its last `keep`
// bytes at most; nothing when the file has another name too.
Result<std::string, FileError> log_kept(const fs::path& path, std::uint64_t keep, int at) {
  struct stat st {};
  // Looked at first: a device or a pipe is never opened.
  if (::fstatat(at, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::string();
    return Err(system_fault(errno));
  }
  if (S_ISLNK(st.st_mode)) return Err(link_fault());
  if (!S_ISREG(st.st_mode)) return Err(kind_fault(st.st_mode));
  Fd fd{::openat(at, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (fd.fd < 0) {
    if (errno == ENOENT) return std::string();
    return Err(errno == ELOOP ? link_fault() : system_fault(errno));
  }
  if (::fstat(fd.fd, &st) != 0) return Err(system_fault(errno));
  if (!S_ISREG(st.st_mode)) return Err(kind_fault(st.st_mode));
  if (st.st_nlink > 1) return std::string();
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // One byte more before the bound tells whether it falls at a line's start.
  const std::uint64_t from = size > keep ? size - keep - 1 : 0;
  std::string held(static_cast<std::size_t>(size - from), '\0');
  std::size_t got = 0;
  while (got < held.size()) {
    const ssize_t n = ::pread(fd.fd, held.data() + got, held.size() - got, static_cast<off_t>(from + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Err(system_fault(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  held.resize(got);
  // Cut at the bound: the next log starts with a whole line.
  if (from > 0) held.erase(0, line_start_from(held, 1));
  return held;
}

// What a log gets: its last entries that fit beside `bytes`, and `bytes`.
Result<std::string, FileError> appended_log(const fs::path& path, std::string_view bytes, std::uint64_t keep,
                                            int at) {
  if (holds_nul(path)) return Err(nul_fault());
  const std::uint64_t room = bytes.size() < keep ? keep - bytes.size() : 0;
  std::string log = PM_TRY(log_kept(path, room, at));
  if (log.size() > room) log.erase(0, line_start_from(log, log.size() - static_cast<std::size_t>(room)));
  log.append(bytes);
  return log;
}
}  // namespace

namespace {
// What stands at `name` in the folder `at`, read to judge it: nothing, or a
// regular file of at most `limit` bytes (a link, a pipe, a folder or a
// device is refused, never opened), its status beside it.
struct Judged {
  bool absent = false;
  struct stat st {};
  std::string bytes;
};

Result<Judged, FileError> read_to_judge(int at, const fs::path& name, std::uint64_t limit) {
  Judged out;
  if (::fstatat(at, name.c_str(), &out.st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return Err(system_fault(errno));
    out.absent = true;
    return out;
  }
  if (S_ISLNK(out.st.st_mode)) return Err(link_fault());
  if (!S_ISREG(out.st.st_mode)) return Err(kind_fault(out.st.st_mode));
  Fd fd{::openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (fd.fd < 0) return Err(errno == ELOOP ? link_fault() : system_fault(errno));
  if (::fstat(fd.fd, &out.st) != 0) return Err(system_fault(errno));
  if (!S_ISREG(out.st.st_mode)) return Err(kind_fault(out.st.st_mode));
  if (static_cast<std::uint64_t>(out.st.st_size) > limit)
    return Err(too_large(static_cast<std::uint64_t>(out.st.st_size), limit));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Err(system_fault(errno));
    if (n == 0) break;
    // A file that grows while it is read keeps to the bound too.
    if (out.bytes.size() + static_cast<std::size_t>(n) > limit)
      return Err(too_large(out.bytes.size() + static_cast<std::size_t>(n), limit));
    out.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  // Judged as it stands now: a write while it was read shows in its times.
  if (::fstat(fd.fd, &out.st) != 0) return Err(system_fault(errno));
  return out;
}

// The very file judged, unchanged since: the same file, of the same size,
// written last at the same time.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

bool stands_at(int at, const fs::path& name, const struct stat& file) {
  struct stat st {};
  return ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && same_file(st, file);
}

FileError not_own_fault() { return FileError{FileFault::NotOwn, "it holds more than the record's lines"}; }
FileError swapped_fault() {
  return FileError{FileFault::NotOwn, "another file was put at its name while it was added to"};
}
}  // namespace

Result<void, FileError> append_own_file(const fs::path& path, std::string_view bytes, std::uint64_t keep,
                                        OwnBytesJudge is_own) {
  if (holds_nul(path)) return Err(nul_fault());
  const fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") return Err(kind_fault(S_IFDIR));
  // The folder as the user names it, held: every step below is taken in it,
  // so a link put at a folder above since changes nothing.
  const fs::path parent = path.parent_path();
  Fd folder{::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd < 0) return Err(system_fault(errno));

  const Judged judged = PM_TRY(read_to_judge(folder.fd, name, keep + kOwnRecordLineBound));
  // Nothing at the name is judged as an empty file, which every record takes.
  if (!is_own(judged.bytes)) return Err(not_own_fault());
  // A file that has another name too is no record of the program's alone:
  // what it holds is not kept, and its other name's file stays as it was.
  std::string record;
  const std::uint64_t room = bytes.size() < keep ? keep - bytes.size() : 0;
  if (!judged.absent && judged.st.st_nlink == 1) {
    std::string_view held = judged.bytes;
    if (held.size() > room)
      held.remove_prefix(line_start_from(held, held.size() - static_cast<std::size_t>(room)));
    record = held;
  }
  record.append(bytes);

  fs::path temp;
  bool made = false;
  for (int tries = 0; tries < 8 && !made; ++tries) {
    temp = save_temp_path(name);
    if (const std::error_code ec = write_file_synced_at(folder.fd, temp, record, &made)) {
      if (made) ::unlinkat(folder.fd, temp.c_str(), 0);
      // A temporary name someone guessed is passed over for the next one.
      if (!made && (ec == std::errc::file_exists || ec == std::errc::too_many_symbolic_link_levels)) continue;
      return Err(FileError{FileFault::Failed, ec.message()});
    }
  }
  if (!made) return Err(FileError{FileFault::Failed, "no free temporary name"});
  struct stat ours {};
  if (::fstatat(folder.fd, temp.c_str(), &ours, AT_SYMLINK_NOFOLLOW) != 0) {
    const int e = errno;
    return Err(system_fault(e));
  }

  if (judged.absent) {
    // Nothing stood there: the new file takes the name only while that holds.
    if (auto taken = rename_free_at(folder.fd, temp, name); !taken) {
      if (stands_at(folder.fd, temp, ours)) ::unlinkat(folder.fd, temp.c_str(), 0);
      return Err(taken.error().fault == FileFault::Taken ? swapped_fault() : std::move(taken.error()));
    }
  } else {
    // The names are exchanged, so whatever stands at the name by now is
    // moved aside, not written over; it is the file judged or it goes back.
    if (::renameat2(folder.fd, temp.c_str(), folder.fd, name.c_str(), RENAME_EXCHANGE) != 0) {
      const int e = errno;
      if (stands_at(folder.fd, temp, ours)) ::unlinkat(folder.fd, temp.c_str(), 0);
      // A file system without the exchange: no step there could tell the file
      // judged from one put in its place since, so nothing is added.
      if (e == EINVAL || e == ENOSYS)
        return Err(FileError{FileFault::Failed, "the file system cannot exchange two names"});
      return Err(system_fault(e));
    }
    if (!stands_at(folder.fd, temp, judged.st)) {
      (void)::renameat2(folder.fd, temp.c_str(), folder.fd, name.c_str(), RENAME_EXCHANGE);
      if (stands_at(folder.fd, temp, ours)) ::unlinkat(folder.fd, temp.c_str(), 0);
      return Err(swapped_fault());
    }
    ::unlinkat(folder.fd, temp.c_str(), 0);
  }
  ::fsync(folder.fd);
  return {};
}

bool name_is_free(const fs::path& path) {
  if (holds_nul(path)) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

Result<void, FileError> write_new_file(const fs::path& path, std::string_view bytes) {
  if (holds_nul(path)) return Err(nul_fault());
  bool made = false;
  if (const std::error_code ec = write_file_synced(path, bytes, nullptr, &made)) {
    if (ec == std::errc::file_exists || ec == std::errc::too_many_symbolic_link_levels)
      return Err(FileError{FileFault::Taken, "the name is taken"});
    // Only a file this call made is removed: O_EXCL made it ours.
    if (made) ::unlink(path.c_str());
    return Err(FileError{FileFault::Failed, ec.message()});
  }
  sync_folder(path.parent_path());
  return {};
}

Result<void, FileError> rename_to_free_name(const fs::path& from, const fs::path& to) {
  if (holds_nul(from) || holds_nul(to)) return Err(nul_fault());
  return rename_free_at(AT_FDCWD, from, to);
}

Result<fs::path, FileError> save_target(const fs::path& path) {
  if (holds_nul(path)) return Err(nul_fault());
  fs::path at = path;
  // The system's own bound on a chain of links.
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      const int e = errno;
      if (e == ENOENT) return at;  // a new file (its folder must exist when it is written)
      return Err(system_fault(e));
    }
    if (S_ISREG(st.st_mode)) return at;
    if (!S_ISLNK(st.st_mode)) return Err(kind_fault(st.st_mode));
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n < 0) return Err(system_fault(errno));
    if (static_cast<std::size_t>(n) >= target.size()) return Err(system_fault(ENAMETOOLONG));
    target.resize(static_cast<std::size_t>(n));
    fs::path next(target);
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return Err(system_fault(ELOOP));
}

fs::path save_temp_path(const fs::path& target) {
  static std::atomic<std::uint64_t> counter{0};
  fs::path temp = target;
  temp +=
      cat(".part-", static_cast<std::uint64_t>(::getpid()), "-", process_token(), "-", counter.fetch_add(1));
  return temp;
}

SaveOwner this_save_owner() { return SaveOwner{static_cast<std::uint64_t>(::getpid()), process_token()}; }

bool save_owner_gone(const SaveOwner& owner) {
  // This process's saves clean up after themselves; a note of this very
  // process may be one being written now.
  if (owner == this_save_owner()) return false;
  if (owner.process == static_cast<std::uint64_t>(::getpid())) return true;  // an earlier process
  return !process_runs(owner.process);
}

std::optional<SaveOwner> save_temp_owner(const fs::path& temp) {
  const std::string name = temp.filename().native();
  const auto at = name.rfind(".part-");
  if (at == std::string::npos || at == 0) return std::nullopt;
  std::uint64_t fields[3] = {};
  std::string_view rest = std::string_view(name).substr(at + 6);
  for (std::uint64_t& field : fields) {
    const std::size_t dash = rest.find('-');
    const std::string_view digits = rest.substr(0, dash);
    // As a save writes them: no leading zero, or two names would be one.
    if (digits.empty() || digits.size() > 19 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      field = field * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (&field == &fields[2]) {
      if (dash != std::string_view::npos) return std::nullopt;
    } else {
      if (dash == std::string_view::npos) return std::nullopt;
      rest.remove_prefix(dash + 1);
    }
  }
  if (fields[0] == 0 || fields[0] > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
  return SaveOwner{fields[0], fields[1]};
}

Result<bool, FileError> remove_save_leftover(const fs::path& temp) {
  if (holds_nul(temp)) return Err(nul_fault());
  if (!temp.is_absolute()) return Err(FileError{FileFault::BadPath, "not an absolute path"});
  std::vector<std::string> parts;
  for (const fs::path& part : temp.relative_path()) {
    const std::string& name = part.native();
    // A path is taken as written: "." and ".." would reach another folder.
    if (name.empty() || name == "." || name == "..")
      return Err(FileError{FileFault::BadPath, "the path holds \".\" or \"..\""});
    parts.push_back(name);
  }
  if (parts.empty()) return Err(FileError{FileFault::BadPath, "no file name"});
  // Folder by folder from the root, never through a link: the file removed
  // is the one the path names, in the folder the path names.
  Fd dir{::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return Err(system_fault(errno));
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    Fd next{::openat(dir.fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (next.fd < 0) {
      const int e = errno;
      // A folder not there now (a drive not mounted) may come back with
      // the leftover in it.
      if (e == ENOENT) return Err(FileError{FileFault::Missing, "its folder is absent"});
      return Err(e == ELOOP || e == ENOTDIR
                     ? FileError{FileFault::NotRegular, "a folder on its path is a link or no folder"}
                     : system_fault(e));
    }
    std::swap(dir.fd, next.fd);
  }
  struct stat st {};
  if (::fstatat(dir.fd, parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    return Err(system_fault(errno));
  }
  if (S_ISLNK(st.st_mode)) return Err(FileError{FileFault::NotRegular, "a link"});
  if (!S_ISREG(st.st_mode)) return Err(kind_fault(st.st_mode));
  if (::unlinkat(dir.fd, parts.back().c_str(), 0) != 0) {
    if (errno == ENOENT) return false;
    return Err(system_fault(errno));
  }
  return true;
}

// ---- A folder held open --------------------------------------------------

namespace {
// A name of the folder itself, never a path that leads out of it.
bool single_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}
FileError name_fault() { return FileError{FileFault::BadPath, "not a single file name"}; }
}  // namespace

Folder::Folder(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

fs::path Folder::path_of(std::string_view name) const { return path_ / fs::path(std::string(name)); }

std::vector<std::string> Folder::names() const {
  std::vector<std::string> out;
  // A descriptor of its own: two threads listing at once share no offset.
  const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return out;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return out;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") out.emplace_back(name);
  }
  ::closedir(dir);
  return out;
}

Folder::Entry Folder::look(std::string_view name) const {
  if (!single_name(name)) return {};
  struct stat st {};
  if (::fstatat(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  const Kind kind = S_ISREG(st.st_mode) ? Kind::Regular : S_ISLNK(st.st_mode) ? Kind::Link : Kind::Other;
  return Entry{kind, static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_dev),
               static_cast<std::uint64_t>(st.st_ino),
               static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

Result<std::string, FileError> Folder::read_own(std::string_view name, std::uint64_t limit) const {
  if (!single_name(name)) return Err(name_fault());
  return read_all<std::string>(std::string(name), limit, false, fd_);
}

Result<FilePtr, FileError> Folder::open_own(std::string_view name, std::uint64_t limit) const {
  if (!single_name(name)) return Err(name_fault());
  return stream_of(PM_TRY(open_checked(std::string(name), limit, false, fd_)));
}

Result<void, FileError> Folder::write_own_via(std::string_view name, std::string_view temp,
                                              std::string_view bytes) const {
  if (!single_name(name) || !single_name(temp)) return Err(name_fault());
  bool taken = false;
  return write_own_at(std::string(name), std::string(temp), bytes, taken, fd_);
}

Result<void, FileError> Folder::write_own(std::string_view name, std::string_view bytes) const {
  if (!single_name(name)) return Err(name_fault());
  Result<void, FileError> written;
  for (int tries = 0; tries < 8; ++tries) {
    bool taken = false;
    written = write_own_at(std::string(name), save_temp_path(std::string(name)).native(), bytes, taken, fd_);
    if (!taken) break;
  }
  return written;
}

Result<void, FileError> Folder::append_own(std::string_view name, std::string_view bytes,
                                           std::uint64_t keep) const {
  if (!single_name(name)) return Err(name_fault());
  const std::string log = PM_TRY(appended_log(std::string(name), bytes, keep, fd_));
  return write_own(name, log);
}

Result<void, FileError> Folder::write_new_via(std::string_view name, std::string_view temp,
                                              std::string_view bytes) const {
  if (!single_name(name) || !single_name(temp)) return Err(name_fault());
  bool taken = false;
  return write_own_at(std::string(name), std::string(temp), bytes, taken, fd_, false);
}

Result<void, FileError> Folder::write_new(std::string_view name, std::string_view bytes) const {
  if (!single_name(name)) return Err(name_fault());
  const std::string file(name);
  bool made = false;
  if (const std::error_code ec = write_file_synced_at(fd_, file, bytes, &made)) {
    if (ec == std::errc::file_exists || ec == std::errc::too_many_symbolic_link_levels)
      return Err(taken_fault());
    // Only a file this call made is removed: O_EXCL made it ours.
    if (made) ::unlinkat(fd_, file.c_str(), 0);
    return Err(FileError{FileFault::Failed, ec.message()});
  }
  ::fsync(fd_);
  return {};
}

Result<void, FileError> Folder::rename_to_free_name(std::string_view from, std::string_view to) const {
  if (!single_name(from) || !single_name(to)) return Err(name_fault());
  return rename_free_at(fd_, std::string(from), std::string(to));
}

Result<FolderName, FileError> follow_link(const SharedFolder& folder, std::string_view name) {
  if (!single_name(name)) return Err(name_fault());
  FolderName at{folder, std::string(name)};
  // The system's own bound on a chain of links.
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st {};
    if (::fstatat(at.folder->fd_, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return at;  // where a new file goes
      return Err(system_fault(errno));
    }
    if (!S_ISLNK(st.st_mode)) return at;
    std::string text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlinkat(at.folder->fd_, at.name.c_str(), text.data(), text.size());
    if (n < 0) return Err(system_fault(errno));
    if (static_cast<std::size_t>(n) >= text.size()) return Err(system_fault(ENAMETOOLONG));
    text.resize(static_cast<std::size_t>(n));
    const fs::path lead(text);
    const std::string last = lead.filename().native();
    if (!single_name(last)) return Err(FileError{FileFault::NotRegular, "a link to a folder"});
    if (lead.has_parent_path()) {
      // The folder the link names, from the one that holds the link (an
      // absolute text starts from the root): opened once, and held.
      const fs::path dir = lead.parent_path();
      Fd opened{::openat(at.folder->fd_, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
      if (opened.fd < 0) return Err(system_fault(errno));
      const fs::path shown = dir.is_absolute() ? dir : at.folder->path() / dir;
      at.folder = std::make_shared<const Folder>(std::exchange(opened.fd, -1), shown);
    }
    at.name = last;
  }
  return Err(system_fault(ELOOP));
}

Result<bool, FileError> Folder::remove_own(std::string_view name) const {
  if (!single_name(name)) return Err(name_fault());
  const std::string file(name);
  struct stat st {};
  if (::fstatat(fd_, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    return Err(system_fault(errno));
  }
  if (S_ISLNK(st.st_mode)) return Err(link_fault());
  if (!S_ISREG(st.st_mode)) return Err(kind_fault(st.st_mode));
  if (::unlinkat(fd_, file.c_str(), 0) != 0) {
    if (errno == ENOENT) return false;
    return Err(system_fault(errno));
  }
  return true;
}

}  // namespace pm::platform
#endif
