// The interface command runner and the interface actions, over test
// commands that record what they were given.
#include <gtest/gtest.h>

#include <set>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/state/action_table.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

using test::obj;

// A PDF of `pages` empty pages, with a correct cross-reference table.
std::string tiny_pdf(int pages) {
  std::vector<std::string> objects;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

class UiRunnerTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  // The file picker answers `path`; the reader knows the given files.
  void pick(std::string path) {
    app.services.pick_file = [path](std::string_view purpose) {
      picked_purposes.push_back(std::string(purpose));
      return std::optional<std::string>(path);
    };
    app.services.read_file_bytes = [this](std::string_view p) -> Result<std::string> {
      auto it = files.find(std::string(p));
      if (it == files.end()) return Err("no such file");
      return it->second;
    };
  }
  inline static std::vector<std::string> picked_purposes;
  std::map<std::string, std::string> files;
};

TEST_F(UiRunnerTest, UnknownIdsReachTheEngineAndItsErrorTheStatusLine) {
  command("view.zoomIn");  // shadowed by the interface action of that id
  CommandResult r = run_ui_command(app, "View.zoomIn", json::Object{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(fmt_command_error(r.error()), "unknown command `View.zoomIn`");
  EXPECT_EQ(app.status_message, "unknown command `View.zoomIn`");

  // The action runs and the engine never sees the id; a message stays only
  // while it is true, so the success clears the stale error.
  EXPECT_TRUE(run_ui_command(app, "view.zoomIn", json::Object{}).has_value());
  EXPECT_TRUE(calls_of("view.zoomIn").empty());
  EXPECT_EQ(app.status_message, "");

  // An engine command's success clears it too.
  (void)run_ui_command(app, "View.zoomIn", json::Object{});
  EXPECT_EQ(app.status_message, "unknown command `View.zoomIn`");
  command("demo.ok");
  EXPECT_TRUE(run_ui_command(app, "demo.ok", json::Object{}).has_value());
  EXPECT_EQ(app.status_message, "");

  // An action's own error is answered but not shown: the line keeps what
  // it said.
  (void)run_ui_command(app, "View.zoomIn", json::Object{});
  CommandResult lang = run_ui_command(app, "app.language", obj({{"lang", "FR"}}));
  ASSERT_FALSE(lang.has_value());
  EXPECT_EQ(fmt_command_error(lang.error()), "unknown language `FR`");
  EXPECT_EQ(app.status_message, "unknown command `View.zoomIn`");
}

TEST_F(UiRunnerTest, EngineRequestsAreServedAfterEngineCommandsOnly) {
  command("demo.fails", Err(CommandError::msg("boom")));
  engine.requests.push_back(DialogRequest{"frameSize", json::Object{}});
  (void)run_ui_command(app, "window.taskBar", json::Object{});
  EXPECT_EQ(engine.requests.size(), 1u);  // an action does not serve them
  EXPECT_FALSE(app.open_dialog);
  (void)run_ui_command(app, "demo.fails", json::Object{});
  EXPECT_TRUE(engine.requests.empty());  // a failed command does
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "frameSize");
  EXPECT_EQ(app.status_message, "boom");
}

TEST_F(UiRunnerTest, OpeningOrPlacingAPickedFile) {
  command("file.open");
  command("file.place");
  files["/w/three.pdf"] = tiny_pdf(3);
  files["/w/one.PDF"] = tiny_pdf(1);
  struct Case {
    std::string purpose;
    std::string path;
    std::string opened;  // the command run, none: ""
    std::optional<std::string> dialog;
  };
  const Case cases[] = {
      {"place", "/w/three.pdf", "", "pdfImport"},
      {"place", "/w/one.PDF", "file.place", std::nullopt},
      {"open", "/w/three.pdf", "file.open", std::nullopt},
      {"place", "/w/unreadable.pdf", "file.place", std::nullopt},
      {"place", "/w/photo.png", "file.place", std::nullopt},
  };
  for (const Case& c : cases) {
    test::fake_calls().clear();
    app.open_dialog.reset();
    pick(c.path);
    CommandResult r = open_or_place_file(app, c.purpose);
    ASSERT_TRUE(r.has_value()) << c.path;
    if (c.opened.empty()) {
      EXPECT_TRUE(test::fake_calls().empty()) << c.path;
    } else {
      ASSERT_EQ(calls_of(c.opened).size(), 1u) << c.path;
      EXPECT_EQ(calls_of(c.opened)[0], obj({{"path", c.path}}));
    }
    EXPECT_EQ(app.open_dialog.has_value(), c.dialog.has_value()) << c.path;
  }
  pick("/w/three.pdf");
  (void)open_or_place_file(app, "place");
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->values, obj({{"path", "/w/three.pdf"}, {"page", "1"}, {"pages", 3}}));
}

TEST_F(UiRunnerTest, InDesignFilesAreExplainedNotOpened) {
  command("file.open");
  command("file.place");
  app.state.language = "fr";
  for (std::string purpose : {"open", "place"}) {
    pick("C:\\Work\\Cover.INDD");
    app.indesign_guide_open = false;
    EXPECT_EQ(test::answer(open_or_place_file(app, purpose)), test::answer(json::Value()));
    EXPECT_TRUE(test::fake_calls().empty());
    EXPECT_EQ(
        app.status_message,
        "\u00ab Cover.INDD \u00bb est un document InDesign (.indd). C'est un format ferm\u00e9 qu'aucun "
        "logiciel libre ne peut lire : enregistrez-le d'abord en IDML depuis InDesign (\u00e9tape 2 "
        "ci-dessous), puis ouvrez le fichier .idml.");
    EXPECT_EQ(app.indesign_notice, app.status_message);
    EXPECT_TRUE(app.indesign_guide_open);
  }
  app.state.language = "";
  pick("/w/template.indt");
  (void)open_or_place_file(app, "open");
  EXPECT_EQ(
      app.status_message,
      "\u201ctemplate.indt\u201d is an InDesign document (.indd), a closed format no free software can read: "
      "save it as IDML from InDesign first (step 2 below), then open the .idml file.");
}

TEST_F(UiRunnerTest, IdmlNoticeOnlyAfterASuccessfulOpen) {
  command("file.open", Err(CommandError::msg("cannot read")));
  pick("/w/Book.IDML");
  EXPECT_FALSE(open_or_place_file(app, "idml").has_value());
  EXPECT_EQ(app.status_message, "cannot read");
  test::fake_answers()[0] = json::Value(json::Object{});
  (void)open_or_place_file(app, "idml");
  EXPECT_EQ(
      app.status_message,
      "Opened from InDesign (IDML). Check tables, footnotes and anchored objects: Help \u203a Working with "
      "InDesign.");
  // No picker: nothing happens; a cancelled one answers null.
  app.services = {};
  EXPECT_EQ(test::answer(open_or_place_file(app, "open")), test::answer(json::Value()));
  app.services.pick_file = [](std::string_view) { return std::optional<std::string>(); };
  EXPECT_EQ(test::answer(open_or_place_file(app, "open")), test::answer(json::Value()));
}

TEST_F(UiRunnerTest, AnOpenShowsWhatItDoesBeforeItStarts) {
  // A host that draws a frame before running held work: the status line
  // says what is being opened while the file is read.
  std::vector<std::function<void()>> held;
  sync_interface_language(app);
  app.services.after_this_frame = [&](std::function<void()> work) { held.push_back(std::move(work)); };
  json::Object opened;
  opened.emplace("warnings", json::Array{json::Value("IDML import left out 2 text variable(s)"),
                                         json::Value("IDML import left out 1 URL hyperlink(s)")});
  const json::Value answer(opened);
  command("file.open", answer);
  pick("/w/Book.idml");
  EXPECT_EQ(test::answer(open_or_place_file(app, "idml")), test::answer(json::Value()));
  EXPECT_EQ(app.status_message, "Opening Book.idml\u2026");
  EXPECT_TRUE(calls_of("file.open").empty());
  ASSERT_EQ(held.size(), 1u);
  held[0]();
  EXPECT_EQ(calls_of("file.open").size(), 1u);
  EXPECT_TRUE(app.status_message.starts_with("Opened from InDesign (IDML)."));
  EXPECT_TRUE(app.status_message.ends_with(
      " IDML import left out 2 text variable(s); IDML import left out 1 URL hyperlink(s)."))
      << app.status_message;

  // A damaged file: its error replaces the status line.
  held.clear();
  app.state.language = "fr";
  sync_interface_language(app);
  test::fake_answers()[0] =
      Err(CommandError::msg("not an IDML package: invalid Zip archive: Not a zip archive"));
  (void)open_or_place_file(app, "idml");
  EXPECT_EQ(app.status_message, "Ouverture de Book.idml\u2026");
  ASSERT_EQ(held.size(), 1u);
  held[0]();
  EXPECT_EQ(app.status_message, "not an IDML package: invalid Zip archive: Not a zip archive");
  // The losses in French.
  held.clear();
  test::fake_answers()[0] = answer;
  (void)open_or_place_file(app, "idml");
  held.at(0)();
  EXPECT_TRUE(
      app.status_message.ends_with(" L'import IDML a laissé de côté 2 variable(s) de texte ; "
                                   "L'import IDML a laissé de côté 1 hyperlien(s) URL."))
      << app.status_message;
  // Warnings that name fonts and files keep the names.
  held.clear();
  json::Object named;
  named.emplace(
      "warnings",
      json::Array{json::Value("font `Minion Pro` is missing; its text is set in Source Sans 3 Regular"),
                  json::Value("8 of 13 text frames end overset"),
                  json::Value("linked file not found: Links/a: b.png")});
  test::fake_answers()[0] = json::Value(std::move(named));
  (void)open_or_place_file(app, "idml");
  held.at(0)();
  EXPECT_TRUE(
      app.status_message.ends_with(" la police `Minion Pro` est absente ; son texte est composé en Source "
                                   "Sans 3 Regular ; 8 blocs de texte "
                                   "sur 13 finissent en excès ; fichier lié introuvable : Links/a: b.png."))
      << app.status_message;
}

TEST(UiPathNames, DefaultExtensionAndPlaceableImages) {
  const std::pair<std::string_view, std::string_view> extensions[] = {
      {"/w/Book", "/w/Book.kvbe"},       {"/w/Book.final", "/w/Book.final"},
      {"/w/.hidden", "/w/.hidden.kvbe"}, {"C:\\w\\Cover.pdf", "C:\\w\\Cover.pdf"},
      {"/w/..", "/w/...kvbe"},
  };
  for (const auto& [in, out] : extensions) EXPECT_EQ(with_default_extension(in), out) << in;
  const std::pair<std::string_view, bool> images[] = {
      {"a.PNG", true}, {"b.jpeg", true}, {"c.tiff", true}, {"d.webp", true},  {"e.pdf", false},
      {".png", false}, {"..", false},    {"noext", false}, {"f.\xff", false}, {"dir.png/x", false},
  };
  for (const auto& [name, want] : images) EXPECT_EQ(is_placeable_image_name(name), want) << name;
}

TEST_F(UiRunnerTest, TheActionTableAndTheDispatcherHoldTheSameIds) {
  std::span<const UiActionInfo> table = ui_action_table();
  ASSERT_EQ(table.size(), 117u);
  std::set<std::string_view> ids;
  for (const UiActionInfo& a : table) {
    EXPECT_TRUE(ids.insert(a.id).second) << a.id;
    EXPECT_TRUE(run_ui_action(app, a.id, json::Value()).has_value()) << a.id;
  }
  EXPECT_TRUE(run_ui_action(app, "help.app", obj({{"app", "tindra"}})).has_value());
  for (std::string_view other : {"help.nothing", "View.zoomIn", "view.zoomin", "app.save ", ""})
    EXPECT_FALSE(run_ui_action(app, other, json::Object{}).has_value()) << other;
  EXPECT_EQ(table[3].id, "app.saveDialog");
  EXPECT_EQ(table[3].shortcut, std::optional<std::string_view>("Cmd+Shift+S"));
  EXPECT_EQ(table[116].id, "window.brightness");
}

}  // namespace
}  // namespace pm
