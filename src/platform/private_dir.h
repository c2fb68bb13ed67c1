#pragma once
// The program's private folders: its state folders (the start-up log, the
// recovery copies, the notes of saves) and a folder of the temporary area
// for copies handed to other programs. Each is opened from the per-user
// folder the system names down, one folder at a time and never through a
// link, and held open: every file of the program's there is then read,
// written, renamed and deleted through what was opened, so a link put at
// its name or at any folder above it since changes nothing. A folder that
// is a link, someone else's, or one that others may change is refused and
// left as it is, its mode included.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/regular_file.h"

namespace pm::platform {

class Folder;
struct FolderName;
Result<FolderName, FileError> follow_link(const std::shared_ptr<const Folder>& folder, std::string_view name);

// A folder held open. Names are single file names in it (no separator).
class Folder {
 public:
  Folder(int fd, std::filesystem::path path);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The path it was reached by, for messages only.
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path path_of(std::string_view name) const;

  // Every name in it.
  std::vector<std::string> names() const;
  // What stands at `name`, not following a link.
  enum class Kind : std::uint8_t { None, Regular, Link, Other };
  struct Entry {
    Kind kind = Kind::None;
    std::uint64_t size = 0;
    // Which file it is, and when it last changed in any way (contents,
    // name, mode): equal only while it is the very file, unchanged. None
    // where the system does not tell.
    std::uint64_t device = 0, inode = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const Entry&) const = default;
  };
  Entry look(std::string_view name) const;
  // `read_own_file`, `write_own_file` and `write_own_file_via` for a file
  // of this folder, and `append_own` for a log of its own: what the log held
  // (its last `keep` bytes at most, from the start of a line; nothing when it
  // has another name too) and `bytes`, written as `write_own` writes. The
  // folder is the program's, so what stands there is its log.
  Result<std::string, FileError> read_own(std::string_view name, std::uint64_t limit) const;
  // `open_regular_file` of the file at `name` itself (a link there refused,
  // never followed), for a reader that takes it in pieces.
  Result<FilePtr, FileError> open_own(std::string_view name, std::uint64_t limit) const;
  Result<void, FileError> write_own(std::string_view name, std::string_view bytes) const;
  Result<void, FileError> write_own_via(std::string_view name, std::string_view temp,
                                        std::string_view bytes) const;
  Result<void, FileError> append_own(std::string_view name, std::string_view bytes, std::uint64_t keep) const;
  // `write_own_via`, except that the new file takes `name` only while
  // nothing stands there (Taken otherwise, its temporary file removed): a
  // name another process took first is never replaced.
  Result<void, FileError> write_new_via(std::string_view name, std::string_view temp,
                                        std::string_view bytes) const;
  // `write_new_file` in this folder.
  Result<void, FileError> write_new(std::string_view name, std::string_view bytes) const;
  // `rename_to_free_name` within this folder.
  Result<void, FileError> rename_to_free_name(std::string_view from, std::string_view to) const;
  // Removes the regular file at `name`; false when nothing is there. A link,
  // a folder or anything else is left (NotRegular).
  Result<bool, FileError> remove_own(std::string_view name) const;

 private:
  friend Result<FolderName, FileError> follow_link(const std::shared_ptr<const Folder>& folder,
                                                   std::string_view name);
  int fd_ = -1;
  std::filesystem::path path_;
};
using SharedFolder = std::shared_ptr<const Folder>;

// A file's place: the folder held open and the name in it.
struct FolderName {
  SharedFolder folder;
  std::string name;
};
// Where a symbolic link at `name` leads, to the end of its chain (the
// system's bound on it): the folder that holds the last name, opened from
// `folder` as the link's text reads (following the links in it, as a save
// follows the user's link), and that name. Not a link: `folder` and `name`.
Result<FolderName, FileError> follow_link(const SharedFolder& folder, std::string_view name);

// How private the last folder of a walk must be.
enum class Reach : std::uint8_t {
  Readable,  // others may read it (a log)
  UserOnly,  // nobody but the user may reach it (the user's unsaved work)
  // As UserOnly, for a folder of the temporary area: the user's own folder
  // there is narrowed to 0700 when it is wider, since anyone may have made
  // the temporary area's name first.
  UserOnlyNarrowed,
};

// The folder `steps` (UTF-8 names) below `base`. `base` (the per-user folder the system
// names, which the user may keep elsewhere through a link) is followed and
// made when missing; each step is opened from the one above it without
// following a link, and made for the user alone (0700) when missing. Each
// must be a folder the user owns that no one else may change (no write bit
// for others, nor for a group but the user's own), the last also as `reach`
// asks. The error names the folder that failed and why: "{folder}: {reason}".
Result<SharedFolder> open_private_folder(const std::filesystem::path& base,
                                         const std::vector<std::string>& steps, Reach reach);
// A folder the caller names: followed as named, made (its parents too) when
// missing and `make` asks it; an error when it cannot be opened.
Result<SharedFolder> open_named_folder(const std::filesystem::path& dir, bool make);

// A folder the user keeps where they choose (the settings folder): `dir`
// opened once, a link at its name or above followed, and held; `linked`
// tells whether its own name was a link (and so may lead into a folder of
// anyone's files). Made with its parents when `make` asks it; Missing when
// it is not there.
struct KeptFolder {
  SharedFolder folder;
  bool linked = false;
};
Result<KeptFolder, FileError> open_kept_folder(const std::filesystem::path& dir, bool make);

// The folder `name` in the temporary folder, made for the current user
// alone (mode 0700 where modes exist; the user's id is appended to the name
// on a temporary folder shared by all users), opened as above.
// Every file of the program's there is written through what was opened:
// the path is for handing to another program alone.
Result<SharedFolder> open_private_temp_folder(std::string_view name);

// `open_private_folder` of the last name of `dir` below its parent (made as
// usual when missing), for a caller that keeps only the path and writes
// nothing there itself (it hands the path to another program).
Result<void> make_private_folder(const std::filesystem::path& dir);

}  // namespace pm::platform
