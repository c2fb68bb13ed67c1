// Text variables: defining and listing, inserting an instance at the caret,
// and deleting a variable into plain text with the later markers renumbered
// in every text of the document.

#include <gtest/gtest.h>

#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/date_format.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "engine_fixtures.h"
#include "story_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run_edit;
using test::run_refused;

std::string mark(std::size_t index) { return marker_text(text_variable_marker(index)); }

struct Variables : ::testing::Test {
  test::TextDoc t = test::text_document("Hello");
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  const Document& doc() { return test::doc_of(engine); }
};

TEST_F(Variables, DefineAndListTableOfCases) {
  // Seven variables come with a new document; each case defines one more
  // (or redefines one) and reads its listed form back.
  ASSERT_EQ(doc().textVariables.size(), 7u);
  struct Case {
    const char* args;
    const char* result;
    const char* listed;  // the list entry at the result's index
  };
  const Case cases[] = {
      {R"({"name": "Plain"})", R"({"index":7})",
       R"({"index":7,"name":"Plain","text":"","type":"custom","value":""})"},
      {R"x({"name": "Edition", "type": "custom", "text": "2nd", "before": "(", "after": ")"})x",
       R"({"index":8})",
       R"x({"after":")","before":"(","index":8,"name":"Edition","text":"2nd","type":"custom","value":"(2nd)"})x"},
      {R"({"name": "Plain", "type": "custom", "text": "again", "section": true})", R"({"index":7})",
       R"({"index":7,"name":"Plain","text":"again","type":"custom","value":"again"})"},
      {R"({"name": "Made", "type": "creationDate", "format": 7})", R"({"index":9})", nullptr},
      {R"({"name": "Head", "type": "runningHeader", "style": "H1", "use": "lastOnPage", "character": true})",
       R"({"index":10})",
       R"({"character":true,"index":10,"name":"Head","style":"H1","type":"runningHeader","use":"lastOnPage","value":null})"},
      {R"({"name": "Head2", "type": "runningHeader", "style": "H1", "use": "LastOnPage"})", R"({"index":11})",
       R"({"character":false,"index":11,"name":"Head2","style":"H1","type":"runningHeader","use":"firstOnPage","value":null})"},
      {R"({"name": "Pages", "type": "lastPageNumber", "section": "yes"})", R"({"index":12})",
       R"({"index":12,"name":"Pages","section":false,"type":"lastPageNumber","value":"1"})"},
      {R"({"name": "File", "type": "fileName", "extension": true, "text": "ignored"})", R"({"index":13})",
       nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_edit(engine, "variables.define", c.args), c.result) << c.args;
    const json::Value list = *run_command(engine, "variables.list", json::Value(json::Object{}));
    const std::size_t index = test::parse(c.result).find("index")->as_u64();
    ASSERT_LT(index, list.as_array().size());
    if (c.listed) {
      EXPECT_EQ(test::compact(list.as_array()[index]), c.listed) << c.args;
    }
  }
  EXPECT_EQ(doc().textVariables.size(), 14u);
  // A date kind without a format takes the default pattern.
  EXPECT_EQ(std::get<VarCreationDate>(doc().textVariables[9].kind).format, "MM/dd/yy");
  EXPECT_TRUE(std::get<VarFileName>(doc().textVariables[13].kind).extension);
}

TEST_F(Variables, RefusalsChangeNothing) {
  const struct {
    const char* id;
    const char* args;
    const char* error;
  } cases[] = {
      {"variables.define", "{}", "invalid parameters for `variables.define`: missing name"},
      {"variables.define", R"({"name": 3})", "invalid parameters for `variables.define`: missing name"},
      {"variables.define", R"([1])", "invalid parameters for `variables.define`: missing name"},
      {"variables.define", R"({"name": "X", "type": "Custom"})",
       "invalid parameters for `variables.define`: unknown type `Custom`"},
      {"variables.define", R"({"name": "X", "type": "runningHeader", "style": 1})",
       "invalid parameters for `variables.define`: runningHeader needs `style`"},
      {"variables.delete", R"({"name": "Nope"})",
       "invalid parameters for `variables.delete`: no variable `Nope`"},
      {"variables.delete", "{}", "invalid parameters for `variables.delete`: missing name"},
      {"variables.insert", R"({"name": "File name"})",
       "command `variables.insert` is not available right now: no text insertion point"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_refused(engine, c.id, c.args), c.error) << c.args;
  test::caret(engine, t.frame, text_ref_story(t.story), 0, 0);
  EXPECT_EQ(run_refused(engine, "variables.insert", R"({"name": "File name"})"),
            "invalid parameters for `variables.insert`: no variable `File name`");
}

TEST_F(Variables, AtMost256Variables) {
  Document full = t.doc;
  for (std::size_t i = full.textVariables.size(); i < 256; ++i)
    full.textVariables.push_back(TextVariable{"v" + std::to_string(i), VarCustom{"x"}, "", ""});
  Engine e = test::engine_with(test::text_command_table(), full);
  EXPECT_EQ(run_refused(e, "variables.define", R"({"name": "one more"})"),
            "invalid parameters for `variables.define`: too many variables");
  EXPECT_EQ(run_edit(e, "variables.define", R"({"name": "v255", "text": "y"})"), R"({"index":255})");
  // The last variable's marker is EE 87 BF.
  test::caret(e, t.frame, text_ref_story(t.story), 5, 5);
  run_edit(e, "variables.insert", R"({"name": "v255"})");
  EXPECT_EQ(test::story_of(e, t.story).text, "Hello\xEE\x87\xBF");
}

TEST_F(Variables, InsertTypesTheMarkerAsOneUndoStep) {
  test::caret(engine, t.frame, text_ref_story(t.story), 2, 4);  // replaces "ll"
  run_edit(engine, "variables.insert", R"({"name": "Chapter Number"})", /*check_undo=*/true);
  EXPECT_EQ(test::story_of(engine, t.story).text, "He\xEE\x84\x80o");
  EXPECT_EQ(engine.active_slot()->undo.back().label, "Insert Variable");
  EXPECT_EQ(engine.active_slot()->selection.text->focus, 5u);
}

TEST_F(Variables, DeleteReplacesInstancesEverywhereAndRenumbersLaterMarkers) {
  // Three variables; instances in the story's own text (the first in bold),
  // a table cell, a footnote and a second story. The cells and notes used
  // to keep stale markers that then pointed at the wrong variable.
  Document d = t.doc;
  d.textVariables = {TextVariable{"A", VarCustom{"alpha"}, "", ""},
                     TextVariable{"B", VarCustom{"beta"}, "", ""},
                     TextVariable{"C", VarCustom{"gamma"}, "<", ">"}};
  Story& s = story_make_mut(d, d.stories.at(t.story));
  s = story_new_with_text(t.story, "x" + mark(0) + "y" + mark(2) + "z", para_format_default());
  s.frames = {t.frame};
  story_split_run_at(s, 1);
  story_split_run_at(s, 4);
  s.chars.mut()[1].format.over.fontStyle = "Bold";
  const Id table = issue_id(d);
  story_insert_table(
      s, s.text.size(),
      table_from_cells(table, {{mark(0) + "c", mark(1)}}, 200, para_format_default(), char_format_default()));
  story_insert_footnote(s, 0, "n" + mark(2) + mark(0), para_format_default());
  auto second = new_text_frame(d, SpreadList::Doc, 0, {36, 320, 300, 380}, std::nullopt,
                               mark(1) + mark(0) + mark(0), para_format_default());
  ASSERT_TRUE(second.has_value());
  const Id other = second->second;
  const Id untouched =
      new_text_frame(d, SpreadList::Doc, 0, {36, 400, 300, 450}, std::nullopt, "plain", para_format_default())
          ->second;
  // Instances only in a note of a story whose own text holds none.
  const Id noted =
      new_text_frame(d, SpreadList::Doc, 0, {36, 460, 300, 500}, std::nullopt, "see", para_format_default())
          ->second;
  story_insert_footnote(story_make_mut(d, d.stories.at(noted)), 3, mark(0) + mark(2), para_format_default());
  Engine e = test::engine_with(test::text_command_table(), d);
  const Shared<Story> plain_before = test::doc_of(e).stories.at(untouched);

  run_edit(e, "variables.delete", R"({"name": "A"})", /*check_undo=*/true);
  const Document& after = test::doc_of(e);
  ASSERT_EQ(after.textVariables.size(), 2u);
  EXPECT_EQ(after.textVariables[0].name, "B");
  const Story& main = *after.stories.at(t.story);
  const std::string note_mark = marker_text(kMarkFootnote);
  EXPECT_EQ(main.text.substr(0, 3 + 1 + 5 + 1 + 3 + 1), note_mark + "xalphay" + mark(1) + "z");
  EXPECT_EQ(main.chars[1].len, 5u);  // "alpha" took the marker's bold
  EXPECT_EQ(main.chars[1].format.over.fontStyle, "Bold");
  const Table& cells = *main.tables.at(table);
  EXPECT_EQ(cells.cells[0].text.text, "alphac");
  EXPECT_EQ(cells.cells[1].text.text, mark(0));
  EXPECT_EQ(main.notes.at(0)->text.text, "n" + mark(1) + "alpha");
  EXPECT_EQ(after.stories.at(other)->text, mark(0) + "alphaalpha");
  EXPECT_EQ(after.stories.at(noted)->notes.at(0)->text.text, "alpha" + mark(1));
  EXPECT_TRUE(same(after.stories.at(untouched), plain_before));  // no marker: not copied

  // A running header has no value: its instances simply go.
  run_edit(e, "variables.define", R"({"name": "H", "type": "runningHeader", "style": "x"})");
  test::caret(e, std::nullopt, text_ref_story(other), 0, 0);
  run_edit(e, "variables.insert", R"({"name": "H"})");
  run_edit(e, "variables.delete", R"({"name": "H"})");
  EXPECT_EQ(test::doc_of(e).stories.at(other)->text, mark(0) + "alphaalpha");
}

}  // namespace
}  // namespace pm
