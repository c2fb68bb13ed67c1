// Loading and storing the settings files: an unreadable file is ignored at
// start-up and kept beside the new one at exit.

#include "app/settings/settings_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/settings/prefs_file.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pm-settings-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static void put(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  fs::path dir_;
};

TEST_F(SettingsStore, MissingFileIsNotUnreadable) {
  SettingsFile f{dir_ / "Kestrova Dive Ridider" / "prefs.json"};
  EXPECT_FALSE(load_settings<Prefs>(f, read_prefs).has_value());
  EXPECT_FALSE(f.unreadable);
  std::string text;
  write_prefs(prefs_default(), text);
  ASSERT_TRUE(store_settings(f, text).has_value());  // the folder is made
  EXPECT_EQ(get(f.path), text);
  EXPECT_FALSE(fs::exists(kept_copy_path(f.path).string() + "-2"));
  auto again = load_settings<Prefs>(f, read_prefs);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, prefs_default());
}

TEST_F(SettingsStore, UnreadableFileIsKeptBesideTheNewOne) {
  SettingsFile f{dir_ / "prefs.json"};
  const std::string bad = R"({"polygonSides": 6, "polygonSides": 7, "favoriteFonts": ["Mine"]})";
  put(f.path, bad);
  EXPECT_FALSE(load_settings<Prefs>(f, read_prefs).has_value());
  EXPECT_TRUE(f.unreadable);
  ASSERT_TRUE(store_settings(f, "{}").has_value());
  EXPECT_EQ(get(f.path), "{}");
  EXPECT_EQ(get(dir_ / "prefs.json.unreadable"), bad);
  // A later unreadable file does not replace the copy kept before.
  put(f.path, "not json");
  SettingsFile g{f.path};
  EXPECT_FALSE(load_settings<Prefs>(g, read_prefs).has_value());
  ASSERT_TRUE(store_settings(g, "{}").has_value());
  EXPECT_EQ(get(dir_ / "prefs.json.unreadable"), bad);
  EXPECT_EQ(get(dir_ / "prefs.json.unreadable-2"), "not json");
  // A readable file is replaced without a copy.
  SettingsFile h{f.path};
  EXPECT_TRUE(load_settings<Prefs>(h, read_prefs).has_value());
  ASSERT_TRUE(store_settings(h, "{ }").has_value());
  EXPECT_FALSE(fs::exists(dir_ / "prefs.json.unreadable-3"));
}

}  // namespace
}  // namespace pm
