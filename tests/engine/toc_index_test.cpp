// Tables of contents and the index: collecting headings and page
// references on their pages, generating and updating the stories, the
// refusals, and a 40-page document exported to PDF and read back.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/style_ops.h"
#include "doc/styles.h"
#include "engine/cmd/index/index.h"
#include "engine_fixtures.h"
#include "long_doc_fixtures.h"
#include "output_fixtures.h"

namespace pm {
namespace {

using test::long_doc_edit;
using test::long_doc_query;
using test::long_doc_refused;

constexpr double kBookWidth = 420;
constexpr double kBookHeight = 595;

struct BookDoc {
  Engine engine;
  std::vector<Id> stories;  // the story on each page (0 where none)
};

void set_para_style(Document& doc, Id story_id, std::size_t para, std::string_view style) {
  Story& story = *story_by_id_mut(doc, story_id);
  story.paras.mut().at(para).style = std::string(style);
}

Id add_page_frame(Document& doc, std::size_t page, std::string_view text) {
  auto made = new_text_frame(doc, SpreadList::Doc, page, {36, 36, kBookWidth - 36, kBookHeight - 36},
                             std::nullopt, text, para_format_default());
  EXPECT_TRUE(made.has_value());
  return made ? made->second : 0;
}

// 40 single pages; the second section starts at page 21 numbered "B-1".
// Pages 2, 12, 22 and 32 open a chapter (H1), pages 6, 16 and 36 hold an
// H2; pages 25 to 27 hold one story threaded over three frames. Pages 1
// and 40 stay free for the contents and the index.
BookDoc book_document() {
  NewDocumentOptions o;
  o.width = kBookWidth;
  o.height = kBookHeight;
  o.pages = 40;
  o.margins = Margins{36, 36, 36, 36};
  Document doc = document_new(o);
  Section second;
  second.start = 20;
  second.startNumber = 1;
  second.prefix = "B-";
  second.includePrefix = true;
  doc.sections.push_back(second);
  for (std::string_view name : {"H1", "H2"}) {
    ParagraphStyle style;
    style.name = std::string(name);
    styles_mut(doc).paragraph.push_back(std::move(style));
  }
  BookDoc b{engine_new(), std::vector<Id>(40, 0)};
  for (std::size_t p = 1; p < 39; ++p) {
    if (p == 25 || p == 26) continue;
    std::string text;
    const bool chapter = p % 10 == 1;
    const bool section = p % 10 == 5 && p != 25;
    if (chapter) text += "Chapter " + std::to_string(p / 10 + 1) + "\n";
    if (section) text += "Section of page " + std::to_string(p + 1) + "\n";
    if (p == 24) {
      text += "Long part\n";
      for (int i = 0; i < 100; ++i) text += "Line " + std::to_string(i) + " of the long part.\n";
    }
    text += "Body text of page " + std::to_string(p + 1) + ".";
    b.stories[p] = add_page_frame(doc, p, text);
    if (chapter) set_para_style(doc, b.stories[p], 0, "H1");
    if (section) set_para_style(doc, b.stories[p], 0, "H2");
    if (p == 24) set_para_style(doc, b.stories[p], 0, "H2");
  }
  // Pages 25 and 26 continue the long part.
  Id previous = doc.stories.at(b.stories[24])->frames.front();
  for (std::size_t p : {25, 26}) {
    const Id empty = add_page_frame(doc, p, "");
    const Id frame = doc.stories.at(empty)->frames.front();
    EXPECT_TRUE(thread_frames(doc, previous, frame).has_value());
    previous = frame;
  }
  add_document(b.engine, doc_slot_new(std::move(doc)));
  return b;
}

void book_caret(Engine& engine, Id story, std::size_t at) {
  test::caret(engine, std::nullopt, text_ref_story(story), at, at);
}

// Each page's text as `pdftotext -layout` extracts it; none when it is not
// installed.
std::optional<std::vector<std::string>> layout_page_texts(const std::filesystem::path& pdf) {
  const std::string cmd = "pdftotext -layout -enc UTF-8 '" + pdf.string() + "' - 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;) out.append(buf, n);
  if (::pclose(pipe.release()) != 0) return std::nullopt;
  std::vector<std::string> pages;
  std::size_t from = 0;
  for (std::size_t ff; (ff = out.find('\f', from)) != std::string::npos; from = ff + 1)
    pages.push_back(out.substr(from, ff - from));
  return pages;
}

std::vector<std::string> book_lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line holding `start` then a run of leader dots and ending in `label`.
bool has_leader_line(const std::string& page, const std::string& start, const std::string& label) {
  for (const std::string& line : book_lines_of(page)) {
    const std::size_t at = line.find(start);
    if (at == std::string::npos) continue;
    std::string rest = line.substr(at + start.size());
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    if (rest.size() < label.size() || rest.compare(rest.size() - label.size(), label.size(), label) != 0)
      continue;
    if (rest.find(". . .") != std::string::npos) return true;
  }
  return false;
}

bool book_has_line(const std::string& page, const std::string& text) {
  for (std::string line : book_lines_of(page)) {
    // Collapse runs of spaces: pdftotext spaces words by their positions.
    std::string squeezed;
    for (char c : line)
      if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    if (squeezed == text) return true;
  }
  return false;
}

TEST(ContentsAndIndex, FortyPagesExportedAndReadBack) {
  BookDoc b = book_document();
  // Index references, made at the insertion point.
  const struct {
    std::size_t page;
    const char* args;
  } refs[] = {
      {3, R"({"topic":"Apple"})"},
      {12, R"({"topic":"Apple"})"},
      {24, R"({"topics":["Apple","Green"],"range":"toEndOfStory"})"},
      {6, R"({"topic":"Banana > Yellow > Ripe"})"},
      {7, R"({"topic":"Fruit","range":"see","target":"Apple"})"},
      {8, R"({"topic":"Zebra","range":"seeAlso","target":"Apple"})"},
      {8, R"({"topic":"Zebra"})"},
      {9, R"({"topic":"4-H club"})"},
  };
  for (const auto& r : refs) {
    book_caret(b.engine, b.stories[r.page], 0);
    long_doc_edit(b.engine, "index.addReference", r.args);
  }
  const std::string contents = long_doc_edit(b.engine, "toc.generate", R"({"styles":["H1","H2"],"page":1})");
  const Document& doc = test::doc_of(b.engine);
  ASSERT_TRUE(doc.toc.has_value());
  EXPECT_EQ(contents, R"({"entries":8,"story":)" + std::to_string(doc.toc->story) + "}");
  EXPECT_EQ(test::story_of(b.engine, doc.toc->story).text,
            "Contents\nChapter 1\t2\nSection of page 6\t6\nChapter 2\t12\nSection of page 16\t16\n"
            "Chapter 3\tB-2\nLong part\tB-5\nChapter 4\tB-12\nSection of page 36\tB-16");
  const std::string index = long_doc_edit(b.engine, "index.generate", R"({"page":40})");
  const Document& indexed = test::doc_of(b.engine);
  ASSERT_TRUE(indexed.index.has_value());
  const Story& index_story = test::story_of(b.engine, indexed.index->story);
  EXPECT_EQ(index, R"({"entries":8,"story":)" + std::to_string(indexed.index->story) + "}");
  EXPECT_EQ(
      index_story.text,
      "Index\nSymbols\n4-H club  10\nA\nApple  4, 13\nGreen  B-5\u2013B-7\nB\nBanana\nYellow\nRipe  7\nF\n"
      "Fruit  See Apple\nZ\nZebra  9. See also Apple");
  std::vector<std::string> styles;
  for (const ParaFormat& p : index_story.paras) styles.push_back(p.style);
  EXPECT_EQ(styles,
            (std::vector<std::string>{
                "Index Title", "Index Section Head", "Index Level 1", "Index Section Head", "Index Level 1",
                "Index Level 2", "Index Section Head", "Index Level 1", "Index Level 2", "Index Level 3",
                "Index Section Head", "Index Level 1", "Index Section Head", "Index Level 1"}));

  test::TempFolder folder;
  const auto pdf = folder / "book.pdf";
  auto exported = run_command(b.engine, "file.exportPdf", test::obj({{"path", json::Value(pdf.string())}}));
  ASSERT_TRUE(exported) << fmt_command_error(exported.error());
  const auto pages = layout_page_texts(pdf);
  if (!pages) {
    std::fprintf(stderr, "pdftotext is not installed: the exported pages were not read back\n");
    return;
  }
  ASSERT_EQ(pages->size(), 40u);
  const std::string& first = pages->front();
  EXPECT_TRUE(book_has_line(first, "Contents")) << first;
  const std::pair<const char*, const char*> toc_lines[] = {
      {"Chapter 1", "2"},           {"Section of page 6", "6"},    {"Chapter 2", "12"},
      {"Section of page 16", "16"}, {"Chapter 3", "B-2"},          {"Long part", "B-5"},
      {"Chapter 4", "B-12"},        {"Section of page 36", "B-16"}};
  for (const auto& [heading, label] : toc_lines)
    EXPECT_TRUE(has_leader_line(first, heading, label)) << heading << "\n" << first;
  const std::string& last = pages->back();
  for (const std::string& line : book_lines_of(index_story.text)) {
    std::string squeezed;
    for (char c : line)
      if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
    EXPECT_TRUE(book_has_line(last, squeezed)) << line << "\n" << last;
  }
}

TEST(Contents, EntriesLevelsReuseAndRefusals) {
  BookDoc b = book_document();
  EXPECT_EQ(
      long_doc_query(b.engine, "toc.entries", R"({"styles":["H1",7,"H2"]})"),
      R"([{"level":1,"page":"2","text":"Chapter 1"},{"level":3,"page":"6","text":"Section of page 6"},)"
      R"({"level":1,"page":"12","text":"Chapter 2"},{"level":3,"page":"16","text":"Section of page 16"},)"
      R"({"level":1,"page":"B-2","text":"Chapter 3"},{"level":3,"page":"B-5","text":"Long part"},)"
      R"({"level":1,"page":"B-12","text":"Chapter 4"},{"level":3,"page":"B-16","text":"Section of page 36"}])");
  const struct {
    const char* id;
    const char* args;
    const char* error;
  } refused[] = {
      {"toc.entries", "{}", "invalid parameters for `toc.generate`: give `entries` or `styles`"},
      {"toc.generate", R"({"styles":"H1"})",
       "invalid parameters for `toc.generate`: give `entries` or `styles`"},
      {"toc.generate", R"({"entries":[]})", "invalid parameters for `toc.generate`: no entries"},
      {"toc.generate", R"({"styles":[1,2]})", "invalid parameters for `toc.generate`: no entries"},
      {"toc.generate", R"({"entries":[{"level":2}]})",
       "invalid parameters for `toc.generate`: missing field `style`"},
      {"toc.generate", R"({"styles":["H1"],"page":41})", "invalid parameters for `toc.generate`: no page 41"},
      {"toc.update", "{}",
       "command `toc.update` is not available right now: the document has no table of contents"},
  };
  for (const auto& c : refused) EXPECT_EQ(long_doc_refused(b.engine, c.id, c.args), c.error) << c.args;

  // Levels 2 and 5 make the level styles 1 to 5, with the right tab at the
  // frame's width; no page numbers: the heading alone.
  const std::string made = long_doc_edit(
      b.engine, "toc.generate",
      R"({"entries":[{"style":"H1","level":2},["H2",5]],"title":"","pageNumbers":false,"page":0})");
  const Document& doc = test::doc_of(b.engine);
  const Id story = doc.toc->story;
  EXPECT_EQ(b.engine.active_slot()->selection.items,
            std::vector<Id>{test::story_of(b.engine, story).frames.front()});
  EXPECT_EQ(test::story_of(b.engine, story).text.substr(0, 28), "Chapter 1\nSection of page 6\n");
  std::vector<std::string> names;
  for (const ParagraphStyle& style : doc.styles->paragraph)
    if (style.name.rfind("TOC", 0) == 0) names.push_back(style.name);
  EXPECT_EQ(names, (std::vector<std::string>{"TOC Title", "TOC Level 1", "TOC Level 2", "TOC Level 3",
                                             "TOC Level 4", "TOC Level 5"}));
  for (const ParagraphStyle& style : doc.styles->paragraph)
    if (style.name == "TOC Level 3") {
      ASSERT_TRUE(style.para.tabs.has_value());
      EXPECT_DOUBLE_EQ(style.para.tabs->front().position, kBookWidth - 72);
      EXPECT_EQ(style.para.tabs->front().leader, ". ");
      EXPECT_EQ(style.para.leftIndent, 24.0);
    }
  // Generating again reuses the story and keeps the selection.
  b.engine.active_slot()->selection = Selection{};
  const std::string again = long_doc_edit(b.engine, "toc.generate", R"({"styles":["H1"],"page":5})");
  EXPECT_EQ(again, R"({"entries":4,"story":)" + std::to_string(story) + "}");
  EXPECT_TRUE(b.engine.active_slot()->selection.items.empty());
  EXPECT_EQ(long_doc_edit(b.engine, "toc.update"), again);
}

TEST(IndexReferences, TopicsRangesSelectionAndRefusals) {
  test::TextDoc t = test::text_document("An apple a day keeps the doctor away.");
  Engine engine = engine_new();
  const Id s = t.story;
  add_document(engine, doc_slot_new(std::move(t.doc)));
  test::caret(engine, std::nullopt, text_ref_story(s), 3, 3);
  const struct {
    const char* args;
    const char* error;
  } refused[] = {
      {R"({"topic":">"})", "invalid parameters for `index.addReference`: 1 to 4 topic levels"},
      {R"({"topics":["a","b","c","d","e"]})",
       "invalid parameters for `index.addReference`: 1 to 4 topic levels"},
      {"{}", "invalid parameters for `index.addReference`: give `topic` or select the text to index"},
      {R"({"topic":"x","range":"sideways"})",
       "invalid parameters for `index.addReference`: unknown range `sideways`"},
  };
  for (const auto& c : refused)
    EXPECT_EQ(long_doc_refused(engine, "index.addReference", c.args), c.error) << c.args;
  EXPECT_EQ(long_doc_refused(engine, "index.update"),
            "command `index.update` is not available right now: the document has no index");

  // The selected text is the topic; the selection keeps covering it.
  test::caret(engine, std::nullopt, text_ref_story(s), 8, 3);
  EXPECT_EQ(long_doc_edit(engine, "index.addReference"), R"({"pos":3})");
  EXPECT_EQ(engine.active_slot()->selection.text->anchor, 11u);
  EXPECT_EQ(engine.active_slot()->selection.text->focus, 6u);
  test::caret(engine, std::nullopt, text_ref_story(s), 0, 0);
  long_doc_edit(
      engine, "index.addReference",
      R"({"topic":" Food >  > fruit ","topics":7,"range":"nextParagraphs","paragraphs":0,"sort":["f",1]})");
  long_doc_edit(engine, "index.addReference",
                R"({"topics":[" Doctor "],"topic":"ignored","range":"seeAlso"})");
  const std::string sid = std::to_string(s);
  EXPECT_EQ(
      long_doc_query(engine, "index.list"),
      R"([{"page":"1","pos":0,"range":{"type":"nextParagraphs","value":0},"story":)" + sid +
          R"(,"topics":["Food","fruit"]},{"page":"1","pos":3,"range":{"type":"seeAlso","value":""},"story":)" +
          sid + R"(,"topics":[" Doctor "]},{"page":"1","pos":9,"range":{"type":"currentPage"},"story":)" +
          sid + R"(,"topics":["apple"]}])");
  const Story& story = test::story_of(engine, s);
  EXPECT_EQ(story.indexRefs[0]->sort, std::vector<std::string>{"f"});

  // Not in a footnote's text (it would be located on no page of its own).
  test::caret(engine, std::nullopt, text_ref_story(s), 20, 20);
  long_doc_edit(engine, "footnote.insert", R"({"text":"note"})");
  EXPECT_EQ(long_doc_refused(engine, "index.addReference", R"({"topic":"x"})"),
            "command `index.addReference` is not available right now: index markers go in story text");
  EXPECT_EQ(long_doc_refused(engine, "index.generate", R"({"page":2})"),
            "invalid parameters for `index.generate`: no page 2");
}

TEST(IndexReferences, OversetMarkersHaveNoPage) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "A line of text that fills the frame.\n";
  test::TextDoc t = test::text_document(text);
  Engine engine = engine_new();
  const Id s = t.story;
  add_document(engine, doc_slot_new(std::move(t.doc)));
  test::caret(engine, std::nullopt, text_ref_story(s), text.size(), text.size());
  long_doc_edit(engine, "index.addReference", R"({"topic":"Lost"})");
  test::caret(engine, std::nullopt, text_ref_story(s), 0, 0);
  long_doc_edit(engine, "index.addReference", R"({"topic":"Found","range":"toEndOfStory"})");
  const std::string list = long_doc_query(engine, "index.list");
  EXPECT_NE(list.find(R"({"page":null,"pos":)" + std::to_string(text.size() + 3)), std::string::npos) << list;
  long_doc_edit(engine, "index.generate", R"({"title":"","sectionHeadings":false})");
  const Document& doc = test::doc_of(engine);
  // The range ends in overset text: it keeps its first page only.
  EXPECT_EQ(test::story_of(engine, doc.index->story).text, "Found  1\nLost");
  EXPECT_EQ(long_doc_edit(engine, "index.update"),
            R"({"entries":2,"story":)" + std::to_string(doc.index->story) + "}");
}

TEST(IndexGeneration, RunInReuseTitleAndTheIndexStoryItself) {
  test::TextDoc t = test::text_document("Apples and pears.");
  Engine engine = engine_new();
  const Id s = t.story;
  add_document(engine, doc_slot_new(std::move(t.doc)));
  for (const char* topic : {"Fruit > Apple", "Fruit > Pear"}) {
    test::caret(engine, std::nullopt, text_ref_story(s), 0, 0);
    long_doc_edit(engine, "index.addReference", std::string(R"({"topic":")") + topic + "\"}");
  }
  const std::string nested = long_doc_edit(engine, "index.generate");
  const Id story = test::doc_of(engine).index->story;
  EXPECT_EQ(nested, R"({"entries":3,"story":)" + std::to_string(story) + "}");
  EXPECT_EQ(test::story_of(engine, story).text, "Index\nF\nFruit\nApple  1\nPear  1");
  const Id frame = test::story_of(engine, story).frames.front();
  // Run-in keeps story, frame, title and separators; no arguments keep the
  // stored settings.
  EXPECT_EQ(long_doc_edit(engine, "index.generate", R"({"runIn":true,"page":9})"),
            R"({"entries":1,"story":)" + std::to_string(story) + "}");
  EXPECT_EQ(long_doc_edit(engine, "index.generate"),
            R"({"entries":1,"story":)" + std::to_string(story) + "}");
  const Document& doc = test::doc_of(engine);
  EXPECT_TRUE(doc.index->runIn);
  EXPECT_EQ(doc.index->title, "Index");
  EXPECT_EQ(doc.index->betweenEntries, "; ");
  EXPECT_EQ(test::story_of(engine, story).frames.front(), frame);
  const std::string run_in = test::story_of(engine, story).text;
  // A reference inside the index story is never collected while that story
  // is the one regenerated; an empty title writes no title paragraph.
  test::caret(engine, std::nullopt, text_ref_story(story), 0, 0);
  long_doc_edit(engine, "index.addReference", R"({"topic":"Inside"})");
  long_doc_edit(engine, "index.update");
  EXPECT_EQ(test::story_of(engine, story).text, run_in);
  long_doc_edit(engine, "index.generate", R"({"title":"","sectionHeadings":false,"runIn":false})");
  EXPECT_EQ(test::story_of(engine, story).text, "Fruit\nApple  1\nPear  1");
}

TEST(Contents, ANarrowFrameStillGetsItsTabAt36) {
  BookDoc b = book_document();
  long_doc_edit(b.engine, "toc.generate", R"({"styles":["H1"],"rect":[10,10,30,400]})");
  const Document& doc = test::doc_of(b.engine);
  bool found = false;
  for (const ParagraphStyle& style : doc.styles->paragraph)
    if (style.name == "TOC Level 1") {
      found = true;
      ASSERT_TRUE(style.para.tabs.has_value());
      EXPECT_DOUBLE_EQ(style.para.tabs->front().position, 36);
      EXPECT_EQ(style.para.tabs->front().align, TabAlign::Right);
      EXPECT_EQ(style.para.spaceBefore, 4.0);
    }
  EXPECT_TRUE(found);
  const Shared<Item> frame = item_by_id(doc, test::story_of(b.engine, doc.toc->story).frames.front());
  const Rect bounds = item_bounds(*frame);
  EXPECT_DOUBLE_EQ(bounds.x0, 10);
  EXPECT_DOUBLE_EQ(bounds.x1, 30);
}

}  // namespace
}  // namespace pm
