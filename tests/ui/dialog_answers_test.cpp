// File dialogs that answer on a later frame: the action returns at once, and
// what it was to do runs when the answer comes, for the document that was
// active when the dialog opened; a cancelled dialog runs nothing.

#include <gtest/gtest.h>

#include <filesystem>

#include "ui_commands_fixture.h"

namespace pm {
namespace {

class DialogAnswersTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  DialogAnswersTest() {
    command("file.open");
    command("file.saveAs");
    command("place.load");
    command("file.place");
    app.services.start_pick_file = [this](std::string_view purpose, PathAnswer done) {
      asked.push_back(std::string(purpose));
      pending.push_back(std::move(done));
    };
    app.services.start_pick_save_path = [this](std::string_view suggested, PathAnswer done) {
      asked.push_back(std::string(suggested));
      pending.push_back(std::move(done));
    };
  }
  std::vector<std::string> asked;
  std::vector<PathAnswer> pending;
};

TEST_F(DialogAnswersTest, OpenRunsWhenTheUserAnswers) {
  CommandResult now = open_or_place_file(app, "open");
  ASSERT_TRUE(now.has_value());
  EXPECT_TRUE(now->is_null());
  EXPECT_EQ(asked, std::vector<std::string>{"open"});
  EXPECT_TRUE(calls_of("file.open").empty());
  ASSERT_EQ(pending.size(), 1u);
  pending[0](app, std::string("/w/a.kvbe"));
  ASSERT_EQ(calls_of("file.open").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("file.open")[0]), R"({"path":"/w/a.kvbe"})");
  // Cancelled: nothing runs.
  (void)open_or_place_file(app, "open");
  pending[1](app, std::nullopt);
  EXPECT_EQ(calls_of("file.open").size(), 1u);
}

TEST_F(DialogAnswersTest, SaveAsGoesToTheDocumentActiveWhenTheDialogOpened) {
  const std::size_t first = open_document(1, "First");
  (void)run_ui_action(app, "app.saveDialog", json::Value());
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(asked.back(), "First.kvbe");
  // Meanwhile the user opened another document.
  const std::size_t second = open_document(1, "Second");
  ASSERT_EQ(engine.active, second);
  pending[0](app, std::string("/w/first"));
  ASSERT_EQ(calls_of("file.saveAs").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("file.saveAs")[0]), R"({"path":"/w/first.kvbe"})");
  EXPECT_EQ(engine.active, first);

  // A document closed before the answer: nothing is saved, the user is told.
  (void)run_ui_action(app, "app.saveDialog", json::Value());
  ASSERT_EQ(pending.size(), 2u);
  engine.docs.erase(engine.docs.begin() + std::ptrdiff_t(first));
  engine.active = 0;
  pending[1](app, std::string("/w/gone"));
  EXPECT_EQ(calls_of("file.saveAs").size(), 1u);
  EXPECT_NE(app.status_message.find("closed"), std::string::npos) << app.status_message;
}

TEST_F(DialogAnswersTest, PlaceLoadsTheCursorOfTheDocumentActiveWhenTheDialogOpened) {
  const std::size_t first = open_document(1, "First");
  ASSERT_TRUE(run_ui_command(app, "app.placeDialog", json::Object{}).has_value());
  EXPECT_EQ(asked, std::vector<std::string>{"place"});
  EXPECT_TRUE(calls_of("place.load").empty());  // nothing before the answer
  open_document(1, "Second");
  ASSERT_EQ(pending.size(), 1u);
  pending[0](app, std::string("/w/photo.png"));
  ASSERT_EQ(calls_of("place.load").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("place.load")[0]), R"({"path":"/w/photo.png"})");
  EXPECT_TRUE(calls_of("file.place").empty());
  EXPECT_EQ(engine.active, first);
  // A text file is placed as it comes; a cancelled dialog runs nothing.
  (void)run_ui_command(app, "app.placeDialog", json::Object{});
  pending[1](app, std::string("/w/notes.txt"));
  EXPECT_EQ(calls_of("file.place").size(), 1u);
  (void)run_ui_command(app, "app.placeDialog", json::Object{});
  pending[2](app, std::nullopt);
  EXPECT_EQ(calls_of("place.load").size(), 1u);
  EXPECT_EQ(calls_of("file.place").size(), 1u);
}

TEST_F(DialogAnswersTest, ExportsNameTheFileAfterTheSavedNameAndWriteOnTheAnswer) {
  command("file.exportPdf", json::Value(test::obj({{"base64", "JVBERg=="}})));
  std::vector<std::string> written;
  app.services.write_file_bytes = [&](std::string_view path, std::string_view) {
    written.emplace_back(path);
    return std::optional<std::string>();
  };
  const std::size_t doc = open_document(1, "Untitled-1");
  engine.docs[doc].path = std::filesystem::path("/w/doc1.kvbe");
  CommandResult now = run_ui_command(app, "app.exportPdf", json::Object{});
  ASSERT_TRUE(now.has_value());
  EXPECT_TRUE(now->is_null());
  EXPECT_EQ(asked, std::vector<std::string>{"doc1.pdf"});
  EXPECT_TRUE(calls_of("file.exportPdf").empty());
  ASSERT_EQ(pending.size(), 1u);
  pending[0](app, std::string("/out/doc1.pdf"));
  ASSERT_EQ(calls_of("file.exportPdf").size(), 1u);
  ASSERT_NE(calls_of("file.exportPdf")[0].find("title"), nullptr);
  EXPECT_EQ(*calls_of("file.exportPdf")[0].find("title"), json::Value("doc1"));
  EXPECT_EQ(written, std::vector<std::string>{"/out/doc1.pdf"});
}

}  // namespace
}  // namespace pm
