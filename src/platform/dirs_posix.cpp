#ifndef _WIN32
#include <cstdlib>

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

std::filesystem::path temp_dir() {
  for (const char* name : {"TMPDIR", "TEMP", "TMP"})
    if (auto d = env_dir(name)) return *d;
  return "/tmp";
}

}  // namespace pm::platform
#endif
