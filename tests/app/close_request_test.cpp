// The window's close button goes through the question about unsaved
// changes: the window stays open until every changed document was saved or
// let go, and Cancel keeps everything. A signal to end (SDL's quit event)
// cannot wait for an answer: unsaved work goes to the recovery folder.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "app/application.h"
#include "app/startup.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/dialogs/document/close_prompt.h"

namespace pm::app {
namespace {

namespace fs = std::filesystem;

class CloseRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kestrova-close-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ::setenv("APPDATA", dir_.c_str(), 1);
    ::setenv("PRESSMERE_NO_PREFS", "1", 1);
    WindowOptions options;
    options.video_driver = "offscreen";
    auto w = AppWindow::open(options);
    if (!w) GTEST_SKIP() << "no offscreen window on this machine";
    window_ = std::move(*w);
    std::ostringstream err;
    app_ = Application::create(LaunchSettings{}, *window_, err);
  }
  void TearDown() override {
    app_.reset();
    window_.reset();
    ::unsetenv("APPDATA");
    ::unsetenv("PRESSMERE_NO_PREFS");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The documents waiting in the recovery folder.
  std::size_t recovery_entries() const {
    std::size_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(*app_->engine().recovery_dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".pressmere") ++n;
    return n;
  }
  // One frame as the window's loop runs it; false once the window closes.
  bool frame() {
    FrameInput input;
    window_->set_continuous(true);
    app_->prepare_frame();
    if (!window_->begin_frame(input, [&] { return app_->filter_raw_input(); })) return false;
    app_->run_frame_step(input);
    app_->show_frame();
    static constexpr float kClear[4] = {0, 0, 0, 1};
    window_->end_frame(kClear);
    return true;
  }
  static void press_close_button() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
  }
  static void send_terminate_signal() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }

  fs::path dir_;
  std::unique_ptr<AppWindow> window_;
  std::unique_ptr<Application> app_;
};

TEST_F(CloseRequestTest, TheCloseButtonAsksAboutUnsavedChangesFirst) {
  UiApp& ui = app_->ui();
  ASSERT_TRUE(run_ui_command(ui, "file.new", json::Object{}).has_value());
  DocSlot& slot = app_->engine().docs.at(0);
  slot.saved = share(Document(*slot.document));  // a change not saved yet
  ASSERT_TRUE(frame());
  press_close_button();
  ASSERT_TRUE(frame());
  ASSERT_TRUE(ui.close_prompt);
  // Cancel: the window and the document stay.
  answer_close_prompt(ui, CloseChoice::Cancel);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame());
  EXPECT_EQ(app_->engine().docs.size(), 1u);
  // Asked again, Don't Save: the window closes.
  press_close_button();
  ASSERT_TRUE(frame());
  ASSERT_TRUE(ui.close_prompt);
  answer_close_prompt(ui, CloseChoice::DontSave);
  bool closed = false;
  for (int i = 0; i < 5 && !closed; ++i) closed = !frame();
  EXPECT_TRUE(closed);
}

TEST_F(CloseRequestTest, WithNothingUnsavedTheCloseButtonCloses) {
  ASSERT_TRUE(frame());
  press_close_button();
  bool closed = false;
  for (int i = 0; i < 5 && !closed; ++i) closed = !frame();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(app_->ui().close_prompt);
}

TEST_F(CloseRequestTest, ASignalToEndKeepsUnsavedWorkForTheNextStartWithoutAsking) {
  UiApp& ui = app_->ui();
  ASSERT_TRUE(app_->engine().recovery_dir);
  ASSERT_TRUE(run_ui_command(ui, "file.new", json::Object{}).has_value());
  DocSlot& slot = app_->engine().docs.at(0);
  slot.saved = share(Document(*slot.document));  // a change not saved yet
  ASSERT_TRUE(frame());
  send_terminate_signal();
  bool closed = false;
  for (int i = 0; i < 5 && !closed; ++i) closed = !frame();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(ui.close_prompt);
  app_->end_session();
  EXPECT_EQ(recovery_entries(), 1u);
}

TEST_F(CloseRequestTest, AQuitLetsTheOpenDocumentsGoWithTheirRecoveryEntries) {
  // A driving program's "app.quit" closes the window at once: the documents
  // still open are let go, so the next start does not reopen them.
  UiApp& ui = app_->ui();
  ASSERT_TRUE(app_->engine().recovery_dir);
  ASSERT_TRUE(run_ui_command(ui, "file.new", json::Object{}).has_value());
  DocSlot& slot = app_->engine().docs.at(0);
  slot.saved = share(Document(*slot.document));  // a change not saved yet
  ASSERT_TRUE(run_ui_command(ui, "file.recovery.save", json::Object{}).has_value());
  ASSERT_EQ(recovery_entries(), 1u);
  ASSERT_TRUE(frame());
  window_->close();
  app_->end_session();
  EXPECT_EQ(recovery_entries(), 0u);
}

TEST_F(CloseRequestTest, AnExceptionNothingCaughtKeepsUnsavedWorkFirst) {
  UiApp& ui = app_->ui();
  ASSERT_TRUE(app_->engine().recovery_dir);
  ASSERT_TRUE(run_ui_command(ui, "file.new", json::Object{}).has_value());
  DocSlot& slot = app_->engine().docs.at(0);
  slot.saved = share(Document(*slot.document));  // a change not saved yet
  const fs::path folder = *app_->engine().recovery_dir;
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        install_panic_hook();
        try {
          throw std::runtime_error("nobody catches this");
        } catch (...) {
          std::terminate();
        }
      },
      ::testing::KilledBySignal(SIGABRT), "");
  std::size_t kept = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".pressmere") ++kept;
  EXPECT_EQ(kept, 1u);
}

}  // namespace
}  // namespace pm::app
