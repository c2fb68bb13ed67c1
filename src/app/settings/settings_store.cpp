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

std::optional<std::string> read_settings_bytes(SettingsFile& file) {
  // A folder, a pipe, a device (a link to /dev/zero) or a file over the
  // bound is never read: start-up must neither stop nor wait on it.
  auto bytes = platform::read_regular_file(file.path, platform::kSmallFileLimit);
  if (!bytes) {
    // A folder that cannot be searched hides a file that may be there.
    if (bytes.error().fault != platform::FileFault::Missing) file.foreign = true;
    return std::nullopt;
  }
  // Another program's file, or a text of the user's, is not read as ours.
  if (!settings_are_ours(*bytes, file.keys)) {
    file.foreign = true;
    return std::nullopt;
  }
  return std::move(*bytes);
}

fs::path kept_copy_path(const fs::path& file) {
  const fs::path first = file.parent_path() / path_from_utf8(utf8_from_path(file.filename()) + ".unreadable");
  // A name taken by anything, a link that leads nowhere too, is not reused.
  if (platform::name_is_free(first)) return first;
  for (int n = 2;; ++n) {
    fs::path p = first;
    p += path_from_utf8(cat("-", n));
    if (platform::name_is_free(p)) return p;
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
  auto target = platform::save_target(file.path);
  const std::string names[] = {name, utf8_from_path(kept_copy_path(target ? *target : file.path).filename())};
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
  std::error_code ec;
  const fs::path folder = file.path.parent_path();
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) return Err(cat(utf8_from_path(folder), ": ", ec.message()));
  }
  // The settings file itself, or the one a link at its name leads to
  // (settings kept in another folder), as a save writes a document. A
  // folder, a pipe or a device is none of the program's: it stays where it
  // is, under its name, and the settings are not written.
  auto target = platform::save_target(file.path);
  if (!target)
    return Err(cat(utf8_from_path(file.path), ": left in place (", target.error().message,
                   "); the settings were not kept"));
  // Asked now, not taken from the start: the file may have been put there
  // since. Only a file the program wrote is replaced or set aside.
  if (!platform::name_is_free(*target)) {
    auto held = platform::read_regular_file(*target, platform::kSmallFileLimit);
    if (!held)
      return Err(cat(utf8_from_path(file.path), ": left in place (", held.error().message,
                     "); the settings were not kept"));
    if (!settings_are_ours(*held, file.keys))
      return Err(cat(
          utf8_from_path(file.path), ": left in place (",
          *target == file.path ? std::string("it") : cat("it leads to ", utf8_from_path(*target), ", which"),
          " holds no settings of the program's); the settings were not kept"));
    // Set aside by renaming: a huge file need not be copied.
    if (file.unreadable) {
      const fs::path keep = kept_copy_path(*target);
      if (auto kept = platform::rename_to_free_name(*target, keep); !kept)
        return Err(cat("kept the unreadable ", utf8_from_path(*target), ": ", kept.error().message));
    }
  }
  // Through a new file of a name no one else chose, renamed over the file:
  // nothing at any name beside it is written through.
  const std::string own = own_settings_text(bytes, utf8_from_path(file.path.filename()));
  if (auto written = platform::write_own_file(*target, own); !written)
    return Err(cat(utf8_from_path(*target), ": ", written.error().message));
  return {};
}

}  // namespace pm
