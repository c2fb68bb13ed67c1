#pragma once
// Loading the settings files at start-up and storing them at exit. A file
// that exists but cannot be read (or is no regular file, or is over 16 MiB)
// is ignored at start-up, and the window says so; before the exit replaces
// it, a regular file is set aside under another name, so what the user had
// is not lost, and a folder, a pipe or a device is left where it is and the
// settings are not kept. A settings file kept elsewhere through a symbolic
// link is written there, the link left as it is.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pm {

// One settings file as start-up found it.
struct SettingsFile {
  std::filesystem::path path;
  bool unreadable = false;  // it existed but could not be read or was refused
};

// The file's bytes; none when it is missing or cannot be read (the latter
// marks it unreadable).
std::optional<std::string> read_settings_bytes(SettingsFile& file);

// Reads the file with a record's reader; none when it is missing or the
// reader refuses it (which marks it unreadable).
template <class R, class Reader>
std::optional<R> load_settings(SettingsFile& file, Reader read) {
  auto bytes = read_settings_bytes(file);
  if (!bytes) return std::nullopt;
  auto r = read(std::string_view(*bytes));
  if (!r) {
    file.unreadable = true;
    return std::nullopt;
  }
  return std::move(*r);
}

// Where an unreadable file is kept: "{name}.unreadable", or with
// "-2", "-3"... added when earlier copies are there.
std::filesystem::path kept_copy_path(const std::filesystem::path& file);

// What the window says at start-up of a file that could not be read, in
// French or English: that its settings are the defaults and the name exit
// keeps it under, or that it is left in place. Empty for a file that was
// read or is missing.
std::string unreadable_settings_notice(const SettingsFile& file, bool french);

// Writes the file whole, or the file a link at its name leads to (the
// folder is created as needed; a new file takes the old one's place in one
// step). An unreadable file is first renamed aside; when that cannot be
// done, or what stands there is no regular file, it is left as it is and
// nothing is written.
Result<void> store_settings(const SettingsFile& file, std::string_view bytes);

}  // namespace pm
