// Real key presses under Xvfb, sent with xdotool: a press and release that
// arrive between two frames still reach the shortcut dispatcher and the
// text fields, with the modifiers held at the press; a press and a drag
// between two frames start at the press point. Skipped when Xvfb or
// xdotool is missing.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "doc/edit/doc_frames.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/input/held_input.h"
#include "ui/input/shortcuts.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/story_editor/story_editor.h"
#include "ui/widgets/spin_field.h"
#include "ui_commands_fixture.h"
#include "xvfb_server.h"

namespace pm {
namespace {

using test::have_program;
using test::run_output;
using Xvfb = test::XvfbServer;

class XvfbInputTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    xvfb_ = std::make_unique<Xvfb>();
    if (!xvfb_->ready()) GTEST_SKIP() << xvfb_->failure();
    display_env_.emplace(xvfb_->display());
    ui::GlWindowOptions o;
    o.width = 640;
    o.height = 480;
    o.title = "pm-xvfb-input";
    o.video_driver = "x11";
    auto w = ui::GlWindow::open(o);
    if (!w) GTEST_SKIP() << "no window under Xvfb: " << w.error().message;
    window_ = std::move(*w);
    ui::setup_ui_fonts(window_->context(), "");
    window_->reload_fonts();
    frames(10);
    window_id_ = run_output("DISPLAY=" + xvfb_->display() + " xdotool search --name pm-xvfb-input | head -1");
    ASSERT_FALSE(window_id_.empty());
    xdotool("windowfocus --sync " + window_id_);
    frames(10);
  }
  void TearDown() override {
    window_.reset();
    xvfb_.reset();
    display_env_.reset();
  }
  void xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("DISPLAY=" + xvfb_->display() + " xdotool " + args + " >/dev/null 2>&1").c_str()),
              0)
        << args;
  }
  // Frames as the application runs them: input (with the held input), the
  // shortcuts, then the interface.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      window_->begin_frame([this](ui::RawInput& raw) { filter_raw_input(app, raw); });
      dispatch_shortcuts(app, window_->context());
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(640, 480));
      ImGui::Begin("main", nullptr, ImGuiWindowFlags_NoDecoration);
      if (body) body();
      ImGui::End();
      window_->end_frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  }

  std::function<void()> body;
  std::unique_ptr<Xvfb> xvfb_;
  std::unique_ptr<ui::GlWindow> window_;
  std::optional<test::ScopedDisplay> display_env_;
  std::string window_id_;
};

TEST_F(XvfbInputTest, CtrlSReachesTheSaveCommand) {
  command("file.save");
  std::size_t doc = open_document();
  engine.docs[doc].path = "/w/saved.kvbe";
  xdotool("key ctrl+s");
  frames(20);
  EXPECT_EQ(calls_of("file.save").size(), 1u);
}

TEST_F(XvfbInputTest, AQuickKeyPressTypesAndEditsAField) {
  std::string text;
  bool focus = true;
  body = [&] {
    if (focus) ImGui::SetKeyboardFocusHere();
    focus = false;
    ImGui::InputText("##field", &text);
  };
  frames(5);
  xdotool("key a");
  frames(10);
  xdotool("key b");
  frames(10);
  EXPECT_EQ(text, "ab");
  // Backspace types no character: only the key state shows it.
  xdotool("key BackSpace");
  frames(10);
  EXPECT_EQ(text, "a");
  // While the field has the keys, shortcuts wait.
  command("file.save");
  engine.docs[open_document()].path = "/w/saved.kvbe";
  xdotool("key ctrl+s");
  frames(10);
  EXPECT_TRUE(calls_of("file.save").empty());
}

TEST_F(XvfbInputTest, KeyboardShortcutsRecordsARealCtrlW) {
  command("file.close", json::Value(json::Object{}), "Cmd+W", "{}", "Close");
  sync_interface_language(app);
  open_ui_dialog(app, "keyboardShortcuts", test::obj({{"recording", json::Value("view.zoomIn")}}));
  ASSERT_TRUE(app.open_dialog);
  body = [&] { show_dialog(app); };
  frames(5);
  xdotool("key ctrl+w");
  frames(10);
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.state.shortcuts["view.zoomIn"], "Cmd+W");
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "message"), "Also used by: file.close");
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "recording"), "");
  // The dialog holds the keys: the chord closed no document.
  EXPECT_TRUE(calls_of("file.close").empty());
  // Escape while recording sets nothing, and the host closes the dialog.
  set_dialog_field(app.open_dialog->values, "recording", json::Value("view.zoomOut"));
  xdotool("key Escape");
  frames(10);
  EXPECT_FALSE(app.state.shortcuts.contains("view.zoomOut"));
  EXPECT_FALSE(app.open_dialog);
}

TEST_F(XvfbInputTest, TypingInTheStoryEditorJournalsOneReplacement) {
  // The real commands: the journal shows what ran.
  std::size_t doc = open_document();
  Document d = *engine.docs[doc].document;
  const auto ids =
      new_text_frame(d, SpreadList::Doc, 0, Rect{36, 36, 300, 300}, std::nullopt, "abc", ParaFormat{});
  ASSERT_TRUE(ids.has_value());
  engine.docs[doc].document = share(std::move(d));
  app.story_editor_open = true;
  app.story_editor_story = ids->second;
  body = [&] {
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    show_story_editor(app);
  };
  frames(5);
  // Into the text, right of the style column: the caret goes to its end.
  xdotool("mousemove --window " + window_id_ + " 420 300 click 1");
  frames(10);
  const std::size_t before = engine.journal.size();
  xdotool("type x");
  frames(10);
  std::vector<JournalEntry> replaced;
  for (std::size_t i = before; i < engine.journal.size(); ++i)
    if (engine.journal[i].id == "story.replaceRange") replaced.push_back(engine.journal[i]);
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(test::answer(replaced[0].args),
            R"({"end":3,"start":3,"story":)" + std::to_string(ids->second) + R"(,"text":"x"})");
  EXPECT_EQ(engine.docs[doc].document->stories.at(ids->second)->text, "abcx");
}

TEST_F(XvfbInputTest, CtrlAWithinOneFrameSelectsANumberFieldsText) {
  // xdotool presses and releases Ctrl and A within microseconds: the A
  // must come with the Ctrl it was pressed under.
  std::optional<double> committed;
  body = [&] {
    SpinField f;
    f.value = 12.5;
    f.id_salt = "width";
    if (auto v = spin_field(f)) committed = v;
  };
  frames(5);
  xdotool("mousemove --window " + window_id_ + " 30 18 click 1");
  frames(10);
  xdotool("key End");
  frames(5);
  xdotool("key ctrl+a");
  frames(10);
  xdotool("type 7");
  frames(5);
  xdotool("key Return");
  frames(10);
  ASSERT_TRUE(committed.has_value());
  EXPECT_DOUBLE_EQ(*committed, 7);
}

TEST_F(XvfbInputTest, APressAndAQuickDragStartAtThePressPoint) {
  std::optional<ImVec2> pressed;
  body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(0, 0));
    ImGui::InvisibleButton("##area", ImVec2(640, 480));
    if (ImGui::IsItemActivated()) pressed = ImGui::GetIO().MouseClickedPos[0];
  };
  frames(5);
  xdotool("mousemove --window " + window_id_ + " 100 120");
  frames(5);
  // The press, a 100-pixel move and the release between two frames.
  xdotool("mousedown 1 mousemove_relative 100 0 mouseup 1");
  frames(10);
  ASSERT_TRUE(pressed.has_value());
  EXPECT_NEAR(pressed->x, 100, 1);
  EXPECT_NEAR(pressed->y, 120, 1);
}

}  // namespace
}  // namespace pm
