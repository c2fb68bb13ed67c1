#ifdef _WIN32
#include <system_error>

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/dirs.h"
#include "platform/private_dir.h"

namespace pm::platform {

namespace fs = std::filesystem;

// Windows has no descriptor of a folder to work relative to: the folder is
// held by its path, and each step of it was checked to be no link.
Folder::Folder(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
Folder::~Folder() = default;

fs::path Folder::path_of(std::string_view name) const { return path_ / path_from_utf8(name); }

std::vector<std::string> Folder::names() const {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(utf8_from_path(it->path().filename()));
  return out;
}

Folder::Entry Folder::look(std::string_view name) const {
  std::error_code ec;
  const fs::path file = path_of(name);
  const fs::file_status st = fs::symlink_status(file, ec);
  if (ec || !fs::exists(st)) return {};
  if (fs::is_symlink(st)) return Entry{Kind::Link, 0};
  if (!fs::is_regular_file(st)) return Entry{Kind::Other, 0};
  return Entry{Kind::Regular, static_cast<std::uint64_t>(fs::file_size(file, ec))};
}

Result<std::string, FileError> Folder::read_own(std::string_view name, std::uint64_t limit) const {
  return read_own_file(path_of(name), limit);
}
Result<FilePtr, FileError> Folder::open_own(std::string_view name, std::uint64_t limit) const {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path_of(name), ec)))
    return Err(FileError{FileFault::NotRegular, "a symbolic link"});
  return open_regular_file(path_of(name), limit);
}
Result<void, FileError> Folder::write_own(std::string_view name, std::string_view bytes) const {
  return write_own_file(path_of(name), bytes);
}
Result<void, FileError> Folder::write_own_via(std::string_view name, std::string_view temp,
                                              std::string_view bytes) const {
  return write_own_file_via(path_of(name), path_of(temp), bytes);
}
Result<void, FileError> Folder::append_own(std::string_view name, std::string_view bytes,
                                           std::uint64_t keep) const {
  // The folder is the program's: what stands there is its log.
  return append_own_file(path_of(name), bytes, keep, [](std::string_view) { return true; });
}
Result<void, FileError> Folder::write_new_via(std::string_view name, std::string_view temp,
                                              std::string_view bytes) const {
  PM_TRY(write_new_file(path_of(temp), bytes));
  if (auto moved = platform::rename_to_free_name(path_of(temp), path_of(name)); !moved) {
    std::error_code ec;
    fs::remove(path_of(temp), ec);
    return Err(std::move(moved.error()));
  }
  return {};
}
Result<void, FileError> Folder::write_new(std::string_view name, std::string_view bytes) const {
  return write_new_file(path_of(name), bytes);
}
Result<void, FileError> Folder::rename_to_free_name(std::string_view from, std::string_view to) const {
  return platform::rename_to_free_name(path_of(from), path_of(to));
}

Result<FolderName, FileError> follow_link(const SharedFolder& folder, std::string_view name) {
  const fs::path target = PM_TRY(save_target(folder->path_of(name)));
  if (target == folder->path_of(name)) return FolderName{folder, std::string(name)};
  auto opened = open_named_folder(target.parent_path(), false);
  if (!opened) return Err(FileError{FileFault::Failed, opened.error().message});
  return FolderName{std::move(*opened), utf8_from_path(target.filename())};
}

Result<bool, FileError> Folder::remove_own(std::string_view name) const {
  const Entry e = look(name);
  if (e.kind == Kind::None) return false;
  if (e.kind != Kind::Regular) return Err(FileError{FileFault::NotRegular, "not a regular file"});
  std::error_code ec;
  const bool removed = fs::remove(path_of(name), ec);
  if (ec) return Err(FileError{FileFault::Failed, ec.message()});
  return removed;
}

Result<SharedFolder> open_private_folder(const fs::path& base, const std::vector<std::string>& steps, Reach) {
  std::error_code ec;
  fs::create_directories(base, ec);
  fs::path at = base;
  for (const std::string& step : steps) {
    at /= path_from_utf8(step);
    fs::create_directory(at, ec);
    if (fs::is_symlink(at, ec)) return Err(Error(cat(utf8_from_path(at), ": is a symbolic link")));
    if (!fs::is_directory(at, ec)) return Err(Error(cat(utf8_from_path(at), ": not a folder")));
  }
  return SharedFolder(std::make_shared<const Folder>(-1, at));
}

Result<SharedFolder> open_named_folder(const fs::path& dir, bool make) {
  std::error_code ec;
  if (make) fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return Err(Error(cat(utf8_from_path(dir), ": not a folder")));
  return SharedFolder(std::make_shared<const Folder>(-1, dir));
}

Result<KeptFolder, FileError> open_kept_folder(const fs::path& dir, bool make) {
  std::error_code ec;
  if (make) fs::create_directories(dir, ec);
  const bool linked = fs::is_symlink(dir, ec);
  if (!fs::exists(dir, ec)) return Err(FileError{FileFault::Missing, "No such file or directory"});
  if (!fs::is_directory(dir, ec)) return Err(FileError{FileFault::Failed, "not a folder"});
  return KeptFolder{std::make_shared<const Folder>(-1, dir), linked};
}

Result<void> make_private_folder(const fs::path& dir) {
  PM_TRY(open_private_folder(dir.parent_path(), {utf8_from_path(dir.filename())}, Reach::UserOnly));
  return {};
}

// The temporary folder and the folders made in it are the user's own.
Result<SharedFolder> open_private_temp_folder(std::string_view name) {
  return open_private_folder(temp_dir(), {std::string(name)}, Reach::UserOnlyNarrowed);
}

}  // namespace pm::platform
#endif
