// The files the program holds open (the document's, the book's, the
// library's) are written over by no flow of the interface: every file it
// writes goes through the one writer the application makes, which refuses
// them in the engine's words, so that a flow added later is under it too.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/host.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/engine.h"
#include "engine/output_files.h"
#include "engine/outside_args.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/control/control.h"
#include "ui/control/render_state.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/i18n/translate.h"
#include "ui/state/action_table.h"

namespace pm::app {
namespace {

namespace fs = std::filesystem;

json::Value path_args(std::string_view key, const std::string& path) {
  json::Object o;
  o.insert_or_assign(std::string(key), json::Value(path));
  return json::Value(std::move(o));
}

std::string said(const CommandResult& r) { return r ? json::to_compact(*r) : fmt_command_error(r.error()); }

// A folder of the test's own, removed afterwards.
struct HeldFolder {
  fs::path dir =
      fs::temp_directory_path() / cat("pm-held-files-", static_cast<std::int64_t>(::getpid()), "-",
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  HeldFolder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~HeldFolder() { fs::remove_all(dir); }
  std::string path(std::string_view name) const { return utf8_from_path(dir / name); }
};

// The program as a user has it: a book and a library open, a document
// saved with a text frame selected (which the library holds too), and the
// interface over the services the application makes; every file dialog
// answers `answer`.
struct HeldFiles {
  std::string document, book, library;
  Engine engine = engine_new();
  UiApp app = new_ui_app(engine, HostServices{});

  HeldFiles(const HeldFolder& folder, const std::string& answer)
      : document(folder.path("held.kvbe")),
        book(folder.path("held.pmbook")),
        library(folder.path("held.pmlib")) {
    std::error_code ec;
    for (const std::string& p : {document, book, library}) fs::remove(path_from_utf8(p), ec);
    engine.commands = command_registry();
    EXPECT_TRUE(run_command(engine, "book.new", path_args("path", book)));
    EXPECT_TRUE(run_command(engine, "library.new", path_args("path", library)));
    EXPECT_TRUE(run_command(engine, "file.new", json::Object{}));
    json::Object frame;
    frame.emplace("rect", json::Value(json::Array{json::Value(100), json::Value(100), json::Value(300),
                                                  json::Value(200)}));
    frame.emplace("content", "text");
    frame.emplace("text", "Held text");
    const CommandResult made = run_command(engine, "frame.create", json::Value(std::move(frame)));
    EXPECT_TRUE(made) << said(made);
    if (made && made->find("id")) {
      json::Object ids;
      ids.emplace("ids", json::Value(json::Array{*made->find("id")}));
      EXPECT_TRUE(run_command(engine, "selection.set", json::Value(std::move(ids))));
    }
    EXPECT_TRUE(run_command(engine, "library.add", json::Object{}));
    EXPECT_TRUE(run_command(engine, "file.saveAs", path_args("path", document)));
    HostServices host = make_host_services(engine);
    app.services.write_file_bytes = host.write_file_bytes;
    app.services.read_file_bytes = host.read_file_bytes;
    app.services.pick_save_path = [answer](std::string_view) { return std::optional<std::string>(answer); };
    app.services.pick_file = [answer](std::string_view) { return std::optional<std::string>(answer); };
    app.services.pick_files = [answer](std::string_view) { return std::vector<std::string>{answer}; };
    app.services.pick_folder = [] { return std::optional<std::string>(); };
  }
  HeldFiles(const HeldFiles&) = delete;
  HeldFiles& operator=(const HeldFiles&) = delete;

  std::vector<std::string> bytes() const {
    std::vector<std::string> out;
    for (const std::string& p : {document, book, library})
      out.push_back(read_whole_file(path_from_utf8(p)).value_or("gone"));
    return out;
  }
  // The engine's own words for a write over `target`.
  std::string refusal(const std::string& target) const {
    if (target == document)
      return cat("can't write to ", target,
                 ": an open document (number 1) is that file; choose another name, or close that document "
                 "first");
    return cat("can't write to ", target, ": ", target == book ? "the open book" : "the open library",
               " is that file; choose another name, or close it first");
  }
};

// Each file opens again, in a program started anew, as what it was.
void expect_open_again(const HeldFiles& held, const std::string& what) {
  Engine engine = engine_new();
  engine.commands = command_registry();
  const CommandResult doc = run_command(engine, "file.open", path_args("path", held.document));
  EXPECT_TRUE(doc) << what << ": " << said(doc);
  if (doc) {
    const Document& opened = *engine.active_slot()->document;
    ASSERT_FALSE(opened.stories.empty()) << what;
    EXPECT_EQ(opened.stories.begin()->second->text, "Held text") << what;
  }
  EXPECT_TRUE(run_command(engine, "book.open", path_args("path", held.book))) << what;
  EXPECT_TRUE(run_command(engine, "library.open", path_args("path", held.library))) << what;
}

// Every flow of the interface (each `app.` action of the action table,
// asked with and without a path, its dialog confirmed when it opens one),
// every file argument of the registry run through the interface, and the
// automation's pictures, given each held file's path: no file changes.
TEST(HeldFilesWrites, NoFlowOfTheInterfaceWritesOverAFileTheProgramHolds) {
  HeldFolder folder;
  const HeldFiles names(folder, "");
  for (const std::string& target : {names.document, names.book, names.library}) {
    std::set<std::string> refused;
    std::vector<std::string> changed;
    std::size_t walked = 0;
    // The file given is as it was (a book's own command writes the book's
    // file when given the document's, as it should).
    auto check = [&](HeldFiles& held, const std::string& kept, const std::string& id,
                     const std::string& answer) {
      ++walked;
      const std::string what = cat(id, " given ", file_name_of(target), ": ", answer);
      if (read_whole_file(path_from_utf8(target)).value_or("gone") != kept) changed.push_back(what);
      if (answer.find(held.refusal(target)) != std::string::npos) refused.insert(id);
    };
    for (const UiActionInfo& action : ui_action_table()) {
      if (!action.id.starts_with("app.")) continue;
      for (const bool with_path : {false, true}) {
        HeldFiles held(folder, target);
        const std::string kept = read_whole_file(path_from_utf8(target)).value();
        const json::Value args = with_path ? path_args("path", target) : json::Value(json::Object{});
        CommandResult r = run_ui_command(held.app, action.id, args);
        std::string answer = said(r);
        if (held.app.open_dialog) answer += " / OK: " + said(apply_dialog(held.app));
        check(held, kept, std::string(action.id), answer);
      }
    }
    for (const OwnTextArgument& row : own_text_arguments()) {
      if (row.why != OwnText::Path || row.path.find('.') != std::string_view::npos) continue;
      HeldFiles held(folder, target);
      const std::string kept = read_whole_file(path_from_utf8(target)).value();
      // A new library in the open one's place writes its file.
      if (row.command == "library.new" && target == held.library) continue;
      check(held, kept, std::string(row.command),
            said(run_ui_command(held.app, row.command, path_args(row.path, target))));
    }
    {
      HeldFiles held(folder, target);
      const std::string kept = read_whole_file(path_from_utf8(target)).value();
      control::RenderState render;
      control::ControlContext ctx;
      ctx.render = &render;
      const control::ControlOutcome rendered =
          control::execute_control_request(held.app, ctx, {"ui.render", path_args("path", target), nullptr});
      check(held, kept, "ui.render", json::to_compact(std::get<json::Value>(rendered)));
      const control::Image shot{2, 2, std::vector<std::uint8_t>(16, 255)};
      check(held, kept, "ui.screenshot",
            json::to_compact(control::image_export_reply(held.app, shot, target)));
      expect_open_again(held, "after the walk");
    }
    EXPECT_TRUE(changed.empty()) << file_name_of(target) << " written over by " << changed.size()
                                 << ", first: " << changed.front();
    // The flows that wrote over an open document's file before: each says
    // what the engine's writers say.
    for (const char* id :
         {"app.exportPdf", "app.exportIdml", "app.exportPng", "app.exportEpub", "app.exportFixedEpub",
          "app.exportInteractivePdf", "app.exportHtml", "app.exportXml", "app.exportText", "app.saveSwatches",
          "ui.render", "ui.screenshot"})
      EXPECT_TRUE(refused.count(id)) << id << " given " << file_name_of(target);
    std::printf("%s: %zu flows and arguments walked, %zu refused\n",
                std::string(file_name_of(target)).c_str(), walked, refused.size());
  }
}

// The flows the open document's own saved path was written over by: each
// is refused in the engine's words, leaves every file as it was, and the
// document opens again. A path the program does not hold is written, and
// a write that fails names the path.
TEST(HeldFilesWrites, TheExportsOverTheOpenDocumentAreRefusedAndItOpensAgain) {
  HeldFolder folder;
  const HeldFiles names(folder, "");
  for (const char* id : {"app.exportPdf", "app.exportIdml", "app.exportPng", "app.saveSwatches"}) {
    for (const bool dialog : {true, false}) {
      HeldFiles held(folder, names.document);
      const std::vector<std::string> kept = held.bytes();
      const CommandResult r = run_ui_command(
          held.app, id, dialog ? json::Value(json::Object{}) : path_args("path", held.document));
      EXPECT_EQ(said(r), held.refusal(held.document)) << id;
      EXPECT_EQ(held.bytes(), kept) << id;
      EXPECT_TRUE(held.engine.docs[0].saved == held.engine.docs[0].document) << id;
      expect_open_again(held, id);
    }
  }
  HeldFiles held(folder, folder.path("page.png"));
  EXPECT_TRUE(run_ui_command(held.app, "app.exportPng", json::Object{})) << "a free name is written";
  EXPECT_TRUE(fs::is_regular_file(folder.dir / "page.png"));
  const std::string nowhere = folder.path("no-folder/page.png");
  EXPECT_EQ(said(run_ui_command(held.app, "app.exportPng", path_args("path", nowhere))),
            cat(nowhere, ": No such file or directory"));
}

// `text` as a regular expression that matches it alone.
std::string literally(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// The missed-translations record (the file KVBE_I18N_MISSES names), which
// the interface adds to as it draws its texts, named at each file the
// program holds: the file is left byte for byte as it was and opens again,
// and stderr says once that the record passed it over.
TEST(HeldFilesWrites, TheMissedTranslationsRecordLeavesAHeldFileAsItWas) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child, started anew, reads the record's name from its environment
  // and only draws: the parent alone makes, names and checks the files.
  const bool child = std::getenv("PM_TEST_HELD_MISSES") != nullptr;
  std::optional<HeldFolder> folder;
  if (!child) folder.emplace();
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<HeldFiles> held;
    std::vector<std::string> kept;
    std::string target;
    if (!child) {
      held = std::make_unique<HeldFiles>(*folder, "");
      kept = held->bytes();
      target = i == 0 ? held->document : i == 1 ? held->book : held->library;
      ::setenv("PM_TEST_HELD_MISSES", "1", 1);
      ::setenv("KVBE_I18N_MISSES", target.c_str(), 1);
    }
    const std::string said_once = cat(
        "^", literally(target),
        ": left in place, not a file of the program's \\(it holds more than the record's lines\\); missed "
        "translations not recorded\n$");
    EXPECT_EXIT(
        {
          set_french_interface(true);
          for (const char* text : {"A text no table holds", "Another text no table holds"})
            (void)ui_text_hook(text);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), said_once);
    if (child) continue;
    ::unsetenv("PM_TEST_HELD_MISSES");
    ::unsetenv("KVBE_I18N_MISSES");
    EXPECT_EQ(held->bytes(), kept) << target;
    expect_open_again(*held, target);
  }
}

}  // namespace
}  // namespace pm::app
