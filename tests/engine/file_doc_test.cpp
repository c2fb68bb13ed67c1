// The File family: new documents, opening, saving, reverting, closing and
// the recovery folder.

#include "engine/cmd/file/file_doc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/args.h"
#include "engine/command_error.h"
#include "engine/output_files.h"
#include "engine/recovery.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"
#include "output_docs.h"
#include "platform/private_dir.h"
#include "support/corpus.h"

namespace pm {
namespace {

namespace fs = std::filesystem;
using test::obj;

// A fresh folder under the test's temporary area, removed afterwards.
class FileDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / cat("pm-file-doc-", static_cast<std::int64_t>(::getpid()), "-",
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine_ = engine_new();
  }
  void TearDown() override { fs::remove_all(dir_); }

  CommandResult run(std::string_view id, json::Value args = json::Value(json::Object{})) {
    return run_command(engine_, id, std::move(args));
  }
  json::Value ok(std::string_view id, json::Value args = json::Value(json::Object{})) {
    auto r = run(id, std::move(args));
    EXPECT_TRUE(r.has_value()) << id << ": " << (r ? "" : fmt_command_error(r.error()));
    return r ? *r : json::Value();
  }
  std::string error(std::string_view id, json::Value args = json::Value(json::Object{})) {
    auto r = run(id, std::move(args));
    EXPECT_FALSE(r.has_value()) << id;
    return r ? std::string() : fmt_command_error(r.error());
  }
  // Changes the active document the way every edit does: a new object.
  void edit(std::string_view title) {
    DocSlot& slot = *engine_.active_slot();
    Document changed = *slot.document;
    changed.title = std::string(title);
    slot.undo.push_back({slot.selection, "Edit", slot.document});
    slot.document = share(std::move(changed));
    bump_revision(slot);
  }
  std::string path(std::string_view name) const { return utf8_from_path(dir_ / name); }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  Engine engine_;
};

TEST(FileCommands, RowsAsTheRegistryGivesThem) {
  struct Row {
    std::string_view id, title, shortcut, menu;
    bool changes, edits;
  };
  const Row rows[] = {
      {"file.new", "Document\u2026", "Cmd+N", "File>New", true, false},
      {"file.presets", "Document Presets", "", "", false, false},
      {"file.open", "Open\u2026", "Cmd+O", "File", true, false},
      {"file.openBytes", "Open Bytes", "", "", true, false},
      {"file.save", "Save", "Cmd+S", "File", true, false},
      {"file.saveAs", "Save As\u2026", "Cmd+Shift+S", "File", true, false},
      {"file.saveACopy", "Save a Copy\u2026", "", "File", true, false},
      {"file.revert", "Revert", "", "File", true, false},
      {"file.recovery.list", "Recovery Data", "", "", false, false},
      {"file.recovery.save", "Save Recovery Data", "", "", true, false},
      {"file.recovery.open", "Recover Documents", "", "", true, false},
      {"file.serialize", "Serialize", "", "", false, false},
      {"file.close", "Close", "Cmd+W", "File", true, false},
      {"file.activate", "Activate Document", "", "", true, false},
      {"file.exportIdml", "Export IDML\u2026", "", "", false, false},
      {"file.openIdml", "Open IDML", "", "", true, false},
  };
  for (const Row& row : rows) {
    const CommandSpec* spec = find_command(row.id);
    ASSERT_NE(spec, nullptr) << row.id;
    EXPECT_EQ(spec->title, row.title) << row.id;
    EXPECT_EQ(spec->shortcut.value_or(""), row.shortcut) << row.id;
    std::string menu;
    for (std::string_view m : spec->menu) menu += menu.empty() ? std::string(m) : cat(">", m);
    EXPECT_EQ(menu, row.menu) << row.id;
    EXPECT_EQ(spec->changes_state, row.changes) << row.id;
    EXPECT_EQ(spec->edits_document, row.edits) << row.id;
  }
  EXPECT_EQ(find_command("file.new")->help,
            "{preset?: \"Letter\"|\"A4\"|\u2026, width?, height?, pages?, facingPages?, columns?, gutter?, "
            "margins?: number|{top,bottom,inside,outside}, bleed?, title?}");
  EXPECT_EQ(find_command("file.save")->run, find_command("file.saveAs")->run);
}

TEST_F(FileDocTest, NewDocumentsFromArguments) {
  struct Case {
    const char* args;
    double width, height;
    std::size_t pages;
    bool facing;
    Unit units;
    const char* title;  // "" keeps it unchecked
  };
  const Case cases[] = {
      {"{}", 612, 792, 1, true, Unit::Picas, "Untitled-1"},
      {"[1,2]", 612, 792, 1, true, Unit::Picas, "Untitled-2"},
      {R"({"preset":"a4"})", 595.2755905511812, 841.8897637795277, 1, true, Unit::Millimeters, ""},
      {R"({"preset":"A4","width":300})", 300, 841.8897637795277, 1, true, Unit::Millimeters, ""},
      {"{\"preset\":\"Web 1920 \u00d7 1080\"}", 1920, 1080, 1, false, Unit::Pixels, ""},
      {R"({"pages":0})", 612, 792, 1, true, Unit::Picas, ""},
      {R"({"pages":2.5})", 612, 792, 1, true, Unit::Picas, ""},
      {R"({"pages":3,"facingPages":false,"units":"inches"})", 612, 792, 3, false, Unit::Inches, ""},
      {R"({"width":15552,"height":15552})", 15552, 15552, 1, true, Unit::Picas, ""},
      {R"({"title":""})", 612, 792, 1, true, Unit::Picas, ""},
      {R"({"untitledName":"Flyer"})", 612, 792, 1, true, Unit::Picas, "Flyer-11"},
  };
  for (const Case& c : cases) {
    auto args = json::parse(c.args);
    ASSERT_TRUE(args.has_value()) << c.args;
    const json::Value result = ok("file.new", *args);
    ASSERT_NE(result.find("index"), nullptr) << c.args;
    EXPECT_EQ(result.find("index")->as_u64(), *engine_.active);
    const Document& doc = *engine_.active_slot()->document;
    EXPECT_EQ(doc.settings.pageWidth, c.width) << c.args;
    EXPECT_EQ(doc.settings.pageHeight, c.height) << c.args;
    std::size_t pages = 0;
    for (const auto& s : doc.spreads) pages += s->pages.size();
    EXPECT_EQ(pages, c.pages) << c.args;
    EXPECT_EQ(doc.settings.facingPages, c.facing) << c.args;
    EXPECT_EQ(doc.settings.horizontalUnits, c.units) << c.args;
    if (*c.title) {
      EXPECT_EQ(doc.title, c.title) << c.args;
    }
    EXPECT_FALSE(engine_.active_slot()->unsaved()) << c.args;
  }
  EXPECT_EQ(engine_.docs.size(), std::size(cases));
  EXPECT_EQ(engine_.docs[9].document->title, "");
}

// A document recovered from the last session keeps its name; a new one
// takes the next number no open document shows.
TEST_F(FileDocTest, NewDocumentsPassOverTheNamesOfRecoveredOnes) {
  const fs::path folder = dir_ / "Recovery";
  for (const char* untitled : {"Untitled", "Sans titre"}) {
    SCOPED_TRACE(untitled);
    fs::remove_all(folder);
    json::Object named;
    named.insert_or_assign("untitledName", json::Value(untitled));
    {
      Engine before = test::engine_with(command_registry());
      std::swap(before, engine_);
      ok("file.new", json::Value(named));
      ok("file.new", json::Value(named));
      ok("frame.create", obj({{"rect", json::Value(json::Array{json::Value(10), json::Value(10),
                                                               json::Value(50), json::Value(50)})}}));
      ASSERT_EQ(save_recovery_entries(engine_, folder).value_or(0), 1u);
      std::swap(before, engine_);
    }
    engine_ = test::engine_with(command_registry());
    ASSERT_EQ(reopen_recovery_documents(engine_, folder).opened.size(), 1u);
    ok("file.new", json::Value(named));
    ok("file.new", json::Value(named));
    std::vector<std::string> titles;
    for (const DocSlot& slot : engine_.docs) titles.push_back(slot.document->title);
    const std::string u = untitled;
    EXPECT_EQ(titles, (std::vector<std::string>{"Sample", u + "-2", u + "-1", u + "-3"}));
    // A recovery stopped at the start leaves the copy for the next one: its
    // name is not taken either.
    ASSERT_EQ(save_recovery_entries(engine_, folder).value_or(0), 1u);
    engine_ = test::engine_with(command_registry());
    engine_.recovery_dir = folder;
    ok("file.new", json::Value(named));
    ok("file.new", json::Value(named));
    EXPECT_EQ(engine_.docs[1].document->title, u + "-1");
    EXPECT_EQ(engine_.docs[2].document->title, u + "-3");
  }
}

TEST_F(FileDocTest, NewDocumentRefusals) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"preset":"A4 "})", "invalid parameters for `file.new`: unknown preset `A4 `"},
      {R"({"width":15552.001})",
       "invalid parameters for `file.new`: page size out of range (0 < size \u2264 216 in)"},
      {R"({"height":0})",
       "invalid parameters for `file.new`: page size out of range (0 < size \u2264 216 in)"},
      {R"({"columns":0})", "invalid parameters for `file.new`: columns out of range (1 to 216)"},
      {R"({"columns":217})", "invalid parameters for `file.new`: columns out of range (1 to 216)"},
      {R"({"columns":4294967297})", "invalid parameters for `file.new`: columns out of range (1 to 216)"},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(error("file.new", *json::parse(args)), message) << args;
  EXPECT_TRUE(engine_.docs.empty());
  // Only the unknown preset failed before drawing a number.
  ok("file.new", obj({{"columns", 216}, {"pages", 20000}}));
  const Document& doc = *engine_.active_slot()->document;
  EXPECT_EQ(doc.title, "Untitled-6");
  EXPECT_EQ(doc.spreads.front()->pages.front().columns.count, 216u);
  std::size_t pages = 0;
  for (const auto& s : doc.spreads) pages += s->pages.size();
  EXPECT_EQ(pages, 9999u);
}

TEST_F(FileDocTest, PresetsListAndMarginsNeedAllFourSides) {
  const json::Value presets = ok("file.presets");
  ASSERT_EQ(presets.as_array().size(), 16u);
  EXPECT_EQ(
      json::to_compact(presets.as_array()[5]),
      R"({"height":841.8897637795277,"intent":"print","name":"A4","units":"millimeters","width":595.2755905511812})");
  ok("file.new", *json::parse(R"({"margins":{"top":10,"bottom":10,"inside":10}})"));
  EXPECT_EQ(engine_.active_slot()->document->spreads.front()->pages.front().margins,
            (Margins{36, 36, 36, 36}));
  ok("file.new", *json::parse(R"({"margins":{"top":1,"bottom":2,"inside":3,"outside":4}})"));
  EXPECT_EQ(engine_.active_slot()->document->spreads.front()->pages.front().margins, (Margins{1, 2, 3, 4}));
}

TEST_F(FileDocTest, CloseAndActivate) {
  for (int i = 0; i < 3; ++i) ok("file.new");
  ok("file.activate", obj({{"index", 0}}));
  EXPECT_EQ(engine_.active, 0u);
  ok("file.close", obj({{"index", 5}}));
  EXPECT_EQ(engine_.docs.size(), 3u);
  ok("file.close", obj({{"index", 2}}));
  EXPECT_EQ(engine_.active, 1u);  // the smaller of the closed and the last index
  // An index with no document is refused, the active one kept.
  EXPECT_EQ(error("file.activate", obj({{"index", 9}})),
            "invalid parameters for `file.activate`: no document at index 9 (2 open)");
  EXPECT_EQ(engine_.active, 1u);
  ok("file.close");
  ok("file.close");
  EXPECT_FALSE(engine_.active.has_value());
  EXPECT_EQ(error("file.close"), "command `file.close` is not available right now: no document open");
}

TEST_F(FileDocTest, SaveOpenSaveGivesIdenticalBytes) {
  engine_ = test::engine_with(command_registry());
  EXPECT_EQ(error("file.save"),
            "invalid parameters for `file.save`: missing `path` (document has never been saved)");
  const json::Value saved = ok("file.save", obj({{"path", path("a.pressmere")}}));
  EXPECT_EQ(saved.find("path")->as_string(), path("a.pressmere"));
  EXPECT_EQ(saved.find("bytes")->as_u64(), fs::file_size(dir_ / "a.pressmere"));
  EXPECT_FALSE(engine_.active_slot()->unsaved());

  // Open again, the file shows its open document; closed first, it opens
  // as a second one.
  const json::Value again = ok("file.open", obj({{"path", path("a.pressmere")}}));
  EXPECT_EQ(json::to_compact(again),
            cat(R"({"alreadyOpen":true,"documentFonts":0,"index":0,"warnings":[")", path("a.pressmere"),
                R"(: the file is open already; its document was made active"]})"));
  EXPECT_EQ(engine_.docs.size(), 1u);
  ok("file.new");
  ok("file.activate", obj({{"index", 0}}));
  ok("file.close");
  const json::Value opened = ok("file.open", obj({{"path", path("a.pressmere")}}));
  EXPECT_EQ(json::to_compact(opened), R"({"documentFonts":0,"index":1,"warnings":[]})");
  ok("file.saveAs", obj({{"path", path("b.pressmere")}}));
  EXPECT_EQ(slurp(dir_ / "a.pressmere"), slurp(dir_ / "b.pressmere"));
  // A plain save goes to the file it was saved as.
  edit("Changed");
  ok("file.save");
  EXPECT_NE(slurp(dir_ / "a.pressmere"), slurp(dir_ / "b.pressmere"));

  // No temporary file is left beside the targets.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 2u);
}

TEST_F(FileDocTest, SaveFailuresKeepTheSlot) {
  engine_ = test::engine_with(command_registry());
  edit("Changed");
  const std::string missing = path("no/such/folder/x.pressmere");
  const std::string message = error("file.save", obj({{"path", missing}}));
  EXPECT_EQ(message.rfind(missing + ": ", 0), 0u) << message;
  EXPECT_TRUE(engine_.active_slot()->unsaved());
  EXPECT_FALSE(engine_.active_slot()->path.has_value());

  EXPECT_EQ(error("file.saveACopy"), "invalid parameters for `file.saveACopy`: missing `path`");
  ok("file.saveACopy", obj({{"path", path("copy.pressmere")}}));
  EXPECT_TRUE(engine_.active_slot()->unsaved());
  EXPECT_FALSE(engine_.active_slot()->path.has_value());
  ASSERT_TRUE(read_project(slurp(dir_ / "copy.pressmere")).has_value());
}

TEST_F(FileDocTest, OpenErrorsAreWorded) {
  std::ofstream(dir_ / "junk.pressmere") << "not a zip";
  std::ofstream(dir_ / "old.pressmere") << R"({"format":"kvbe-1"})";
  const std::string junk = error("file.open", obj({{"path", path("junk.pressmere")}}));
  EXPECT_EQ(junk.rfind("not a Pressmere document: ", 0), 0u) << junk;
  EXPECT_EQ(error("file.open"), "invalid parameters for `file.open`: missing `path`");
  const std::string gone = error("file.open", obj({{"path", path("gone.pressmere")}}));
  EXPECT_EQ(gone, path("gone.pressmere") + ": No such file or directory");
  EXPECT_EQ(error("file.open", obj({{"path", path("old.pressmere")}})), "the project has no pages");
  std::ofstream(dir_ / "x.IDML") << "PK";
  const std::string idml = error("file.open", obj({{"path", path("x.IDML")}}));
  EXPECT_TRUE(idml.starts_with("not an IDML package: invalid Zip archive: ")) << idml;
  EXPECT_TRUE(engine_.docs.empty());
}

// A saved document naming a family this machine lacks says so at the open,
// as an IDML package does, not only in the preflight list; so does a
// project of the older edition.
TEST_F(FileDocTest, OpeningAProjectNamesTheFontsItLacks) {
  Document doc = test::sample_document(1, 0);
  test::add_text(doc, 0, {100, 100, 160, 130}, "A line far too long for the little frame", "Nowhere Serif");
  engine_ = test::engine_with(command_registry(), std::move(doc));
  ok("file.save", obj({{"path", path("lost.kvbe")}}));
  std::ofstream(dir_ / "old.kvbe") << R"({"format":"kvbe-1","font":"Nowhere Serif","pages":["p1"],
    "stories":[{"id":"s1","html":"<p>Hi</p>"}],
    "frames":[{"page":"p1","kind":"text","story":"s1","w":200,"h":50}]})";
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"lost.kvbe", {"1 of 1 text frames end overset"}},
      {"old.kvbe", {}},
  };
  ok("file.close");
  for (const auto& [name, after] : cases) {
    const json::Value opened = ok("file.open", obj({{"path", path(name)}}));
    const json::Value* listed = opened.find("warnings");
    ASSERT_TRUE(listed && listed->is_array()) << json::to_compact(opened);
    std::vector<std::string> warnings;
    for (const json::Value& w : listed->as_array()) warnings.push_back(w.as_string());
    ASSERT_EQ(warnings.size(), 1 + after.size()) << json::to_compact(opened);
    EXPECT_TRUE(warnings[0].starts_with("font `Nowhere Serif` is missing; its text is set in "))
        << warnings[0];
    EXPECT_EQ(warnings[0].find("a fallback font"), std::string::npos) << warnings[0];  // a face is named
    EXPECT_EQ(std::vector<std::string>(warnings.begin() + 1, warnings.end()), after) << name;
  }
  // The same when the project comes as bytes, and when its unsaved copy
  // comes back after a crash (named after its document).
  const auto first_warning = [](const json::Value& answer) {
    const json::Value* listed = answer.find("warnings");
    return listed && listed->is_array() && !listed->as_array().empty() ? listed->as_array()[0].as_string()
                                                                       : std::string("(none)");
  };
  EXPECT_THAT(
      first_warning(ok("file.openBytes", obj({{"base64", base64_encode(slurp(dir_ / "lost.kvbe"))}}))),
      testing::StartsWith("font `Nowhere Serif` is missing; its text is set in "));
  edit("Lost fonts");
  ok("file.recovery.save", obj({{"dir", path("rec")}}));
  Engine next = engine_new();
  std::swap(engine_, next);
  const json::Value reopened = ok("file.recovery.open", obj({{"dir", path("rec")}}));
  std::vector<std::string> said;
  if (const json::Value* listed = reopened.find("warnings"))
    for (const json::Value& w : listed->as_array()) said.push_back(w.as_string());
  EXPECT_THAT(said,
              testing::Contains(testing::StartsWith("Lost fonts: font `Nowhere Serif` is missing; its text "
                                                    "is set in ")))
      << json::to_compact(reopened);
}

TEST_F(FileDocTest, IdmlPackagesOpenWithTheirLinks) {
  PM_REQUIRE_CORPUS(corpus);
  // The links name the author's machine; the files lie in Links/ beside the
  // package, the PNG there under another name.
  const json::Value opened =
      ok("file.openIdml", obj({{"path", utf8_from_path(corpus / "idml" / "package-test" / "test.idml")}}));
  EXPECT_EQ(opened.find("index")->as_u64(), 0u);
  const Document& doc = *engine_.active_slot()->document;
  EXPECT_EQ(doc.title, "test");
  std::set<std::string> read;
  std::set<std::string> missing;
  std::string seen;
  for (const auto& [id, asset] : doc.assets) {
    seen +=
        cat(asset->name, " ", asset->mime, " ", asset->link.value_or("-"), " ", asset->bytes->size(), "\n");
    if (asset->bytes->empty())
      missing.insert(asset->name);
    else
      read.insert(asset->mime);
  }
  EXPECT_EQ(read, (std::set<std::string>{"image/jpeg", "image/svg+xml", "image/tiff"}));
  EXPECT_EQ(missing, std::set<std::string>{"Tolokiwa,_Papua_New_Guinea,_Landsat.png"}) << seen;
  // A package that stores designmap.xml before its mimetype is still told by its bytes.
  ok("file.openBytes",
     obj({{"base64", base64_encode(test::read_file(corpus / "idml" / "helgefox-test.idml"))},
          {"name", "helge.idml"}}));
  EXPECT_EQ(engine_.active_slot()->document->title, "helge");
  // file.open hands a package to the same import; the document has no file
  // of its own until it is saved as a project.
  const json::Value by_open =
      ok("file.open", obj({{"path", utf8_from_path(corpus / "idml" / "ch1nq-text.idml")}}));
  EXPECT_TRUE(by_open.find("warnings")->is_array());
  EXPECT_EQ(engine_.active_slot()->document->title, "ch1nq-text");
  EXPECT_FALSE(engine_.active_slot()->path);
}

TEST_F(FileDocTest, ReadersByNameTakeOnlyRegularFiles) {
  engine_ = test::engine_with(command_registry());
  fs::create_directories(dir_ / "folder.pressmere");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.pressmere").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero.pressmere");
  const struct {
    std::string path, reason;
  } files[] = {
      {path("folder.pressmere"), "Is a directory"},
      {path("pipe.pressmere"), "not a regular file"},
      {path("zero.pressmere"), "not a regular file"},
      {path("x") + std::string("\0", 1), "the path holds a NUL byte"},
  };
  for (const char* id : {"file.open", "file.place", "library.open", "color.loadProfile", "swatch.load"}) {
    for (const auto& f : files) {
      const auto start = std::chrono::steady_clock::now();
      const std::string message = error(id, obj({{"path", f.path}}));
      EXPECT_NE(message.find(f.path + ": " + f.reason), std::string::npos) << id << ": " << message;
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << id << " " << f.path;
    }
  }
  EXPECT_EQ(engine_.docs.size(), 1u);
}

TEST_F(FileDocTest, SerializeAndOpenBytesRoundTrip) {
  engine_ = test::engine_with(command_registry());
  const json::Value serialized = ok("file.serialize");
  const std::string bytes = base64_decode(serialized.find("base64")->as_string());
  EXPECT_EQ(serialized.find("bytes")->as_u64(), bytes.size());
  const json::Value opened =
      ok("file.openBytes", obj({{"base64", serialized.find("base64")->as_string()}, {"name", "Given"}}));
  EXPECT_EQ(json::to_compact(opened), R"({"index":1,"warnings":[]})");
  EXPECT_EQ(engine_.active_slot()->document->title, "Given");
  EXPECT_FALSE(engine_.active_slot()->path.has_value());
  // An IDML package goes to the IDML command.
  std::string idml("PK\x03\x04", 4);
  idml.resize(30, '\0');
  idml += "mimetypeapplication/vnd.adobe.indesign-idml-package";
  const std::string text = error("file.openBytes", obj({{"base64", base64_encode(idml)}}));
  EXPECT_TRUE(text.starts_with("not an IDML package: ")) << text;
}

TEST_F(FileDocTest, RevertReloadsAndEmptiesUndo) {
  engine_ = test::engine_with(command_registry());
  EXPECT_EQ(error("file.revert"),
            "command `file.revert` is not available right now: the document has never been saved");
  ok("file.save", obj({{"path", path("r.pressmere")}}));
  EXPECT_EQ(error("file.revert"),
            "command `file.revert` is not available right now: no changes since the last save");
  const std::uint64_t uid = engine_.active_slot()->uid;
  const std::uint64_t revision = engine_.active_slot()->revision;
  edit("Changed");
  ASSERT_FALSE(engine_.active_slot()->undo.empty());
  EXPECT_EQ(json::to_compact(ok("file.revert")), cat(R"({"path":")", path("r.pressmere"), R"("})"));
  const DocSlot& slot = *engine_.active_slot();
  EXPECT_TRUE(slot.undo.empty());
  EXPECT_EQ(slot.document->title, "Sample");
  EXPECT_FALSE(slot.unsaved());
  EXPECT_EQ(slot.uid, uid);
  EXPECT_EQ(slot.revision, revision + 2);

  // A damaged file leaves the document as it was.
  edit("Again");
  std::ofstream(dir_ / "r.pressmere", std::ios::trunc) << "garbage";
  EXPECT_EQ(error("file.revert").rfind("not a Pressmere document: ", 0), 0u);
  EXPECT_EQ(engine_.active_slot()->document->title, "Again");

  // A file named .idml is read as IDML: a project saved under such a name
  // does not revert, and the document stays as it was.
  ok("file.save", obj({{"path", path("r.idml")}}));
  edit("Once more");
  EXPECT_EQ(error("file.revert"), "not an IDML package: unexpected mimetype `application/vnd.pressmere+zip`");
  EXPECT_EQ(engine_.active_slot()->document->title, "Once more");
}

TEST_F(FileDocTest, DataSourcesFollowTheDocumentFile) {
  engine_ = test::engine_with(command_registry());
  fs::create_directories(dir_ / "data");
  std::ofstream(dir_ / "data" / "list.csv") << "name\nA\n";
  {
    DocSlot& slot = *engine_.active_slot();
    Document changed = *slot.document;
    DataSource source;
    source.path = path("data/list.csv");
    changed.dataMerge.sources.push_back(source);
    slot.document = share(std::move(changed));
  }
  ok("file.save", obj({{"path", path("doc.pressmere")}}));
  EXPECT_EQ(engine_.active_slot()->document->dataMerge.sources.front().relativePath, "data/list.csv");
  EXPECT_FALSE(engine_.active_slot()->unsaved());

  // The folder moves: the source is found again beside the document.
  const fs::path moved = dir_.string() + "-moved";
  fs::remove_all(moved);
  fs::rename(dir_, moved);
  fs::create_directories(dir_);
  ok("file.open", obj({{"path", utf8_from_path(moved / "doc.pressmere")}}));
  const DataSource& found = engine_.active_slot()->document->dataMerge.sources.front();
  EXPECT_EQ(found.path, utf8_from_path(moved / "data" / "list.csv"));
  EXPECT_EQ(found.status, SourceStatus::Ok);
  EXPECT_TRUE(found.fingerprint.has_value());
  fs::remove_all(moved);
}

// Holds the writer after its first chunk until it is killed, so that the
// parent finds the new file half written however busy the machine.
void hold_after_first_chunk(std::size_t) {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// A save killed halfway leaves the old file whole; what it left beside it
// goes at the next save of that file, or at the next start from the note it
// kept.
TEST_F(FileDocTest, ASaveKilledHalfwayLeavesTheOldFileWhole) {
  const fs::path notes = dir_.string() + "-notes";
  keep_save_notes_in(notes);
  // A folder reached through a link (a home folder kept elsewhere): the note
  // names the folder where it is, so the start still removes the leftover.
  const fs::path linked = dir_.string() + "-linked";
  fs::create_directory_symlink(dir_, linked);
  for (const int way : {0, 1, 2}) {
    const bool at_start = way > 0;
    SCOPED_TRACE(way == 0   ? "removed by the next save"
                 : way == 1 ? "removed at the next start"
                            : "saved through a linked folder, removed at the next start");
    engine_ = test::engine_with(command_registry());
    ok("file.save", obj({{"path", utf8_from_path((way == 2 ? linked : dir_) / "big.pressmere")}}));
    const std::string before = slurp(dir_ / "big.pressmere");
    // A large asset makes the new file several chunks long.
    {
      DocSlot& slot = *engine_.active_slot();
      Document changed = *slot.document;
      Asset asset;
      asset.id = issue_id(changed);
      asset.mime = "application/octet-stream";
      Bytes data(16u << 20);
      for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
      asset.bytes = share(std::move(data));
      changed.assets.emplace(asset.id, share(std::move(asset)));
      slot.document = share(std::move(changed));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      set_write_progress_hook(hold_after_first_chunk);
      auto r = run_command(engine_, "file.save", json::Value(json::Object{}));
      ::_exit(r ? 0 : 1);
    }
    // Wait until the temporary file has grown, then kill the writer.
    std::optional<fs::path> part;
    for (int i = 0; i < 12000 && !part; ++i) {  // up to a minute on a slow machine
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(dir_, ec))
        if (e.path().filename().string().find(".part-") != std::string::npos && e.file_size(ec) > 0)
          part = e.path();
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(part) << "the writer never started";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(slurp(dir_ / "big.pressmere"), before);
    EXPECT_TRUE(read_project(slurp(dir_ / "big.pressmere")).has_value());

    if (at_start)
      EXPECT_EQ(remove_interrupted_saves(notes).removed,
                std::vector<fs::path>{fs::canonical(dir_) / part->filename()});
    else
      ok("file.save");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"big.pressmere"});
    EXPECT_TRUE(read_project(slurp(dir_ / "big.pressmere")).has_value());
    // No note outlives its save.
    EXPECT_TRUE(remove_interrupted_saves(notes).removed.empty());
    EXPECT_TRUE(fs::is_empty(notes));
  }
  keep_save_notes_in(std::nullopt);
  fs::remove_all(notes);
  fs::remove(linked);
}

// The start removes only the one leftover a note names, of the note's own
// save, and no note stops it: what is not a note of this program's stays.
TEST_F(FileDocTest, TheStartRemovesOnlyTheLeftoverANoteNames) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string gone = cat(static_cast<std::int64_t>(child));
  const fs::path work = fs::canonical(dir_) / "work";
  const fs::path notes = dir_ / "notes";
  const fs::path own = work / cat("b.pressmere.part-", gone, "-5-0");
  const std::vector<fs::path> files = {own,
                                       work / cat("b.pressmere.part-", gone, "-6-1"),
                                       work / "b.pressmere.part-12-34",
                                       work / "b.pressmere.part-4294967297-5-0",
                                       work / "b.pressmere.part-1-5-0",
                                       work / cat("b.pressmere.part-0", gone, "-5-0"),
                                       work / "b.pressmere"};
  const std::string hex = "-0123456789abcdef.saving";
  enum Kind { File, Folder, Fifo, ZeroLink, Large };
  struct Case {
    const char* what;
    std::string note;  // its name
    Kind kind;
    std::string text;
    bool removes;  // the one leftover `own`
    bool said;     // passed over, with the reason
    bool note_stays;
  };
  const Case cases[] = {
      {"its own leftover", gone + "-5" + hex, File, own.string(), true, false, false},
      {"a sibling of another token", gone + "-5" + hex, File,
       (work / cat("b.pressmere.part-", gone, "-6-1")).string(), false, true, false},
      {"the two-number form", "0123456789abcdef.saving", File, (work / "b.pressmere.part-12-34").string(),
       false, true, false},
      {"a process number over 2^31", "0123456789abcdef.saving", File,
       (work / "b.pressmere.part-4294967297-5-0").string(), false, true, false},
      {"a bare name", gone + "-5" + hex, File, own.filename().string(), false, true, false},
      {"a path through ..", gone + "-5" + hex, File, (work / "sub" / ".." / own.filename()).string(), false,
       true, false},
      {"a linked folder", gone + "-5" + hex, File, (fs::canonical(dir_) / "linked" / own.filename()).string(),
       false, true, false},
      {"a note that is a folder", gone + "-5" + hex, Folder, "", false, true, true},
      {"a note that is a pipe", gone + "-5" + hex, Fifo, "", false, true, true},
      {"a note linked to /dev/zero", gone + "-5" + hex, ZeroLink, "", false, true, true},
      {"a 20 MB note", gone + "-5" + hex, Large, "", false, true, true},
      {"a process still running", "1-5" + hex, File, (work / "b.pressmere.part-1-5-0").string(), false, false,
       true},
      {"a name of another program", "notes.saving", File, own.string(), false, true, true},
      {"a number with a leading zero", gone + "-5" + hex, File,
       (work / cat("b.pressmere.part-0", gone, "-5-0")).string(), false, true, false},
      {"a folder absent now", gone + "-5" + hex, File, (work / "absent" / own.filename()).string(), false,
       true, true},
  };
  const fs::path here = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(notes);
    fs::remove_all(work);
    fs::remove(dir_ / "linked");
    fs::create_directories(notes);
    fs::create_directories(work / "sub");
    fs::create_directory_symlink(work, dir_ / "linked");
    for (const fs::path& f : files) std::ofstream(f) << "kept";
    // A bare name would be read in the working folder.
    fs::current_path(work);
    const fs::path note = notes / c.note;
    switch (c.kind) {
      case File:
        std::ofstream(note) << c.text;
        break;
      case Folder:
        fs::create_directories(note / "inside");
        break;
      case Fifo:
        ASSERT_EQ(::mkfifo(note.c_str(), 0600), 0);
        break;
      case ZeroLink:
        fs::create_symlink("/dev/zero", note);
        break;
      case Large:
        std::ofstream(note) << own.string();
        fs::resize_file(note, 20u << 20);
        break;
    }
    const InterruptedSaves result = remove_interrupted_saves(notes);
    fs::current_path(here);
    EXPECT_EQ(result.removed, c.removes ? std::vector<fs::path>{own} : std::vector<fs::path>{});
    EXPECT_EQ(result.passed_over.size(), c.said ? 1u : 0u);
    for (const fs::path& f : files) EXPECT_EQ(fs::exists(f), !(c.removes && f == own)) << f;
    EXPECT_EQ(fs::exists(fs::symlink_status(note)), c.note_stays);
  }
  fs::current_path(here);
}

TEST_F(FileDocTest, SaveFollowsLinksAndRefusesWhatIsNoFile) {
  engine_ = test::engine_with(command_registry());
  fs::create_directories(dir_ / "real");
  ok("file.saveACopy", obj({{"path", path("real/doc.pressmere")}}));
  const std::string first = slurp(dir_ / "real" / "doc.pressmere");
  fs::create_symlink("real/doc.pressmere", dir_ / "link.pressmere");
  fs::create_directories(dir_ / "folder.pressmere");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.pressmere").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir_ / "device.pressmere");

  // Refused: the document stays unsaved and nothing is written anywhere.
  const struct {
    std::string path, message;
  } refused[] = {
      {path("folder.pressmere"), path("folder.pressmere") + ": Is a directory"},
      {path("pipe.pressmere"), path("pipe.pressmere") + ": not a regular file"},
      {path("device.pressmere"), path("device.pressmere") + ": not a regular file"},
      {"/dev/null", "/dev/null: not a regular file"},
      {path("nul") + std::string("\0", 1) + ".pressmere",
       path("nul") + std::string("\0", 1) + ".pressmere: the path holds a NUL byte"},
  };
  edit("Changed");
  for (const auto& c : refused) {
    for (const char* id : {"file.save", "file.saveACopy"}) {
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(error(id, obj({{"path", c.path}})), c.message) << id;
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.path;
      EXPECT_TRUE(engine_.active_slot()->unsaved());
      EXPECT_FALSE(engine_.active_slot()->path.has_value());
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "nul"));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.pressmere"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.pressmere"));

  // Through the link: the file it names is replaced, in its own folder, and
  // the link stays a link.
  ok("file.save", obj({{"path", path("link.pressmere")}}));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.pressmere"));
  EXPECT_EQ(fs::read_symlink(dir_ / "link.pressmere"), fs::path("real/doc.pressmere"));
  const std::string second = slurp(dir_ / "real" / "doc.pressmere");
  EXPECT_NE(second, first);
  auto reopened = read_project(second);
  ASSERT_TRUE(reopened.has_value());
  EXPECT_EQ(reopened->title, "Changed");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_ / "real")) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(RelativePath, FromFolderToTarget) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/a/b", "/a/c/d.csv", "../c/d.csv"},
      {"/a/b", "/a/b/data/list.csv", "data/list.csv"},
      {"/a/b", "/a/b", "b"},
      {"/a/b/", "/x.csv", "../../x.csv"},
  };
  for (const auto& [folder, target, expected] : cases)
    EXPECT_EQ(relative_path(folder, target), expected) << folder << " " << target;
}

// ---- Recovery ---------------------------------------------------------------

class RecoveryTest : public FileDocTest {
 protected:
  void put(std::string_view name, std::string_view bytes) {
    std::ofstream(dir_ / "rec" / name, std::ios::binary) << bytes;
  }
  void SetUp() override {
    FileDocTest::SetUp();
    // As the session's own folder is: the user's alone.
    ASSERT_TRUE(platform::make_private_folder(dir_ / "rec"));
  }
  json::Value dir() { return obj({{"dir", path("rec")}}); }
};

TEST_F(RecoveryTest, NeedsAFolder) {
  for (const char* id : {"file.recovery.list", "file.recovery.save", "file.recovery.open"})
    EXPECT_EQ(error(id), "invalid parameters for `file.recovery`: no recovery folder (give `dir`)") << id;
}

TEST_F(RecoveryTest, SaveWritesOnlyUnsavedDocuments) {
  // The entry this session wrote for a document saved since goes.
  ok("file.new", obj({{"title", "Clean"}}));
  edit("Clean");
  EXPECT_EQ(json::to_compact(ok("file.recovery.save", dir())), R"({"saved":1})");
  ok("file.save", obj({{"path", path("clean.pressmere")}}));
  ok("file.new", obj({{"title", "Dirty"}}));
  edit("Dirty");
  const std::uint64_t dirty = engine_.active_slot()->uid;
  EXPECT_EQ(json::to_compact(ok("file.recovery.save", dir())), R"({"saved":1})");

  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ / "rec"))
    names.push_back(utf8_from_path(e.path().filename()));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{cat(dirty, ".json"), cat(dirty, ".pressmere")}));
  const auto description = json::parse(slurp(dir_ / "rec" / cat(dirty, ".json")));
  ASSERT_TRUE(description.has_value());
  EXPECT_TRUE(description->find("path")->is_null());
  EXPECT_EQ(description->find("title")->as_string(), "Dirty");
  EXPECT_TRUE(read_project(slurp(dir_ / "rec" / cat(dirty, ".pressmere"))).has_value());
}

// Only what the program writes is an entry: the name exactly as it writes
// it, beside the description it writes.
TEST_F(RecoveryTest, ListsNumberedEntriesInOrder) {
  put("10.pressmere", "x");
  put("10.json", R"({"path":null,"saved":5,"title":"Ten"})");
  put("3.pressmere", "x");
  put("3.json", R"({"path":"/a.pressmere","saved":6,"title":"Three"})");
  put("2.pressmere", "x");
  put("2.json", "[1]");
  put("4.pressmere", "x");
  put("4.json", R"({"path":null,"saved":5,"title":"Four","more":1})");
  put("+7.pressmere", "x");
  put("07.pressmere", "x");
  put("7.json", R"({"path":null,"saved":5,"title":"Seven"})");
  for (const char* foreign : {"x7.pressmere", "7.PRESSMERE", "7.tmp", ".pressmere", "8.json", "0.pressmere"})
    put(foreign, "x");
  EXPECT_EQ(json::to_compact(ok("file.recovery.list", dir())),
            R"([{"path":"/a.pressmere","saved":6,"title":"Three","uid":3},)"
            R"({"path":null,"saved":5,"title":"Ten","uid":10}])");
}

TEST_F(RecoveryTest, ReopensUnsavedAndKeepsDamagedEntries) {
  engine_ = test::engine_with(command_registry());
  ok("file.save", obj({{"path", path("doc.pressmere")}}));
  edit("Edited");
  ok("file.recovery.save", dir());
  // A number no slot of this process has drawn yet, whatever ran before.
  put("999999.pressmere", "damaged");
  put("999999.json", R"({"path":null,"saved":1,"title":"Damaged"})");
  Engine next = engine_new();
  std::swap(engine_, next);
  const json::Value opened = ok("file.recovery.open", dir());
  EXPECT_EQ(json::to_compact(*opened.find("opened")), "[0]");
  // The damaged entry is named, not dropped without a word.
  const json::Value* warnings = opened.find("warnings");
  ASSERT_TRUE(warnings != nullptr);
  ASSERT_EQ(warnings->as_array().size(), 1u);
  EXPECT_THAT(warnings->as_array()[0].as_string(),
              testing::StartsWith("the unsaved document \"Damaged\" could not be recovered ("));
  EXPECT_THAT(warnings->as_array()[0].as_string(), testing::HasSubstr("999999.pressmere"));
  const DocSlot& slot = *engine_.active_slot();
  EXPECT_TRUE(slot.unsaved());
  EXPECT_EQ(slot.document->title, "Edited");
  EXPECT_EQ(slot.path, dir_ / "doc.pressmere");
  EXPECT_EQ(slot.revision, 2u);
  EXPECT_EQ(json::to_compact(ok("file.recovery.list", dir())),
            R"([{"path":null,"saved":1,"title":"Damaged","uid":999999}])");
  EXPECT_TRUE(run("file.revert").has_value());  // reads the document's own file
  EXPECT_EQ(json::to_compact(ok("file.recovery.open", obj({{"dir", path("none")}}))), R"({"opened":[]})");
}

// The window shows how far the reading has come; a stop leaves what is not
// read yet in the folder, counted, and the next start brings it back.
// A copy is the program's only as its description records it (size and
// digest): a document the user saved under a copy's name is no entry and
// stays; one beside a description in the older form without a digest (the
// user's own too, or an earlier version's) is opened and left, and said.
TEST_F(RecoveryTest, AFileSavedUnderACopysNameIsNeitherOpenedNorRemoved) {
  const struct {
    const char* what;
    bool older_description;  // the description replaced by the three-key form
    bool users_document;     // the copy replaced by a document of the user's
    const char* opened;
  } cases[] = {
      {"the copy as written", false, false, "[0]"},
      {"a document of the user's under the copy's name", false, true, "[]"},
      {"the user's document beside an older description", true, true, "[0]"},
      {"an earlier version's copy", true, false, "[0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "rec");
    ASSERT_TRUE(platform::make_private_folder(dir_ / "rec"));
    engine_ = engine_new();
    ok("file.new", obj({{"title", "Unsaved"}}));
    edit("Unsaved");
    ok("file.recovery.save", dir());
    const std::uint64_t uid = engine_.active_slot()->uid;
    const fs::path copy = dir_ / "rec" / cat(uid, ".pressmere");
    if (c.users_document) {
      // The user's own document, saved over the copy's name.
      Engine user = engine_new();
      ASSERT_TRUE(run_command(user, "file.new", obj({{"title", "The user's"}})));
      ASSERT_TRUE(run_command(user, "file.save", obj({{"path", utf8_from_path(copy)}})));
    }
    if (c.older_description) put(cat(uid, ".json"), R"({"path":null,"saved":5,"title":"Older"})");
    const std::string before = slurp(copy);

    Engine next = engine_new();
    std::swap(engine_, next);
    const json::Value opened = ok("file.recovery.open", dir());
    EXPECT_EQ(json::to_compact(*opened.find("opened")), c.opened);
    const json::Value* warnings = opened.find("warnings");
    if (c.older_description) {
      // Opened, never removed, and the answer says so.
      EXPECT_EQ(slurp(copy), before);
      ASSERT_TRUE(warnings != nullptr);
      EXPECT_THAT(json::to_compact(*warnings), testing::HasSubstr("opened and left in its folder"));
    } else if (c.users_document) {
      EXPECT_EQ(slurp(copy), before);
      EXPECT_TRUE(warnings == nullptr) << json::to_compact(*warnings);
      EXPECT_EQ(ok("file.recovery.list", dir()).as_array().size(), 0u);
    } else {
      EXPECT_FALSE(fs::exists(copy));
    }
  }
}

// In the session's own folder, which only the user reaches, a copy an
// earlier version described is taken for the program's: described anew as
// it was read, so that it goes once the document is closed, and does not
// come back at every start.
TEST_F(RecoveryTest, AnEarlierVersionsCopyInTheOwnFolderGoesOnceClosed) {
  ok("file.new", obj({{"title", "Earlier"}}));
  ok("file.save", obj({{"path", path("earlier.pressmere")}}));
  ok("file.close");
  fs::copy_file(dir_ / "earlier.pressmere", dir_ / "rec" / "888888.pressmere");
  put("888888.json", R"({"path":null,"saved":5,"title":"Earlier"})");
  engine_ = engine_new();
  engine_.recovery_dir = dir_ / "rec";
  EXPECT_EQ(json::to_compact(*ok("file.recovery.open").find("opened")), "[0]");
  const auto description = json::parse(slurp(dir_ / "rec" / "888888.json"));
  ASSERT_TRUE(description && description->find("digest"));
  ok("file.close");
  EXPECT_FALSE(fs::exists(dir_ / "rec" / "888888.pressmere"));
  EXPECT_FALSE(fs::exists(dir_ / "rec" / "888888.json"));
}

// Numbers start again in every process: a second program's save into a
// folder holding the first one's copy is refused, with an unsaved document
// or only a saved one, and the copy stays as it was.
TEST_F(RecoveryTest, ASecondProgramsSaveLeavesTheFirstOnesCopy) {
  ok("file.new", obj({{"title", "First"}}));
  edit("First");
  ok("file.recovery.save", dir());
  const std::uint64_t uid = engine_.active_slot()->uid;
  const fs::path copy = dir_ / "rec" / cat(uid, ".pressmere");
  const std::string before = slurp(copy), described = slurp(dir_ / "rec" / cat(uid, ".json"));
  for (const bool unsaved : {true, false}) {
    SCOPED_TRACE(unsaved ? "an unsaved document" : "a saved document alone");
    // The second program: another process, whose documents draw the same
    // numbers from the start.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Engine second = engine_new();
      bool refused = false;
      if (run_command(second, "file.new", obj({{"title", "Second"}}))) {
        second.active_slot()->uid = uid;  // as a fresh process draws it
        if (unsaved) {
          DocSlot& slot = *second.active_slot();
          Document changed = *slot.document;
          changed.title = "Second";
          slot.document = share(std::move(changed));
          bump_revision(slot);
        }
        auto saved = run_command(second, "file.recovery.save", dir());
        refused = !saved && fmt_command_error(saved.error()).find("another session") != std::string::npos;
      }
      ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(slurp(copy), before);
    EXPECT_EQ(slurp(dir_ / "rec" / cat(uid, ".json")), described);
  }
  // This program writes there again as before.
  EXPECT_EQ(json::to_compact(ok("file.recovery.save", dir())), R"({"saved":1})");
}

TEST_F(RecoveryTest, AStopWhileReadingLeavesTheRestForTheNextStart) {
  engine_ = test::engine_with(command_registry());
  edit("First");
  ok("file.new");
  edit("Second");
  ok("file.recovery.save", dir());
  Engine next = engine_new();
  std::swap(engine_, next);
  std::vector<std::string> asked;
  engine_.progress = [&](std::string_view what, std::uint64_t done, std::uint64_t total) {
    asked.push_back(cat(what, " ", done, "/", total));
    return false;
  };
  EXPECT_EQ(
      json::to_compact(ok("file.recovery.open", dir())),
      R"({"opened":[],"warnings":["2 unsaved document(s) were not recovered; they stay for the next start"]})");
  EXPECT_EQ(asked, std::vector<std::string>{"Recovering unsaved documents 0/2"});
  EXPECT_TRUE(engine_.docs.empty());
  engine_.progress = nullptr;
  EXPECT_EQ(json::to_compact(ok("file.recovery.open", dir())), R"({"opened":[0,1]})");
}

TEST_F(RecoveryTest, AReopenedDocumentKeepsItsEntryUntilSavedOrClosed) {
  // Work recovered after a crash must survive a second crash before the next
  // recovery save: its entry stays, under the number the document now has.
  engine_.recovery_dir = dir_ / "rec";
  ok("file.new");
  edit("Recovered");
  ok("file.recovery.save");
  const std::uint64_t uid = engine_.active_slot()->uid;
  const fs::path entry = dir_ / "rec" / cat(uid, ".pressmere");
  const std::string written = slurp(entry);

  Engine next = engine_new();
  next.recovery_dir = engine_.recovery_dir;
  std::swap(engine_, next);
  EXPECT_EQ(json::to_compact(ok("file.recovery.open")), R"({"opened":[0]})");
  EXPECT_EQ(engine_.active_slot()->uid, uid);
  EXPECT_EQ(slurp(entry), written);
  EXPECT_EQ(json::to_compact(ok("file.recovery.open")), R"({"opened":[]})");  // already open
  ok("file.new");  // a new document never takes the entry's number
  EXPECT_NE(engine_.active_slot()->uid, uid);
  ok("file.close");

  // The next recovery save writes the same entry again; closing removes it.
  ok("file.recovery.save");
  const json::Value listed = ok("file.recovery.list");
  ASSERT_EQ(listed.as_array().size(), 1u);
  EXPECT_EQ(listed.as_array()[0].find("uid")->as_u64(), uid);
  ok("file.close");
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(ok("file.recovery.list").as_array().size(), 0u);
}

TEST_F(RecoveryTest, AnEntryFromAnEarlierRunSurvivesANewDocument) {
  // Entries another run left with the numbers this run would draw next.
  Engine probe = engine_new();
  add_document(probe, doc_slot_new(test::sample_document(1, 0)));
  const std::uint64_t next = probe.docs.front().uid + 1;
  for (std::uint64_t uid = next; uid < next + 3; ++uid) {
    put(cat(uid, ".pressmere"), cat("earlier run ", uid));
    put(cat(uid, ".json"), R"({"path":null,"saved":1,"title":"Earlier"})");
  }
  engine_.recovery_dir = dir_ / "rec";
  for (int i = 0; i < 3; ++i) {
    ok("file.new");
    edit("New");
  }
  ok("file.recovery.save");
  ok("file.close");
  ok("file.save", obj({{"path", path("n.pressmere")}}));
  for (std::uint64_t uid = next; uid < next + 3; ++uid)
    EXPECT_EQ(slurp(dir_ / "rec" / cat(uid, ".pressmere")), cat("earlier run ", uid)) << uid;
  EXPECT_EQ(ok("file.recovery.list").as_array().size(), 4u);  // theirs and our one unsaved document
}

TEST_F(RecoveryTest, OpenIdmlNamesWhatIsMissing) {
  EXPECT_EQ(error("file.openIdml"), "invalid parameters for `file.openIdml`: missing `path` or `base64`");
  EXPECT_EQ(error("file.openIdml", obj({{"base64", ""}})), "not an IDML package: missing designmap.xml");
}

TEST_F(FileDocTest, ExportIdmlWritesTheFileOrAnswersItsBytes) {
  EXPECT_EQ(error("file.exportIdml"),
            "command `file.exportIdml` is not available right now: no document open");
  ok("file.new");
  const json::Value written = ok("file.exportIdml", obj({{"path", path("doc.idml")}}));
  const std::string bytes = slurp(dir_ / "doc.idml");
  EXPECT_TRUE(bytes.starts_with("PK"));
  EXPECT_EQ(written.find("bytes")->as_u64(), bytes.size());
  EXPECT_EQ(written.find("path")->as_string(), path("doc.idml"));

  const json::Value answered = ok("file.exportIdml", obj({{"embedImages", false}}));
  EXPECT_EQ(answered.find("bytes")->as_u64(), bytes.size());
  EXPECT_EQ(base64_decode(answered.find("base64")->as_string()), bytes);

  // A folder that cannot be written: the error names the path, and the
  // earlier file stays as it was.
  fs::create_directories(dir_ / "ro");
  {
    std::ofstream earlier(dir_ / "ro" / "doc.idml", std::ios::binary);
    earlier << "earlier";
  }
  fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  const bool writable = ::access((dir_ / "ro").c_str(), W_OK) == 0;  // root writes anywhere
  if (!writable) {
    EXPECT_TRUE(error("file.exportIdml", obj({{"path", path("ro/doc.idml")}}))
                    .starts_with(path("ro/doc.idml") + ": "));
    EXPECT_EQ(slurp(dir_ / "ro" / "doc.idml"), "earlier");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "ro"), fs::directory_iterator()), 1);
  }
  fs::permissions(dir_ / "ro", fs::perms::owner_all);
  EXPECT_TRUE(error("file.exportIdml", obj({{"path", path("missing/doc.idml")}}))
                  .starts_with(path("missing/doc.idml") + ": "));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  fs::create_directories(dir_ / "taken.idml");
  EXPECT_EQ(error("file.exportIdml", obj({{"path", path("taken.idml")}})),
            path("taken.idml") + ": Is a directory");
  EXPECT_EQ(slurp(dir_ / "doc.idml"), bytes);
}

}  // namespace
}  // namespace pm
