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

}  // namespace
}  // namespace pm::app
