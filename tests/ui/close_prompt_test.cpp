// Closing without losing work, on the real engine: a changed document is
// closed only after Save, Don't Save or Cancel; quitting asks about each
// changed document in turn; the question is in the interface language and
// drawn as a modal window. Also the dialogs nothing draws: their entries and
// shortcuts do nothing visible, and Escape closes any open dialog.

#include "ui/dialogs/document/close_prompt.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/i18n/translate.h"
#include "ui/input/shortcuts.h"
#include "ui_commands_fixture.h"
#include "ui_test_context.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

ui::KeyEvent ctrl(ui::Key key) {
  ui::KeyEvent e;
  e.key = key;
  e.modifiers.command = true;
  e.modifiers.ctrl = true;
  return e;
}

ui::KeyEvent plain(ui::Key key) {
  ui::KeyEvent e;
  e.key = key;
  return e;
}

class ClosePromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pm_close_prompt_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    app.services.pick_save_path = [this](std::string_view suggested) -> std::optional<std::string> {
      suggestions.emplace_back(suggested);
      if (!save_as) return std::nullopt;
      return (dir_ / *save_as).string();
    };
  }
  void TearDown() override {
    set_french_interface(false);
    fs::remove_all(dir_);
  }
  // A new document with a change the user has not saved.
  std::size_t changed_document(std::string title) {
    NewDocumentOptions o;
    o.pages = 1;
    Document doc = document_new(o);
    doc.title = std::move(title);
    const std::size_t index = add_document(engine, doc_slot_new(std::move(doc)));
    DocSlot& slot = engine.docs[index];
    slot.saved = share(Document(*slot.document));  // another snapshot: the document differs from it
    EXPECT_TRUE(slot.unsaved());
    return index;
  }
  std::size_t open_count() const { return engine.docs.size(); }

  Engine engine = engine_new();
  UiApp app{engine};
  fs::path dir_;
  std::optional<std::string> save_as = "doc1";
  std::vector<std::string> suggestions;
};

TEST_F(ClosePromptTest, ADocumentWithoutChangesClosesAtOnce) {
  changed_document("Clean");
  engine.docs[0].saved = engine.docs[0].document;
  request_close_document(app, 0);
  EXPECT_FALSE(app.close_prompt);
  EXPECT_EQ(open_count(), 0u);
}

TEST_F(ClosePromptTest, EachAnswerToTheQuestion) {
  // Cancel keeps the document open and changed.
  changed_document("Untitled-1");
  request_close_document(app, 0);
  ASSERT_TRUE(app.close_prompt);
  EXPECT_FALSE(app.close_prompt->quitting);
  EXPECT_EQ(open_count(), 1u);
  answer_close_prompt(app, CloseChoice::Cancel);
  EXPECT_FALSE(app.close_prompt);
  ASSERT_EQ(open_count(), 1u);
  EXPECT_TRUE(engine.docs[0].unsaved());

  // Save on a document never saved: the save dialog suggests its name, the
  // file is written, then the document closes.
  request_close_document(app, 0);
  answer_close_prompt(app, CloseChoice::Save);
  EXPECT_EQ(suggestions, std::vector<std::string>{"Untitled-1.kvbe"});
  EXPECT_TRUE(fs::exists(dir_ / "doc1.kvbe"));
  EXPECT_EQ(open_count(), 0u);

  // Save, then the save dialog cancelled: nothing is lost.
  changed_document("Untitled-2");
  save_as.reset();
  request_close_document(app, 0);
  answer_close_prompt(app, CloseChoice::Save);
  EXPECT_FALSE(app.close_prompt);
  ASSERT_EQ(open_count(), 1u);
  EXPECT_TRUE(engine.docs[0].unsaved());

  // Don't Save closes without writing anything.
  request_close_document(app, 0);
  answer_close_prompt(app, CloseChoice::DontSave);
  EXPECT_EQ(open_count(), 0u);
  EXPECT_FALSE(fs::exists(dir_ / "Untitled-2.kvbe"));
}

TEST_F(ClosePromptTest, CloseEntryShortcutAndEscape) {
  changed_document("Notes");
  // File > Close asks.
  activate_menu_entry(app, "file.close", json::Value());
  ASSERT_TRUE(app.close_prompt);
  answer_close_prompt(app, CloseChoice::Cancel);
  // Ctrl+W asks; while asked no other shortcut runs; Escape is Cancel.
  dispatch_key_events(app, {ctrl(ui::Key::W)}, false);
  ASSERT_TRUE(app.close_prompt);
  dispatch_key_events(app, {ctrl(ui::Key::W)}, false);
  dispatch_key_events(app, {ctrl(ui::Key::S)}, false);
  EXPECT_TRUE(engine.docs[0].unsaved());
  dispatch_key_events(app, {plain(ui::Key::Escape)}, true);
  EXPECT_FALSE(app.close_prompt);
  ASSERT_EQ(open_count(), 1u);
  EXPECT_TRUE(engine.docs[0].unsaved());
}

TEST_F(ClosePromptTest, QuittingAsksAboutEachChangedDocument) {
  changed_document("First");
  NewDocumentOptions o;
  add_document(engine, doc_slot_new(document_new(o)));  // unchanged: never asked about
  changed_document("Third");
  request_quit(app);
  ASSERT_TRUE(app.close_prompt);
  EXPECT_TRUE(app.close_prompt->quitting);
  EXPECT_EQ(engine.docs[*engine.active].document->title, "First");  // shown while asked about
  answer_close_prompt(app, CloseChoice::DontSave);
  ASSERT_TRUE(app.close_prompt);
  EXPECT_EQ(engine.docs[*engine.active].document->title, "Third");
  // Cancel stops quitting and keeps the rest.
  answer_close_prompt(app, CloseChoice::Cancel);
  EXPECT_FALSE(app.quit_confirmed);
  EXPECT_EQ(open_count(), 2u);
  // Again, to the end: the window may close.
  request_quit(app);
  answer_close_prompt(app, CloseChoice::Save);
  EXPECT_TRUE(fs::exists(dir_ / "doc1.kvbe"));
  EXPECT_FALSE(app.close_prompt);
  EXPECT_TRUE(app.quit_confirmed);
  // Unchanged documents are left to the window's own closing.
  EXPECT_EQ(open_count(), 1u);
}

// The save dialog does not stop the window: the document is saved and
// closed, and quitting goes on, on the frame the user answers; a cancelled
// dialog keeps the document open.
TEST_F(ClosePromptTest, SaveWithADialogThatAnswersLater) {
  std::vector<PathAnswer> pending;
  app.services.start_pick_save_path = [&](std::string_view suggested, PathAnswer done) {
    suggestions.emplace_back(suggested);
    pending.push_back(std::move(done));
  };
  changed_document("First");
  changed_document("Second");
  request_quit(app);
  answer_close_prompt(app, CloseChoice::Save);
  EXPECT_EQ(suggestions, std::vector<std::string>{"First.kvbe"});
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(open_count(), 2u);  // nothing closes before the answer
  EXPECT_FALSE(app.quit_confirmed);
  pending[0](app, (dir_ / "first").string());
  EXPECT_TRUE(fs::exists(dir_ / "first.kvbe"));
  ASSERT_EQ(open_count(), 1u);
  // Quitting goes on with the next changed document.
  ASSERT_TRUE(app.close_prompt);
  EXPECT_EQ(engine.docs[*engine.active].document->title, "Second");
  answer_close_prompt(app, CloseChoice::Save);
  ASSERT_EQ(pending.size(), 2u);
  pending[1](app, std::nullopt);  // cancelled: nothing is lost, quitting stops
  ASSERT_EQ(open_count(), 1u);
  EXPECT_TRUE(engine.docs[0].unsaved());
  EXPECT_FALSE(app.close_prompt);
  EXPECT_FALSE(app.quit_confirmed);
}

TEST_F(ClosePromptTest, TheQuestionInTheInterfaceLanguage) {
  changed_document("Untitled-1");
  engine.docs[0].path = dir_ / "doc1.kvbe";
  request_close_document(app, 0);
  app.state.language = "fr";
  sync_interface_language(app);
  ClosePromptTexts fr = close_prompt_texts(app);
  EXPECT_EQ(fr.question,
            "Enregistrer les modifications de \u00ab\u00a0doc1\u00a0\u00bb avant de fermer\u00a0?");
  EXPECT_EQ(fr.save, "Enregistrer");
  EXPECT_EQ(fr.dont_save, "Ne pas enregistrer");
  EXPECT_EQ(fr.cancel, "Annuler");
  app.state.language = "";
  sync_interface_language(app);
  ClosePromptTexts en = close_prompt_texts(app);
  EXPECT_EQ(en.question, "Save the changes to \u201cdoc1\u201d before closing?");
  EXPECT_EQ(en.save, "Save");
  EXPECT_EQ(en.dont_save, "Don't Save");
  EXPECT_EQ(en.cancel, "Cancel");
}

TEST_F(ClosePromptTest, DrawnAsAModalWindowWhileAsked) {
  ui::testing::UiTestContext ui;
  changed_document("Notes");
  request_close_document(app, 0);
  auto frame = [&] {
    ui.begin_frame();
    show_close_prompt(app);
    ui.end_frame();
  };
  frame();
  frame();
  ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
  ASSERT_NE(modal, nullptr);
  EXPECT_TRUE(modal->Active);
  answer_close_prompt(app, CloseChoice::Cancel);
  frame();
  frame();
  EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr);
}

// Which dialogs the entries open, on the recording engine.
class DialogHostTest : public ::testing::Test, public test::UiCommandsFixture {};

TEST_F(DialogHostTest, EntriesKnowTheirDialogs) {
  command("layout.pages.insert", json::Value(), std::nullopt, "{count, at?}", "Insert Pages\u2026");
  struct Case {
    std::string_view id;
    std::optional<std::string> dialog;
  };
  const Case cases[] = {
      {"app.newDocumentDialog", "newDocument"},
      {"app.templates", "kvTemplate"},
      {"app.preferences", "preferences"},
      {"file.print", "print"},
      {"layout.pages.insert", "cmd:layout.pages.insert"},
      {"app.save", std::nullopt},
      {"view.zoomIn", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(dialog_opened_by(app, c.id), c.dialog) << c.id;
  // The host draws any dialog.
  for (const char* id : {"newDocument", "cmd:layout.pages.insert", "kvBleedReport", "kvTemplate",
                         "kvImportImages", "kvToc", "kvBleed", "kvFolded", "noSuchDialog"})
    EXPECT_TRUE(dialog_available(app, id)) << id;
}

TEST_F(DialogHostTest, ShortcutsOpenDrawnDialogs) {
  command("file.save");
  engine.docs[open_document()].path = "/w/saved.kvbe";
  // Cmd+Alt+N opens New from Template on the carnet.
  ui::KeyEvent templates = ctrl(ui::Key::N);
  templates.modifiers.alt = true;
  dispatch_key_events(app, {templates}, false);
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "kvTemplate");
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "template"), "carnet");
  app.open_dialog.reset();
  dispatch_key_events(app, {ctrl(ui::Key::S)}, false);
  EXPECT_EQ(calls_of("file.save").size(), 1u);
  // Ctrl+N opens New Document, and a frame draws it.
  dispatch_key_events(app, {ctrl(ui::Key::N)}, false);
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "newDocument");
  ui::testing::UiTestContext ui;
  auto frame = [&] {
    ui.begin_frame();
    show_open_dialog(app);
    ui.end_frame();
  };
  frame();
  frame();
  ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
  ASSERT_NE(modal, nullptr);
  EXPECT_TRUE(modal->Active);
  EXPECT_TRUE(app.open_dialog);
  // Closed from elsewhere, the next frame takes its window away.
  app.open_dialog.reset();
  frame();
  frame();
  EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr);
}

TEST_F(DialogHostTest, EscapeClosesAnyOpenDialog) {
  for (bool field_focused : {false, true}) {
    // A dialog opened some other way (automation, a command's request),
    // drawn or not, with or without a text field holding the keyboard.
    open_ui_dialog(app, "frameSize");
    dispatch_key_events(app, {plain(ui::Key::Escape)}, field_focused);
    EXPECT_FALSE(app.open_dialog) << field_focused;
  }
  // Without a dialog, Escape goes on to the tools as before.
  command("tool.select");
  dispatch_key_events(app, {plain(ui::Key::Escape)}, false);
  EXPECT_FALSE(app.open_dialog);
}

}  // namespace
}  // namespace pm
