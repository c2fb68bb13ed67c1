#pragma once
// Loading the settings files at start-up and storing them at exit. The
// settings folder is opened once (a link there followed: the user may keep
// it elsewhere) and held: every file is read, judged, written and renamed
// in what was opened, so a link put at its name since changes nothing. A
// file reached through no link (neither at the folder's name nor at its
// own) is the program's, read as the settings rules say: a key the record
// does not know is skipped. Where a link leads elsewhere the folder may be
// anyone's: there a file is the program's only when it begins with the
// program's own key (`kOwnSettingsKey`), or when every key it holds is one
// of its settings (a file written before that key). Any other file, or
// anything that is no file (a folder, a pipe, a file over 16 MiB), is left
// as it is: its settings are not read, the window says so, and exit neither
// writes over it nor moves it. A file of the program's that cannot be read
// is set aside under another name before exit replaces it. A settings file
// that is itself a link is written where the link leads, the link left as
// it is.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/private_dir.h"

namespace pm {

// The member every settings file the program writes begins with, the
// file's name its value: no other program writes it.
inline constexpr std::string_view kOwnSettingsKey = "kestrovaDiveRididerSettings";

// The settings folder, opened once for all its files: at start-up when it
// is there, else at exit, when it is made.
struct SettingsFolder {
  std::filesystem::path path;
  platform::SharedFolder held;
  bool linked = false;               // its name was a link: it may hold anyone's files
  std::optional<std::string> fault;  // why it could not be opened (not for a missing one)
};
std::shared_ptr<SettingsFolder> settings_folder(const std::filesystem::path& dir);

// One settings file as start-up found it.
struct SettingsFile {
  std::filesystem::path path;
  // The keys its settings are kept under (from the record mapping): a file
  // written before the program's own key holds only these.
  std::vector<std::string> keys;
  bool unreadable = false;  // the program's, but it could not be read or was refused
  bool foreign = false;     // something the program cannot show it wrote: left as it is
  // Shared by the files of one folder; the folder of `path` when none
  // (then set at the first use).
  mutable std::shared_ptr<SettingsFolder> folder = nullptr;
};

// Whether `bytes` show they are a settings file the program wrote, for a
// file a link leads to: a JSON object holding `kOwnSettingsKey`, or one
// whose every key is one of `keys` (an empty object too), as files written
// before that key are.
bool settings_are_ours(std::string_view bytes, std::span<const std::string> keys);

// The file's bytes when they are the program's; none when it is missing,
// cannot be read or is someone else's (the latter two mark it foreign).
// Opens the file's folder when it is not open yet.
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

// Where an unreadable file `name` of `folder` is kept: "{name}.unreadable",
// or with "-2", "-3"... added when earlier copies are there.
std::string kept_copy_name(const platform::Folder& folder, std::string_view name);

// What the window says at start-up of a file that could not be read or is
// not the program's, in French or English: that its settings are the
// defaults and the name exit keeps it under, or that it is left in place.
// Empty for a file that was read or is missing.
std::string unreadable_settings_notice(const SettingsFile& file, bool french);

// `bytes` (a JSON object, as the settings writers give it) with
// `kOwnSettingsKey` as its first member, `name` its value.
std::string own_settings_text(std::string_view bytes, std::string_view name);

// Writes the file whole with the program's key (`own_settings_text`), or
// the file a link at its name leads to, in the folder held (made and
// opened now when start-up found none; a new file takes the old one's
// place in one step). What stands there is asked again first: a folder, a
// pipe or a device, or behind a link a file the program cannot show it
// wrote, is left as it is and nothing is written. A file of the program's
// marked unreadable is first renamed aside, to a free name; when that
// cannot be done nothing is written.
Result<void> store_settings(const SettingsFile& file, std::string_view bytes);

}  // namespace pm
