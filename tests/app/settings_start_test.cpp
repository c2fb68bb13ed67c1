// The settings files as the application reads them at start-up, with its
// window on SDL's offscreen driver: a key given twice costs no setting, and
// a file that cannot be read is named in the status line.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "engine/engine.h"
#include "ui/app_state.h"

namespace pm::app {
namespace {

namespace fs = std::filesystem;

class SettingsAtStart : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kestrova-settings-start-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    settings_ = dir_ / "config" / "Kestrova Dive Ridider";
    fs::create_directories(settings_);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    ::unsetenv("PRESSMERE_NO_PREFS");
  }
  void TearDown() override {
    app_.reset();
    window_.reset();
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_STATE_HOME");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void put(const char* name, std::string_view bytes) {
    std::ofstream(settings_ / name, std::ios::binary) << bytes;
  }
  bool start() {
    WindowOptions options;
    options.video_driver = "offscreen";
    auto w = AppWindow::open(options);
    if (!w) return false;
    window_ = std::move(*w);
    std::ostringstream err;
    app_ = Application::create(LaunchSettings{}, *window_, err);
    return true;
  }
  fs::path dir_, settings_;
  std::unique_ptr<AppWindow> window_;
  std::unique_ptr<Application> app_;
};

TEST_F(SettingsAtStart, ARepeatedKeyKeepsTheUsersOtherSettings) {
  put("prefs.json", R"({"polygonSides": 6, "favoriteFonts": ["Mine"], "polygonSides": 9})");
  put("ui.json", R"({"rulers": false, "language": "", "rulers": false})");
  if (!start()) GTEST_SKIP() << "no offscreen window on this machine";
  EXPECT_EQ(app_->engine().prefs.polygonSides, 9u);
  EXPECT_EQ(app_->engine().prefs.favoriteFonts, std::vector<std::string>{"Mine"});
  EXPECT_FALSE(app_->ui().state.rulers);
  EXPECT_EQ(app_->ui().status_message, "");
  app_->save_settings();
  EXPECT_FALSE(fs::exists(settings_ / "prefs.json.unreadable"));
  EXPECT_FALSE(fs::exists(settings_ / "ui.json.unreadable"));
}

TEST_F(SettingsAtStart, AFileThatCannotBeReadIsNamedAndKept) {
  put("prefs.json", R"({"polygonSides": "six"})");
  put("ui.json", R"({"language": ""})");  // English
  if (!start()) GTEST_SKIP() << "no offscreen window on this machine";
  EXPECT_EQ(app_->engine().prefs, prefs_default());
  EXPECT_EQ(app_->ui().status_message,
            "prefs.json could not be read, so its settings are the defaults; at exit it is kept as "
            "prefs.json.unreadable");
  app_->save_settings();
  std::ifstream kept(settings_ / "prefs.json.unreadable", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), R"({"polygonSides": "six"})");
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A settings folder kept through a link (dotfiles) is followed, and each
// file in it judged by what only the program writes: another program's
// ui.json and a text of the user's stay as they were, in place, after a
// start, a setting and a quit, and the start names both.
TEST_F(SettingsAtStart, AFolderOfTheUsersBehindTheSettingsLinkKeepsItsFiles) {
  const fs::path users = dir_ / "users-folder";
  fs::create_directories(users);
  const std::string theirs = R"({"window": {"width": 800}, "theme": "dark", "language": "fr"})";
  const std::string text = "font size = 12\nwrap = on\n";
  std::ofstream(users / "ui.json", std::ios::binary) << theirs;
  std::ofstream(users / "prefs.json", std::ios::binary) << text;
  fs::permissions(users / "prefs.json", fs::perms(0640), fs::perm_options::replace);
  fs::remove_all(settings_);
  fs::create_directory_symlink(users, settings_);
  if (!start()) GTEST_SKIP() << "no offscreen window on this machine";
  EXPECT_EQ(app_->engine().prefs, prefs_default());
  // In French: the interface's default language, as ui.json was not read.
  EXPECT_EQ(
      app_->ui().status_message,
      "prefs.json n'est pas un fichier o\u00f9 conserver des r\u00e9glages : ses r\u00e9glages sont donc "
      "ceux par d\u00e9faut et ne sont pas conserv\u00e9s \u00e0 la fermeture ; il est laiss\u00e9 en "
      "place\nui.json n'est pas un fichier o\u00f9 conserver des r\u00e9glages : ses r\u00e9glages sont "
      "donc ceux par d\u00e9faut et ne sont pas conserv\u00e9s \u00e0 la fermeture ; il est "
      "laiss\u00e9 en place");
  app_->engine().prefs.polygonSides = 9;
  app_->ui().state.rulers = !app_->ui().state.rulers;
  ::testing::internal::CaptureStderr();
  app_->save_settings();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("ui.json: left in place"), std::string::npos) << said;
  EXPECT_NE(said.find("prefs.json: left in place"), std::string::npos) << said;
  EXPECT_EQ(slurp(users / "ui.json"), theirs);
  EXPECT_EQ(slurp(users / "prefs.json"), text);
  EXPECT_EQ(fs::status(users / "prefs.json").permissions(), fs::perms(0640));
  EXPECT_EQ(std::distance(fs::directory_iterator(users), fs::directory_iterator()), 2);
  EXPECT_TRUE(fs::is_symlink(settings_));
}

// Settings of the program's kept elsewhere, through a linked folder and a
// link at a name, are read and written where the links lead; a link at
// ui.json to a user's JSON file that holds no settings is left with its
// file as they were.
TEST_F(SettingsAtStart, SettingsKeptThroughLinksAreWrittenWhereTheyLead) {
  const fs::path dotfiles = dir_ / "dotfiles", kept = dir_ / "kept";
  fs::create_directories(dotfiles);
  fs::create_directories(kept);
  std::ofstream(kept / "prefs.json", std::ios::binary) << R"({"polygonSides": 6})";  // before the key
  fs::create_symlink(kept / "prefs.json", dotfiles / "prefs.json");
  const std::string victim = R"({"victim": "OLD-CONTENT"})";
  std::ofstream(dir_ / "victim.json", std::ios::binary) << victim;
  fs::create_symlink(dir_ / "victim.json", dotfiles / "ui.json");
  fs::remove_all(settings_);
  fs::create_directory_symlink(dotfiles, settings_);
  if (!start()) GTEST_SKIP() << "no offscreen window on this machine";
  EXPECT_EQ(app_->engine().prefs.polygonSides, 6u);
  EXPECT_EQ(app_->ui().status_message,
            "ui.json n'est pas un fichier o\u00f9 conserver des r\u00e9glages : ses r\u00e9glages sont donc "
            "ceux par d\u00e9faut et ne sont pas conserv\u00e9s \u00e0 la fermeture ; il est laiss\u00e9 en "
            "place");
  app_->engine().prefs.polygonSides = 9;
  app_->ui().state.rulers = !app_->ui().state.rulers;
  ::testing::internal::CaptureStderr();
  app_->save_settings();
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(slurp(dir_ / "victim.json"), victim);
  EXPECT_EQ(fs::read_symlink(dotfiles / "ui.json"), dir_ / "victim.json");
  EXPECT_EQ(fs::read_symlink(dotfiles / "prefs.json"), kept / "prefs.json");
  const std::string written = slurp(kept / "prefs.json");
  EXPECT_NE(written.find(R"("kestrovaDiveRididerSettings": "prefs.json")"), std::string::npos) << written;
  EXPECT_NE(written.find(R"("polygonSides": 9)"), std::string::npos) << written;
}

// In the program's own settings folder, reached through no link, a
// prefs.json holding a key of no record (or the array form) is the
// program's: the start reads it, the window says nothing, and exit writes
// the settings made, the unknown key gone.
TEST_F(SettingsAtStart, AFileInTheOwnFolderIsReadWhateverKeysItHolds) {
  const struct {
    const char* what;
    const char* prefs;
    unsigned sides;
  } cases[] = {{"a key of no record", R"({"polygonSides": 9, "note": "mine"})", 9},
               {"the array form", "[false, true, 9]", 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("prefs.json", c.prefs);
    put("ui.json", R"({"language": "", "theirs": {"width": 800}})");
    if (!start()) GTEST_SKIP() << "no offscreen window on this machine";
    EXPECT_EQ(app_->engine().prefs.polygonSides, c.sides);
    EXPECT_EQ(app_->ui().status_message, "");
    app_->engine().prefs.starInset = 0.25f;
    app_->save_settings();
    const std::string written = slurp(settings_ / "prefs.json");
    EXPECT_NE(written.find(R"("polygonSides": 9)"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("starInset": 0.25)"), std::string::npos) << written;
    EXPECT_EQ(written.find("note"), std::string::npos) << written;
    EXPECT_EQ(slurp(settings_ / "ui.json").find("theirs"), std::string::npos);
    app_.reset();
    window_.reset();
  }
}

}  // namespace
}  // namespace pm::app
