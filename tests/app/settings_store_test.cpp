// Loading and storing the settings files: a file of the program's that
// cannot be read is ignored at start-up, the window says so, and it is kept
// beside the new one at exit; a file the program cannot show it wrote is
// neither read, written over nor moved.

#include "app/settings/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "app/settings/prefs_file.h"
#include "base/strings.h"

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
  SettingsFile f{dir_ / "Kestrova Dive Ridider" / "prefs.json", prefs_keys()};
  EXPECT_FALSE(load_settings<Prefs>(f, read_prefs).has_value());
  EXPECT_FALSE(f.unreadable);
  EXPECT_EQ(unreadable_settings_notice(f, false), "");
  std::string text;
  write_prefs(prefs_default(), text);
  ASSERT_TRUE(store_settings(f, text).has_value());  // the folder is made
  EXPECT_EQ(get(f.path), own_settings_text(text, "prefs.json"));
  EXPECT_FALSE(fs::exists(f.path.string() + ".unreadable-2"));
  auto again = load_settings<Prefs>(f, read_prefs);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, prefs_default());
}

TEST_F(SettingsStore, UnreadableFileIsKeptBesideTheNewOne) {
  SettingsFile f{dir_ / "prefs.json", prefs_keys()};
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
  EXPECT_EQ(get(f.path), own_settings_text("{}", "prefs.json"));
  EXPECT_EQ(get(dir_ / "prefs.json.unreadable"), bad);
  // A later unreadable file of the program's does not replace the copy
  // kept before.
  const std::string worse = own_settings_text(R"({"polygonSides": -1})", "prefs.json");
  put(f.path, worse);
  SettingsFile g{f.path, prefs_keys()};
  EXPECT_FALSE(load_settings<Prefs>(g, read_prefs).has_value());
  EXPECT_TRUE(unreadable_settings_notice(g, false).ends_with(" kept as prefs.json.unreadable-2"));
  ASSERT_TRUE(store_settings(g, "{}").has_value());
  EXPECT_EQ(get(dir_ / "prefs.json.unreadable"), bad);
  EXPECT_EQ(get(dir_ / "prefs.json.unreadable-2"), worse);
  // A readable file is replaced without a copy.
  SettingsFile h{f.path, prefs_keys()};
  EXPECT_TRUE(load_settings<Prefs>(h, read_prefs).has_value());
  EXPECT_EQ(unreadable_settings_notice(h, false), "");
  ASSERT_TRUE(store_settings(h, "{ }").has_value());
  EXPECT_FALSE(fs::exists(dir_ / "prefs.json.unreadable-3"));
}

// A key given twice is no reason to lose the file: the user's other
// settings load, the last repeat holds, and exit sets nothing aside.
TEST_F(SettingsStore, ARepeatedKeyKeepsTheOtherSettings) {
  SettingsFile f{dir_ / "prefs.json", prefs_keys()};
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

// A folder, a pipe, a device (through a link too) or a file over the bound
// is none the program can show it wrote: it is left where it is, the start
// says so, and the exit neither writes there nor moves it.
TEST_F(SettingsStore, OnlyRegularFilesWithinTheBoundAreRead) {
  const struct {
    const char* name;
    void (*make)(const fs::path& file);
    fs::file_type stays;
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
    SettingsFile f{dir_ / "prefs.json", prefs_keys()};
    c.make(f.path);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(load_settings<Prefs>(f, read_prefs).has_value()) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    EXPECT_TRUE(f.foreign) << c.name;
    std::string text;
    write_prefs(prefs_default(), text);
    const std::string notice = unreadable_settings_notice(f, false);
    auto stored = store_settings(f, text);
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
  EXPECT_EQ(fs::file_size(dir_ / "prefs.json"), (std::uint64_t{16} << 20) + 1);
}

// Settings kept in another folder through a link are written there, the
// link left as it is: a dangling link's file is made where it leads, and an
// unreadable one is set aside beside it.
TEST_F(SettingsStore, ALinkedSettingsFileIsWrittenWhereItLeads) {
  fs::create_directories(dir_ / "mine");
  fs::create_directories(dir_ / "own");
  SettingsFile f{dir_ / "own" / "prefs.json", prefs_keys()};
  put(dir_ / "mine" / "prefs.json", "{}");
  fs::create_symlink(dir_ / "mine" / "prefs.json", f.path);
  ASSERT_TRUE(load_settings<Prefs>(f, read_prefs).has_value());
  ASSERT_TRUE(store_settings(f, "{ }").has_value());
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(f.path)));
  EXPECT_EQ(get(dir_ / "mine" / "prefs.json"), own_settings_text("{ }", "prefs.json"));

  // A link to a file that holds no settings (the user's own) leaves both
  // as they are, and says so.
  put(dir_ / "mine" / "prefs.json", "not json");
  SettingsFile g{f.path, prefs_keys()};
  EXPECT_FALSE(load_settings<Prefs>(g, read_prefs).has_value());
  EXPECT_TRUE(g.foreign);
  EXPECT_TRUE(unreadable_settings_notice(g, false).ends_with("it is left in place"));
  const auto stored = store_settings(g, "{}");
  ASSERT_FALSE(stored.has_value());
  EXPECT_NE(stored.error().message.find("left in place"), std::string::npos) << stored.error().message;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(f.path)));
  EXPECT_EQ(get(dir_ / "mine" / "prefs.json"), "not json");
  EXPECT_FALSE(fs::exists(dir_ / "mine" / "prefs.json.unreadable"));

  SettingsFile dangling{dir_ / "own" / "ui.json", prefs_keys()};
  fs::create_symlink("../mine/ui.json", dangling.path);
  EXPECT_FALSE(load_settings<Prefs>(dangling, read_prefs).has_value());
  EXPECT_FALSE(dangling.unreadable || dangling.foreign);
  ASSERT_TRUE(store_settings(dangling, "{}").has_value());
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dangling.path)));
  EXPECT_EQ(get(dir_ / "mine" / "ui.json"), own_settings_text("{}", "ui.json"));
}

TEST_F(SettingsStore, AFileOfExactly16MiBIsRead) {
  SettingsFile f{dir_ / "ui.json", prefs_keys()};
  fs::create_directories(dir_);
  std::ofstream(f.path, std::ios::binary) << "{" << std::string((std::size_t{16} << 20) - 2, ' ') << "}";
  auto bytes = read_settings_bytes(f);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), std::uint64_t{16} << 20);
  EXPECT_FALSE(f.unreadable || f.foreign);
}

// In the program's own settings folder, reached through no link, a file at
// a settings name is the program's, read as the settings rules say (a key
// the record does not know skipped, the array form taken), and exit writes
// it. Behind a link it must show it is the program's: what the program
// wrote carries its key, a file written before it holds nothing but
// settings; anything else there is read for nothing, left as it was and
// named, and exit writes nothing.
TEST_F(SettingsStore, OnlyAFileTheProgramWroteIsReadReplacedOrSetAside) {
  std::string old_form;
  write_prefs(prefs_default(), old_form);
  const std::string own = own_settings_text(R"({"polygonSides": 7})", "prefs.json");
  enum Is { Theirs, Ours, OursDamaged };
  const struct {
    const char* name;
    std::string bytes;
    Is plain, linked;    // at the name, and behind a link there
    unsigned sides = 6;  // what a file read gives
  } cases[] = {
      {"a user's JSON", R"({"victim": "OLD-CONTENT"})", Ours, Theirs},
      {"a key of no record beside a setting", R"({"polygonSides": 9, "note": "mine"})", Ours, Theirs, 9},
      {"another program's settings, a key of ours among them",
       R"({"polygonSides": 6, "theme": "dark", "window": {"width": 800}})", Ours, Theirs},
      {"a plain text", "polygonSides = 6\n", OursDamaged, Theirs},
      {"the array form", "[false, true, 8]", Ours, Theirs, 8},
      {"a JSON string", R"("polygonSides")", OursDamaged, Theirs},
      {"our key nested, not at the top", R"({"other": {"kestrovaDiveRididerSettings": "prefs.json"}})", Ours,
       Theirs},
      {"an empty object", "{}", Ours, Ours},
      {"written before our key", old_form, Ours, Ours},
      {"with our key", own, Ours, Ours, 7},
      {"with our key and keys of a later version", own_settings_text(R"({"later": [1, 2]})", "prefs.json"),
       Ours, Ours},
      {"with our key, a value refused", own_settings_text(R"({"polygonSides": "six"})", "prefs.json"),
       OursDamaged, OursDamaged},
      {"written before our key, a value refused", R"({"polygonSides": "six"})", OursDamaged, OursDamaged},
  };
  // At the name; the same with the per-user base a link (a dotfiles
  // set-up keeps ~/.config elsewhere), which is followed as the user's own;
  // behind a link at the name.
  enum Where { AtTheName, BaseLinked, BehindALink };
  for (const Where where : {AtTheName, BaseLinked, BehindALink}) {
    const bool linked = where == BehindALink;
    for (const auto& c : cases) {
      SCOPED_TRACE(cat(c.name, linked                ? ", behind a link"
                               : where == BaseLinked ? ", its base a link"
                                                     : ", at the name"));
      fs::remove_all(dir_);
      const fs::path base = where == BaseLinked ? dir_ / "base" : dir_;
      if (where == BaseLinked) {
        fs::create_directories(dir_ / "elsewhere");
        fs::create_directory_symlink(dir_ / "elsewhere", base);
      }
      const fs::path held = linked ? dir_ / "dotfiles" / "prefs.json" : base / "own" / "prefs.json";
      put(held, c.bytes);
      SettingsFile f{base / "own" / "prefs.json", prefs_keys()};
      fs::create_directories(f.path.parent_path());
      if (linked) fs::create_symlink(held, f.path);
      const auto read = load_settings<Prefs>(f, read_prefs);
      const std::string notice = unreadable_settings_notice(f, false);
      const auto stored = store_settings(f, R"({"polygonSides": 9})");
      if (linked) {
        EXPECT_EQ(fs::read_symlink(f.path), held);
      }
      switch (linked ? c.linked : c.plain) {
        case Theirs:
          EXPECT_FALSE(read.has_value());
          EXPECT_TRUE(f.foreign);
          EXPECT_EQ(notice,
                    "prefs.json is no file settings can be kept in, so its settings are the defaults and are "
                    "not kept at exit; it is left in place");
          ASSERT_FALSE(stored.has_value());
          EXPECT_NE(stored.error().message.find("holds no settings of the program's"), std::string::npos)
              << stored.error().message;
          EXPECT_EQ(get(held), c.bytes);
          EXPECT_EQ(std::distance(fs::directory_iterator(held.parent_path()), fs::directory_iterator()), 1);
          break;
        case Ours:
          ASSERT_TRUE(read.has_value());
          EXPECT_EQ(read->polygonSides, c.sides);
          EXPECT_EQ(notice, "");
          ASSERT_TRUE(stored.has_value()) << stored.error().message;
          EXPECT_EQ(get(held), own_settings_text(R"({"polygonSides": 9})", "prefs.json"));
          break;
        case OursDamaged:
          EXPECT_FALSE(read.has_value());
          EXPECT_TRUE(f.unreadable && !f.foreign);
          EXPECT_TRUE(notice.ends_with("kept as prefs.json.unreadable")) << notice;
          ASSERT_TRUE(stored.has_value()) << stored.error().message;
          EXPECT_EQ(get(held.parent_path() / "prefs.json.unreadable"), c.bytes);
          break;
      }
    }
  }
}

// The question is asked again at exit: a file of the user's put behind the
// settings file's link while the program ran is left as it is; in the
// program's own folder the name is the program's, and exit writes it.
TEST_F(SettingsStore, AFilePutThereSinceTheStartIsLeftAtExit) {
  put(dir_ / "dotfiles" / "prefs.json", "{}");
  fs::create_directories(dir_ / "own");
  fs::create_symlink(dir_ / "dotfiles" / "prefs.json", dir_ / "own" / "prefs.json");
  SettingsFile f{dir_ / "own" / "prefs.json", prefs_keys()};
  ASSERT_TRUE(load_settings<Prefs>(f, read_prefs).has_value());
  put(dir_ / "dotfiles" / "prefs.json", R"({"victim": "OLD-CONTENT"})");
  ASSERT_FALSE(store_settings(f, "{}").has_value());
  EXPECT_EQ(get(dir_ / "dotfiles" / "prefs.json"), R"({"victim": "OLD-CONTENT"})");

  SettingsFile g{dir_ / "own" / "ui.json", prefs_keys()};
  put(g.path, "{}");
  ASSERT_TRUE(load_settings<Prefs>(g, read_prefs).has_value());
  put(g.path, R"({"victim": "OLD-CONTENT"})");
  ASSERT_TRUE(store_settings(g, "{}").has_value());
  EXPECT_EQ(get(g.path), own_settings_text("{}", "ui.json"));
}

// The keys an older file may hold are the record mapping's own: every file
// the writers make, without the program's key too, counts as the program's,
// and with it the readers take it back as it was.
TEST_F(SettingsStore, EveryFileTheWritersMakeIsTheProgramsAndReadsBack) {
  Prefs prefs = prefs_default();
  prefs.polygonSides = 11;
  prefs.favoriteFonts = {"Mine"};
  std::string text;
  write_prefs(prefs, text);
  EXPECT_TRUE(settings_are_ours(text, prefs_keys()));
  EXPECT_FALSE(settings_are_ours(text, std::vector<std::string>{}));
  const std::string own = own_settings_text(text, "prefs.json");
  EXPECT_TRUE(settings_are_ours(own, std::vector<std::string>{}));
  EXPECT_TRUE(own.starts_with("{\n  \"kestrovaDiveRididerSettings\": \"prefs.json\",\n")) << own;
  auto back = read_prefs(own);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, prefs);
  EXPECT_EQ(own_settings_text("{}", "ui.json"), "{\n  \"kestrovaDiveRididerSettings\": \"ui.json\"\n}");
  EXPECT_EQ(own_settings_text(R"({"a":1})", "w\"x"), R"({"kestrovaDiveRididerSettings": "w\"x","a":1})");
}

}  // namespace
}  // namespace pm
