#pragma once
// Writing a whole file and forcing it to the disk before it is used, so
// that a later rename over an older file never exposes contents that exist
// only in memory.

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace pm::platform {

// Creates `file` new (it fails when anything is at that name, a link
// included: nothing there is opened), writes all bytes and flushes them to
// the disk. `progress`, when given, is called with the byte count after each
// chunk (tests use it to stop a writer halfway). `made`, when given, tells
// whether the file was created (and so is this call's to remove on failure).
std::error_code write_file_synced(const std::filesystem::path& file, std::string_view bytes,
                                  void (*progress)(std::size_t written) = nullptr, bool* made = nullptr);

#ifndef _WIN32
// The same for `name` in the folder open as `folder` (a descriptor).
std::error_code write_file_synced_at(int folder, const std::filesystem::path& name, std::string_view bytes,
                                     bool* made = nullptr);
#endif

// Flushes the folder's own entries (a rename inside it) where the system
// allows it; failures only lose that guarantee and are ignored.
void sync_folder(const std::filesystem::path& folder);

}  // namespace pm::platform
