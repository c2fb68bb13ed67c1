// Work that is not lost without a word: a Save As never takes another open
// document's file, a book's numbering reaches the members open in the
// program, and a story's text set again far from the old keeps each record
// with its own mark, or says it could not.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/story_marks.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "doc/text/variable_values.h"
#include "engine/cmd/book/book.h"
#include "engine/cmd/text/story.h"
#include "engine/engine.h"
#include "engine/output_files.h"
#include "engine/outside_args.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"
#include "idml/export/idml_export.h"
#include "text_fixtures.h"

namespace pm {
namespace {

namespace fs = std::filesystem;
using test::obj;

// A folder of the test's own, removed afterwards.
struct LostFolder {
  fs::path dir =
      fs::temp_directory_path() / cat("pm-nothing-lost-", static_cast<std::int64_t>(::getpid()), "-",
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  LostFolder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~LostFolder() { fs::remove_all(dir); }
  std::string path(std::string_view name) const { return utf8_from_path(dir / name); }
};

json::Value lost_path_arg(const std::string& path) { return obj({{"path", json::Value(path)}}); }

std::string lost_answer(const CommandResult& r) {
  return r ? std::string("done") : fmt_command_error(r.error());
}

// Two documents, each saved to its own file: the first's Save As, Save to a
// path or Save a Copy onto the second's file, however spelled, is refused
// and leaves the second's file as it was; onto its own file or a new one it
// is done.
TEST(SaveOverAnotherOpenDocument, IsRefusedAndLeavesThatFileAlone) {
  LostFolder f;
  const std::string first = f.path("first.kvbe"), second = f.path("second.kvbe");
  fs::create_symlink(second, f.dir / "link.kvbe");
  const struct {
    const char* command;
    std::string path;
    bool done;
  } cases[] = {
      {"file.saveAs", second, false},
      {"file.save", second, false},
      {"file.saveACopy", second, false},
      {"file.saveAs", f.path("./second.kvbe"), false},
      {"file.saveAs", f.path("sub/../second.kvbe"), false},
      {"file.saveAs", f.path("link.kvbe"), false},
      {"file.saveAs", first, true},
      {"file.saveACopy", f.path("copy.kvbe"), true},
      {"file.saveAs", f.path("third.kvbe"), true},
  };
  fs::create_directories(f.dir / "sub");
  for (const auto& c : cases) {
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(test::sample_document(1, 1)));
    add_document(engine, doc_slot_new(test::sample_document(2, 2)));
    ASSERT_TRUE(run_command(engine, "file.saveAs", lost_path_arg(second)));
    ASSERT_TRUE(run_command(engine, "file.activate", obj({{"index", 0}})));
    ASSERT_TRUE(run_command(engine, "file.saveAs", lost_path_arg(first)));
    const std::string kept = read_whole_file(second).value();
    const CommandResult r = run_command(engine, c.command, lost_path_arg(c.path));
    EXPECT_EQ(r.has_value(), c.done) << c.command << " " << c.path << ": " << lost_answer(r);
    if (!c.done) {
      EXPECT_EQ(lost_answer(r), cat("can't save to ", c.path,
                                    ": another open document (number 2) is that file; close it first, or "
                                    "save under another name"));
      EXPECT_EQ(*engine.docs[0].path, path_from_utf8(first)) << c.command;
    }
    EXPECT_EQ(read_whole_file(second).value(), kept) << c.command << " " << c.path;
  }
}

// Every command argument that names a file, given another open document's
// file (clean, saved, with its work on the disk): no command writes over
// it; a writer refuses, naming the document, and an open of it shows the
// open document instead of a second copy.
TEST(WriteOverAnotherOpenDocument, NoCommandReplacesItsFile) {
  LostFolder f;
  const std::string shared = f.path("shared.kvbe");
  std::size_t writers = 0, rows = 0;
  for (const OwnTextArgument& row : own_text_arguments()) {
    if (row.why != OwnText::Path || row.path.find('.') != std::string_view::npos) continue;
    ++rows;
    Engine engine = engine_new();
    engine.commands = command_registry();
    add_document(engine, doc_slot_new(test::sample_document(1, 1)));
    ASSERT_TRUE(run_command(engine, "file.saveAs", lost_path_arg(shared)));
    add_document(engine, doc_slot_new(test::sample_document(2, 2)));
    (void)run_command(engine, "edit.selectAll", json::Value());
    const std::string kept = read_whole_file(shared).value();
    json::Object args;
    args.insert_or_assign(std::string(row.path), json::Value(shared));
    const CommandResult r = run_command(engine, row.command, json::Value(std::move(args)));
    const std::string what = cat(row.command, " {", row.path, "}: ", lost_answer(r));
    EXPECT_EQ(read_whole_file(shared).value(), kept) << what;
    EXPECT_TRUE(engine.docs[0].saved == engine.docs[0].document) << what;
    const std::string said = lost_answer(r);
    if (said.find(": an open document (number 1) is that file") != std::string::npos) ++writers;
    if (row.command == "file.open") {
      ASSERT_TRUE(r.has_value()) << what;
      EXPECT_EQ(engine.docs.size(), 2u) << what;
      EXPECT_EQ(r->find("index")->as_u64(), 0u) << what;
      EXPECT_TRUE(r->find("alreadyOpen") && r->find("alreadyOpen")->as_bool()) << what;
      EXPECT_EQ(*engine.active, 0u) << what;
    }
  }
  // The walk met the writers: the exports, the snippet, the book, the
  // library and the swatches.
  EXPECT_GE(writers, 14u) << rows << " rows";
  std::printf("%zu path arguments, %zu writers refused\n", rows, writers);
}

// Every command argument that names a file, given the open book's or the
// open library's own file: no command writes over it; a writer refuses,
// naming what holds it, and the book and library read as they were.
TEST(WriteOverAnotherOpenDocument, NoCommandReplacesTheOpenBooksOrLibrarysFile) {
  LostFolder f;
  const std::string book = f.path("held.book"), library = f.path("held.library");
  for (const std::string& held : {book, library}) {
    const std::string_view holder = held == book ? "the open book" : "the open library";
    std::size_t writers = 0, rows = 0;
    std::vector<std::string> changed;
    for (const OwnTextArgument& row : own_text_arguments()) {
      if (row.why != OwnText::Path || row.path.find('.') != std::string_view::npos) continue;
      ++rows;
      fs::remove(book);
      fs::remove(library);
      Engine engine = engine_new();
      engine.commands = command_registry();
      ASSERT_TRUE(run_command(engine, "book.new", lost_path_arg(book)));
      ASSERT_TRUE(run_command(engine, "library.new", lost_path_arg(library)));
      add_document(engine, doc_slot_new(test::sample_document(1, 1)));
      ASSERT_TRUE(run_command(engine, "file.saveAs", lost_path_arg(f.path("doc.kvbe"))));
      (void)run_command(engine, "edit.selectAll", json::Value());
      ASSERT_TRUE(run_command(engine, "library.add", json::Value()).has_value());
      const std::string kept = read_whole_file(held).value();
      json::Object args;
      args.insert_or_assign(std::string(row.path), json::Value(held));
      const CommandResult r = run_command(engine, row.command, json::Value(std::move(args)));
      const std::string said = lost_answer(r);
      const std::string what = cat(row.command, " {", row.path, "}: ", said);
      // A new library in the open one's place writes its file, as a Save
      // As onto the active document's own file does.
      const bool replaces = held == library && row.command == "library.new";
      if (read_whole_file(held).value() != kept && !replaces) changed.push_back(what);
      if (said.find(cat(": ", holder, " is that file")) != std::string::npos) ++writers;
    }
    EXPECT_TRUE(changed.empty()) << holder << " written over by " << changed.size()
                                 << ", first: " << changed.front();
    // The exports, the snippet, the book, the library, the swatches and the
    // saves.
    EXPECT_GE(writers, 14u) << holder << ": " << rows << " rows";
    std::printf("%s: %zu path arguments, %zu writers refused\n", std::string(holder).c_str(), rows, writers);
  }
}

// A story holding tables nested `depth` deep, one 1 × 1 table in the cell
// of the one around it.
Document nested_tables(std::size_t depth) {
  test::TextDoc t = test::text_document("Tables:");
  Story inner = story_new(0);
  for (std::size_t level = depth; level > 0; --level) {
    Table table = new_table(issue_id(t.doc), 1, 1, 0, 0, 200);
    table.cells.mut()[0].text = std::move(inner);
    inner = story_new(0);
    if (level == 1) {
      Story& story = *story_by_id_mut(t.doc, t.story);
      story_insert_table(story, story.text.size(), std::move(table));
    } else {
      story_insert_table(inner, 0, std::move(table));
    }
  }
  return std::move(t.doc);
}

// Tables nested deeper than a saved document holds (only an IDML package
// makes them): the open says the document cannot be saved; tables as deep
// as it holds open without a word.
TEST(DeepTables, AnOpenSaysWhatTheSaveCannotWrite) {
  LostFolder f;
  std::size_t written = 0;
  while (written < 40 && write_project(nested_tables(written + 1)).has_value()) ++written;
  ASSERT_GE(written, 20u);
  ASSERT_LT(written, 40u);
  for (const std::size_t depth : {written, written + 1, written + 6}) {
    const Document doc = nested_tables(depth);
    auto idml = export_idml(share(Document(doc)), false);
    ASSERT_TRUE(idml.has_value()) << depth;
    const std::string path = f.path(cat("deep-", depth, ".idml"));
    ASSERT_TRUE(write_file_replacing(path_from_utf8(path), *idml).has_value());
    Engine engine = engine_new();
    engine.commands = command_registry();
    const CommandResult opened = run_command(engine, "file.open", lost_path_arg(path));
    ASSERT_TRUE(opened.has_value()) << depth << ": " << lost_answer(opened);
    const std::string said = json::to_compact(*opened);
    const bool saves =
        run_command(engine, "file.saveAs", lost_path_arg(f.path(cat("deep-", depth, ".kvbe")))).has_value();
    EXPECT_EQ(saves, depth <= written) << depth;
    EXPECT_EQ(
        said.find("deeper than a saved document holds: the document cannot be saved") != std::string::npos,
        !saves)
        << depth << ": " << said;
  }
}

// A footnote kept in a table cell prints nowhere: the PDF export that leaves
// its text out says so, and so does the open of a project holding it.
TEST(CellFootnotes, ThePdfExportAndTheReopenNameThem) {
  LostFolder f;
  test::TextDoc t = test::text_document("Table:");
  Table table = new_table(issue_id(t.doc), 1, 2, 0, 0, 200);
  for (Cell& cell : table.cells.mut()) {
    cell.text = story_new(0);
    story_insert_text(cell.text, 0, "cell");
    story_insert_footnote(cell.text, 4, "Noted in a cell", para_format_default());
  }
  {
    Story& story = *story_by_id_mut(t.doc, t.story);
    story_insert_table(story, story.text.size(), std::move(table));
  }
  const std::string path = f.path("cells.kvbe");
  ASSERT_TRUE(write_file_replacing(path_from_utf8(path), write_project(t.doc).value()).has_value());
  Engine engine = engine_new();
  engine.commands = command_registry();
  const CommandResult opened = run_command(engine, "file.open", lost_path_arg(path));
  ASSERT_TRUE(opened.has_value()) << lost_answer(opened);
  EXPECT_NE(json::to_compact(*opened).find("2 footnote(s) in table cells are kept, but not printed"),
            std::string::npos)
      << json::to_compact(*opened);
  const CommandResult pdf = run_command(engine, "file.exportPdf", lost_path_arg(f.path("cells.pdf")));
  ASSERT_TRUE(pdf.has_value()) << lost_answer(pdf);
  EXPECT_NE(json::to_compact(*pdf).find("2 footnote(s) in table cells were left out"), std::string::npos)
      << json::to_compact(*pdf);
  // Without them nothing is said.
  const std::string plain = f.path("plain.kvbe");
  ASSERT_TRUE(
      write_file_replacing(path_from_utf8(plain), write_project(nested_tables(2)).value()).has_value());
  const CommandResult clean = run_command(engine, "file.open", lost_path_arg(plain));
  ASSERT_TRUE(clean.has_value());
  EXPECT_EQ(json::to_compact(*clean).find("footnote"), std::string::npos) << json::to_compact(*clean);
}

// A book of two members, the second open in the program with an unsaved
// edit: the numbering written into its file is made in the open document
// too, as an undoable step, so its next Save keeps both the edit and the
// numbering; a member open with nothing unsaved stays saved.
TEST(BookNumbering, ReachesTheMembersOpenInTheProgram) {
  LostFolder f;
  Engine engine = engine_new();
  const std::string one = f.path("one.kvbe"), two = f.path("two.kvbe");
  for (const auto& [path, pages] : {std::pair{one, 3}, std::pair{two, 2}})
    ASSERT_TRUE(
        write_file_replacing(path_from_utf8(path), write_project(test::sample_document(pages, 0)).value()));
  ASSERT_EQ(test::run(engine, "book.new", test::compact(lost_path_arg(f.path("b.pmbook")))), "null");
  for (const std::string& member : {one, two})
    ASSERT_EQ(test::run(engine, "book.add", test::compact(lost_path_arg(member))), "null");
  for (const std::string& member : {one, two})
    ASSERT_TRUE(run_command(engine, "file.open", lost_path_arg(member)));
  // The second gets an unsaved edit of its own.
  DocSlot& open = engine.docs[1];
  ASSERT_EQ(*open.path, path_from_utf8(two));
  Document edited = *open.document;
  edited.title = "edited";
  open.document = share(std::move(edited));
  bump_revision(open);
  ASSERT_EQ(test::run(engine, "book.paginate"), R"({"pages":5})");
  const auto first_number = [](const Document& doc) {
    for (const Section& s : doc.sections)
      if (s.start == 0) return s.startNumber.value_or(0);
    return std::uint32_t(0);
  };
  EXPECT_EQ(first_number(*engine.docs[1].document), 4u);
  EXPECT_EQ(engine.docs[1].document->title, "edited");
  EXPECT_TRUE(engine.docs[1].unsaved());
  EXPECT_EQ(engine.docs[1].undo.back().label, "Update Numbering");
  EXPECT_EQ(first_number(*engine.docs[0].document), 1u);
  EXPECT_FALSE(engine.docs[0].unsaved());
  ASSERT_TRUE(run_command(engine, "file.activate", obj({{"index", 1}})));
  ASSERT_TRUE(run_command(engine, "file.save", obj({})));
  const Document saved = read_project(read_whole_file(two).value()).value();
  EXPECT_EQ(first_number(saved), 4u);
  EXPECT_EQ(saved.title, "edited");
  EXPECT_EQ(test::run(engine, "book.list").find(R"("firstPage":4)") != std::string::npos, true);
}

// The records behind one kind of marker, by identity.
std::vector<const void*> lost_records(const Story& story, char32_t kind) {
  std::vector<const void*> out;
  const auto add = [&](const auto& list) {
    for (const auto& entry : list) out.push_back(entry.get());
  };
  if (kind == kMarkFootnote) add(story.notes);
  if (kind == kMarkEndnote) add(story.endnotes);
  if (kind == kMarkAnchor) add(story.anchors);
  if (kind == kMarkXref) add(story.xrefs);
  if (kind == kMarkIndex) add(story.indexRefs);
  if (kind == kMarkObject) add(story.objects);
  if (kind == kMarkEditorial) add(story.editorial);
  return out;
}

// Whether a fresh marker of the kind makes a record.
bool lost_makes_records(char32_t kind) {
  test::TextDoc t = test::text_document("x");
  Story bare = *story_by_id(t.doc, t.story);
  Story more = bare;
  story_insert_fresh_marks(more, kind, 0, 1);
  return json::to_compact(json::to_value(more)) != json::to_compact(json::to_value(bare));
}

// 60 paragraphs, marks after "Paragraph 15 holds" and "Paragraph 45 holds".
std::string lost_sixty_paragraphs(const std::string& m15, const std::string& m45) {
  std::string text;
  for (int i = 1; i <= 60; ++i) {
    if (i > 1) text += '\n';
    text += cat("Paragraph ", i, " holds");
    if (i == 15) text += m15;
    if (i == 45) text += m45;
    text += " plain words for the diff to walk over.";
  }
  return text;
}

// Every second lower-case letter re-cased: more than a thousand changes
// over the whole text.
std::string lost_recased(std::string text) {
  bool flip = false;
  for (char& c : text)
    if (c >= 'a' && c <= 'z' && (flip = !flip)) c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Each kind of mark that has records, set again or replaced over the whole
// story with every second letter re-cased and the first mark removed: the
// mark that stays keeps its own record, not the removed one's.
TEST(StoryTextFarFromTheOld, KeepsEachRecordWithItsMark) {
  std::size_t kinds = 0;
  for (char32_t kind = kMarkPageNumber; kind <= kMarkLastVariable; ++kind) {
    if (!lost_makes_records(kind)) continue;
    ++kinds;
    const std::string m = marker_text(kind);
    for (const char* command : {"story.setText", "story.replaceRange"}) {
      test::TextDoc t = test::text_document("x");
      Story& story = *story_by_id_mut(t.doc, t.story);
      story.text = lost_sixty_paragraphs(m, m);
      story.chars = CowVector<CharRun>({CharRun{story.text.size(), char_format_default()}});
      story_insert_fresh_marks(story, kind, 0, 2);
      const std::vector<const void*> old = lost_records(story, kind);
      ASSERT_EQ(old.size(), 2u);
      const std::size_t length = story.text.size();
      const std::string now = lost_recased(lost_sixty_paragraphs("", m));
      Engine engine = engine_new();
      add_document(engine, doc_slot_new(std::move(t.doc)));
      json::Object args;
      args.insert_or_assign("story", json::Value(t.story));
      args.insert_or_assign("text", json::Value(now));
      args.insert_or_assign("end", json::Value(std::uint64_t(length)));
      const CommandResult r = run_command(engine, command, json::Value(std::move(args)));
      ASSERT_TRUE(r) << lost_answer(r);
      EXPECT_EQ(r->find("warnings"), nullptr) << test::compact(*r);
      const Story& after = test::story_of(engine, t.story);
      EXPECT_EQ(after.text, now);
      EXPECT_EQ(lost_records(after, kind), std::vector<const void*>{old[1]})
          << std::hex << unsigned(kind) << " " << command;
    }
  }
  EXPECT_EQ(kinds, 7u);
}

// The issue's own steps through the commands: footnotes "one" and "two",
// the text re-cased and the first reference removed.
TEST(StoryTextFarFromTheOld, TheFootnoteThatStaysKeepsItsText) {
  test::TextDoc t = test::text_document(lost_sixty_paragraphs("", ""));
  const std::string text = lost_sixty_paragraphs("", "");
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(t.doc)));
  // The later first, so that the earlier offset still holds.
  for (const auto& [after, note] :
       {std::pair{"Paragraph 45 holds", "two"}, std::pair{"Paragraph 15 holds", "one"}}) {
    const std::size_t at = text.find(after) + std::string_view(after).size();
    ASSERT_TRUE(run_command(engine, "text.select", obj({{"story", t.story}, {"anchor", at}})));
    ASSERT_TRUE(run_command(engine, "footnote.insert", obj({{"text", note}})));
  }
  ASSERT_EQ(test::run(engine, "footnote.list").find("\"one\"") != std::string::npos, true);
  const std::string now = lost_recased(lost_sixty_paragraphs("", marker_text(kMarkFootnote)));
  ASSERT_TRUE(run_command(engine, "story.setText", obj({{"story", t.story}, {"text", now}})));
  const std::string listed = test::run(engine, "footnote.list");
  EXPECT_NE(listed.find("\"text\":\"two\""), std::string::npos) << listed;
  EXPECT_EQ(listed.find("\"text\":\"one\""), std::string::npos) << listed;
}

// Texts too far apart to compare: the marks take their records in order,
// and the answer says so.
TEST(StoryTextFarFromTheOld, TooFarApartToTellIsSaid) {
  const std::string f = marker_text(kMarkFootnote);
  test::TextDoc t = test::text_document("x");
  Story& story = *story_by_id_mut(t.doc, t.story);
  story.text = "x" + f + std::string(12'000, 'a') + f + "y";
  story.chars = CowVector<CharRun>({CharRun{story.text.size(), char_format_default()}});
  story_insert_fresh_marks(story, kMarkFootnote, 0, 2);
  const std::vector<const void*> old = lost_records(story, kMarkFootnote);
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(t.doc)));
  const CommandResult r = run_command(
      engine, "story.setText", obj({{"story", t.story}, {"text", "z" + std::string(12'000, 'b') + f + "w"}}));
  ASSERT_TRUE(r) << lost_answer(r);
  EXPECT_NE(test::compact(*r).find("too far apart to tell their marks apart"), std::string::npos)
      << test::compact(*r);
  EXPECT_EQ(lost_records(test::story_of(engine, t.story), kMarkFootnote), std::vector<const void*>{old[0]});
}

// The linked text of a story's one hyperlink, or why there is none.
std::string lost_linked_text(const Engine& engine, Id story) {
  const Document& doc = *engine.active_slot()->document;
  if (doc.hyperlinks.size() != 1) return cat(doc.hyperlinks.size(), " links");
  const auto& range = std::get<HyperlinkSourceText>(doc.hyperlinks[0].source);
  const std::string& text = doc.stories.at(story)->text;
  if (range.start > range.end || range.end > text.size())
    return cat("out of the text: ", range.start, "-", range.end);
  return cat(range.start, ":", text.substr(range.start, range.end - range.start));
}

// A link on "three" in "one two three four", then one edit through the
// commands: the link stays on the text it covered, or what is left of it,
// and saves and reopens so.
TEST(HyperlinkOverText, FollowsTheTextEdits) {
  const struct {
    const char* what;
    std::size_t anchor, focus;  // the text selected, then the edit
    const char* command;
    const char* args;
    const char* link;  // "start:linked text"
  } cases[] = {
      {"a cut before it", 0, 4, "text.delete", "{}", "4:three"},
      {"a cut into its start", 4, 10, "text.delete", "{}", "4:ree"},
      {"a cut from its middle on", 10, 18, "text.delete", "{}", "8:th"},
      {"a cut over all of it", 7, 14, "text.delete", "{}", "7:"},
      {"a cut after it", 13, 18, "text.delete", "{}", "8:three"},
      {"typed at its start", 8, 8, "text.insert", R"({"text":"XY"})", "10:three"},
      {"typed at its end", 13, 13, "text.insert", R"({"text":"XY"})", "8:three"},
      {"typed inside", 10, 10, "text.insert", R"({"text":"XY"})", "8:thXYree"},
      {"its first letter retyped", 8, 9, "text.insert", R"({"text":"T"})", "8:Three"},
      {"Change All before and inside it", 0, 0, "find.change", R"({"find":"e","change":"EE"})", "9:thrEEEE"},
      {"the whole text set again, re-cased", 0, 0, "story.setText", "", "8:tHrEe"},
  };
  for (const auto& c : cases) {
    test::TextDoc t = test::text_document("one two three four");
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(std::move(t.doc)));
    ASSERT_TRUE(run_command(engine, "text.select", obj({{"story", t.story}, {"anchor", 8}, {"focus", 13}})));
    ASSERT_TRUE(run_command(engine, "hyperlink.create", obj({{"url", "https://example.org/"}})));
    ASSERT_EQ(lost_linked_text(engine, t.story), "8:three");
    ASSERT_TRUE(run_command(engine, "text.select",
                            obj({{"story", t.story}, {"anchor", c.anchor}, {"focus", c.focus}})));
    const json::Value args = std::string_view(c.command) == "story.setText"
                                 ? obj({{"story", t.story}, {"text", "oNe TwO tHrEe FoUr"}})
                                 : test::parse(c.args);
    const CommandResult r = run_command(engine, c.command, args);
    ASSERT_TRUE(r) << c.what << ": " << lost_answer(r);
    EXPECT_EQ(lost_linked_text(engine, t.story), c.link) << c.what;
    const Document back = read_project(write_project(*engine.active_slot()->document).value()).value();
    EXPECT_EQ(back.hyperlinks, engine.active_slot()->document->hyperlinks) << c.what;
  }
}

// A new document's File Name variable shows its title; saved, it shows the
// file's name, with the extension it was saved with, and so once the file
// is opened again, renamed or not; the saved bytes do not hold the name.
TEST(FileNameVariable, ShowsTheFilesName) {
  LostFolder f;
  Engine engine = engine_new();
  ASSERT_TRUE(run_command(engine, "file.new", obj({{"title", "Untitled-1"}})));
  ASSERT_TRUE(
      run_command(engine, "variables.define",
                  obj({{"name", "f"}, {"type", "fileName"}, {"extension", true}, {"before", "f: "}})));
  ASSERT_TRUE(run_command(engine, "variables.define", obj({{"name", "g"}, {"type", "fileName"}})));
  const auto shown = [&](std::string_view name) {
    const Document& doc = *engine.active_slot()->document;
    for (std::size_t i = 0; i < doc.textVariables.size(); ++i)
      if (doc.textVariables[i].name == name) return text_variable_text(doc, i, std::nullopt).value_or("none");
    return std::string("no variable");
  };
  EXPECT_EQ(shown("f"), "f: Untitled-1.pressmere");
  ASSERT_TRUE(run_command(engine, "file.saveAs", lost_path_arg(f.path("pua.kvbe"))));
  EXPECT_EQ(shown("f"), "f: pua.kvbe");
  EXPECT_EQ(shown("g"), "pua");
  EXPECT_FALSE(engine.active_slot()->unsaved());
  ASSERT_TRUE(run_command(engine, "file.saveACopy", lost_path_arg(f.path("copy.pressmere"))));
  EXPECT_EQ(shown("f"), "f: pua.kvbe");
  EXPECT_EQ(read_whole_file(f.dir / "pua.kvbe").value(), read_whole_file(f.dir / "copy.pressmere").value());
  fs::rename(f.dir / "pua.kvbe", f.dir / "renamed.pressmere");
  ASSERT_TRUE(run_command(engine, "file.open", lost_path_arg(f.path("renamed.pressmere"))));
  EXPECT_EQ(shown("f"), "f: renamed.pressmere");
  EXPECT_EQ(shown("g"), "renamed");
  EXPECT_FALSE(engine.active_slot()->unsaved());
}

}  // namespace
}  // namespace pm
