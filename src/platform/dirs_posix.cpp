#ifndef _WIN32
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/utf8.h"
#include "platform/dirs.h"

namespace pm::platform {

std::optional<std::string> env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return utf8::sanitize(v);
}

namespace {
// An unset or empty variable counts as absent, as the XDG rules say.
std::optional<std::filesystem::path> env_dir(std::string_view name) {
  auto v = env(name);
  if (!v || v->empty()) return std::nullopt;
  return path_from_utf8(*v);
}

std::optional<std::filesystem::path> xdg_or_home(std::string_view xdg, std::string_view home_rel) {
  if (auto appdata = env_dir("APPDATA")) return appdata;
  if (auto d = env_dir(xdg)) return d;
  if (auto home = env_dir("HOME")) return *home / path_from_utf8(home_rel);
  return std::nullopt;
}
}  // namespace

std::optional<std::filesystem::path> app_data_dir() { return xdg_or_home("XDG_CONFIG_HOME", ".config"); }

std::optional<std::filesystem::path> app_state_dir() { return xdg_or_home("XDG_STATE_HOME", ".local/state"); }

namespace {
// The value of `name` in a user-dirs.dirs file: lines NAME="value", where
// the value is "$HOME/rest" or an absolute path; none when absent or not of
// that form.
std::optional<std::filesystem::path> user_dirs_entry(const std::filesystem::path& file, std::string_view name,
                                                     const std::filesystem::path& home) {
  std::ifstream in(file);
  std::string line;
  std::optional<std::filesystem::path> found;
  while (std::getline(in, line)) {
    const std::string_view l(line);
    if (!l.starts_with(name) || l.substr(name.size()).substr(0, 2) != "=\"") continue;
    std::string_view value = l.substr(name.size() + 2);
    const std::size_t end = value.rfind('"');
    if (end == std::string_view::npos) continue;
    value = value.substr(0, end);
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      value.remove_prefix(5);
      while (value.starts_with('/')) value.remove_prefix(1);
      found = value.empty() ? home : home / path_from_utf8(value);
    } else if (value.starts_with('/')) {
      found = path_from_utf8(value);
    }
  }
  return found;
}
}  // namespace

std::optional<std::filesystem::path> documents_dir() {
  const std::optional<std::filesystem::path> home = env_dir("HOME");
  std::optional<std::filesystem::path> dir;
  if (home) {
    const std::filesystem::path config = env_dir("XDG_CONFIG_HOME").value_or(*home / ".config");
    dir = user_dirs_entry(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR", *home);
  }
  if (!dir) dir = env_dir("XDG_DOCUMENTS_DIR");
  std::error_code ec;
  if (dir && std::filesystem::is_directory(*dir, ec)) return dir;
  return home;
}

std::filesystem::path temp_dir() {
  for (const char* name : {"TMPDIR", "TEMP", "TMP"})
    if (auto d = env_dir(name)) return *d;
  return "/tmp";
}

std::vector<std::filesystem::path> font_dirs() {
  std::vector<std::filesystem::path> out = {"/usr/share/fonts", "/usr/local/share/fonts"};
  // A relative value is not a folder the XDG rules accept.
  auto absolute = [](std::optional<std::filesystem::path> d) {
    return d && d->is_absolute() ? d : std::nullopt;
  };
  const std::optional<std::filesystem::path> home = absolute(env_dir("HOME"));
  if (home) out.push_back(*home / ".fonts");
  if (auto data = absolute(env_dir("XDG_DATA_HOME")))
    out.push_back(*data / "fonts");
  else if (home)
    out.push_back(*home / ".local" / "share" / "fonts");
  return out;
}

}  // namespace pm::platform
#endif
