#include "app/settings/settings_store.h"

#include <system_error>

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/regular_file.h"
#include "ui/i18n/translate.h"

namespace pm {

namespace fs = std::filesystem;

std::optional<std::string> read_settings_bytes(SettingsFile& file) {
  // A folder, a pipe, a device (a link to /dev/zero) or a file over the
  // bound is never read: start-up must neither stop nor wait on it.
  auto bytes = platform::read_regular_file(file.path, platform::kSmallFileLimit);
  if (!bytes) {
    // A folder that cannot be searched hides a file that may be there.
    if (bytes.error().fault != platform::FileFault::Missing) file.unreadable = true;
    return std::nullopt;
  }
  return std::move(*bytes);
}

fs::path kept_copy_path(const fs::path& file) {
  const fs::path first = file.parent_path() / path_from_utf8(utf8_from_path(file.filename()) + ".unreadable");
  // A name taken by anything, a link that leads nowhere too, is not reused.
  auto taken = [](const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
  };
  if (!taken(first)) return first;
  for (int n = 2;; ++n) {
    fs::path p = first;
    p += path_from_utf8(cat("-", n));
    if (!taken(p)) return p;
  }
}

std::string unreadable_settings_notice(const SettingsFile& file, bool french) {
  if (!file.unreadable) return {};
  const std::string name = utf8_from_path(file.path.filename());
  auto target = platform::save_target(file.path);
  // What a link leads to that holds no settings is the user's file, not
  // one the program may set aside or write over.
  if (!target || *target != file.path) {
    const std::string names[] = {name};
    return localize_format(
        french,
        "{} is no file settings can be kept in, so its settings are the defaults and are not "
        "kept at exit; it is left in place",
        names);
  }
  const std::string names[] = {name, utf8_from_path(kept_copy_path(*target).filename())};
  return localize_format(
      french, "{} could not be read, so its settings are the defaults; at exit it is kept as {}", names);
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
  if (file.unreadable && *target != file.path)
    return Err(cat(utf8_from_path(file.path), ": left in place (it leads to ", utf8_from_path(*target),
                   ", which holds no settings); the settings were not kept"));
  // Set aside by renaming: a huge file need not be copied.
  if (file.unreadable && fs::exists(fs::symlink_status(*target, ec))) {
    const fs::path keep = kept_copy_path(*target);
    fs::rename(*target, keep, ec);
    if (ec) return Err(cat("kept the unreadable ", utf8_from_path(*target), ": ", ec.message()));
  }
  // Through a new file of a name no one else chose, renamed over the file:
  // nothing at any name beside it is written through.
  if (auto written = platform::write_own_file(*target, bytes); !written)
    return Err(cat(utf8_from_path(*target), ": ", written.error().message));
  return {};
}

}  // namespace pm
