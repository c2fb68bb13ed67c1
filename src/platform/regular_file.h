#pragma once
// Files the user names, read and replaced. Only regular files are read: a
// folder, a named pipe, a device, or a link to one of them is refused before
// it is opened, so nothing blocks start-up or reads without end, and a file
// larger than its kind's bound is refused before a byte of it is read. A
// save replaces a regular file (the one a symbolic link names, in that
// file's folder) or makes a new one, never anything else.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace pm::platform {

// Settings files, descriptions and other small text files.
inline constexpr std::uint64_t kSmallFileLimit = std::uint64_t{16} << 20;
// Documents, libraries, placed files, fonts, profiles, dictionaries.
inline constexpr std::uint64_t kLargeFileLimit = std::uint64_t{2} << 30;

enum class FileFault : std::uint8_t {
  Missing,     // nothing at the path
  NotRegular,  // a folder, a pipe, a device, a socket
  TooLarge,    // over the caller's bound
  BadPath,     // a NUL byte in the path: the system would see another file
  Taken,       // a new file's name: something stands there already
  NotOwn,      // a file, but not one the caller can show it made
  Failed,      // anything else the system refused
};

// `message` is the reason alone ("Is a directory", "not a regular file",
// "No such file or directory"); callers put the path in front.
struct FileError {
  FileFault fault = FileFault::Failed;
  std::string message;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file of at most `limit` bytes for reading.
Result<FilePtr, FileError> open_regular_file(const std::filesystem::path& path, std::uint64_t limit);
// The whole file, when it is a regular file of at most `limit` bytes.
Result<std::string, FileError> read_regular_file(const std::filesystem::path& path, std::uint64_t limit);
Result<std::vector<std::uint8_t>, FileError> read_regular_file_bytes(const std::filesystem::path& path,
                                                                     std::uint64_t limit);
// The same checks without reading, for paths handed to a library that opens
// them itself.
Result<void, FileError> check_regular_file(const std::filesystem::path& path, std::uint64_t limit);

// Files of the program's own folders, which it names itself (settings,
// recovery entries, marks, notes, logs, reports): read as above, except
// that a symbolic link at `path` is refused ("a symbolic link"), never
// followed.
Result<std::string, FileError> read_own_file(const std::filesystem::path& path, std::uint64_t limit);
// The one way the program writes such a file: the bytes go to a new file
// beside `path` under a name no other process chose (`save_temp_path`),
// created without opening anything already there, flushed to the disk and
// renamed over `path`. What stands at `path` is never opened: a regular
// file or a symbolic link is replaced (the file a link names stays as it
// was); a folder, a pipe, a device or a socket is left in place and the
// write refused (NotRegular).
Result<void, FileError> write_own_file(const std::filesystem::path& path, std::string_view bytes);
// The same through the temporary name `temp` (from `save_temp_path`), for a
// caller that notes it before writing.
Result<void, FileError> write_own_file_via(const std::filesystem::path& path,
                                           const std::filesystem::path& temp, std::string_view bytes);

// Tells whether the bytes of a file are all of a record the caller keeps
// (nothing but lines of the form it writes).
using OwnBytesJudge = bool (*)(std::string_view bytes);
// A record of the program's is never longer than what it keeps and one
// line it adds; a longer file is none of its records.
inline constexpr std::uint64_t kOwnRecordLineBound = std::uint64_t{1} << 16;

// Adds `bytes` at the end of a record the program keeps at a path the user
// names (the missed translations), writing only a file it can show is that
// record. The folder above `path` is opened as named and held, and every
// step is taken in it. What stands at the last name is read, at most `keep`
// and `kOwnRecordLineBound` bytes, and judged: nothing at all, or a regular
// file `is_own` takes, whole; anything else is left as it was and the
// append refused (NotOwn, or NotRegular for a link, a folder, a pipe or a
// device, which is never opened; TooLarge). What the file held (its last
// `keep` bytes at most, from the start of a line; nothing when the file has
// another name too, whose file stays as it was) and `bytes` go to a new
// file, which takes the name by exchanging names with the file judged: a
// file put at the name since is never written over (it is given its name
// back, and the append refused, NotOwn).
Result<void, FileError> append_own_file(const std::filesystem::path& path, std::string_view bytes,
                                        std::uint64_t keep, OwnBytesJudge is_own);

// The one test of a free name: true only when nothing at all stands at
// `path`, looked at without following a link (a link that leads nowhere
// stands there too), and the folder above can be searched.
bool name_is_free(const std::filesystem::path& path);
// The one way to make a file at a name found free: created with O_CREAT |
// O_EXCL | O_NOFOLLOW, so whatever stands there by now (a dangling link
// included) is never opened and the write is refused (Taken); the bytes are
// flushed to the disk, and a file this call made is removed again when the
// write fails.
Result<void, FileError> write_new_file(const std::filesystem::path& path, std::string_view bytes);

// Renames `from` to `to` only while nothing stands at `to`: what is there
// (a link that leads nowhere included) is never replaced, and the rename is
// refused (Taken).
Result<void, FileError> rename_to_free_name(const std::filesystem::path& from,
                                            const std::filesystem::path& to);

// The file a save to `path` replaces: `path` itself, or the end of its chain
// of symbolic links; refused when that is anything but a regular file or
// nothing, or when `path` holds a NUL byte.
Result<std::filesystem::path, FileError> save_target(const std::filesystem::path& path);

// Temporary files for saving `target`: "{name}.part-{process}-{token}-{n}"
// in its folder, so the next save can tell its own leftovers from a save in
// progress in another running process.
std::filesystem::path save_temp_path(const std::filesystem::path& target);
// The process a temporary file belongs to: its number and the token drawn
// once per process.
struct SaveOwner {
  std::uint64_t process = 0;
  std::uint64_t token = 0;
  bool operator==(const SaveOwner&) const = default;
};
SaveOwner this_save_owner();
// True when that process no longer runs (an earlier process of the same
// number counts as gone; this one does not).
bool save_owner_gone(const SaveOwner& owner);
// The owner a name "{name}.part-{process}-{token}-{n}" carries; none for
// any other name (a process number of 0 or above 2^31-1 included).
std::optional<SaveOwner> save_temp_owner(const std::filesystem::path& temp);
// Removes the one file `temp` names, a leftover of a save: only when the
// path is absolute, holds no "." or "..", and reaches a regular file through
// no symbolic link. False when there is no such file in its folder; an
// error says why anything else was left (Missing: the folder is absent).
Result<bool, FileError> remove_save_leftover(const std::filesystem::path& temp);

}  // namespace pm::platform
