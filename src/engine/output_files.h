#pragma once
// File writing shared by the output commands: errors read "{path}: {OS error
// text}", and a file is replaced only once its new contents are complete.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/result.h"
#include "engine/command_error.h"

namespace pm {

CommandError file_error(const std::filesystem::path& path, const std::error_code& ec);
CommandError file_error(const std::filesystem::path& path, std::string_view what);

// Writes a temporary file beside `path` and renames it over `path`, so a
// failure leaves any earlier file as it was. A symbolic link is followed
// (the file it names is replaced in that file's folder); a path naming
// anything but a regular file or nothing, or holding a NUL byte, is refused.
// Temporary files an interrupted save of the same file left are removed.
Result<void, CommandError> write_file_replacing(const std::filesystem::path& path, std::string_view bytes);
Result<void, CommandError> write_file_replacing(const std::filesystem::path& path,
                                                std::span<const std::uint8_t> bytes);
// The same through a temporary file of the caller's choosing (it must lie in
// the target's folder for the rename to be atomic). The temporary file is
// flushed to the disk before the rename.
Result<void, CommandError> write_file_via(const std::filesystem::path& path,
                                          const std::filesystem::path& temp, std::string_view bytes);
// Several files replaced together: every one is written to its temporary
// file first, and only then are they all renamed over their targets, so a
// failure while writing leaves every target as it was. A target named
// twice takes the later bytes.
Result<void, CommandError> write_files_replacing(
    const std::vector<std::pair<std::filesystem::path, std::string>>& files);
// Called with the byte count after each chunk written; lets a test stop a
// writer halfway. Null (the default) for none.
void set_write_progress_hook(void (*hook)(std::size_t written));
// A regular file of at most 2 GiB; a folder, a pipe, a device or a link to
// one is refused without being opened.
Result<std::string, CommandError> read_whole_file(const std::filesystem::path& path);

// A name for a file inside a folder made from a name of unknown origin: the
// last path component, without control characters; `fallback` when nothing
// is left or the name is "." or "..".
std::string safe_file_name(std::string_view name, std::string_view fallback);

}  // namespace pm
