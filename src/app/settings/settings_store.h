#pragma once
// Loading the settings files at start-up and storing them at exit. Every
// settings file the program writes carries a key of its own
// (`kOwnSettingsKey`), which is how it tells its files from anyone else's:
// a file written before that key counts as the program's only when every
// key it holds is one of its settings. Any other file at a settings name,
// or behind a link there (another program's JSON, a text of the user's, a
// folder, a pipe, a file over 16 MiB), is left as it is: its settings are
// not read, the window says so, and exit neither writes over it nor moves
// it. A file of the program's that cannot be read is set aside under
// another name before exit replaces it. A settings file kept elsewhere
// through a symbolic link (at its name or at the settings folder) is
// written where the link leads, the link left as it is.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace pm {

// The member every settings file the program writes begins with, the
// file's name its value: no other program writes it.
inline constexpr std::string_view kOwnSettingsKey = "kestrovaDiveRididerSettings";

// One settings file as start-up found it.
struct SettingsFile {
  std::filesystem::path path;
  // The keys its settings are kept under (from the record mapping): a file
  // written before the program's own key holds only these.
  std::vector<std::string> keys;
  bool unreadable = false;  // the program's, but it could not be read or was refused
  bool foreign = false;     // something the program cannot show it wrote: left as it is
};

// Whether `bytes` are a settings file the program wrote: a JSON object
// holding `kOwnSettingsKey`, or one whose every key is one of `keys` (an
// empty object too), as files written before that key are.
bool settings_are_ours(std::string_view bytes, std::span<const std::string> keys);

// The file's bytes when they are the program's; none when it is missing,
// cannot be read or is someone else's (the latter two mark it foreign).
std::optional<std::string> read_settings_bytes(SettingsFile& file);

// Reads the file with a record's reader; none when it is missing, not the
// program's, or the reader refuses it (which marks it unreadable).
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

// What the window says at start-up of a file that could not be read or is
// not the program's, in French or English: that its settings are the
// defaults and the name exit keeps it under, or that it is left in place.
// Empty for a file that was read or is missing.
std::string unreadable_settings_notice(const SettingsFile& file, bool french);

// `bytes` (a JSON object, as the settings writers give it) with
// `kOwnSettingsKey` as its first member, `name` its value.
std::string own_settings_text(std::string_view bytes, std::string_view name);

// Writes the file whole with the program's key (`own_settings_text`), or
// the file a link at its name leads to (the folder is created as needed; a
// new file takes the old one's place in one step). What stands there is
// asked again first: a file the program cannot show it wrote, a folder, a
// pipe or a device is left as it is and nothing is written. A file of the
// program's marked unreadable is first renamed aside; when that cannot be
// done nothing is written.
Result<void> store_settings(const SettingsFile& file, std::string_view bytes);

}  // namespace pm
