#include "app/settings/settings_store.h"

#include <algorithm>
#include <system_error>

#include "app/settings/settings_json.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "platform/regular_file.h"
#include "ui/i18n/translate.h"

namespace pm {

namespace fs = std::filesystem;

bool settings_are_ours(std::string_view bytes, std::span<const std::string> keys) {
  const auto held = settings::top_level_keys(bytes);
  if (!held) return false;
  if (std::find(held->begin(), held->end(), kOwnSettingsKey) != held->end()) return true;
  // Written before the program's key: nothing but its settings.
  return std::all_of(held->begin(), held->end(), [&](const std::string& k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
  });
}

std::shared_ptr<SettingsFolder> settings_folder(const fs::path& dir) {
  auto folder = std::make_shared<SettingsFolder>();
  folder->path = dir;
  return folder;
}

namespace {

// The file's folder, opened once: none while it is missing (and `make` does
// not ask it) or when it cannot be opened (`fault` says why).
const platform::SharedFolder& held_folder(const SettingsFile& file, bool make) {
  if (!file.folder) file.folder = settings_folder(file.path.parent_path());
  SettingsFolder& folder = *file.folder;
  if (!folder.held && (!folder.fault || make)) {
    auto opened = platform::open_kept_folder(folder.path, make);
    if (opened) {
      folder.held = std::move(opened->folder);
      folder.linked = opened->linked;
      folder.fault.reset();
    } else if (make || opened.error().fault != platform::FileFault::Missing) {
      folder.fault = opened.error().message;
    }
  }
  return folder.held;
}

// Where the file is: in the folder, or where a link at its name leads; and
// whether a link leads there, so that the file must show it is the
// program's.
struct Place {
  platform::FolderName at;
  bool needs_proof = false;
};
Result<Place> place_of(const SettingsFile& file, const platform::SharedFolder& folder) {
  const std::string name = utf8_from_path(file.path.filename());
  if (folder->look(name).kind != platform::Folder::Kind::Link)
    return Place{platform::FolderName{folder, name}, file.folder->linked};
  auto followed = platform::follow_link(folder, name);
  if (!followed) return Err(followed.error().message);
  return Place{std::move(*followed), true};
}

}  // namespace

std::optional<std::string> read_settings_bytes(SettingsFile& file) {
  const platform::SharedFolder& folder = held_folder(file, false);
  if (!folder) {
    // A folder that cannot be searched hides a file that may be there.
    if (file.folder->fault) file.foreign = true;
    return std::nullopt;
  }
  auto place = place_of(file, folder);
  if (!place) {
    file.foreign = true;
    return std::nullopt;
  }
  const platform::Folder& dir = *place->at.folder;
  if (dir.look(place->at.name).kind == platform::Folder::Kind::None) return std::nullopt;
  // A folder, a pipe, a device (a link to /dev/zero) or a file over the
  // bound is never read: start-up must neither stop nor wait on it.
  auto bytes = dir.read_own(place->at.name, platform::kSmallFileLimit);
  if (!bytes) {
    if (bytes.error().fault != platform::FileFault::Missing) file.foreign = true;
    return std::nullopt;
  }
  // Where a link leads, another program's file, or a text of the user's,
  // is not read as ours.
  if (place->needs_proof && !settings_are_ours(*bytes, file.keys)) {
    file.foreign = true;
    return std::nullopt;
  }
  return std::move(*bytes);
}

std::string kept_copy_name(const platform::Folder& folder, std::string_view name) {
  const std::string first = cat(name, ".unreadable");
  // A name taken by anything, a link that leads nowhere too, is not reused.
  if (folder.look(first).kind == platform::Folder::Kind::None) return first;
  for (int n = 2;; ++n) {
    std::string next = cat(first, "-", n);
    if (folder.look(next).kind == platform::Folder::Kind::None) return next;
  }
}

std::string unreadable_settings_notice(const SettingsFile& file, bool french) {
  const std::string name = utf8_from_path(file.path.filename());
  if (file.foreign) {
    const std::string names[] = {name};
    return localize_format(
        french,
        "{} is no file settings can be kept in, so its settings are the defaults and are not "
        "kept at exit; it is left in place",
        names);
  }
  if (!file.unreadable) return {};
  const platform::SharedFolder& folder = held_folder(file, false);
  auto place = folder ? place_of(file, folder) : Result<Place>(Err(std::string("no folder")));
  const std::string names[] = {
      name, place ? kept_copy_name(*place->at.folder, place->at.name) : cat(name, ".unreadable")};
  return localize_format(
      french, "{} could not be read, so its settings are the defaults; at exit it is kept as {}", names);
}

std::string own_settings_text(std::string_view bytes, std::string_view name) {
  const std::size_t open = bytes.find_first_not_of(" \t\r\n");
  if (open == std::string_view::npos || bytes[open] != '{')
    panic("settings: a settings file's text is a JSON object");
  json::JsonWriter key(json::JsonWriter::Style::Compact);
  key.string(kOwnSettingsKey);
  json::JsonWriter value(json::JsonWriter::Style::Compact);
  value.string(name);
  const std::string member = cat(key.text(), ": ", value.text());
  const std::size_t after = bytes.find_first_not_of(" \t\r\n", open + 1);
  std::string out(bytes.substr(0, open + 1));
  if (after != std::string_view::npos && bytes[after] == '}') {
    out += cat("\n  ", member, "\n");
    out += bytes.substr(after);
  } else {
    // The writers' own style: a member a line, or all on one line.
    out += open + 1 < bytes.size() && bytes[open + 1] == '\n' ? cat("\n  ", member, ",") : cat(member, ",");
    out += bytes.substr(open + 1);
  }
  return out;
}

Result<void> store_settings(const SettingsFile& file, std::string_view bytes) {
  const platform::SharedFolder& folder = held_folder(file, true);
  if (!folder) return Err(cat(utf8_from_path(file.folder->path), ": ", file.folder->fault.value_or("")));
  // The settings file itself, or the one a link at its name leads to
  // (settings kept in another folder), as a save writes a document. A
  // folder, a pipe or a device is none of the program's: it stays where it
  // is, under its name, and the settings are not written.
  auto place = place_of(file, folder);
  if (!place)
    return Err(cat(utf8_from_path(file.path), ": left in place (", place.error().message,
                   "); the settings were not kept"));
  const platform::Folder& dir = *place->at.folder;
  const std::string& name = place->at.name;
  const fs::path target = dir.path_of(name);
  // Asked now, not taken from the start: the file may have been put there
  // since. Only a file the program wrote is replaced or set aside.
  if (dir.look(name).kind != platform::Folder::Kind::None) {
    auto held = dir.read_own(name, platform::kSmallFileLimit);
    if (!held && held.error().fault != platform::FileFault::Missing)
      return Err(cat(utf8_from_path(file.path), ": left in place (", held.error().message,
                     "); the settings were not kept"));
    if (held && place->needs_proof && !settings_are_ours(*held, file.keys))
      return Err(cat(
          utf8_from_path(file.path), ": left in place (",
          target == file.path ? std::string("it") : cat("it leads to ", utf8_from_path(target), ", which"),
          " holds no settings of the program's); the settings were not kept"));
    // Set aside by renaming, to a name nothing stands at when it is taken:
    // a huge file need not be copied.
    if (held && file.unreadable) {
      for (int tries = 0;; ++tries) {
        auto kept = dir.rename_to_free_name(name, kept_copy_name(dir, name));
        if (kept) break;
        if (kept.error().fault != platform::FileFault::Taken || tries == 100)
          return Err(cat("kept the unreadable ", utf8_from_path(target), ": ", kept.error().message));
      }
    }
  }
  // Through a new file of a name no one else chose, renamed over the file:
  // nothing at any name beside it is written through.
  const std::string own = own_settings_text(bytes, utf8_from_path(file.path.filename()));
  if (auto written = dir.write_own(name, own); !written)
    return Err(cat(utf8_from_path(target), ": ", written.error().message));
  return {};
}

}  // namespace pm
