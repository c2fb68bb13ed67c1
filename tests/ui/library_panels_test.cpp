// The Book, Library and Scripts panels against a recording command table:
// rows read from the lists, the commands their controls send, file dialogs
// answered or cancelled, and the status texts of failures.

#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "base/strings.h"
#include "engine/engine.h"
#include "panel_probe.h"
#include "ui/app_state.h"
#include "ui/panels/library/book_panel.h"
#include "ui/panels/library/library_panel.h"
#include "ui/panels/library/scripts_panel.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

using test::obj;

std::string library_calls_text(const std::vector<json::Value>& calls) {
  return test::answer(json::Value(json::Array(calls.begin(), calls.end())));
}

class LibraryPanelsFixture : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  LibraryPanelsFixture() { app.french = false; }
  void draw() { ui.frame(body); }
  bool click(std::initializer_list<test::IdPart> path) {
    return test::click_widget(ui, test::probe_id(path), body);
  }
  // The file dialogs answer `answer` and note the purpose or suggested name.
  void dialogs_answer(std::optional<std::string> answer) {
    app.services.pick_file = [this, answer](std::string_view purpose) {
      asked.emplace_back(purpose);
      return answer;
    };
    app.services.pick_save_path = [this, answer](std::string_view suggested) {
      asked.emplace_back(suggested);
      return answer;
    };
  }

  test::WidgetHarness ui;
  std::function<void()> body;
  std::vector<std::string> asked;
};

// ------------------------------------------------------------------- Book

class BookPanelTest : public LibraryPanelsFixture {
 protected:
  BookPanelTest() {
    body = [this] { show_book_panel(app); };
  }
  void book_commands(CommandResult list, CommandResult file_answer = json::Value()) {
    command("book.list", std::move(list));
    for (const char* id : {"book.new", "book.open", "book.add", "book.exportPdf"}) command(id, file_answer);
    for (const char* id :
         {"book.styleSource", "file.open", "book.remove", "book.paginate", "book.syncStyles"})
      command(id);
  }
};

json::Value book_three_members() {
  return *json::parse(R"({"path":"/b/Book.pmbook","styleSource":1,"documents":[
      {"path":"/b/One.pmd","pages":4,"firstPage":5},
      {"path":"/b/Two.v2.pmd","pages":0,"firstPage":5},
      {"path":"/b/Three","pages":2}]})");
}

TEST_F(BookPanelTest, RowsShowTheStyleSourceNamesAndRanges) {
  book_commands(book_three_members());
  test::ShownTexts shown;
  draw();
  std::vector<std::string> markers;
  for (const std::string& t : shown.all())
    if (t == "\u25c6" || t == "\u25c7") markers.push_back(t);
  EXPECT_EQ(markers, (std::vector<std::string>{"\u25c7", "\u25c6", "\u25c7"}));
  for (const char* t : {"One", "Two.v2", "Three", "5\u20138", "5\u20135", "1\u20132"})
    EXPECT_TRUE(shown.has(t)) << t;
  ASSERT_TRUE(click({"book", 0, "###\u25c7##source"}));
  ASSERT_TRUE(click({"book", 2, test::toolkit_label("Remove")}));
  ASSERT_TRUE(click({"book", 0, "###One##open"}));
  EXPECT_EQ(library_calls_text(calls_of("book.styleSource")), R"([{"index":0}])");
  EXPECT_EQ(library_calls_text(calls_of("book.remove")), R"([{"index":2}])");
  EXPECT_EQ(library_calls_text(calls_of("file.open")), R"([{"path":"/b/One.pmd"}])");
}

TEST_F(BookPanelTest, WithoutABookOnlyTheFileRowAndTheNotice) {
  book_commands(Err(CommandError::msg("no book open")));
  test::ShownTexts shown;
  draw();
  EXPECT_TRUE(shown.has("No book open."));
  EXPECT_FALSE(shown.has("Update Numbering"));
  EXPECT_EQ(app.status_message, "");
}

TEST_F(BookPanelTest, FileButtonsAskForAPathAndCancelRunsNothing) {
  book_commands(*json::parse(R"({"styleSource":0,"documents":[]})"));
  dialogs_answer(std::nullopt);
  for (const char* b : {"New Book…", "Open…", "Add Document…", "Export PDF…"})
    ASSERT_TRUE(click({"book", test::toolkit_label(b)})) << b;
  EXPECT_EQ(asked, (std::vector<std::string>{"Book.pmbook", "book", "open", "Book.pdf"}));
  for (const char* id : {"book.new", "book.open", "book.add", "book.exportPdf"})
    EXPECT_TRUE(calls_of(id).empty());

  dialogs_answer(std::string("/b/x"));
  for (const char* b :
       {"New Book…", "Open…", "Add Document…", "Export PDF…", "Update Numbering", "Synchronize"})
    ASSERT_TRUE(click({"book", test::toolkit_label(b)})) << b;
  for (const char* id : {"book.new", "book.open", "book.add", "book.exportPdf"})
    EXPECT_EQ(library_calls_text(calls_of(id)), R"([{"path":"/b/x"}])") << id;
  EXPECT_EQ(library_calls_text(calls_of("book.paginate")), "[{}]");
  EXPECT_EQ(library_calls_text(calls_of("book.syncStyles")), "[{}]");
}

TEST_F(BookPanelTest, AFailedOpenIsReportedUnderThePanelsName) {
  book_commands(Err(CommandError::msg("no book open")), Err(CommandError::msg("/b/x: No such file")));
  dialogs_answer(std::string("/b/x"));
  ASSERT_TRUE(click({"book", test::toolkit_label("Open…")}));
  EXPECT_EQ(app.status_message, "Book: /b/x: No such file");
}

TEST(BookNames, StemsAndRanges) {
  struct Case {
    const char* path;
    const char* stem;
  };
  for (const Case& c :
       {Case{"/a/Chapter.pmd", "Chapter"}, Case{"/a/two.dots.pmd", "two.dots"},
        Case{"/a/NoExtension", "NoExtension"}, Case{"/a/.hidden", ".hidden"}, Case{"", ""}, Case{"/", ""},
        Case{"/a/..", ""}, Case{"/a/b/", "b"}, Case{"C:\\x\\y.pmd", "y"}, Case{"/a/\xff.pmd", "\ufffd"}})
    EXPECT_EQ(book_file_stem(c.path), c.stem) << c.path;
  EXPECT_EQ(book_page_range(5, 4), "5\u20138");
  EXPECT_EQ(book_page_range(5, 0), "5\u20135");
  EXPECT_EQ(book_page_range(1, 1), "1\u20131");
  EXPECT_EQ(book_page_range(UINT64_MAX, 3), cat(UINT64_MAX, "\u2013", UINT64_MAX));
}

// ---------------------------------------------------------------- Library

class LibraryPanelTest : public LibraryPanelsFixture {
 protected:
  LibraryPanelTest() {
    body = [this] { show_library_panel(app); };
  }
};

TEST_F(LibraryPanelTest, ConveyorNamesAndClear) {
  command("library.list", Err(CommandError::msg("no library open")));
  command("conveyor.clear");
  test::ShownTexts shown;
  draw();
  EXPECT_TRUE(shown.has("Conveyor (0)"));
  EXPECT_TRUE(
      shown.has("Collect objects with the Content Collector (B); place them with the Content Placer."));
  EXPECT_FALSE(shown.has("Clear"));
  EXPECT_TRUE(shown.has("No library open."));
  engine.conveyor = {ConveyorEntry{"Logo", ""}, ConveyorEntry{"Box", ""}};
  shown.clear();
  draw();
  EXPECT_TRUE(shown.has("Conveyor (2)"));
  EXPECT_TRUE(shown.has("Logo, Box"));
  ASSERT_TRUE(click({"library", test::toolkit_label("Clear")}));
  EXPECT_EQ(library_calls_text(calls_of("conveyor.clear")), "[{}]");
}

TEST_F(LibraryPanelTest, HintsWrapInsideANarrowPanel) {
  command("library.list", json::Value(json::Array{}));
  ImGui::SetCurrentContext(&ui.context());
  ImGui::GetIO().DisplaySize = ImVec2(240, 600);
  for (const char* language : {"", "fr"}) {
    SCOPED_TRACE(language);
    app.state.language = language;
    sync_interface_language(app);
    draw();
    draw();
    const ImGuiWindow* panel = ImGui::FindWindowByName("test");
    ASSERT_NE(panel, nullptr);
    EXPECT_LE(panel->DC.CursorMaxPos.x, panel->Pos.x + panel->Size.x - panel->WindowPadding.x + 1);
  }
}

TEST_F(LibraryPanelTest, ItemsArePlacedOrDeletedByTheirIndex) {
  command("library.list", *json::parse(R"([{"index":0,"name":"Badge"},{"name":"Lost"}])"));
  command("library.place", Err(CommandError::msg("nothing to place")));
  command("library.remove");
  command("library.add");
  open_document(1);
  test::ShownTexts shown;
  draw();
  EXPECT_TRUE(shown.has("Badge"));
  // Place lies left of Delete.
  const ImGuiID place = test::probe_id({"library", 0, test::toolkit_label("Place")});
  const ImGuiID del = test::probe_id({"library", 0, test::toolkit_label("Delete")});
  const std::optional<ImVec2> place_at =
      test::find_hovered(ui, place, ImVec2(12, 10), ImVec2(790, 200), body, 5);
  const std::optional<ImVec2> del_at = test::find_hovered(ui, del, ImVec2(12, 10), ImVec2(790, 200), body, 5);
  ASSERT_TRUE(place_at && del_at);
  EXPECT_LT(place_at->x, del_at->x);
  ui.click(*place_at, body);
  EXPECT_EQ(app.status_message, "Library: nothing to place");
  ASSERT_TRUE(test::click_widget(ui, test::probe_id({"library", 1, test::toolkit_label("Delete")}), body,
                                 ImVec2(12, 10), ImVec2(790, 200)));
  EXPECT_EQ(library_calls_text(calls_of("library.place")), R"([{"index":0}])");
  EXPECT_EQ(library_calls_text(calls_of("library.remove")), R"([{"index":null}])");
  // Nothing selected: Add Selection is disabled.
  EXPECT_EQ(
      test::widget_disabled(ui, test::probe_id({"library", test::toolkit_label("Add Selection")}), body),
      std::optional<bool>(true));
  engine.docs[0].selection.items = {5};
  EXPECT_EQ(
      test::widget_disabled(ui, test::probe_id({"library", test::toolkit_label("Add Selection")}), body),
      std::optional<bool>(false));
}

TEST_F(LibraryPanelTest, AnEmptyLibrarySaysHowToFillIt) {
  command("library.list", json::Value(json::Array{}));
  command("library.open");
  dialogs_answer(std::nullopt);
  test::ShownTexts shown;
  draw();
  EXPECT_TRUE(shown.has("The library is empty. Select objects and Add Selection."));
  ASSERT_TRUE(click({"library", test::toolkit_label("Open…")}));
  EXPECT_EQ(asked, std::vector<std::string>{"library"});
  EXPECT_TRUE(calls_of("library.open").empty());
}

// ---------------------------------------------------------------- Scripts

class ScriptsPanelTest : public LibraryPanelsFixture {
 protected:
  ScriptsPanelTest() {
    body = [this] { show_scripts_panel(app); };
    app.state.scripts = {{"First", "a"}, {"Second", "b"}};
  }
  std::size_t selected() {
    return ui::memory_get_temp<std::size_t>(ui.context(), ui::global_id("scripts_sel")).value_or(0);
  }
};

TEST_F(ScriptsPanelTest, NewMakesTheNextNumberedScriptAndSelectsIt) {
  ASSERT_TRUE(click({"scripts", test::toolkit_label("New")}));
  ASSERT_EQ(app.state.scripts.size(), 3u);
  EXPECT_EQ(app.state.scripts[2].first, "Script 3");
  EXPECT_EQ(app.state.scripts[2].second, "# command.id {json} per line\n");
  EXPECT_EQ(selected(), 2u);
  app.state.scripts.clear();
  ASSERT_TRUE(click({"scripts", test::toolkit_label("New")}));
  EXPECT_EQ(app.state.scripts[0].first, "Script 1");
}

TEST_F(ScriptsPanelTest, RunReportsTheStepsOrTheError) {
  command("script.run", *json::parse(R"({"steps":4})"));
  app.state.scripts[1] = {"Grid", "frame.grid {}\n"};
  // A double click on a script that is not selected selects and runs it.
  const ImGuiID row = test::probe_id({"scripts", 1, "###Grid##script"});
  draw();
  const std::optional<ImVec2> at = test::find_hovered(ui, row, ImVec2(12, 10), ImVec2(200, 80), body, 4);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  ui.click(*at, body);
  EXPECT_EQ(selected(), 1u);
  EXPECT_EQ(library_calls_text(calls_of("script.run")), R"([{"text":"frame.grid {}\n"}])");
  EXPECT_EQ(app.status_message, "Grid: 4 step(s) done");
  app.state.language = "fr";
  sync_interface_language(app);
  ASSERT_TRUE(click({"scripts", test::toolkit_label("Run")}));
  EXPECT_EQ(app.status_message, "Grid : 4 \u00e9tape(s) effectu\u00e9e(s)");
  app.state.language = "";
  sync_interface_language(app);
}

TEST_F(ScriptsPanelTest, AFailedRunNamesTheScript) {
  command("script.run", Err(CommandError::msg("line 1: unknown command `nope`")));
  ASSERT_TRUE(click({"scripts", test::toolkit_label("Run")}));
  EXPECT_EQ(app.status_message, "First: line 1: unknown command `nope`");
}

TEST_F(ScriptsPanelTest, DeleteKeepsTheSelectionInTheList) {
  app.state.scripts.push_back({"Third", "c"});
  ASSERT_TRUE(click({"scripts", test::toolkit_label("Delete")}));
  ASSERT_EQ(app.state.scripts.size(), 2u);
  EXPECT_EQ(app.state.scripts[0].first, "Second");
  EXPECT_EQ(selected(), 0u);
  app.state.scripts.resize(1);
  ASSERT_TRUE(click({"scripts", test::toolkit_label("Delete")}));
  EXPECT_TRUE(app.state.scripts.empty());
  test::ShownTexts shown;
  draw();
  EXPECT_TRUE(shown.has("No scripts. Add one below."));
  for (const char* b : {"Run", "Delete"})
    EXPECT_EQ(test::widget_disabled(ui, test::probe_id({"scripts", test::toolkit_label(b)}), body),
              std::optional<bool>(true))
        << b;
}

TEST_F(ScriptsPanelTest, LoadAppendsTheFileUnderItsName) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pm_scripts_panel_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "Numbers") << "# numbers\n";
  std::ofstream(dir / "bad.txt") << "\xff\xfe";
  dialogs_answer(std::nullopt);
  ASSERT_TRUE(click({"scripts", test::toolkit_label("Load…")}));
  EXPECT_EQ(app.state.scripts.size(), 2u);  // cancelled
  dialogs_answer((dir / "Numbers").string());
  ASSERT_TRUE(click({"scripts", test::toolkit_label("Load…")}));
  ASSERT_EQ(app.state.scripts.size(), 3u);
  EXPECT_EQ(app.state.scripts[2].first, "Numbers");
  EXPECT_EQ(app.state.scripts[2].second, "# numbers\n");
  EXPECT_EQ(selected(), 2u);
  dialogs_answer((dir / "bad.txt").string());
  ASSERT_TRUE(click({"scripts", test::toolkit_label("Load…")}));
  EXPECT_EQ(app.state.scripts.size(), 3u);
  EXPECT_EQ(app.status_message.rfind("Scripts: ", 0), 0u) << app.status_message;
  dialogs_answer((dir / "missing.txt").string());
  ASSERT_TRUE(click({"scripts", test::toolkit_label("Load…")}));
  EXPECT_EQ(app.state.scripts.size(), 3u);
  EXPECT_EQ(app.status_message.rfind("Scripts: ", 0), 0u) << app.status_message;
  EXPECT_TRUE(calls_of("script.run").empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pm
