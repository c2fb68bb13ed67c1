// Paragraph and character styles through the runner: free names, the
// refusals (which leave the revision alone), edit, delete reaching cells and
// footnotes, apply, and a style made from the selection's formatting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/edit/doc_items.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/style_ops.h"
#include "doc/edit/validate.h"
#include "doc/text/resolve.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "engine/text_attrs_json.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

struct StyleFixture : ::testing::Test {
  test::TextDoc t = test::text_document("Head one\nBody two");
  Engine engine = test::engine_with(test::text_command_table(), t.doc);

  DocSlot& slot() { return *engine.active_slot(); }
  const Document& doc() { return *slot().document; }
  const Styles& styles() { return *doc().styles; }
  const Story& story() { return *doc().stories.at(t.story); }
  const ParagraphStyle* para_style(std::string_view name) {
    for (const ParagraphStyle& s : styles().paragraph)
      if (s.name == name) return &s;
    return nullptr;
  }
  void select(std::size_t anchor, std::size_t focus) {
    slot().selection = Selection{};
    slot().selection.text = TextSelection{t.frame, text_ref_story(t.story), anchor, focus};
  }
};

TEST_F(StyleFixture, CreateFindsAFreeNameForItsKind) {
  const struct {
    const char* id;
    const char* args;
    const char* result;
  } cases[] = {
      {"style.paragraph.create", "{}", R"({"name":"Paragraph Style 1"})"},
      {"style.paragraph.create", "{}", R"({"name":"Paragraph Style 1 2"})"},
      {"style.paragraph.create", R"({"name": 7})", R"({"name":"Paragraph Style 1 3"})"},
      {"style.paragraph.create", R"({"name": "Body"})", R"({"name":"Body"})"},
      {"style.paragraph.create", R"({"name": "Body 2"})", R"({"name":"Body 2"})"},
      {"style.paragraph.create", R"({"name": "Body"})", R"({"name":"Body 3"})"},
      {"style.paragraph.create", R"({"name": ""})", R"({"name":""})"},
      {"style.character.create", R"({"name": "Body"})", R"({"name":"Body"})"},
      {"style.character.create", "{}", R"({"name":"Character Style 1"})"},
      {"style.character.create", "{}", R"({"name":"Character Style 1 2"})"},
      {"style.character.create", R"({"name": "Em", "basedOn": "Nowhere"})", R"({"name":"Em"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(engine, c.id, c.args), c.result) << c.id << " " << c.args;
  EXPECT_EQ(styles().character.back().basedOn, std::optional<std::string>("Nowhere"));
  EXPECT_EQ(
      run(engine, "style.list"),
      R"({"cell":["[None]"],"character":["[None]","Body","Character Style 1","Character Style 1 2","Em"],)"
      R"("object":["[None]","[Basic Graphics Frame]","[Basic Text Frame]"],)"
      R"("paragraph":["[No Paragraph Style]","[Basic Paragraph]","Paragraph Style 1","Paragraph Style 1 2",)"
      R"("Paragraph Style 1 3","Body","Body 2","Body 3",""],"table":["[Basic Table]"]})");
}

TEST_F(StyleFixture, RefusalsLeaveDocumentAndRevisionAsTheyWere) {
  ASSERT_EQ(run(engine, "style.paragraph.create", R"({"name": "Head"})"), R"({"name":"Head"})");
  ASSERT_EQ(run(engine, "style.paragraph.create", R"({"name": "Sub", "basedOn": "Head"})"),
            R"({"name":"Sub"})");
  ASSERT_EQ(run(engine, "style.character.create", R"({"name": "Em"})"), R"({"name":"Em"})");
  select(0, 3);
  const struct {
    const char* id;
    const char* args;
    const char* error;
  } cases[] = {
      {"style.paragraph.edit", R"({"name": "Head", "basedOn": "Sub"})",
       "invalid parameters for `style.paragraph.edit`: based-on would create a cycle"},
      {"style.paragraph.edit", R"({"name": "Ghost", "basedOn": "Ghost"})",
       "invalid parameters for `style.paragraph.edit`: based-on would create a cycle"},
      {"style.paragraph.edit", R"({"name": "Ghost"})",
       "invalid parameters for `style.paragraph.edit`: no style `Ghost`"},
      {"style.paragraph.edit", R"({"rename": "X"})",
       "invalid parameters for `style.paragraph.edit`: missing name"},
      {"style.paragraph.delete", R"({"name": "[Basic Paragraph]"})",
       "invalid parameters for `style.paragraph.delete`: built-in styles can't be deleted"},
      {"style.paragraph.delete", R"({"name": "[Anything"})",
       "invalid parameters for `style.paragraph.delete`: built-in styles can't be deleted"},
      // Whatever named the deleted style takes the replacement, which must
      // be a style that stays.
      {"style.paragraph.delete", R"({"name": "Head", "replaceWith": "Nope"})",
       "invalid parameters for `style.paragraph.delete`: unknown style `Nope`"},
      {"style.paragraph.delete", R"({"name": "Head", "replaceWith": "Head"})",
       "invalid parameters for `style.paragraph.delete`: unknown style `Head`"},
      {"style.paragraph.delete", R"({"name": "Head", "replaceWith": ""})",
       "invalid parameters for `style.paragraph.delete`: unknown style ``"},
      // Two styles of one name could not be told apart.
      {"style.paragraph.edit", R"({"name": "Sub", "rename": "Head"})",
       "invalid parameters for `style.paragraph.edit`: a style `Head` already exists"},
      {"style.paragraph.edit", R"({"name": "Sub", "rename": "[Basic Paragraph]"})",
       "invalid parameters for `style.paragraph.edit`: a style `[Basic Paragraph]` already exists"},
      {"style.paragraph.create", R"({"chars": {"foo": 1}})",
       "invalid parameters for `style`: unknown attribute `foo`"},
      {"style.character.create", R"({"chars": {"size": "9"}})",
       "invalid parameters for `style`: size: invalid type: string \"9\", expected f64"},
      {"style.paragraph.edit", R"({"name": "Head", "para": {"leftIndent": 3}, "chars": {"foo": 1}})",
       "invalid parameters for `style`: unknown attribute `foo`"},
      {"style.paragraph.create", R"({"basedOn": "Ghost"})",
       "invalid parameters for `style.paragraph.create`: no style `Ghost`"},
      {"style.character.edit", R"({"name": "Ghost"})",
       "invalid parameters for `style.character.edit`: no such style"},
      {"style.character.edit", "{}", "invalid parameters for `style.character.edit`: missing name"},
      {"style.paragraph.apply", R"({"name": "Ghost"})",
       "invalid parameters for `style.paragraph.apply`: no paragraph style `Ghost`"},
      {"style.paragraph.apply", R"({"name": "head"})",
       "invalid parameters for `style.paragraph.apply`: no paragraph style `head`"},
      {"style.character.apply", R"({"name": 5})",
       "invalid parameters for `style.character.apply`: missing name"},
      {"style.character.apply", R"({"name": "Ghost"})",
       "invalid parameters for `style.character.apply`: no character style `Ghost`"},
      {"style.paragraph.apply", "[]", "invalid parameters for `style.paragraph.apply`: missing name"},
  };
  for (const auto& c : cases) {
    const std::uint64_t revision = slot().revision;
    const Shared<Document> before = slot().document;
    const std::size_t undo = slot().undo.size();
    EXPECT_EQ(run(engine, c.id, c.args), c.error) << c.id << " " << c.args;
    EXPECT_EQ(slot().revision, revision) << c.id;
    EXPECT_TRUE(same(slot().document, before)) << c.id;
    EXPECT_EQ(slot().undo.size(), undo) << c.id;
  }
}

TEST_F(StyleFixture, EditOverlaysAttributesAndChangesTheParent) {
  run(engine, "style.paragraph.create", R"({"name": "Head", "para": {"spaceBefore": 6, "leftIndent": 2}})");
  run(engine, "style.paragraph.create", R"({"name": "Base"})");
  EXPECT_EQ(
      run(engine, "style.paragraph.edit",
          R"({"name": "Head", "basedOn": "Base", "nextStyle": "Ignored", "para": {"space_before": 9, "leftIndent": null}})"),
      "null");
  const ParagraphStyle* head = para_style("Head");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->para.spaceBefore, 9.0);
  EXPECT_EQ(head->para.leftIndent, 2.0);  // null changes nothing
  EXPECT_EQ(head->basedOn, std::optional<std::string>("Base"));
  EXPECT_FALSE(head->nextStyle.has_value());
  run(engine, "style.paragraph.edit", R"({"name": "Head", "basedOn": 5})");
  EXPECT_EQ(para_style("Head")->basedOn, std::optional<std::string>("Base"));
  run(engine, "style.paragraph.edit", R"({"name": "Head", "basedOn": null})");
  EXPECT_FALSE(para_style("Head")->basedOn.has_value());
  run(engine, "style.paragraph.edit", R"({"name": "Head", "basedOn": "Nowhere"})");
  EXPECT_EQ(para_style("Head")->basedOn, std::optional<std::string>("Nowhere"));
  // A rename to a taken name is refused; to its own name it changes nothing.
  EXPECT_EQ(run(engine, "style.paragraph.edit", R"({"name": "Head", "rename": "Base"})"),
            "invalid parameters for `style.paragraph.edit`: a style `Base` already exists");
  EXPECT_EQ(run(engine, "style.paragraph.edit", R"({"name": "Head", "rename": "Head"})"), "null");
  std::size_t bases = 0;
  for (const ParagraphStyle& s : styles().paragraph) bases += s.name == "Base";
  EXPECT_EQ(bases, 1u);
  EXPECT_NE(para_style("Head"), nullptr);
  // The character edit reads neither rename nor basedOn.
  run(engine, "style.character.create", R"({"name": "Em"})");
  EXPECT_EQ(run(engine, "style.character.edit",
                R"({"name": "Em", "rename": "X", "basedOn": "Y", "chars": {"size": 9}})"),
            "null");
  EXPECT_EQ(styles().character.back().name, "Em");
  EXPECT_FALSE(styles().character.back().basedOn.has_value());
  EXPECT_EQ(styles().character.back().chars.size, 9.0);
}

// Fills a story with a one-cell table and a footnote whose paragraphs bear
// `style`.
void add_cell_and_footnote(Document& doc, Id story_id, const std::string& style) {
  Story& story = story_make_mut(doc, doc.stories.at(story_id));
  ParaFormat format = para_format_default();
  format.style = style;
  Table table;
  table.id = issue_id(doc);
  table.rows = {Row{}};
  table.columns = {Column{100}};
  table.cells = {cell_with_text("cell", format)};
  story_insert_table(story, story.text.size(), std::move(table));
  ASSERT_NE(story_insert_footnote(story, 2, "note", format), 0u);
}

const Story& cell_text(const Story& story) { return story.tables.begin()->second->cells.front().text; }
const Story& note_text(const Story& story) { return story.notes.front()->text; }

TEST_F(StyleFixture, DeleteReplacesTheStyleEverywhereItIsNamed) {
  run(engine, "style.paragraph.create", R"({"name": "Head"})");
  run(engine, "style.paragraph.create", R"({"name": "Body"})");
  run(engine, "style.paragraph.create", R"({"name": "Sub", "basedOn": "Head"})");
  Document d = *slot().document;
  add_cell_and_footnote(d, t.story, "Head");
  story_make_mut(d, d.stories.at(t.story)).paras.mut().front().style = "Head";
  {
    // What else names it: a second style of the name (as a file may hold),
    // a next style, an object style's and a cell style's paragraph style,
    // the default style and an export tag.
    Styles& st = styles_mut(d);
    ParagraphStyle twin;
    twin.name = "Head";
    st.paragraph.push_back(twin);
    for (ParagraphStyle& p : st.paragraph)
      if (p.name == "Body") p.nextStyle = "Head";
    ObjectStyle object;
    object.name = "Caption frame";
    object.paragraphStyle = "Head";
    st.object.push_back(object);
    CellStyle cell;
    cell.name = "Head cell";
    cell.paragraphStyle = "Head";
    st.cell.push_back(cell);
    st.defaultParagraph = "Head";
    st.exportTags["p:Head"] = ExportTag{"h1", ""};
  }
  slot().document = share(std::move(d));
  const Story& before = story();
  const std::uint64_t story_rev = before.rev, cell_rev = cell_text(before).rev,
                      note_rev = note_text(before).rev;
  const std::uint64_t revision = slot().revision;

  EXPECT_EQ(run(engine, "style.paragraph.delete", R"({"name": "Head", "replaceWith": "Body"})"), "null");
  EXPECT_EQ(slot().revision, revision + 1);
  for (const ParagraphStyle& s : styles().paragraph) EXPECT_NE(s.name, "Head");  // both are gone
  EXPECT_EQ(para_style("Sub")->basedOn, std::optional<std::string>("Body"));
  EXPECT_EQ(para_style("Body")->nextStyle, std::optional<std::string>("Body"));
  EXPECT_EQ(styles().object.back().paragraphStyle, std::optional<std::string>("Body"));
  EXPECT_EQ(styles().cell.back().paragraphStyle, std::optional<std::string>("Body"));
  EXPECT_EQ(styles().defaultParagraph, "Body");
  EXPECT_EQ(styles().exportTags.count("p:Head"), 0u);
  EXPECT_EQ(styles().exportTags.count("p:Body"), 0u);  // the tagging went with the style
  const Story& after = story();
  EXPECT_EQ(after.paras.front().style, "Body");
  EXPECT_EQ(cell_text(after).paras.front().style, "Body");
  EXPECT_EQ(note_text(after).paras.front().style, "Body");
  EXPECT_GT(after.rev, story_rev);
  EXPECT_GT(cell_text(after).rev, cell_rev);
  EXPECT_GT(note_text(after).rev, note_rev);
  EXPECT_TRUE(validate_document(doc()).has_value());

  // No replacement given: the basic style; an unknown name still succeeds.
  run(engine, "style.paragraph.create", R"({"name": "Tail"})");
  run(engine, "style.paragraph.apply", R"({"name": "Tail"})");
  EXPECT_EQ(run(engine, "style.paragraph.delete", R"({"name": "Tail"})"), "null");
  EXPECT_EQ(story().paras.back().style, "[Basic Paragraph]");
  EXPECT_EQ(run(engine, "style.paragraph.delete", R"({"name": "Nobody"})"), "null");
}

TEST_F(StyleFixture, ApplyStylesRunsAndParagraphs) {
  run(engine, "style.paragraph.create", R"({"name": "Head"})");
  run(engine, "style.character.create", R"({"name": "Em"})");
  // Local formatting to clear: a paragraph override and run overrides.
  select(0, 17);
  run(engine, "type.char", R"({"attrs": {"size": 20}})");
  run(engine, "type.para", R"({"spaceBefore": 4})");

  select(2, 2);  // an insertion point: no run changes, still an edit
  const std::uint64_t revision = slot().revision;
  EXPECT_EQ(run(engine, "style.character.apply", R"({"name": "Em"})"), "null");
  EXPECT_EQ(slot().revision, revision + 1);
  for (const CharRun& r : story().chars) EXPECT_EQ(r.format.style, "[None]");

  select(9, 9);
  EXPECT_EQ(run(engine, "style.paragraph.apply", R"({"name": "Head", "clearOverrides": "yes"})"), "null");
  EXPECT_EQ(story().paras[0].style, "[Basic Paragraph]");
  EXPECT_EQ(story().paras[1].style, "Head");
  EXPECT_TRUE(story().paras[1].para.spaceBefore.has_value());  // a non-boolean flag is false

  select(0, 9);  // ends just after the line feed: both paragraphs
  EXPECT_EQ(run(engine, "style.character.apply", R"({"name": "Em"})"), "null");
  EXPECT_EQ(run(engine, "style.paragraph.apply", R"({"name": "Head", "clearOverrides": true})"), "null");
  const Story& s = story();
  EXPECT_EQ(s.paras[0].style, "Head");
  EXPECT_FALSE(s.paras[1].para.spaceBefore.has_value());
  // Both paragraphs lost their run overrides; only the first nine bytes are "Em".
  std::size_t at = 0;
  for (const CharRun& r : s.chars) {
    EXPECT_EQ(r.format.style, at < 9 ? "Em" : "[None]") << at;
    EXPECT_FALSE(r.format.over.size.has_value()) << at;
    at += r.len;
  }
}

TEST_F(StyleFixture, ClearOverridesKeepsTheLastLineFeedsRun) {
  run(engine, "style.paragraph.create", R"({"name": "Head"})");
  select(0, 17);
  run(engine, "type.char", R"({"attrs": {"size": 20}})");
  select(0, 3);
  EXPECT_EQ(run(engine, "style.paragraph.apply", R"({"name": "Head", "clearOverrides": true})"), "null");
  std::size_t at = 0;
  for (const CharRun& r : story().chars) {
    // "Head one" loses its overrides; its line feed and the second paragraph keep them.
    EXPECT_EQ(r.format.over.size.has_value(), at >= 8) << at;
    at += r.len;
  }
}

TEST_F(StyleFixture, TextFramesAndCellsAreStyledWhole) {
  run(engine, "style.paragraph.create", R"({"name": "Head"})");
  slot().selection = Selection{};
  slot().selection.items = {t.frame, t.frame};
  EXPECT_EQ(run(engine, "style.paragraph.apply", R"({"name": "Head"})"), "null");
  for (const ParaFormat& p : story().paras) EXPECT_EQ(p.style, "Head");

  run(engine, "style.character.create", R"({"name": "Em"})");
  Document d = *slot().document;
  add_cell_and_footnote(d, t.story, "[Basic Paragraph]");
  const Id table = d.stories.at(t.story)->tables.begin()->first;
  slot().document = share(std::move(d));
  slot().selection = Selection{};
  slot().selection.items = {t.frame};  // what makes the command available
  slot().selection.cells = CellSelection{CellRange{0, 0, 5, 5}, t.story, table};
  EXPECT_EQ(run(engine, "style.character.apply", R"({"name": "Em"})"), "null");
  const Story& cell = cell_text(story());
  for (const CharRun& r : cell.chars) EXPECT_EQ(r.format.style, "Em");
  for (const CharRun& r : story().chars) EXPECT_EQ(r.format.style, "[None]");
}

TEST_F(StyleFixture, FromSelectionTakesEveryResolvedValue) {
  run(engine, "style.paragraph.create", R"({"name": "Body", "para": {"leftIndent": 10, "spaceAfter": 3}})");
  select(10, 10);
  run(engine, "style.paragraph.apply", R"({"name": "Body"})");
  run(engine, "type.para", R"({"leftIndent": 24})");  // the local indent
  select(12, 12);
  EXPECT_EQ(
      run(engine, "style.paragraph.create",
          R"({"name": "Taken", "fromSelection": true, "para": {"align": "center", "spaceAfter": null}})"),
      R"({"name":"Taken"})");
  const ParagraphStyle& made = styles().paragraph.back();
  ParaProps want = para_props_defaults();
  want.leftIndent = 24;
  want.spaceAfter = 3;
  want.align = Align::Center;
  ParaAttrs want_attrs = para_attrs_from_props(want);
  EXPECT_EQ(made.para, want_attrs);
  EXPECT_FALSE(made.para.startAt.has_value());
  EXPECT_FALSE(made.para.kinsoku.has_value());
  EXPECT_FALSE(made.para.paragraphKashidaWidth.has_value());
  EXPECT_EQ(made.chars, char_attrs_from_props(char_props_defaults()));
  EXPECT_FALSE(made.basedOn.has_value());
  // One journal entry: the create, not the query it ran.
  ASSERT_FALSE(engine.journal.empty());
  EXPECT_EQ(engine.journal.back().id, "style.paragraph.create");

  // A graphic frame gives no formatting; a non-boolean flag skips the branch.
  slot().selection = Selection{};
  slot().selection.items = {t.empty_frame};
  run(engine, "style.paragraph.create", R"({"name": "Bare", "fromSelection": true})");
  EXPECT_EQ(styles().paragraph.back().para, ParaAttrs{});
  select(12, 12);
  run(engine, "style.paragraph.create", R"({"name": "Bare", "fromSelection": "true"})");
  EXPECT_EQ(styles().paragraph.back().para, ParaAttrs{});
}

}  // namespace
}  // namespace pm
