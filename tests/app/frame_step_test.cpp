// The application object's per-frame step, in this process, with its window
// on SDL's offscreen driver.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "base/base64.h"
#include "base/joined_threads.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "engine/engine.h"
#include "engine/recovery.h"
#include "engine/runner.h"
#include "images/pixmap.h"
#include "platform/private_dir.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/i18n/translate.h"
#include "ui/shared/panel_helpers.h"

namespace pm::app {
namespace {

namespace fs = std::filesystem;

struct Fixture {
  fs::path dir;
  std::unique_ptr<AppWindow> window;
  std::unique_ptr<Application> app;
  std::ostringstream err;  // what start-up wrote on stderr
  double clock_ms = 1e12;
  double time = 0;

  // `before_start` sees the folder that stands for the user's state folder
  // before the application starts.
  explicit Fixture(LaunchSettings launch = {},
                   const std::function<void(const fs::path&)>& before_start = {}) {
    dir = fs::temp_directory_path() / ("kestrova-step-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("APPDATA", dir.c_str(), 1);
    if (before_start) before_start(dir);
    ::setenv("PRESSMERE_NO_PREFS", "1", 1);
    WindowOptions options;
    options.video_driver = "offscreen";
    auto w = AppWindow::open(options);
    if (!w) return;
    window = std::move(*w);
    app = Application::create(launch, *window, err);
    app->wall_clock_ms = [this] { return clock_ms; };
    app->control_requests = make_channel<control::ControlRequest>();
  }
  ~Fixture() {
    app.reset();
    window.reset();
    ::unsetenv("APPDATA");
    ::unsetenv("PRESSMERE_NO_PREFS");
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // One frame, its clocks moved on by `ms`, with these files dropped.
  void frame(double ms = 50, std::vector<std::string> dropped = {}) {
    clock_ms += ms;
    time += ms / 1000;
    FrameInput input;
    window->set_continuous(true);
    app->prepare_frame();
    window->begin_frame(input, [&] { return app->filter_raw_input(); });
    for (std::string& path : dropped) input.dropped.push_back(std::move(path));
    input.time = time;
    app->run_frame_step(input);
    app->show_frame();
    static constexpr float kClear[4] = {0, 0, 0, 1};
    window->end_frame(kClear);
  }
  // A recovery folder saved to every 5 seconds, the clock past the start,
  // and a new document in the window; returns the folder.
  fs::path recover_a_new_document() {
    const fs::path folder = dir / "Recovery";
    EXPECT_TRUE(platform::make_private_folder(folder));
    app->engine().recovery_dir = folder;
    app->engine().prefs.recoveryMinutes = 0;  // the shortest interval, 5 seconds
    frame(4000);
    EXPECT_TRUE(run_ui_command(app->ui(), "file.new", json::Object{}).has_value());
    return folder;
  }
  control::ReplyChannel ask(std::string method, json::Value params = json::Object{}) {
    auto reply = make_channel<json::Value>();
    app->control_requests->send(control::ControlRequest{std::move(method), std::move(params), reply});
    return reply;
  }
};

TEST(FrameStep, ScreenshotOfAVisibleAndOfAHiddenWindow) {
  Fixture f;
  if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
  auto visible = f.ask("ui.screenshot", json::Object{});
  std::optional<json::Value> got;
  for (int i = 0; i < 10 && !got; ++i) {
    f.frame(100);
    got = visible->try_recv();
  }
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(json::to_compact(*got), R"({"ok":true,"result":{"height":900,"width":1440}})");

  f.window->set_hidden(true);
  auto hidden = f.ask("ui.screenshot", json::Object{});
  for (int i = 0; i < 5; ++i) f.frame(100);
  EXPECT_FALSE(hidden->try_recv().has_value());
  f.frame(8000);
  auto late = hidden->try_recv();
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(
      json::to_compact(*late),
      R"({"error":"no frame was presented (screen locked or window hidden); use ui.render","ok":false})");
}

TEST(FrameStep, ZoomIsClampedAndTheSettingKept) {
  Fixture f;
  if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
  struct Case {
    float ui_scale;
    float zoom;
  } cases[] = {{4.0f, 3.0f}, {0.25f, 0.5f}, {1.5f, 1.5f}};
  for (const auto& c : cases) {
    f.app->ui().state.uiScale = c.ui_scale;
    f.frame();
    EXPECT_FLOAT_EQ(f.window->zoom(), c.zoom) << c.ui_scale;
    EXPECT_FLOAT_EQ(f.app->ui().state.uiScale, c.ui_scale);
  }
}

TEST(FrameStep, RecoverySavesOnTheirTimer) {
  Fixture f;
  if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
  const fs::path folder = f.recover_a_new_document();
  json::Object list;
  list.emplace("name", json::Value("Steps"));
  ASSERT_TRUE(run_ui_command(f.app->ui(), "list.define", json::Value(std::move(list))).has_value());
  auto entries = [&] {
    f.app->finish_recovery_save();  // it writes on a thread of its own
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".pressmere";
    return n;
  };
  f.frame(900);  // 4.9 s: not yet
  EXPECT_EQ(entries(), 0u);
  f.frame(200);  // 5.1 s
  EXPECT_EQ(entries(), 1u);
}

// Each save on the timer writes only what changed since the last one, and a
// quit the user asked for still lets the documents go with their entries.
TEST(FrameStep, TimedRecoverySavesWriteOnlyWhatChanged) {
  Fixture f;
  if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
  const fs::path folder = f.recover_a_new_document();
  const auto define_list = [&](const char* name) {
    json::Object list;
    list.emplace("name", json::Value(name));
    ASSERT_TRUE(run_ui_command(f.app->ui(), "list.define", json::Value(std::move(list))).has_value());
  };
  const auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  define_list("Steps");
  f.frame(1200);  // 5.2 s: the first save
  f.app->finish_recovery_save();
  const fs::path entry = folder / (std::to_string(f.app->engine().active_slot()->uid) + ".pressmere");
  ASSERT_TRUE(fs::exists(entry));
  std::ofstream(entry, std::ios::binary) << "stand-in";
  f.frame(5100);  // the next save: nothing changed, nothing written
  f.app->finish_recovery_save();
  EXPECT_EQ(read(entry), "stand-in");
  define_list("More steps");
  f.frame(5100);
  f.app->finish_recovery_save();
  EXPECT_TRUE(read(entry).starts_with("PK"));
  f.window->close();
  f.app->end_session();
  EXPECT_FALSE(fs::exists(entry));
}

// The unsaved documents of the last session come back once the window has
// shown itself, with their progress over it; the status line names them,
// what they may lack and what could not come back, on the one line it shows.
TEST(FrameStep, RecoveredDocumentsComeBackOnceTheWindowShowsAndAreNamed) {
  const auto leave_two_documents_and_a_damaged_copy = [](const fs::path& dir) {
    const fs::path folder = dir / "Pressmere" / "Recovery";
    fs::create_directories(folder.parent_path());
    ASSERT_TRUE(platform::make_private_folder(folder));
    Engine engine = engine_new();
    for (const char* title : {"Letter to Ada", "Poster"}) {
      ASSERT_TRUE(run_command(engine, "file.new", json::Object{}).has_value());
      DocSlot& slot = *engine.active_slot();
      Document changed = *slot.document;
      changed.title = title;
      slot.document = share(std::move(changed));
      bump_revision(slot);
    }
    ASSERT_EQ(save_recovery_entries(engine, folder).value_or(0), 2u);
    std::ofstream(folder / "999999.pressmere") << "not a project";
    std::ofstream(folder / "999999.json") << R"({"path":null,"saved":1,"title":""})";
  };
  struct Case {
    bool french;
    std::string recovered, warning;
  };
  const Case cases[] = {
      {true,
       "R\u00e9cup\u00e9r\u00e9s de la session pr\u00e9c\u00e9dente : \u00ab\u00a0Letter to Ada\u00a0\u00bb, "
       "\u00ab\u00a0Poster\u00a0\u00bb ; les "
       "modifications faites apr\u00e8s leur derni\u00e8re copie automatique peuvent manquer ; "
       "Avertissements : le "
       "document non enregistr\u00e9 999999 n'a pas pu \u00eatre r\u00e9cup\u00e9r\u00e9 (",
       " ; sa copie reste dans "},
      {false,
       "Recovered from the last session: \u201cLetter to Ada\u201d, \u201cPoster\u201d; edits made after "
       "their last "
       "automatic copy may be missing; Warnings: the unsaved document 999999 could not be recovered (",
       "; its copy stays in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.french ? "French" : "English");
    Fixture f({}, leave_two_documents_and_a_damaged_copy);
    if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
    Engine& engine = f.app->engine();
    UiApp& ui = f.app->ui();
    EXPECT_TRUE(engine.docs.empty());
    // The interface starts in French.
    EXPECT_EQ(ui.status_message, "R\u00e9cup\u00e9ration des documents non enregistr\u00e9s\u2026");
    if (!c.french) ui.state.language.clear();
    std::vector<std::string> progress;
    engine.progress = [&](std::string_view what, std::uint64_t done, std::uint64_t total) {
      progress.push_back(cat(what, " ", done, "/", total));
      return true;
    };
    f.frame();
    EXPECT_TRUE(engine.docs.empty()) << "read before the window showed";
    for (int i = 0; i < 5 && engine.docs.empty(); ++i) f.frame();
    ASSERT_EQ(engine.docs.size(), 2u);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), "Recovering unsaved documents 0/3");
    // One line, as the status bar shows only the first.
    const std::string& line = ui.status_message;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_TRUE(line.starts_with(c.recovered)) << line;
    const std::string copy = c.warning + (f.dir / "Pressmere" / "Recovery" / "999999.pressmere").string();
    EXPECT_TRUE(line.ends_with(copy)) << line;
    const auto reports = active_document_reports(ui);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].warnings.size(), 1u);
    EXPECT_TRUE(reports[0].warnings[0].ends_with(copy)) << reports[0].warnings[0];
  }
}

// A private folder of the program's that is a link to a folder of the
// user's is passed over: no recovery folder for the session, nothing written
// there, and the start's notice names it.
TEST(FrameStep, AStartNamesAPrivateFolderItPassedOver) {
  fs::path users;
  Fixture f({}, [&](const fs::path& dir) {
    users = dir / "users-folder";
    fs::create_directories(users / "Recovery");
    fs::create_directory_symlink(users, dir / "Pressmere");
  });
  if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
  EXPECT_FALSE(f.app->engine().recovery_dir.has_value());
  EXPECT_NE(f.app->ui().status_message.find((f.dir / "Pressmere").string() + ": is a symbolic link"),
            std::string::npos)
      << f.app->ui().status_message;
  EXPECT_TRUE(fs::is_empty(users / "Recovery"));
}

// The recovery folder itself a link to a folder of the user's: the session
// makes no automatic copies, and the status line keeps saying so, in the
// interface's language, while the messages after the start come and go.
TEST(FrameStep, WithoutItsRecoveryFolderTheSessionSaysItMakesNoCopies) {
  fs::path users;
  Fixture f({}, [&](const fs::path& dir) {
    users = dir / "users-folder";
    fs::create_directories(users);
    fs::create_directories(dir / "Pressmere");
    fs::create_directory_symlink(users, dir / "Pressmere" / "Recovery");
  });
  if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
  EXPECT_FALSE(f.app->engine().recovery_dir.has_value());
  UiApp& ui = f.app->ui();
  const std::string why = (f.dir / "Pressmere" / "Recovery").string() + ": is a symbolic link";
  ASSERT_EQ(ui.kept_notices.size(), 1u) << ui.status_message;
  EXPECT_EQ(ui.kept_notices.front().values, std::vector<std::string>{why});
  ASSERT_TRUE(run_ui_command(ui, "file.new", json::Object{}).has_value());
  set_status_message(ui, "Saved");
  for (int i = 0; i < 5; ++i) f.frame();
  ASSERT_EQ(ui.kept_notices.size(), 1u);
  const KeptNotice& notice = ui.kept_notices.front();
  for (const bool french : {false, true}) {
    const std::string read = localize_format(french, notice.text, notice.values);
    EXPECT_NE(read.find(french ? "Aucune copie automatique" : "No automatic copies"), std::string::npos)
        << read;
    EXPECT_NE(read.find(why), std::string::npos) << read;
  }
  EXPECT_TRUE(fs::is_empty(users));
}

// What a save killed halfway left beside the user's file goes at the next
// start, named in the status line; a temporary file of a save still running
// in another process, one no note names, and notes that are no files stay,
// and the start goes on.
TEST(FrameStep, WhatAnInterruptedSaveLeftGoesAtTheNextStart) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string gone = std::to_string(child);
  fs::path left, sibling, running, notes;
  Fixture f({}, [&](const fs::path& dir) {
    fs::create_directories(dir / "work");
    notes = dir / "Pressmere" / "Saving";
    fs::create_directories(notes.parent_path());
    ASSERT_TRUE(platform::make_private_folder(notes));
    const fs::path work = fs::canonical(dir / "work");
    left = work / ("Brochure.pressmere.part-" + gone + "-2-0");
    sibling = work / ("Brochure.pressmere.part-" + gone + "-3-1");
    running = work / "Brochure.pressmere.part-1-3-0";  // process 1 runs
    for (const fs::path& temp : {left, sibling, running}) std::ofstream(temp) << "half a project";
    std::ofstream(notes / (gone + "-2-0123456789abcdef.saving")) << left.string();
    std::ofstream(notes / "1-3-0123456789abcdef.saving") << running.string();
    fs::create_directories(notes / (gone + "-4-0123456789abcdef.saving"));
    ASSERT_EQ(::mkfifo((notes / (gone + "-5-0123456789abcdef.saving")).c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", notes / (gone + "-6-0123456789abcdef.saving"));
  });
  if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(sibling));
  EXPECT_TRUE(fs::exists(running));
  for (const char* token : {"-4-", "-5-", "-6-"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(notes / (gone + token + "0123456789abcdef.saving")))) << token;
  EXPECT_NE(f.err.str().find("removed what an interrupted save left: " + left.string() + "\n"),
            std::string::npos)
      << f.err.str();
  const UiApp& ui = f.app->ui();
  // What the start left in place is named too, each with its reason.
  std::string passed_over;
  for (const char* token : {"-4-", "-5-", "-6-"})
    passed_over += (passed_over.empty() ? "" : ", ") +
                   (notes / (gone + token + "0123456789abcdef.saving")).string() + ": not a regular file";
  const bool french = !ui.state.language.empty();
  EXPECT_EQ(
      ui.status_message,
      localize_format(french, "Removed what an interrupted save left: {}", std::array{left.string()}) + "; " +
          localize_format(french, "Left in place, not a file of the program's: {}", std::array{passed_over}));
}

// The status line's count reads the engine's fonts on a thread of its own:
// the quit ends and joins it before the engine goes, a count under way or not.
TEST(FrameStep, QuitJoinsTheStatusLineCount) {
  for (const bool counting : {false, true}) {
    SCOPED_TRACE(counting ? "a count under way" : "the count waiting");
    const std::uint64_t joined = preflight_count_threads_joined();
    const unsigned long long others = threads_joined_at_quit();
    Fixture f;
    if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
    ASSERT_TRUE(run_ui_command(f.app->ui(), "file.newSample", json::Object{}).has_value());
    const std::uint64_t made = preflight_counts_made();
    for (int i = 0; i < 200 && preflight_counts_made() == made; ++i) f.frame(1000);
    ASSERT_GT(preflight_counts_made(), made) << "the status line never counted";
    if (counting) {
      // An edit, then the frames that ask for its count; the quit follows at once.
      json::Object frame;
      frame.emplace("rect", json::Value(json::Array{json::Value(10), json::Value(10), json::Value(50),
                                                    json::Value(50)}));
      ASSERT_TRUE(run_ui_command(f.app->ui(), "frame.create", json::Value(std::move(frame))).has_value());
      for (int i = 0; i < 4; ++i) f.frame(1000);
    }
    f.app.reset();
    EXPECT_EQ(preflight_count_threads_joined(), joined + 1);
    // The canvas's render worker at least.
    EXPECT_GT(threads_joined_at_quit(), others);
  }
}

// An InDesign document dropped on the window is explained, not opened: the
// status bar says why and the guide opens with the same words.
// A file named on the command line says what its open left out in the
// window, and the document keeps the whole list, as one opened from the menu.
TEST(FrameStep, FilesNamedAtLaunchSayWhatTheirOpenLeftOut) {
  const fs::path package = "../shared/corpus/idml/package-test/test.idml";
  if (!fs::exists(package)) GTEST_SKIP() << "../shared/corpus is absent";
  LaunchSettings launch;
  launch.files = {package.string()};
  Fixture f(launch);
  if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
  const UiApp& ui = f.app->ui();
  ASSERT_EQ(f.app->engine().docs.size(), 1u);
  const auto reports = active_document_reports(ui);
  ASSERT_EQ(reports.size(), 1u);
  const std::vector<std::string>& warnings = reports[0].warnings;
  EXPECT_NE(std::find_if(warnings.begin(), warnings.end(),
                         [](const std::string& w) { return w.find("Minion Pro") != std::string::npos; }),
            warnings.end());
  EXPECT_NE(ui.status_message.find("Minion Pro"), std::string::npos) << ui.status_message;
}

// The recovery save on the frame clock leaves a data-merge preview as it
// was: the record shown stays shown, and the entry holds the document, not
// the preview filled in.
TEST(FrameStep, RecoverySavesLeaveTheMergePreview) {
  Fixture f;
  if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
  Engine& engine = f.app->engine();
  UiApp& ui = f.app->ui();
  const fs::path folder = f.recover_a_new_document();
  json::Object source;
  source.emplace("base64", json::Value(base64_encode("name\nAda\nBob\nCy\n")));
  source.emplace("name", json::Value("people.csv"));
  ASSERT_TRUE(run_ui_command(ui, "data.source.select", json::Value(std::move(source))).has_value());
  json::Object record;
  record.emplace("record", json::Value(3));
  ASSERT_TRUE(run_ui_command(ui, "data.preview", json::Value(std::move(record))).has_value());
  const Shared<Document> template_doc = engine.active_slot()->kept;
  ASSERT_TRUE(template_doc);
  f.frame(1200);  // past the 5 seconds: the save runs
  f.app->finish_recovery_save();
  std::size_t entries = 0;
  for (const auto& e : fs::directory_iterator(folder)) entries += e.path().extension() == ".pressmere";
  EXPECT_EQ(entries, 1u);
  EXPECT_EQ(engine.active_slot()->preview_record, std::optional<std::uint32_t>(3));
  EXPECT_EQ(engine.active_slot()->kept, template_doc);
}

TEST(FrameStep, ADroppedInDesignDocumentOpensTheGuide) {
  Fixture f;
  if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
  f.app->ui().state.language = "";
  f.frame();
  const std::size_t documents = f.app->engine().docs.size();
  f.frame(50, {"C:\\Work\\Poster.INDD"});
  f.frame();
  const UiApp& ui = f.app->ui();
  EXPECT_EQ(f.app->engine().docs.size(), documents);
  EXPECT_TRUE(ui.status_message.starts_with("\u201cPoster.INDD\u201d is an InDesign document (.indd), "))
      << ui.status_message;
  EXPECT_TRUE(ui.indesign_guide_open);
  EXPECT_EQ(ui.indesign_notice, ui.status_message);
}

// Older projects dropped on the window open with the reader's warnings in
// the status line, a damaged one says why there; an image dropped on the
// empty window makes a blank document and is placed in it.
TEST(FrameStep, DroppedOlderProjectsAndImages) {
  Fixture f;
  if (!f.window) GTEST_SKIP() << "no offscreen window on this machine";
  f.app->ui().state.language = "";
  f.frame();
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(f.dir / name, std::ios::binary) << bytes;
    return (f.dir / name).string();
  };
  const std::string old =
      write("old.kvbe",
            R"({"format":"kvbe-1","pages":["a"],"frames":[{"page":"a","kind":"image","image":"gone.png"}]})");
  const std::size_t before = f.app->engine().docs.size();
  f.frame(50, {old});
  f.frame();
  EXPECT_EQ(f.app->engine().docs.size(), before + 1);
  EXPECT_EQ(f.app->ui().status_message, "Opened, with warnings: image not found: gone.png");
  const std::string damaged = write("damaged.kvbe", R"({"format":"kvbe-1","pages":[)");
  f.frame(50, {damaged});
  f.frame();
  EXPECT_EQ(f.app->engine().docs.size(), before + 1);
  EXPECT_TRUE(f.app->ui().status_message.starts_with("not a Kestrova Dive Ridider 0.2 project: "))
      << f.app->ui().status_message;

  while (!f.app->engine().docs.empty()) close_document(f.app->engine(), 0);
  Pixmap dot;
  dot.width = 2;
  dot.height = 2;
  dot.pixels.resize(16);
  const auto encoded = encode_png(dot);
  const std::string png = write("dot.png", std::string(encoded.begin(), encoded.end()));
  f.frame(50, {png});
  f.frame();
  ASSERT_EQ(f.app->engine().docs.size(), 1u);
  const Document& doc = *f.app->engine().docs[0].document;
  EXPECT_EQ(doc.assets.size(), 1u) << f.app->ui().status_message;

  // Dropped over the start screen, with a frame selected in the document
  // hidden under it: nothing happens to that document, as with the menus.
  const std::size_t steps = f.app->engine().docs[0].undo.size();
  ASSERT_TRUE(run_ui_command(f.app->ui(), "frame.create", *json::parse(R"({"rect":[10,10,90,90]})")));
  f.app->ui().home_over = f.app->engine().docs[0].uid;
  ASSERT_TRUE(start_screen_shown(f.app->ui()));
  const Shared<Document> hidden = f.app->engine().docs[0].document;
  for (const std::string& dropped : {png, write("words.txt", "dropped words")}) {
    f.frame(50, {dropped});
    f.frame();
    ASSERT_EQ(f.app->engine().docs.size(), 1u);
    EXPECT_TRUE(same(f.app->engine().docs[0].document, hidden)) << dropped << f.app->ui().status_message;
    EXPECT_EQ(f.app->engine().docs[0].undo.size(), steps + 1) << dropped;
    EXPECT_TRUE(start_screen_shown(f.app->ui())) << dropped;
  }
  // A folder of pictures, or two pictures at once, make their pages in a
  // new document: the hidden one is left as it was, confirmed or not.
  fs::create_directories(f.dir / "pictures");
  const std::string second = write("pictures/b.png", std::string(encoded.begin(), encoded.end()));
  write("pictures/a.png", std::string(encoded.begin(), encoded.end()));
  for (const std::vector<std::string>& dropped :
       {std::vector<std::string>{(f.dir / "pictures").string()}, std::vector<std::string>{png, second}}) {
    f.app->ui().home_over = f.app->engine().docs[0].uid;
    ASSERT_TRUE(start_screen_shown(f.app->ui()));
    const std::size_t documents = f.app->engine().docs.size();
    f.frame(50, dropped);
    f.frame();
    ASSERT_TRUE(f.app->ui().open_dialog) << dropped.size() << f.app->ui().status_message;
    EXPECT_EQ(f.app->ui().open_dialog->dialog, "kvImportImages");
    ASSERT_TRUE(apply_dialog(f.app->ui())) << f.app->ui().status_message;
    f.app->ui().open_dialog.reset();
    f.frame();
    EXPECT_EQ(f.app->engine().docs.size(), documents + 1) << dropped.size();
    EXPECT_TRUE(same(f.app->engine().docs[0].document, hidden))
        << dropped.size() << f.app->ui().status_message;
    EXPECT_EQ(f.app->engine().docs[0].undo.size(), steps + 1) << dropped.size();
    EXPECT_EQ(f.app->engine().docs.back().document->assets.size(), 2u) << dropped.size();
    set_active_document(f.app->engine(), 0);
  }
}

}  // namespace
}  // namespace pm::app
