#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/dirs.h"
#include "platform/private_dir.h"

namespace pm::platform {

namespace {
Error folder_error(const std::filesystem::path& dir, std::string_view reason) {
  return Error(cat(utf8_from_path(dir), ": ", reason));
}
std::string errno_text(int e) { return std::generic_category().message(e); }

struct WalkFd {
  int fd = -1;
  ~WalkFd() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

std::string mode_text(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// What the walk asks of each folder it opened; empty when it passes.
std::string fault_of(const struct stat& st, bool last, Reach reach) {
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  if (st.st_uid != ::geteuid()) return "belongs to another user";
  if (last && reach == Reach::UserOnlyNarrowed) return {};
  // Another user who may add or replace a name there could put a link in
  // place of the program's files.
  if ((st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != ::getegid()))
    return cat("others may change it (mode ", mode_text(st.st_mode), ")");
  if (last && reach == Reach::UserOnly && (st.st_mode & 077) != 0)
    return cat("others may reach it (mode ", mode_text(st.st_mode), ")");
  return {};
}
}  // namespace

Result<SharedFolder> open_private_folder(const std::filesystem::path& base,
                                         const std::vector<std::string>& steps, Reach reach) {
  if (base.native().find('\0') != std::string::npos) return Err(folder_error(base, "holds a NUL byte"));
  // The per-user folder itself is the user's to place: a link there (a
  // state folder kept on another disk) is followed, and it is made as a
  // desktop makes it.
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  WalkFd dir{::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return Err(folder_error(base, errno_text(errno)));
  std::filesystem::path at = base;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string step = path_from_utf8(steps[i]).native();
    at /= step;
    if (step.empty() || step == "." || step == ".." || step.find('/') != std::string::npos ||
        step.find('\0') != std::string::npos)
      return Err(folder_error(at, "not a single folder name"));
    // mkdirat never follows a link at the name: a link there is EEXIST,
    // and O_NOFOLLOW below refuses it.
    if (::mkdirat(dir.fd, step.c_str(), 0700) != 0 && errno != EEXIST)
      return Err(folder_error(at, errno_text(errno)));
    WalkFd next{::openat(dir.fd, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (next.fd < 0) {
      const int e = errno;
      struct stat st {};
      if (e == ELOOP ||
          (::fstatat(dir.fd, step.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)))
        return Err(folder_error(at, "is a symbolic link"));
      if (e == ENOTDIR) return Err(folder_error(at, "not a folder"));
      return Err(folder_error(at, errno_text(e)));
    }
    struct stat st {};
    if (::fstat(next.fd, &st) != 0) return Err(folder_error(at, errno_text(errno)));
    const bool last = i + 1 == steps.size();
    if (std::string fault = fault_of(st, last, reach); !fault.empty()) return Err(folder_error(at, fault));
    if (last && reach == Reach::UserOnlyNarrowed && (st.st_mode & 077) != 0 && ::fchmod(next.fd, 0700) != 0)
      return Err(folder_error(at, errno_text(errno)));
    std::swap(dir.fd, next.fd);
  }
  return SharedFolder(std::make_shared<const Folder>(dir.release(), std::move(at)));
}

Result<SharedFolder> open_named_folder(const std::filesystem::path& dir, bool make) {
  if (dir.native().find('\0') != std::string::npos) return Err(folder_error(dir, "holds a NUL byte"));
  if (make) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return Err(folder_error(dir, ec.message()));
  }
  WalkFd fd{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.fd < 0) return Err(folder_error(dir, errno_text(errno)));
  return SharedFolder(std::make_shared<const Folder>(fd.release(), dir));
}

Result<KeptFolder, FileError> open_kept_folder(const std::filesystem::path& dir, bool make) {
  auto fault = [](int e) {
    return FileError{e == ENOENT ? FileFault::Missing : FileFault::Failed, errno_text(e)};
  };
  if (dir.native().find('\0') != std::string::npos)
    return Err(FileError{FileFault::BadPath, "the path holds a NUL byte"});
  const std::filesystem::path parent = dir.has_parent_path() ? dir.parent_path() : ".";
  const std::string name = dir.filename().native();
  if (name.empty() || name == "." || name == "..")
    return Err(FileError{FileFault::BadPath, "not a single folder name"});
  if (make) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
  }
  WalkFd above{::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (above.fd < 0) return Err(fault(errno));
  if (make && ::mkdirat(above.fd, name.c_str(), 0777) != 0 && errno != EEXIST) return Err(fault(errno));
  // Opened without following first: what is held is then the very folder
  // that was found to be no link.
  KeptFolder out;
  WalkFd fd{::openat(above.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  if (fd.fd < 0) {
    const int e = errno;
    struct stat st {};
    if (e != ELOOP && !(e == ENOTDIR && ::fstatat(above.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(st.st_mode)))
      return Err(fault(e));
    // Kept elsewhere through a link: followed, as the user placed it.
    out.linked = true;
    fd.fd = ::openat(above.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd.fd < 0) return Err(fault(errno));
  }
  out.folder = std::make_shared<const Folder>(fd.release(), dir);
  return out;
}

Result<void> make_private_folder(const std::filesystem::path& dir) {
  PM_TRY(open_private_folder(dir.parent_path(), {utf8_from_path(dir.filename())}, Reach::UserOnly));
  return {};
}

Result<SharedFolder> open_private_temp_folder(std::string_view name) {
  // The user's id in the name keeps users of one temporary folder apart, so
  // another user cannot take the name first.
  return open_private_folder(temp_dir(), {cat(name, "-", static_cast<unsigned long long>(::geteuid()))},
                             Reach::UserOnlyNarrowed);
}

}  // namespace pm::platform
#endif
