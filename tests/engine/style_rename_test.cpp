// Renaming styles everywhere they are used, and style groups, which move
// styles by renaming them.

#include "engine/cmd/style/style_rename.h"

#include <gtest/gtest.h>

#include <string>

#include "doc/edit/doc_items.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

// Styles that name "Title" (paragraph) and "Em" (character) in every place
// a style name can stand, and text that uses both in a story, a table cell
// and a footnote.
struct RenameFixture : ::testing::Test {
  test::TextDoc t = test::text_document("Title text\nmore");
  Id other_story = 0;

  void SetUp() override {
    Document& doc = t.doc;
    Styles& s = styles_mut(doc);
    s.paragraph.push_back(ParagraphStyle{"Title", std::nullopt, std::nullopt, {}, {}, {}});
    s.paragraph.push_back(ParagraphStyle{"Sub", "Title", std::nullopt, {}, {}, {}});
    s.paragraph.push_back(ParagraphStyle{"Intro", std::nullopt, "Title", {}, {}, {}});
    s.character.push_back(CharacterStyle{"Em", std::nullopt, {}, {}});
    s.character.push_back(CharacterStyle{"Strong", "Em", {}, {}});
    ParaAttrs nested;
    nested.nestedStyles = std::vector<NestedStyle>{NestedStyle{"Em", true, 1, UntilWords{}}};
    nested.nestedLineStyles = std::vector<NestedLineStyle>{NestedLineStyle{"Em", 2}};
    nested.grepStyles = std::vector<GrepStyle>{GrepStyle{"Em", "\\d+"}, GrepStyle{"Other", "x"}};
    s.paragraph[4].para = nested;
    ObjectStyle obj;
    obj.name = "Heads";
    obj.paragraphStyle = "Title";
    s.object.push_back(obj);
    CellStyle cell;
    cell.name = "Cell";
    cell.paragraphStyle = "Title";
    s.cell.push_back(cell);
    s.defaultParagraph = "Title";
    s.defaultCharacter = "Em";
    s.exportTags["p:Title"] = ExportTag{"h1", "title"};
    s.exportTags["c:Em"] = ExportTag{"em", ""};

    Story& story = story_make_mut(doc, doc.stories.at(t.story));
    ParaFormat format = para_format_default();
    format.style = "Title";
    format.para = nested;
    story.paras.mut().front() = format;
    story.chars.mut().front().format.style = "Em";
    Table table;
    table.id = issue_id(doc);
    table.rows = {Row{}};
    table.columns = {Column{100}};
    table.cells = {cell_with_text("cell", format)};
    table.cells.mut()[0].text.chars.mut().front().format.style = "Em";
    story_insert_table(story, story.text.size(), std::move(table));
    const Id note = story_insert_footnote(story, 2, "note", format);
    ASSERT_NE(note, 0u);
    make_mut(story.notes.front()).text.chars.mut().front().format.style = "Em";

    // A story that uses neither style still has its rev raised.
    auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 500, 300, 600}, std::nullopt, "plain",
                               para_format_default());
    ASSERT_TRUE(made.has_value());
    other_story = made->second;
  }
};

const Story& cell_of(const Story& s) { return s.tables.begin()->second->cells.front().text; }
const Story& note_of(const Story& s) { return s.notes.front()->text; }

TEST_F(RenameFixture, ParagraphRenameReachesEveryUseItKeepsInStep) {
  Document doc = t.doc;
  const Document before = doc;
  rename_style_everywhere(doc, StyleNameKind::Paragraph, "Title", "Heads/Title");
  const Styles& s = *doc.styles;
  EXPECT_EQ(s.paragraph[2].name, "Heads/Title");
  EXPECT_EQ(s.paragraph[3].basedOn, std::optional<std::string>("Heads/Title"));
  EXPECT_EQ(s.paragraph[4].nextStyle, std::optional<std::string>("Heads/Title"));
  EXPECT_EQ(s.object.back().paragraphStyle, std::optional<std::string>("Heads/Title"));
  EXPECT_EQ(s.cell.back().paragraphStyle, std::optional<std::string>("Title"));  // cell styles keep it
  EXPECT_EQ(s.defaultParagraph, "Heads/Title");
  EXPECT_EQ(s.exportTags.count("p:Title"), 0u);
  EXPECT_EQ(s.exportTags.at("p:Heads/Title"), (ExportTag{"h1", "title"}));
  const Story& story = *doc.stories.at(t.story);
  EXPECT_EQ(story.paras.front().style, "Heads/Title");
  EXPECT_EQ(cell_of(story).paras.front().style, "Heads/Title");
  EXPECT_EQ(note_of(story).paras.front().style, "Heads/Title");
  const Story& old = *before.stories.at(t.story);
  EXPECT_EQ(story.rev, old.rev + 1);
  EXPECT_EQ(cell_of(story).rev, cell_of(old).rev + 1);
  EXPECT_EQ(note_of(story).rev, note_of(old).rev + 1);
  EXPECT_EQ(doc.stories.at(other_story)->rev, before.stories.at(other_story)->rev + 1);
  // The earlier version is untouched.
  EXPECT_EQ(before.styles->paragraph[2].name, "Title");
  EXPECT_EQ(before.stories.at(t.story)->paras.front().style, "Title");
}

TEST_F(RenameFixture, CharacterRenameReachesRunsAndNestedLineAndGrepStyles) {
  Document doc = t.doc;
  rename_style_everywhere(doc, StyleNameKind::Character, "Em", "Emphasis");
  const Styles& s = *doc.styles;
  EXPECT_EQ(s.character[1].name, "Emphasis");
  EXPECT_EQ(s.character[2].basedOn, std::optional<std::string>("Emphasis"));
  EXPECT_EQ(s.defaultCharacter, "Emphasis");
  EXPECT_EQ(s.exportTags.at("c:Emphasis"), (ExportTag{"em", ""}));
  EXPECT_EQ(s.exportTags.count("c:Em"), 0u);
  EXPECT_EQ(s.paragraph[2].name, "Title");  // the other kind is left alone
  auto check_para = [](const ParaAttrs& p, const char* where) {
    EXPECT_EQ(p.nestedStyles->front().style, "Emphasis") << where;
    EXPECT_EQ(p.nestedLineStyles->front().style, "Emphasis") << where;
    EXPECT_EQ((*p.grepStyles)[0].style, "Emphasis") << where;
    EXPECT_EQ((*p.grepStyles)[1].style, "Other") << where;
  };
  check_para(s.paragraph[4].para, "style");
  const Story& story = *doc.stories.at(t.story);
  check_para(story.paras.front().para, "story");
  check_para(cell_of(story).paras.front().para, "cell");
  check_para(note_of(story).paras.front().para, "note");
  EXPECT_EQ(story.chars.front().format.style, "Emphasis");
  EXPECT_EQ(cell_of(story).chars.front().format.style, "Emphasis");
  EXPECT_EQ(note_of(story).chars.front().format.style, "Emphasis");
}

TEST_F(RenameFixture, AnExportTagAlreadyUnderTheNewNameIsKept) {
  Document doc = t.doc;
  styles_mut(doc).exportTags["p:Sub"] = ExportTag{"h2", ""};
  rename_style_everywhere(doc, StyleNameKind::Paragraph, "Title", "Sub");
  EXPECT_EQ(doc.styles->exportTags.at("p:Sub"), (ExportTag{"h2", ""}));
  EXPECT_EQ(doc.styles->exportTags.count("p:Title"), 0u);
}

TEST_F(RenameFixture, ParagraphEditRenameGoesThroughTheSameWalk) {
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  EXPECT_EQ(run(engine, "style.paragraph.edit", R"({"name": "Title", "rename": "Heading"})"), "null");
  const Document& doc = *engine.active_slot()->document;
  EXPECT_EQ(doc.styles->defaultParagraph, "Heading");
  EXPECT_EQ(cell_of(*doc.stories.at(t.story)).paras.front().style, "Heading");
}

TEST_F(RenameFixture, GroupMovesStylesByName) {
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  const struct {
    const char* args;
    const char* result;
  } cases[] = {
      {R"({"kind": "paragraph", "names": ["Title"], "group": "Heads"})",
       R"({"renamed":{"Title":"Heads/Title"}})"},
      {R"({"names": ["Heads/Title"], "group": "Heads"})", R"({"renamed":{}})"},
      {R"({"names": ["Heads/Title"], "group": "/Display/"})",
       R"({"renamed":{"Heads/Title":"Display/Title"}})"},
      {R"({"names": ["Display/Title", 4], "group": 7})", R"({"renamed":{"Display/Title":"Title"}})"},
      {R"({"kind": 3, "names": ["Title", "Sub"], "group": "//A/B/"})",
       R"({"renamed":{"Sub":"A/B/Sub","Title":"A/B/Title"}})"},
      {R"({"kind": "character", "names": ["Em"], "group": "Inline"})", R"({"renamed":{"Em":"Inline/Em"}})"},
      {R"({"names": []})", R"({"renamed":{}})"},
      {R"({"names": "Sub"})", R"({"renamed":{}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(engine, "style.group", c.args), c.result) << c.args;
  const Document& doc = *engine.active_slot()->document;
  const Story& story = *doc.stories.at(t.story);
  EXPECT_EQ(story.paras.front().style, "A/B/Title");
  EXPECT_EQ(note_of(story).chars.front().format.style, "Inline/Em");
  EXPECT_EQ(doc.styles->paragraph[3].basedOn, std::optional<std::string>("A/B/Title"));
  EXPECT_EQ(doc.styles->object.back().paragraphStyle, std::optional<std::string>("A/B/Title"));
  EXPECT_EQ(story.paras.front().para.nestedStyles->front().style, "Inline/Em");
}

TEST_F(RenameFixture, GroupTakesAFreeNameAndFailsAsAWhole) {
  styles_mut(t.doc).paragraph.push_back(
      ParagraphStyle{"Heads/Title", std::nullopt, std::nullopt, {}, {}, {}});
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  EXPECT_EQ(run(engine, "style.group", R"({"names": ["Title"], "group": "Heads"})"),
            R"({"renamed":{"Title":"Heads/Title 2"}})");
  const struct {
    const char* args;
    const char* error;
  } cases[] = {
      {R"({"kind": "Paragraph", "names": ["Sub"]})",
       "invalid parameters for `style.group`: unknown kind `Paragraph`"},
      {R"({"names": ["Sub", "[Basic Paragraph]"], "group": "G"})",
       "invalid parameters for `style.group`: `[Basic Paragraph]` is built in"},
      {R"({"kind": "character", "names": ["[None]"]})",
       "invalid parameters for `style.group`: `[None]` is built in"},
      {R"({"kind": "character", "names": ["Sub"]})", "invalid parameters for `style.group`: no style `Sub`"},
      {R"({"names": ["Sub", "Sub"], "group": "G"})", "invalid parameters for `style.group`: no style `Sub`"},
  };
  for (const auto& c : cases) {
    const std::uint64_t revision = engine.active_slot()->revision;
    const Shared<Document> before = engine.active_slot()->document;
    EXPECT_EQ(run(engine, "style.group", c.args), c.error) << c.args;
    EXPECT_EQ(engine.active_slot()->revision, revision) << c.args;
    EXPECT_TRUE(same(engine.active_slot()->document, before)) << c.args;
  }
  EXPECT_EQ(engine.active_slot()->document->styles->paragraph[3].name, "Sub");  // the first move was dropped
}

}  // namespace
}  // namespace pm
