// Loading and storing the settings files: an unreadable file is ignored at
// start-up, the window says so, and it is kept beside the new one at exit.

#include "app/settings/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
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
  EXPECT_EQ(unreadable_settings_notice(f, false), "");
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
  const std::string bad = R"({"polygonSides": "six", "favoriteFonts": ["Mine"]})";
  put(f.path, bad);
  EXPECT_FALSE(load_settings<Prefs>(f, read_prefs).has_value());
  EXPECT_TRUE(f.unreadable);
  // The window says so, and where exit keeps it.
  EXPECT_EQ(unreadable_settings_notice(f, false),
            "prefs.json could not be read, so its settings are the defaults; at exit it is kept as "
            "prefs.json.unreadable");
  EXPECT_EQ(unreadable_settings_notice(f, true),
            "prefs.json n'a pas pu être lu, ses réglages sont donc ceux par défaut ; à la fermeture, il est "
            "conservé sous le nom prefs.json.unreadable");
  ASSERT_TRUE(store_settings(f, "{}").has_value());
  EXPECT_EQ(get(f.path), "{}");
  EXPECT_EQ(get(dir_ / "prefs.json.unreadable"), bad);
  // A later unreadable file does not replace the copy kept before.
  put(f.path, "not json");
  SettingsFile g{f.path};
  EXPECT_FALSE(load_settings<Prefs>(g, read_prefs).has_value());
  EXPECT_TRUE(unreadable_settings_notice(g, false).ends_with(" kept as prefs.json.unreadable-2"));
  ASSERT_TRUE(store_settings(g, "{}").has_value());
  EXPECT_EQ(get(dir_ / "prefs.json.unreadable"), bad);
  EXPECT_EQ(get(dir_ / "prefs.json.unreadable-2"), "not json");
  // A readable file is replaced without a copy.
  SettingsFile h{f.path};
  EXPECT_TRUE(load_settings<Prefs>(h, read_prefs).has_value());
  EXPECT_EQ(unreadable_settings_notice(h, false), "");
  ASSERT_TRUE(store_settings(h, "{ }").has_value());
  EXPECT_FALSE(fs::exists(dir_ / "prefs.json.unreadable-3"));
}

// A key given twice is no reason to lose the file: the user's other
// settings load, the last repeat holds, and exit sets nothing aside.
TEST_F(SettingsStore, ARepeatedKeyKeepsTheOtherSettings) {
  SettingsFile f{dir_ / "prefs.json"};
  put(f.path,
      R"({"polygonSides": 6, "favoriteFonts": ["Mine"], "smartTextReflow": false, "polygonSides": 7})");
  auto prefs = load_settings<Prefs>(f, read_prefs);
  ASSERT_TRUE(prefs.has_value());
  EXPECT_FALSE(f.unreadable);
  EXPECT_EQ(prefs->polygonSides, 7u);
  EXPECT_EQ(prefs->favoriteFonts, std::vector<std::string>{"Mine"});
  EXPECT_FALSE(prefs->smartTextReflow);
  ASSERT_TRUE(store_settings(f, "{}").has_value());
  EXPECT_FALSE(fs::exists(dir_ / "prefs.json.unreadable"));
}

// A file too large is set aside at exit as an unreadable one is; a folder,
// a pipe or a device (through a link too) is none of the program's: it is
// left where it is, the start says so, and the exit writes nothing there.
TEST_F(SettingsStore, OnlyRegularFilesWithinTheBoundAreReadAndOnlyThoseAreSetAside) {
  const struct {
    const char* name;
    void (*make)(const fs::path& file);
    fs::file_type stays;  // regular: set aside and replaced
  } cases[] = {
      {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, fs::file_type::directory},
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       fs::file_type::symlink},
      {"a named pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       fs::file_type::fifo},
      {"a 300 MB file",
       [](const fs::path& f) {
         std::ofstream(f, std::ios::binary) << "{";
         fs::resize_file(f, std::uint64_t{300} << 20);
       },
       fs::file_type::regular},
      {"one byte over 16 MiB",
       [](const fs::path& f) {
         std::ofstream(f, std::ios::binary) << "{";
         fs::resize_file(f, (std::uint64_t{16} << 20) + 1);
       },
       fs::file_type::regular},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    SettingsFile f{dir_ / "prefs.json"};
    c.make(f.path);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(load_settings<Prefs>(f, read_prefs).has_value()) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    EXPECT_TRUE(f.unreadable) << c.name;
    std::string text;
    write_prefs(prefs_default(), text);
    const std::string notice = unreadable_settings_notice(f, false);
    auto stored = store_settings(f, text);
    if (c.stays == fs::file_type::regular) {
      // Set aside as it is, and the defaults written.
      EXPECT_TRUE(notice.ends_with("kept as prefs.json.unreadable")) << c.name;
      ASSERT_TRUE(stored.has_value()) << c.name;
      EXPECT_EQ(get(f.path), text) << c.name;
      EXPECT_EQ(fs::symlink_status(dir_ / "prefs.json.unreadable").type(), fs::file_type::regular) << c.name;
      continue;
    }
    EXPECT_EQ(
        notice,
        "prefs.json is no file settings can be kept in, so its settings are the defaults and are not kept "
        "at exit; it is left in place")
        << c.name;
    ASSERT_FALSE(stored.has_value()) << c.name;
    EXPECT_NE(stored.error().message.find("prefs.json: left in place ("), std::string::npos)
        << stored.error().message;
    EXPECT_EQ(fs::symlink_status(f.path).type(), c.stays) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "prefs.json.unreadable"))) << c.name;
  }
  EXPECT_EQ(get(dir_ / "prefs.json.unreadable").size(), (std::uint64_t{16} << 20) + 1);
}

// Settings kept in another folder through a link are written there, the
// link left as it is: a dangling link's file is made where it leads, and an
// unreadable one is set aside beside it.
TEST_F(SettingsStore, ALinkedSettingsFileIsWrittenWhereItLeads) {
  fs::create_directories(dir_ / "mine");
  fs::create_directories(dir_ / "own");
  SettingsFile f{dir_ / "own" / "prefs.json"};
  put(dir_ / "mine" / "prefs.json", "{}");
  fs::create_symlink(dir_ / "mine" / "prefs.json", f.path);
  ASSERT_TRUE(load_settings<Prefs>(f, read_prefs).has_value());
  ASSERT_TRUE(store_settings(f, "{ }").has_value());
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(f.path)));
  EXPECT_EQ(get(dir_ / "mine" / "prefs.json"), "{ }");

  // A link to a file that holds no settings (the user's own) leaves both
  // as they are, and says so.
  put(dir_ / "mine" / "prefs.json", "not json");
  SettingsFile g{f.path};
  EXPECT_FALSE(load_settings<Prefs>(g, read_prefs).has_value());
  EXPECT_TRUE(unreadable_settings_notice(g, false).ends_with("it is left in place"));
  const auto stored = store_settings(g, "{}");
  ASSERT_FALSE(stored.has_value());
  EXPECT_NE(stored.error().message.find("left in place"), std::string::npos) << stored.error().message;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(f.path)));
  EXPECT_EQ(get(dir_ / "mine" / "prefs.json"), "not json");
  EXPECT_FALSE(fs::exists(dir_ / "mine" / "prefs.json.unreadable"));

  SettingsFile dangling{dir_ / "own" / "ui.json"};
  fs::create_symlink("../mine/ui.json", dangling.path);
  EXPECT_FALSE(load_settings<Prefs>(dangling, read_prefs).has_value());
  EXPECT_FALSE(dangling.unreadable);
  ASSERT_TRUE(store_settings(dangling, "{}").has_value());
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dangling.path)));
  EXPECT_EQ(get(dir_ / "mine" / "ui.json"), "{}");
}

TEST_F(SettingsStore, AFileOfExactly16MiBIsRead) {
  SettingsFile f{dir_ / "ui.json"};
  fs::create_directories(dir_);
  std::ofstream(f.path, std::ios::binary) << "{";
  fs::resize_file(f.path, std::uint64_t{16} << 20);
  auto bytes = read_settings_bytes(f);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), std::uint64_t{16} << 20);
  EXPECT_FALSE(f.unreadable);
}

}  // namespace
}  // namespace pm
