// Opening a placed image in another application, against a recording
// command table and a recording program starter: which program gets which
// file, what is remembered per image type, and what the user is told.

#include "ui/actions/edit_original.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_commands_fixture.h"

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

TEST_F(EditOriginalTest, AChosenApplicationIsRememberedForItsType) {
  // "Edit With…" given the program: remembered for jpg.
  (void)edit(*json::parse(R"({"app":"C:/Tools/editor.exe"})"), true);
  EXPECT_EQ(app.state.imageEditors.at("jpg"), "C:/Tools/editor.exe");
  EXPECT_EQ(started.back().front(), "C:/Tools/editor.exe");
  EXPECT_EQ(app.status_message, "photo.JPG ouvert avec editor. Enregistrez l'image : Kestrova la recharge.");
  // A later "Edit Original" of a jpg opens in it; a png still in the system's.
  answer_target(target("/pics/other.jpg"));
  const CommandResult r = edit(json::Object{}, false);
  EXPECT_EQ(started.back(), (std::vector<std::string>{"C:/Tools/editor.exe", "/pics/other.jpg"}));
  EXPECT_EQ(json::to_compact(*r->find("app")), "\"C:/Tools/editor.exe\"");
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
