// Books: the book file's exact form and reading rules, the member list and
// its style source, and the commands over every member: numbering, style
// synchronisation and the one-PDF export (judged by qpdf when installed).

#include "engine/cmd/book/book.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/validate.h"
#include "engine/args.h"
#include "engine/output_files.h"
#include "format/project.h"
#include "output_docs.h"
#include "support/corpus.h"
#include "text_fixtures.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

struct BookFolder {
  fs::path dir;
  Engine engine = test::engine_with(command_registry());
  BookFolder() {
    dir = fs::temp_directory_path() / cat("pm-book-test-", static_cast<std::int64_t>(::getpid()), "-",
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~BookFolder() { fs::remove_all(dir); }
  std::string path(std::string_view name) const { return (dir / name).string(); }
  std::string run(std::string_view id, const std::string& args = "{}") { return test::run(engine, id, args); }
  std::string with_path(std::string_view name) const { return "{\"path\":\"" + path(name) + "\"}"; }
  // A project file of `pages` single-page spreads.
  std::string member(std::string_view name, std::uint64_t pages, Document doc = Document{}) const {
    if (doc.spreads.empty()) doc = test::sample_document(pages, 0);
    const std::string p = path(name);
    EXPECT_TRUE(write_file_replacing(path_from_utf8(p), write_project(doc).value()).has_value());
    return p;
  }
  Document read_member(const std::string& p) const { return load_book_document(p).value(); }
  std::string file(std::string_view name) const { return read_whole_file(dir / name).value(); }
};

TEST(Book, NewWritesTheExactEmptyFile) {
  BookFolder f;
  EXPECT_EQ(f.run("book.new", f.with_path("a.pmbook")), "null");
  EXPECT_EQ(f.file("a.pmbook"), "{\n  \"documents\": [],\n  \"styleSource\": 0\n}");
  EXPECT_EQ(f.run("book.list"),
            "{\"documents\":[],\"path\":\"" + f.path("a.pmbook") + "\",\"styleSource\":0}");
  // No temporary file stays beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 1);
  EXPECT_TRUE(f.engine.journal.size() >= 1);
  EXPECT_TRUE(f.engine.active_slot()->undo.empty());
}

TEST(Book, FileLayoutEscapesPathsAndKeepsOrder) {
  Book book;
  book.documents = {"C:\\Books\\ch1.pmd", "caf\u00e9 \"2\".pmd"};
  book.styleSource = 1;
  EXPECT_EQ(book_file_text(book),
            "{\n  \"documents\": [\n    \"C:\\\\Books\\\\ch1.pmd\",\n    \"caf\u00e9 \\\"2\\\".pmd\"\n  ],\n"
            "  \"styleSource\": 1\n}");
  auto back = read_book_file(book_file_text(book));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->documents, book.documents);
  EXPECT_EQ(back->styleSource, 1u);
}

TEST(Book, ReadingRules) {
  const struct {
    const char* text;
    bool ok;
    std::size_t documents;
    std::uint64_t source;
  } cases[] = {
      {"{}", true, 0, 0},
      {" \t\r\n{\"documents\": [\"a.pmd\"], \"extra\": {\"x\": [1]}}\n", true, 1, 0},
      {R"([["a", "b"], 1])", true, 2, 1},
      {R"([["a"]])", true, 1, 0},
      {"[]", true, 0, 0},
      {R"({"documents": ["a"], "documents": ["b"]})", false, 0, 0},
      {R"({"styleSource": 1, "styleSource": 2})", false, 0, 0},
      {R"({"documents": []} x)", false, 0, 0},
      {R"({"documents": "a"})", false, 0, 0},
      {R"({"documents": [1]})", false, 0, 0},
      {R"({"styleSource": -1})", false, 0, 0},
      {R"({"styleSource": 1.0})", false, 0, 0},
      {R"({"styleSource": 1e0})", false, 0, 0},
      {R"({"styleSource": 7, "documents": ["a"]})", true, 1, 7},
      {"5", false, 0, 0},
  };
  for (const auto& c : cases) {
    auto r = read_book_file(c.text);
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    if (r) {
      EXPECT_EQ(r->documents.size(), c.documents) << c.text;
      EXPECT_EQ(r->styleSource, c.source) << c.text;
      EXPECT_EQ(r->path, "");
    }
  }
  EXPECT_EQ(read_book_file(R"({"documents": [], "documents": []})").error().message,
            "duplicate field `documents`");
}

TEST(Book, OpenRefusesWhatIsNotABookAndKeepsTheOpenOne) {
  BookFolder f;
  ASSERT_EQ(f.run("book.new", f.with_path("a.pmbook")), "null");
  ASSERT_TRUE(
      write_file_replacing(f.dir / "bad.pmbook", std::string_view("{\"documents\": [] } x")).has_value());
  EXPECT_EQ(f.run("book.open", f.with_path("bad.pmbook"))
                .rfind("invalid parameters for `book.open`: not a book: ", 0),
            0u);
  EXPECT_EQ(f.run("book.open", f.with_path("missing.pmbook")),
            f.path("missing.pmbook") + ": No such file or directory");
  EXPECT_EQ(f.run("book.open", "{\"path\":5}"), "invalid parameters for `book.open`: `path` required");
  EXPECT_EQ(f.run("book.new", "{}"), "invalid parameters for `book.new`: `path` required");
  EXPECT_EQ(f.engine.book->path, f.path("a.pmbook"));

  ASSERT_TRUE(write_file_replacing(f.dir / "two.pmbook",
                                   std::string_view("{\"documents\": [\"x\", \"y\"], \"note\": 1}"))
                  .has_value());
  EXPECT_EQ(f.run("book.open", f.with_path("two.pmbook")), R"({"documents":2})");
  EXPECT_EQ(f.run("book.close"), "null");
  EXPECT_FALSE(f.engine.book);
  for (const char* id : {"book.close", "book.add", "book.remove", "book.styleSource", "book.list",
                         "book.paginate", "book.syncStyles", "book.exportPdf"})
    EXPECT_EQ(f.run(id), cat("command `", id, "` is not available right now: no book open")) << id;
}

TEST(Book, AddRemoveAndTheStyleSourceFollowingItsDocument) {
  BookFolder f;
  const std::string a = f.member("a.pmd", 1), b = f.member("b.pmd", 1), c = f.member("c.pmd", 1);
  ASSERT_EQ(f.run("book.new", f.with_path("b.pmbook")), "null");
  auto add = [&](const std::string& p, std::string at = "") {
    return f.run("book.add", "{\"path\":\"" + p + "\"" + (at.empty() ? "" : ",\"at\":" + at) + "}");
  };
  EXPECT_EQ(add(b), "null");
  EXPECT_EQ(add(c, "99"), "null");
  EXPECT_EQ(f.run("book.styleSource", R"({"index":1})"), "null");  // c
  EXPECT_EQ(add(a, "0"), "null");                                  // a goes first; c is now 2
  EXPECT_EQ(f.engine.book->documents, (std::vector<std::string>{a, b, c}));
  EXPECT_EQ(f.engine.book->styleSource, 2u);
  EXPECT_EQ(read_book_file(f.file("b.pmbook"))->styleSource, 2u);

  // Removing a member before the source keeps naming the source.
  EXPECT_EQ(f.run("book.remove", R"({"index":0})"), "null");
  EXPECT_EQ(f.engine.book->documents, (std::vector<std::string>{b, c}));
  EXPECT_EQ(f.engine.book->styleSource, 1u);
  // Removing one after it changes nothing; removing the source itself gives 0.
  EXPECT_EQ(add(a), "null");
  EXPECT_EQ(f.run("book.remove", R"({"index":2})"), "null");
  EXPECT_EQ(f.engine.book->styleSource, 1u);
  EXPECT_EQ(f.run("book.remove", R"({"index":1})"), "null");
  EXPECT_EQ(f.engine.book->styleSource, 0u);
  EXPECT_EQ(read_book_file(f.file("b.pmbook"))->documents, (std::vector<std::string>{b}));

  // Refusals leave the book and its file alone.
  const std::string before = f.file("b.pmbook");
  EXPECT_EQ(add(f.path("none.pmd")), f.path("none.pmd") + ": No such file or directory");
  EXPECT_EQ(f.run("book.remove", R"({"index":5})"), "invalid parameters for `book.remove`: no document 5");
  EXPECT_EQ(f.run("book.remove", R"({"index":-1})"),
            "invalid parameters for `book.remove`: `index` required");
  EXPECT_EQ(f.run("book.styleSource", R"({"index":1})"),
            "invalid parameters for `book.styleSource`: no document 1");
  EXPECT_EQ(f.run("book.add", "{}"), "invalid parameters for `book.add`: `path` required");
  EXPECT_EQ(f.run("book.styleSource", R"({"index":-3})"), "null");
  EXPECT_EQ(f.file("b.pmbook"), before);
  EXPECT_EQ(f.engine.book->documents.size(), 1u);

  // An IDML member is imported; the extension is matched in any case.
  ASSERT_TRUE(write_file_replacing(f.dir / "ch.IDML", std::string_view("PK")).has_value());
  EXPECT_TRUE(
      add(f.path("ch.IDML")).starts_with(f.path("ch.IDML") + ": not an IDML package: invalid Zip archive: "));
  EXPECT_EQ(f.engine.active_slot()->undo.size(), 0u);
}

TEST(Book, StyleSourceOnAnEmptyBook) {
  BookFolder f;
  ASSERT_EQ(f.run("book.new", f.with_path("e.pmbook")), "null");
  EXPECT_EQ(f.run("book.styleSource"), "invalid parameters for `book.styleSource`: no document 0");
  EXPECT_EQ(f.run("book.paginate"), R"({"pages":0})");
  EXPECT_EQ(f.run("book.syncStyles"), "invalid parameters for `book.syncStyles`: the book is empty");
  EXPECT_EQ(f.run("book.exportPdf"), "nothing to export (no pages selected)");
}

TEST(Book, NumberingRunsOnAcrossMembers) {
  BookFolder f;
  Document late = test::sample_document(6, 0);
  Section own;
  own.start = 2;
  own.startNumber = 40;
  late.sections = {own};
  Document twenty = test::sample_document(1, 0);
  Section first;
  first.startNumber = 20;
  twenty.sections = {first};
  const std::string a = f.member("a.pmd", 4), b = f.member("b.pmd", 1, twenty),
                    c = f.member("c.pmd", 6, late);
  ASSERT_EQ(f.run("book.new", f.with_path("n.pmbook")), "null");
  for (const auto& p : {a, b, c}) ASSERT_EQ(f.run("book.add", "{\"path\":\"" + p + "\"}"), "null");
  EXPECT_EQ(f.run("book.paginate"), R"({"pages":11})");
  const std::uint32_t want[] = {1, 5, 6};
  const std::string paths[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const Document doc = f.read_member(paths[i]);
    EXPECT_TRUE(validate_document(doc).has_value());
    ASSERT_FALSE(doc.sections.empty());
    EXPECT_EQ(doc.sections.front().start, 0u);
    EXPECT_EQ(doc.sections.front().startNumber, want[i]) << paths[i];
  }
  // The later section with its own number is kept, after the new first one.
  const Document third = f.read_member(c);
  ASSERT_EQ(third.sections.size(), 2u);
  EXPECT_EQ(third.sections[1].start, 2u);
  EXPECT_EQ(third.sections[1].startNumber, 40u);
  const json::Value list = test::parse(f.run("book.list"));
  const auto& docs = list.find("documents")->as_array();
  ASSERT_EQ(docs.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(docs[i].find("firstPage")->as_u64(), want[i]);
  EXPECT_EQ(docs[1].find("pages")->as_u64(), 1u);
  EXPECT_TRUE(f.engine.active_slot()->undo.empty());
}

// What a chapter's PDF lacks, the book's PDF lacks too: each warning comes
// back named after its chapter.
TEST(Book, ExportPdfGathersEachChaptersWarnings) {
  BookFolder f;
  Document shadowed = test::sample_document(1, 1);
  make_mut(make_mut(shadowed.spreads[0]).items[0]).effects.innerShadow.on = true;
  const std::string a = f.member("a.pmd", 1), b = f.member("b.pmd", 1, shadowed);
  ASSERT_EQ(f.run("book.new", f.with_path("w.pmbook")), "null");
  for (const auto& p : {a, b}) ASSERT_EQ(f.run("book.add", "{\"path\":\"" + p + "\"}"), "null");
  const json::Value out = test::parse(f.run("book.exportPdf", f.with_path("out.pdf")));
  ASSERT_TRUE(out.is_object());
  const json::Value* warnings = out.find("warnings");
  ASSERT_TRUE(warnings && warnings->is_array());
  ASSERT_EQ(warnings->as_array().size(), 1u);
  EXPECT_EQ(warnings->as_array()[0].as_string(), "b.pmd: the inner shadow effect is not drawn in PDF");
}

TEST(Book, TakesAnIdmlMember) {
  PM_REQUIRE_CORPUS(corpus);
  BookFolder f;
  const std::string a = f.member("a.pmd", 2);
  const std::string idml = f.path("ch.idml");
  fs::copy_file(corpus / "idml" / "simpleidml-magazineA-courrier-des-lecteurs-3pages.idml", idml);
  ASSERT_EQ(f.run("book.new", f.with_path("i.pmbook")), "null");
  ASSERT_EQ(f.run("book.add", "{\"path\":\"" + a + "\"}"), "null");
  ASSERT_EQ(f.run("book.add", "{\"path\":\"" + idml + "\"}"), "null");
  const json::Value list = test::parse(f.run("book.list"));
  const auto& docs = list.find("documents")->as_array();
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[1].find("pages")->as_u64(), 3u);
  EXPECT_EQ(docs[1].find("firstPage")->as_u64(), 3u);
  EXPECT_EQ(f.run("book.exportPdf", f.with_path("out.pdf")).find("error"), std::string::npos);
  EXPECT_TRUE(f.file("out.pdf").starts_with("%PDF"));
  EXPECT_EQ(f.run("book.paginate"), idml + ": an IDML chapter can't be rewritten; save it as a project");
}

TEST(Book, ListCountsAMissingMemberAsNoPages) {
  BookFolder f;
  const std::string a = f.member("a.pmd", 2), c = f.member("c.pmd", 3);
  ASSERT_EQ(f.run("book.new", f.with_path("l.pmbook")), "null");
  ASSERT_EQ(f.run("book.add", "{\"path\":\"" + a + "\"}"), "null");
  ASSERT_EQ(f.run("book.add", "{\"path\":\"" + c + "\"}"), "null");
  f.engine.book->documents.insert(f.engine.book->documents.begin() + 1, f.path("gone.pmd"));
  const json::Value list = test::parse(f.run("book.list"));
  const auto& docs = list.find("documents")->as_array();
  EXPECT_EQ(docs[1].find("pages")->as_u64(), 0u);
  EXPECT_EQ(docs[1].find("firstPage")->as_u64(), 3u);
  EXPECT_EQ(docs[2].find("firstPage")->as_u64(), 3u);
  // A missing member stops the numbering and the export before anything is
  // written.
  EXPECT_EQ(f.run("book.exportPdf", f.with_path("out.pdf")),
            f.path("gone.pmd") + ": No such file or directory");
  EXPECT_FALSE(fs::exists(f.dir / "out.pdf"));
  const std::string before = f.file("a.pmd");
  EXPECT_EQ(f.run("book.paginate"), f.path("gone.pmd") + ": No such file or directory");
  EXPECT_EQ(f.file("a.pmd"), before);
}

TEST(Book, AMemberThatCannotBeAProjectIsRefusedFromItsFirstBytes) {
  // A large file of nothing (sparse: no disk taken) is refused without being
  // read whole, by add, list and paginate alike, and the book is unchanged.
  BookFolder f;
  const std::string a = f.member("a.pmd", 2);
  ASSERT_EQ(f.run("book.new", f.with_path("s.pmbook")), "null");
  ASSERT_EQ(f.run("book.add", "{\"path\":\"" + a + "\"}"), "null");
  for (const char* name : {"holes.pmd", "holes.idml"}) {
    SCOPED_TRACE(name);
    const std::string p = f.path(name);
    { std::ofstream(p, std::ios::binary).put('\0'); }
    fs::resize_file(p, std::uintmax_t{9} << 20);
    const std::string refusal = p + (std::string_view(name).ends_with(".idml")
                                         ? ": not an IDML package"
                                         : ": not a Pressmere document: neither a package nor JSON text");
    EXPECT_EQ(f.run("book.add", "{\"path\":\"" + p + "\"}"), refusal);
    ASSERT_EQ(f.engine.book->documents.size(), 1u);
    f.engine.book->documents.push_back(p);
    const json::Value list = test::parse(f.run("book.list"));
    EXPECT_EQ(list.find("documents")->as_array()[1].find("pages")->as_u64(), 0u);
    const std::string before = f.file("a.pmd");
    // An IDML member is refused by paginate before any is read.
    EXPECT_EQ(f.run("book.paginate"), std::string_view(name).ends_with(".idml")
                                          ? p + ": an IDML chapter can't be rewritten; save it as a project"
                                          : refusal);
    EXPECT_EQ(f.file("a.pmd"), before);
    f.engine.book->documents.pop_back();
  }
  // A project in text may begin with white space.
  const std::string text_member = f.path("t.pmd");
  std::ofstream(text_member, std::ios::binary) << "  \n"
                                               << document_to_pretty_json(test::sample_document(1, 0));
  EXPECT_EQ(f.run("book.add", "{\"path\":\"" + text_member + "\"}"), "null");
}

// Members are read and checked first and written together: a damaged member
// after good ones leaves every file as it was, with no temporary file beside.
TEST(Book, ADamagedMemberRewritesNothing) {
  BookFolder f;
  Document source = test::sample_document(1, 0);
  source.swatches.push_back(Swatch{});
  source.swatches.back().name = "Book Blue";
  const std::string a = f.member("a.pmd", 2, source), b = f.member("b.pmd", 3);
  const std::string damaged = f.path("c.pmd");
  ASSERT_TRUE(write_file_replacing(path_from_utf8(damaged), std::string("PK\3\4 not a project")).has_value());
  ASSERT_EQ(f.run("book.new", f.with_path("d.pmbook")), "null");
  for (const auto& p : {a, b}) ASSERT_EQ(f.run("book.add", "{\"path\":\"" + p + "\"}"), "null");
  f.engine.book->documents.push_back(damaged);
  const std::string a_before = f.file("a.pmd"), b_before = f.file("b.pmd");
  for (const char* id : {"book.paginate", "book.syncStyles"}) {
    const std::string refusal = f.run(id);
    EXPECT_TRUE(refusal.starts_with(damaged + ": ")) << refusal;
    EXPECT_EQ(f.file("a.pmd"), a_before) << id;
    EXPECT_EQ(f.file("b.pmd"), b_before) << id;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 4);
  // Once mended, every member is written.
  f.member("c.pmd", 1);
  EXPECT_EQ(f.run("book.paginate"), R"({"pages":5})");
  EXPECT_EQ(f.read_member(damaged).sections.front().startNumber, 5u);
  EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 4);
}

// A relative member lies in the book's folder: a file of the same name in
// the working folder is never read nor rewritten.
TEST(Book, RelativeMembersLieInTheBooksFolder) {
  BookFolder f;
  const std::string member = f.member("ch.pmd", 2);
  const fs::path elsewhere = f.dir / "cwd";
  fs::create_directories(elsewhere);
  ASSERT_TRUE(write_file_replacing(elsewhere / "ch.pmd", write_project(test::sample_document(5, 0)).value()));
  const std::string victim = read_whole_file(elsewhere / "ch.pmd").value();
  const fs::path old_cwd = fs::current_path();
  fs::current_path(elsewhere);
  ASSERT_EQ(f.run("book.new", f.with_path("r.pmbook")), "null");
  EXPECT_EQ(f.run("book.add", R"({"path":"ch.pmd"})"), "null");
  const std::string listed = f.run("book.list");
  EXPECT_EQ(f.run("book.paginate"), R"({"pages":2})");
  fs::current_path(old_cwd);
  EXPECT_NE(listed.find(R"("pages":2,"path":")" + member + "\""), std::string::npos) << listed;
  EXPECT_EQ(read_whole_file(elsewhere / "ch.pmd").value(), victim);
  EXPECT_EQ(f.file("r.pmbook"), "{\n  \"documents\": [\n    \"ch.pmd\"\n  ],\n  \"styleSource\": 0\n}");
}

TEST(Book, NewNeverReplacesAFileAlreadyThere) {
  BookFolder f;
  const std::string project = f.member("work.pmd", 1);
  const std::string before = f.file("work.pmd");
  EXPECT_EQ(f.run("book.new", f.with_path("work.pmd")),
            "invalid parameters for `book.new`: " + project +
                ": a file is already there; open it as a book or choose another name");
  EXPECT_EQ(f.file("work.pmd"), before);
  EXPECT_FALSE(f.engine.book);
}

// The list is asked every frame by the Book panel: a member's page count is
// kept while its file keeps its size and modification time, and counted
// again once either changes.
TEST(Book, ListKeepsPageCountsUntilTheMemberFileChanges) {
  BookFolder f;
  const std::string a = f.member("a.pmd", 2);
  ASSERT_EQ(f.run("book.new", f.with_path("k.pmbook")), "null");
  ASSERT_EQ(f.run("book.add", "{\"path\":\"" + a + "\"}"), "null");
  auto pages = [&] {
    return test::parse(f.run("book.list")).find("documents")->as_array()[0].find("pages")->as_u64();
  };
  EXPECT_EQ(pages(), 2u);
  // Same size and time, other bytes: the kept count answers.
  const fs::file_time_type written = fs::last_write_time(a);
  const std::uintmax_t size = fs::file_size(a);
  ASSERT_TRUE(write_file_replacing(path_from_utf8(a), std::string(size, ' ')).has_value());
  fs::last_write_time(a, written);
  EXPECT_EQ(pages(), 2u);
  // Another member file: counted again.
  f.member("a.pmd", 5);
  fs::last_write_time(a, written + std::chrono::seconds(2));
  EXPECT_EQ(pages(), 5u);
  fs::remove(a);
  EXPECT_EQ(pages(), 0u);
}

TEST(Book, AnIdmlMemberIsRefusedBeforeAnythingIsRewritten) {
  BookFolder f;
  const std::string a = f.member("a.pmd", 2);
  ASSERT_EQ(f.run("book.new", f.with_path("i.pmbook")), "null");
  ASSERT_EQ(f.run("book.add", "{\"path\":\"" + a + "\"}"), "null");
  f.engine.book->documents.push_back(f.path("ch2.idml"));
  const std::string before = f.file("a.pmd");
  const std::string refusal =
      f.path("ch2.idml") + ": an IDML chapter can't be rewritten; save it as a project";
  EXPECT_EQ(f.run("book.paginate"), refusal);
  EXPECT_EQ(f.run("book.syncStyles"), refusal);
  EXPECT_EQ(f.file("a.pmd"), before);
  EXPECT_FALSE(fs::exists(f.dir / "ch2.idml"));
}

TEST(Book, SynchronisingStylesAndSwatches) {
  BookFolder f;
  Document source = test::sample_document(1, 0);
  {
    Styles& st = styles_mut(source);
    ParagraphStyle body;
    body.name = "Body";
    body.para.spaceBefore = 12;
    st.paragraph.push_back(body);
    CharacterStyle em;
    em.name = "Emphasis";
    st.character.push_back(em);
    source.swatches.push_back(test::rgb_swatch("Brand"));
    source.swatches.push_back(test::rgb_swatch("Locked"));
    source.swatches.push_back(test::rgb_swatch("New"));
    // What the styles use, by name: a list the member lacks, one it holds
    // otherwise, a condition and a composite font.
    body.para.listType = ListType::Numbers;
    body.para.listName = "Steps";
    st.paragraph.back() = body;
    st.compositeFonts.push_back(CompositeFont{"Mixed", {}});
    source.settings.lists.push_back(NumberedList{"Steps", true});
    source.settings.lists.push_back(NumberedList{"Figures", true});
    source.conditions.push_back(Condition{"Draft", {255, 0, 0}, false});
  }
  Document member = test::sample_document(1, 0);
  {
    Styles& st = styles_mut(member);
    ParagraphStyle body;
    body.name = "Body";
    st.paragraph.push_back(body);
    ParagraphStyle own;
    own.name = "Own";
    st.paragraph.push_back(own);
    st.paragraph.push_back(body);
    Swatch brand = test::rgb_swatch("Brand");
    brand.value = SwatchColor{Rgb{0, 0, 1}, ColorType::Process};
    member.swatches.push_back(brand);
    Swatch locked = brand;
    locked.name = "Locked";
    locked.locked = true;
    member.swatches.push_back(locked);
    member.settings.lists.push_back(NumberedList{"Figures", false});
  }
  const std::string s = f.member("s.pmd", 1, source), m = f.member("m.pmd", 1, member);
  ASSERT_EQ(f.run("book.new", f.with_path("s.pmbook")), "null");
  ASSERT_EQ(f.run("book.add", "{\"path\":\"" + s + "\"}"), "null");
  const std::string source_before = f.file("s.pmd");
  EXPECT_EQ(f.run("book.syncStyles"), R"({"synced":0})");
  ASSERT_EQ(f.run("book.add", "{\"path\":\"" + m + "\"}"), "null");
  // The member's own locked swatch and list of the same name are kept, and
  // said.
  EXPECT_EQ(
      f.run("book.syncStyles"),
      R"({"synced":1,"warnings":["m.pmd: 1 swatch(es) of the same name keep this document's definition",)"
      R"("m.pmd: 1 numbered list(s) of the same name keep this document's definition"]})");
  EXPECT_EQ(f.file("s.pmd"), source_before);

  const Document out = f.read_member(m);
  EXPECT_TRUE(validate_document(out).has_value());
  const auto& paragraph = out.styles->paragraph;
  EXPECT_EQ(std::count_if(paragraph.begin(), paragraph.end(),
                          [](const ParagraphStyle& p) { return p.name == "Body"; }),
            1);
  EXPECT_EQ(paragraph.back().name, "Body");
  EXPECT_EQ(paragraph.back().para.spaceBefore, 12);
  EXPECT_TRUE(std::any_of(paragraph.begin(), paragraph.end(),
                          [](const ParagraphStyle& p) { return p.name == "Own"; }));
  EXPECT_EQ(out.styles->character.back().name, "Emphasis");
  auto swatch = [&](std::string_view name) {
    return *std::find_if(out.swatches.begin(), out.swatches.end(),
                         [&](const Swatch& w) { return w.name == name; });
  };
  EXPECT_EQ(swatch("Brand").value, test::rgb_swatch("Brand").value);
  EXPECT_NE(swatch("Locked").value, test::rgb_swatch("Locked").value);
  EXPECT_EQ(out.swatches.back().name, "New");
  const auto list = [&](std::string_view name) {
    return std::find_if(out.settings.lists.begin(), out.settings.lists.end(),
                        [&](const NumberedList& l) { return l.name == name; });
  };
  ASSERT_NE(list("Steps"), out.settings.lists.end());
  EXPECT_FALSE(list("Figures")->continueAcrossStories);
  EXPECT_TRUE(std::any_of(out.conditions.begin(), out.conditions.end(),
                          [](const Condition& c) { return c.name == "Draft" && !c.visible; }));
  EXPECT_TRUE(std::any_of(out.styles->compositeFonts.begin(), out.styles->compositeFonts.end(),
                          [](const CompositeFont& c) { return c.name == "Mixed"; }));
}

// Runs a judge on a file: its exit status and output; none when the program
// is not installed.
std::optional<std::pair<int, std::string>> run_book_judge(const std::string& command) {
  if (std::system("command -v qpdf > /dev/null 2>&1") != 0) return std::nullopt;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[512];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  const int status = ::pclose(pipe.release());
  return std::pair{WEXITSTATUS(status), out};
}

TEST(Book, ExportsEveryMemberAsOnePdf) {
  BookFolder f;
  const std::string a = f.member("a.pmd", 1), b = f.member("b.pmd", 1);
  ASSERT_EQ(f.run("book.new", f.with_path("p.pmbook")), "null");
  ASSERT_EQ(f.run("book.add", "{\"path\":\"" + a + "\"}"), "null");
  ASSERT_EQ(f.run("book.add", "{\"path\":\"" + b + "\"}"), "null");
  const json::Value inline_pdf = test::parse(f.run("book.exportPdf"));
  ASSERT_TRUE(inline_pdf.find("base64")) << test::compact(inline_pdf);
  EXPECT_EQ(inline_pdf.find("pages")->as_u64(), 2u);
  EXPECT_EQ(base64_decode(inline_pdf.find("base64")->as_string()).size(), inline_pdf.find("bytes")->as_u64());

  const json::Value written = test::parse(f.run("book.exportPdf", f.with_path("book.pdf")));
  EXPECT_EQ(written.find("path")->as_string(), f.path("book.pdf"));
  EXPECT_EQ(written.find("pages")->as_u64(), 2u);
  EXPECT_EQ(fs::file_size(f.dir / "book.pdf"), written.find("bytes")->as_u64());
  if (auto check = run_book_judge("qpdf --check '" + f.path("book.pdf") + "'")) {
    EXPECT_EQ(check->first, 0) << check->second;
    auto pages = run_book_judge("qpdf --show-npages '" + f.path("book.pdf") + "'");
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->second, "2\n");
  } else {
    GTEST_SKIP() << "qpdf is not installed";
  }
}

}  // namespace
}  // namespace pm
