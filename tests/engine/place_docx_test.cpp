// Placing styled text files (Word, RTF, tagged text) with the import
// options, and exporting a story as text.

#include <gtest/gtest.h>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/style_ops.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "output_fixtures.h"
#include "support/corpus.h"
#include "textimport/tagged/tagged_text.h"
#include "textimport/textimport_fixtures.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

constexpr std::string_view kWordStyles =
    "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:name w:val=\"Quote\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:ind w:left=\"720\"/></w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"Heading 1\"/></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name "
    "w:val=\"Strong\"/><w:rPr><w:b/></w:rPr></w:style>";

std::string word_file() {
  return test::docx_of(
      "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"Quote\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr>"
      "<w:t>quoted</w:t></w:r><w:r><w:drawing/></w:r></w:p>",
      kWordStyles);
}

Value word_args(std::initializer_list<std::pair<const char*, Value>> more = {}) {
  Value args = obj({{"base64", base64_encode(word_file())}, {"name", "Story.docx"}});
  for (const auto& [k, v] : more) args.as_object().insert_or_assign(k, v);
  return args;
}

struct WordFixture {
  Engine engine;
  Id frame = 0;
  Id story = 0;
};

// A document holding Quote and Quote_wrd_1, its text frame selected.
WordFixture word_fixture() {
  NewDocumentOptions options;
  Document doc = document_new(options);
  Styles& styles = styles_mut(doc);
  for (const char* name : {"Quote", "Quote_wrd_1"}) {
    ParagraphStyle s;
    s.name = name;
    styles.paragraph.push_back(s);
  }
  auto made =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 400, 400}, std::nullopt, "", para_format_default());
  EXPECT_TRUE(made);
  WordFixture f{test::engine_with(command_registry(), std::move(doc)), made->first, made->second};
  f.engine.active_slot()->selection.items = {f.frame};
  return f;
}

const Document& word_doc_of(const Engine& e) { return *e.active_slot()->document; }
const Story& word_story_of(const WordFixture& f) { return *story_by_id(word_doc_of(f.engine), f.story); }
bool word_has_para_style(const Engine& e, std::string_view name) {
  const auto& list = word_doc_of(e).styles->paragraph;
  return std::any_of(list.begin(), list.end(), [&](const ParagraphStyle& s) { return s.name == name; });
}

TEST(PlaceWord, StylesComeWithTheText) {
  WordFixture f = word_fixture();
  auto r = run_command(f.engine, "file.place", word_args({{"styleConflicts", "autoRename"}}));
  ASSERT_TRUE(r) << fmt_command_error(r.error());
  EXPECT_EQ(word_story_of(f).text, "Title\nquoted");
  EXPECT_EQ(word_story_of(f).paras[0].style, "Heading 1");
  EXPECT_EQ(word_story_of(f).paras[1].style, "Quote_wrd_2");
  EXPECT_EQ(word_story_of(f).chars[1].format.style, "Strong");
  EXPECT_TRUE(word_has_para_style(f.engine, "Heading 1"));
  EXPECT_TRUE(word_has_para_style(f.engine, "Quote_wrd_2"));
  EXPECT_EQ(json::to_compact(*json_object_get(*r, "warnings")),
            "[\"Images and drawings in the Word file were not imported (place them separately).\"]");
}

TEST(PlaceWord, StyleMapAndRemoveStyles) {
  {
    WordFixture f = word_fixture();
    ASSERT_TRUE(
        run_command(f.engine, "file.place", word_args({{"styleMap", obj({{"Heading 1", "Title"}})}})));
    EXPECT_EQ(word_story_of(f).paras[0].style, "Title");
    EXPECT_FALSE(word_has_para_style(f.engine, "Heading 1"));
    EXPECT_EQ(word_story_of(f).paras[1].style, "Quote");  // the document's own Quote
  }
  {
    WordFixture f = word_fixture();
    ASSERT_TRUE(run_command(f.engine, "file.place", word_args({{"removeStyles", true}})));
    EXPECT_EQ(word_story_of(f).paras[0].style, "[Basic Paragraph]");
    EXPECT_EQ(word_story_of(f).chars[0].format.style, "[None]");
    EXPECT_FALSE(word_has_para_style(f.engine, "Heading 1"));
  }
}

TEST(PlaceWord, StylesListedAndFailuresChangeNothing) {
  WordFixture f = word_fixture();
  auto listed = run_command(f.engine, "place.styles", word_args());
  ASSERT_TRUE(listed);
  EXPECT_EQ(json::to_compact(*listed),
            "{\"character\":[\"Strong\"],\"conflicts\":[\"Quote\"],\"paragraph\":[\"Quote\",\"Heading 1\"]}");

  const std::string word97 = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(512, '\0');
  auto doc =
      run_command(f.engine, "place.styles", obj({{"base64", base64_encode(word97)}, {"name", "old.doc"}}));
  ASSERT_FALSE(doc);
  EXPECT_EQ(
      fmt_command_error(doc.error()),
      "invalid parameters for `place.styles`: unsupported text file: legacy Word .doc (save it as .docx)");

  const Shared<Document> before = f.engine.active_slot()->document;
  std::string damaged = word_file();
  damaged.resize(damaged.size() / 2);
  auto r = run_command(f.engine, "file.place", obj({{"base64", base64_encode(damaged)}, {"name", "x.docx"}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(
      fmt_command_error(r.error()).rfind("invalid parameters for `file.place`: can't read the file: ", 0),
      0u);
  EXPECT_TRUE(before.get() == f.engine.active_slot()->document.get());
}

// Each reader's paragraph cap: the place fails with the typed error and
// the document stays as it was.
TEST(PlaceWord, ReaderCapsChangeNothing) {
  std::string paras;
  for (int i = 0; i < 200001; ++i) paras += "<w:p/>";
  std::string breaks = "{\\rtf1 ";
  for (int i = 0; i < 200001; ++i) breaks += "\\par ";
  std::string lines = "<ASCII-WIN>\r\n";
  for (int i = 0; i < 200001; ++i) lines += "x\r\n";
  const std::pair<std::string, std::string> cases[] = {
      {"many.docx", test::docx_of(paras)}, {"many.rtf", breaks + "}"}, {"many.txt", lines}};
  for (const auto& [name, bytes] : cases) {
    WordFixture f = word_fixture();
    const Shared<Document> before = f.engine.active_slot()->document;
    auto r =
        run_command(f.engine, "file.place", obj({{"base64", base64_encode(bytes)}, {"name", Value(name)}}));
    ASSERT_FALSE(r) << name;
    EXPECT_NE(fmt_command_error(r.error()).find("paragraphs; one import takes at most 200000"),
              std::string::npos)
        << fmt_command_error(r.error());
    EXPECT_TRUE(before.get() == f.engine.active_slot()->document.get()) << name;
  }
}

TEST(ExportText, Formats) {
  WordFixture f = word_fixture();
  ASSERT_TRUE(run_command(f.engine, "file.place", word_args()));
  const Value story = Value(f.story);
  auto text = run_command(f.engine, "file.exportText", obj({{"story", story}}));
  ASSERT_TRUE(text);
  EXPECT_EQ(json::to_compact(*text), "{\"bytes\":13,\"text\":\"Title\\r\\nquoted\"}");
  auto rtf = run_command(f.engine, "file.exportText", obj({{"frame", Value(f.frame)}, {"format", "rtf"}}));
  ASSERT_TRUE(rtf);
  EXPECT_EQ(json_get_str(*rtf, "text")->substr(0, 5), "{\\rtf");
  auto tagged = run_command(f.engine, "file.exportText", obj({{"story", story}, {"format", "tagged"}}));
  ASSERT_TRUE(tagged);
  const auto back = import_tagged_text(*json_get_str(*tagged, "text"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->story.text, "Title\nquoted");
  EXPECT_EQ(back->story.paras[0].style, "Heading 1");
  EXPECT_EQ(json::to_compact(*json_object_get(*tagged, "warnings")), "[]");

  auto unknown = run_command(f.engine, "file.exportText", obj({{"story", story}, {"format", "x"}}));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(fmt_command_error(unknown.error()),
            "invalid parameters for `file.exportText`: unknown format `x` (txt, rtf, tagged)");

  test::TempFolder folder;
  const std::string path = (folder / "out.RTF").string();
  auto written = run_command(f.engine, "file.exportText", obj({{"story", story}, {"path", Value(path)}}));
  ASSERT_TRUE(written);
  EXPECT_EQ(test::read_file(path).substr(0, 5), "{\\rtf");
  f.engine.active_slot()->selection.items.clear();
  auto none = run_command(f.engine, "file.exportText", obj({}));
  ASSERT_FALSE(none);
}

// Plain text and RTF hold no notes: the export's warnings name them, so
// the window shows them with where the file went.
TEST(ExportText, NotesLeftOutAreInTheWarnings) {
  WordFixture f = word_fixture();
  const std::string noted =
      test::docx_of("<w:p><w:r><w:t>body</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>", {},
                    "<w:footnote w:id=\"1\">" + test::para("the note") + "</w:footnote>");
  ASSERT_TRUE(
      run_command(f.engine, "file.place", obj({{"base64", base64_encode(noted)}, {"name", "N.docx"}})));
  for (const char* format : {"txt", "rtf"}) {
    auto r = run_command(f.engine, "file.exportText", obj({{"story", Value(f.story)}, {"format", format}}));
    ASSERT_TRUE(r) << format;
    const Value* warnings = json_object_get(*r, "warnings");
    ASSERT_NE(warnings, nullptr) << format;
    EXPECT_EQ(json::to_compact(*warnings),
              "[\"The markers and text of 1 footnote(s) and endnote(s) were left out.\"]")
        << format;
    EXPECT_EQ(json_get_str(*r, "text")->find("the note"), std::string::npos) << format;
  }
}

}  // namespace
}  // namespace pm
