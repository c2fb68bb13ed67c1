// Opening a placed image in another application, against a recording
// command table and a recording program starter: which program gets which
// file, what is remembered per image type, and what the user is told.

#include "ui/actions/edit_original.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

class EditOriginalTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  EditOriginalTest() { command("links.editTarget", target("/pics/photo.JPG")); }

  static json::Value target(std::string path, bool extracted = false) {
    json::Value t = json::Object{};
    t["path"] = std::move(path);
    t["asset"] = 7;
    t["extracted"] = extracted;
    return t;
  }
  void answer_target(CommandResult r) { test::fake_answers()[0] = std::move(r); }
  CommandResult edit(const json::Value& args, bool choose) {
    return edit_original_image(app, args, choose, [this](const std::vector<std::string>& argv) {
      started.push_back(argv);
      return start_error;
    });
  }

  std::vector<std::vector<std::string>> started;
  std::optional<std::string> start_error;
};

TEST(EditOriginalNames, TypesAndApplicationSuffixes) {
  const std::vector<std::pair<std::string, std::string>> types{
      {"/a/photo.JPG", "jpg"},
      {"photo.jpg", "jpg"},
      {"/a/x.tar.gz", "gz"},
      {"/a/noext", ""},
      {"/a/.hidden", ""},
      {"/a/name.", ""},
      {"..", ""},
      {"/a.d/file", ""},
      {"/a/ÉTÉ.PNG", "png"},
      {"/a/b.ÉPS", "éps"},
  };
  for (const auto& [path, type] : types) EXPECT_EQ(image_type_of(path), type) << path;
  EXPECT_EQ(application_suffix("C:/Tools/editor.exe"), " avec editor");
  EXPECT_EQ(application_suffix("/Applications/Paint.app"), " avec Paint");
  EXPECT_EQ(application_suffix("/opt/x.exe.app.app"), " avec x");
  EXPECT_EQ(application_suffix("/usr/bin/gimp"), " avec gimp");
}

TEST_F(EditOriginalTest, WithoutAChosenApplicationTheSystemOpensIt) {
  const CommandResult r = edit(*json::parse(R"({"asset":7})"), false);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(json::to_compact(*r), R"({"app":null,"asset":7,"extracted":false,"path":"/pics/photo.JPG"})");
  EXPECT_EQ(json::to_compact(calls_of("links.editTarget").at(0)), R"({"asset":7})");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", "/pics/photo.JPG"}));
  EXPECT_EQ(app.status_message, "photo.JPG ouvert. Enregistrez l'image : Kestrova la recharge.");
  // No asset given: the command takes the selected graphic.
  (void)edit(json::Value(), false);
  EXPECT_EQ(json::to_compact(calls_of("links.editTarget").at(1)), "{}");
}

// A folder of the test's own, removed when the test ends.
struct EditorFolder {
  EditorFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "kestrova-editor-XXXXXX").string();
    if (::mkdtemp(name.data())) path = name;
  }
  ~EditorFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

// An executable file standing for an image editor, in `folder`.
std::string edit_original_fake_editor(const EditorFolder& folder) {
  const std::filesystem::path dir = folder.path;
  EXPECT_FALSE(dir.empty());
  const std::filesystem::path editor = dir / "editor.exe";
  std::ofstream(editor) << "#!/bin/sh\n";
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  return editor.string();
}

TEST_F(EditOriginalTest, AnApplicationMustBeAnExecutableFile) {
  const EditorFolder folder;
  const std::filesystem::path dir = std::filesystem::path(edit_original_fake_editor(folder)).parent_path();
  const std::string plain = (dir / "notes.txt").string();
  std::ofstream(plain) << "x";
  for (const std::string& app_path : {plain, dir.string(), std::string("gimp"), (dir / "missing").string()}) {
    json::Object args;
    args.insert_or_assign("app", json::Value(app_path));
    const CommandResult r = edit(json::Value(std::move(args)), true);
    ASSERT_FALSE(r.has_value()) << app_path;
    EXPECT_NE(r.error().message.find("n'est pas un programme"), std::string::npos);
  }
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(app.state.imageEditors.count("jpg"), 0u);
}

TEST_F(EditOriginalTest, AChosenApplicationIsRememberedForItsType) {
  // "Edit With…" given the program: remembered for jpg.
  const EditorFolder folder;
  const std::string editor = edit_original_fake_editor(folder);
  json::Object given;
  given.insert_or_assign("app", json::Value(editor));
  (void)edit(json::Value(std::move(given)), true);
  EXPECT_EQ(app.state.imageEditors.at("jpg"), editor);
  EXPECT_EQ(started.back().front(), editor);
  EXPECT_EQ(app.status_message, "photo.JPG ouvert avec editor. Enregistrez l'image : Kestrova la recharge.");
  // A later "Edit Original" of a jpg opens in it; a png still in the system's.
  answer_target(target("/pics/other.jpg"));
  const CommandResult r = edit(json::Object{}, false);
  EXPECT_EQ(started.back(), (std::vector<std::string>{editor, "/pics/other.jpg"}));
  EXPECT_EQ(r->find("app")->as_string(), editor);
  answer_target(target("/pics/logo.png"));
  (void)edit(json::Object{}, false);
  EXPECT_EQ(started.back().front(), "xdg-open");
  // The empty application forgets the choice.
  answer_target(target("/pics/other.jpg"));
  (void)edit(*json::parse(R"({"app":""})"), true);
  EXPECT_EQ(app.state.imageEditors.count("jpg"), 0u);
  EXPECT_EQ(started.back().front(), "xdg-open");
}

TEST_F(EditOriginalTest, EditWithAsksForTheApplicationFirst) {
  // No picker, then a cancelled pick: null, nothing started or remembered.
  EXPECT_TRUE(edit(json::Object{}, true)->is_null());
  std::optional<std::string> pick;
  std::vector<std::string> purposes;
  app.services.pick_file = [&](std::string_view purpose) {
    purposes.emplace_back(purpose);
    return pick;
  };
  EXPECT_TRUE(edit(json::Object{}, true)->is_null());
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(app.state.imageEditors.empty());
  pick = "/usr/bin/gimp";
  ASSERT_TRUE(edit(json::Object{}, true).has_value());
  EXPECT_EQ(purposes.back(), "application");
  EXPECT_EQ(app.state.imageEditors.at("jpg"), "/usr/bin/gimp");
  EXPECT_EQ(started.back(), (std::vector<std::string>{"/usr/bin/gimp", "/pics/photo.JPG"}));
}

TEST_F(EditOriginalTest, FailuresAndTheExtractedCopy) {
  struct Case {
    CommandResult target;
    std::optional<std::string> start_error;
    std::string error;  // empty: success
    std::string status;
  };
  const json::Value no_asset = *json::parse(R"({"path":"/pics/a.jpg"})");
  json::Value signed_asset = target("/pics/a.jpg");
  signed_asset["asset"] = -3;
  const std::vector<Case> cases{
      {Err(CommandError::msg("select a graphic")), std::nullopt, "select a graphic", ""},
      {json::Value(json::Object{}), std::nullopt, "Fichier de l'image introuvable", ""},
      {no_asset, std::nullopt, "Image introuvable", ""},
      {signed_asset, std::nullopt, "Image introuvable", ""},
      {target("/pics/a.jpg"), "xdg-open: No such file or directory",
       "Impossible d'ouvrir l'image : xdg-open: No such file or directory", ""},
      {target("/tmp/kv/embedded 3.png", true), std::nullopt, "",
       "Image incorporée : une copie (/tmp/kv/embedded 3.png) est ouverte. Enregistrez-la : Kestrova la "
       "recharge."},
  };
  for (const Case& c : cases) {
    answer_target(c.target);
    start_error = c.start_error;
    app.status_message.clear();
    const CommandResult r = edit(json::Object{}, false);
    if (c.error.empty()) {
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(app.status_message, c.status);
      EXPECT_EQ(json::to_compact(*r->find("extracted")), "true");
    } else {
      ASSERT_FALSE(r.has_value()) << c.error;
      EXPECT_EQ(fmt_command_error(r.error()), c.error);
    }
  }
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// A watched image saved by its editor: reloaded once the change has settled,
// in its own document only. The file's stamps and the clock are the test's
// own, so nothing depends on the file system's time or on earlier tests.
class WatchEditedLinksTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  WatchEditedLinksTest() {
    app.services.file_stamp = [this](const std::string& path) -> std::optional<FileStamp> {
      auto it = stamps.find(path);
      if (it == stamps.end()) return std::nullopt;
      return it->second;
    };
    write("1234");
    json::Value target = json::Object{};
    target["path"] = file;
    target["asset"] = 7;
    command("links.editTarget", target);
    command("links.update", *json::parse(R"({"updated":1})"));
    open_document();
  }
  // The editor saves: a later change time, the bytes' size.
  void write(std::string_view bytes) { stamps[file] = FileStamp{++clock_ns, bytes.size()}; }
  void watch(double now) { watch_edited_links(app, *ImGui::GetCurrentContext(), now, {}); }
  std::size_t reloads() const { return calls_of("links.update").size(); }

  test::WidgetHarness ui;  // the drawing context the throttle lives in
  const std::string file = "/pictures/photo.jpg";
  std::map<std::string, FileStamp> stamps;
  std::uint64_t clock_ns = 1'700'000'000'000'000'000;
};

TEST_F(WatchEditedLinksTest, ASettledSaveIsReloadedOnce) {
  ASSERT_TRUE(edit_original_image(app, json::Object{}, false, [](const auto&) { return std::nullopt; }));
  ASSERT_EQ(app.watched_links.size(), 1u);
  EXPECT_TRUE(app.watched_links[0].stamp.has_value());
  watch(0);
  EXPECT_EQ(reloads(), 0u) << "unchanged";
  write("123456");  // the editor saves
  watch(0.5);       // within the second: not looked at
  EXPECT_FALSE(app.watched_links[0].pending);
  watch(1.2);
  EXPECT_TRUE(app.watched_links[0].pending);
  EXPECT_EQ(reloads(), 0u) << "a change is acted on once it has settled";
  watch(2.4);
  ASSERT_EQ(reloads(), 1u);
  EXPECT_EQ(json::to_compact(calls_of("links.update")[0]), R"({"asset":7})");
  EXPECT_EQ(app.status_message, "photo.jpg : image modifiée rechargée.");
  watch(3.6);
  EXPECT_EQ(reloads(), 1u);
  // Removing the file clears its stamp quietly; putting it back is a change.
  app.status_message.clear();
  stamps.erase(file);
  watch(4.8);
  EXPECT_FALSE(app.watched_links[0].stamp.has_value());
  write("back");
  watch(6.0);
  watch(7.2);
  EXPECT_EQ(reloads(), 2u);
}

TEST_F(WatchEditedLinksTest, OtherDocumentsWaitAndTheListKeepsSixtyFour) {
  ASSERT_TRUE(edit_original_image(app, json::Object{}, false, [](const auto&) { return std::nullopt; }));
  ASSERT_TRUE(edit_original_image(app, json::Object{}, false, [](const auto&) { return std::nullopt; }));
  EXPECT_EQ(app.watched_links.size(), 1u) << "the same image twice is one entry";
  const std::size_t first = *engine.active;
  const std::size_t second = open_document(1, "Other");
  engine.active = second;
  write("changed");
  watch(0);
  watch(1.5);
  EXPECT_EQ(reloads(), 0u) << "its document is not the active one";
  EXPECT_TRUE(app.watched_links[0].pending);
  engine.active = first;
  watch(3);
  EXPECT_EQ(reloads(), 1u);

  // Images of a document that is not open (no slot number reaches the
  // largest), so that none of them is the one edited below.
  app.watched_links.clear();
  constexpr std::uint64_t kClosedDocument = std::numeric_limits<std::uint64_t>::max();
  for (std::uint64_t i = 0; i < 65; ++i) {
    app.watched_links.push_back(WatchedLink{std::nullopt, file, kClosedDocument, i, false});
    if (app.watched_links.size() > kMaxWatchedLinks) app.watched_links.erase(app.watched_links.begin());
  }
  ASSERT_TRUE(edit_original_image(app, json::Object{}, false, [](const auto&) { return std::nullopt; }));
  EXPECT_EQ(app.watched_links.size(), kMaxWatchedLinks);
  EXPECT_EQ(app.watched_links.back().asset, 7u);
  EXPECT_EQ(app.watched_links.front().asset, 2u) << "the oldest made room";
}

}  // namespace
}  // namespace pm
