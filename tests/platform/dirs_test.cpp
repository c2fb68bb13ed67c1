#include "platform/dirs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace pm::platform {
namespace {

// Sets environment variables for one test and restores them afterwards.
class EnvGuard {
 public:
  EnvGuard(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (auto [k, v] : vars) {
      const char* old = std::getenv(k);
      saved_.push_back({k, old ? std::optional<std::string>(old) : std::nullopt});
      if (v)
        setenv(k, v, 1);
      else
        unsetenv(k);
    }
  }
  ~EnvGuard() {
    for (auto& [k, v] : saved_) {
      if (v)
        setenv(k.c_str(), v->c_str(), 1);
      else
        unsetenv(k.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Dirs, AppDataWinsThenXdgThenHome) {
  {
    EnvGuard g{{"APPDATA", "/appdata"}, {"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/home/u"}};
    EXPECT_EQ(app_data_dir(), std::filesystem::path("/appdata"));
    EXPECT_EQ(app_state_dir(), std::filesystem::path("/appdata"));
  }
  {
    EnvGuard g{{"APPDATA", nullptr},
               {"XDG_CONFIG_HOME", "/xdg"},
               {"XDG_STATE_HOME", nullptr},
               // clang-format off
               {"HOME", "/home/u"}};
    // clang-format on
    EXPECT_EQ(app_data_dir(), std::filesystem::path("/xdg"));
    EXPECT_EQ(app_state_dir(), std::filesystem::path("/home/u/.local/state"));
  }
  {
    EnvGuard g{{"APPDATA", nullptr},
               {"XDG_CONFIG_HOME", nullptr},
               {"XDG_STATE_HOME", nullptr},
               // clang-format off
               {"HOME", nullptr}};
    // clang-format on
    EXPECT_EQ(app_data_dir(), std::nullopt);
    EXPECT_EQ(app_state_dir(), std::nullopt);
  }
}

// The documents folder as xdg-user-dir finds it: the user-dirs.dirs entry
// ($HOME expanded), else the environment, else $HOME; a folder that does not
// exist falls back to $HOME.
TEST(Dirs, DocumentsFolderFollowsUserDirs) {
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / ("pm_documents_dir_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / ".config");
  fs::create_directories(home / "Mes documents");
  fs::create_directories(home / "Docs");
  const auto user_dirs = [&](const std::string& text) {
    std::ofstream(home / ".config/user-dirs.dirs") << text;
  };
  const std::string h = home.string();
  {
    EnvGuard g{{"HOME", h.c_str()}, {"XDG_CONFIG_HOME", nullptr}, {"XDG_DOCUMENTS_DIR", nullptr}};
    EXPECT_EQ(documents_dir(), home);  // no file, no variable
    user_dirs(
        "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
    EXPECT_EQ(documents_dir(), home / "Mes documents");
    user_dirs("XDG_DOCUMENTS_DIR=\"" + h + "/Docs\"\n");
    EXPECT_EQ(documents_dir(), home / "Docs");
    user_dirs("XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n");
    EXPECT_EQ(documents_dir(), home);
  }
  {
    const std::string docs = h + "/Docs";
    EnvGuard g{{"HOME", h.c_str()}, {"XDG_CONFIG_HOME", "/nonexistent"}, {"XDG_DOCUMENTS_DIR", docs.c_str()}};
    EXPECT_EQ(documents_dir(), home / "Docs");
  }
  {
    EnvGuard g{{"HOME", nullptr}, {"XDG_CONFIG_HOME", nullptr}, {"XDG_DOCUMENTS_DIR", nullptr}};
    EXPECT_EQ(documents_dir(), std::nullopt);
  }
  fs::remove_all(home);
}

// The font folders of Linux desktops, the user's where HOME or XDG_DATA_HOME
// names an absolute folder; the Windows variables play no part.
TEST(Dirs, FontFoldersAreLinuxsOwn) {
  using Paths = std::vector<std::filesystem::path>;
  const Paths system = {"/usr/share/fonts", "/usr/local/share/fonts"};
  auto with = [&](Paths more) {
    Paths all = system;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  struct Case {
    const char* home;
    const char* data;
    Paths want;
  };
  const Case cases[] = {
      {"/home/u", nullptr, with({"/home/u/.fonts", "/home/u/.local/share/fonts"})},
      {"/home/u", "/xdg", with({"/home/u/.fonts", "/xdg/fonts"})},
      {"/home/u", "data", with({"/home/u/.fonts", "/home/u/.local/share/fonts"})},
      {nullptr, "/xdg", with({"/xdg/fonts"})},
      {"", "", system},
      {"home", nullptr, system},
  };
  for (const Case& c : cases) {
    EnvGuard g{
        {"HOME", c.home}, {"XDG_DATA_HOME", c.data}, {"WINDIR", "C:\\Windows"}, {"LOCALAPPDATA", "/l"}};
    EXPECT_EQ(font_dirs(), c.want) << (c.home ? c.home : "-") << " " << (c.data ? c.data : "-");
  }
}

TEST(Dirs, TempDir) {
  EnvGuard g{{"TMPDIR", "/some/tmp"}};
  EXPECT_EQ(temp_dir(), std::filesystem::path("/some/tmp"));
}

}  // namespace
}  // namespace pm::platform
