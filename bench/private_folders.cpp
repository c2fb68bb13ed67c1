// Every benchmark program, and every program it starts, runs with empty
// settings, state and data folders of its own: recovery documents, settings
// and libraries left in the user's folders would otherwise be read at each
// start and counted in the figures. PM_BENCH_USER_FOLDERS=1 keeps the
// user's own.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct PrivateFolders {
  std::filesystem::path root;
  PrivateFolders() {
    if (const char* keep = std::getenv("PM_BENCH_USER_FOLDERS"); keep && *keep) return;
    // A benchmark started by another one keeps its parent's folders.
    if (const char* parent = std::getenv("PM_BENCH_PRIVATE_FOLDERS"); parent && *parent) return;
    std::error_code ec;
    root = std::filesystem::temp_directory_path(ec) / ("pm_bench_home_" + std::to_string(::getpid()));
    if (ec || !std::filesystem::create_directories(root / "config", ec) || ec) {
      std::fprintf(stderr, "benchmark: no private folders (%s); using the user's own\n",
                   ec.message().c_str());
      root.clear();
      return;
    }
    const struct {
      const char* variable;
      const char* folder;
    } folders[] = {{"HOME", ""},
                   {"APPDATA", ""},
                   {"XDG_CONFIG_HOME", "config"},
                   {"XDG_STATE_HOME", "state"},
                   {"XDG_DATA_HOME", "data"},
                   {"XDG_CACHE_HOME", "cache"}};
    for (const auto& f : folders) {
      const std::filesystem::path p = root / f.folder;
      std::filesystem::create_directories(p, ec);
      ::setenv(f.variable, p.c_str(), 1);
    }
    ::setenv("PM_BENCH_PRIVATE_FOLDERS", root.c_str(), 1);
  }
  ~PrivateFolders() {
    if (root.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  PrivateFolders(const PrivateFolders&) = delete;
  PrivateFolders& operator=(const PrivateFolders&) = delete;
};

// Before main, so that every benchmark's statics see the folders.
const PrivateFolders private_folders;

}  // namespace
