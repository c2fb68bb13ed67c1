// Conditional text: the condition list, colours by default, renaming and
// deleting through every text of the document, and applying conditions to
// the selected text.

#include <gtest/gtest.h>

#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "engine/cmd/story/conditions.h"
#include "engine_fixtures.h"
#include "story_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run_edit;
using test::run_refused;

using Names = std::optional<std::vector<std::string>>;

struct Conditions : ::testing::Test {
  test::TextDoc t = test::text_document("hello world");
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  const Story& story() { return test::story_of(engine, t.story); }
  std::string list() { return test::run(engine, "condition.list"); }
};

TEST_F(Conditions, NewOptionsAndDeleteKeepTheList) {
  struct Case {
    const char* id;
    const char* args;
    const char* result;
    const char* list;  // the list afterwards
  };
  const Case cases[] = {
      {"condition.new", R"({"name": "  Print  "})", R"({"name":"Print"})",
       R"([{"color":[79,153,255],"name":"Print","visible":true}])"},
      {"condition.new", R"({"name": "Web", "color": [300, -5, 12.7], "visible": false})", R"({"name":"Web"})",
       R"([{"color":[79,153,255],"name":"Print","visible":true},{"color":[255,0,12],"name":"Web","visible":false}])"},
      {"condition.new", R"({"name": "Draft", "color": [10, 20], "visible": "no"})", R"({"name":"Draft"})",
       R"([{"color":[79,153,255],"name":"Print","visible":true},{"color":[255,0,12],"name":"Web","visible":false},)"
       R"({"color":[79,255,79],"name":"Draft","visible":true}])"},
      {"condition.options", R"({"name": "Web", "color": [10, "x", 30], "visible": true})", "null",
       R"([{"color":[79,153,255],"name":"Print","visible":true},{"color":[255,0,12],"name":"Web","visible":true},)"
       R"({"color":[79,255,79],"name":"Draft","visible":true}])"},
      {"condition.options", R"({"name": "Web", "to": "Web", "color": [1, 2, 3, 4]})", "null",
       R"([{"color":[79,153,255],"name":"Print","visible":true},{"color":[1,2,3],"name":"Web","visible":true},)"
       R"({"color":[79,255,79],"name":"Draft","visible":true}])"},
      {"condition.options", R"({"name": "Web", "to": " Screen "})", "null",
       R"([{"color":[79,153,255],"name":"Print","visible":true},{"color":[1,2,3],"name":"Screen","visible":true},)"
       R"({"color":[79,255,79],"name":"Draft","visible":true}])"},
      {"condition.delete", R"({"name": "Print"})", "null",
       R"([{"color":[1,2,3],"name":"Screen","visible":true},{"color":[79,255,79],"name":"Draft","visible":true}])"},
      // The default colour follows the current count, so it shifts after a delete.
      {"condition.new", R"({"name": "Late"})", R"({"name":"Late"})",
       R"([{"color":[1,2,3],"name":"Screen","visible":true},{"color":[79,255,79],"name":"Draft","visible":true},)"
       R"({"color":[79,255,79],"name":"Late","visible":true}])"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_edit(engine, c.id, c.args, /*check_undo=*/true), c.result) << c.args;
    EXPECT_EQ(list(), c.list) << c.args;
  }
}

TEST_F(Conditions, DefaultColoursCycleAfterSix) {
  const char* names[] = {"a", "b", "c", "d", "e", "f", "g"};
  for (const char* n : names) run_edit(engine, "condition.new", std::string(R"({"name": ")") + n + "\"}");
  const auto& conditions = test::doc_of(engine).conditions;
  ASSERT_EQ(conditions.size(), 7u);
  EXPECT_EQ(conditions[5].color, (std::array<std::uint8_t, 3>{79, 230, 230}));
  EXPECT_EQ(conditions[6].color, conditions[0].color);
}

TEST_F(Conditions, RefusalsChangeNothing) {
  run_edit(engine, "condition.new", R"({"name": "A"})");
  run_edit(engine, "condition.new", R"({"name": "B"})");
  const struct {
    const char* id;
    const char* args;
    const char* error;
  } cases[] = {
      {"condition.new", "{}", "invalid parameters for `condition.new`: `name` required"},
      {"condition.new", R"({"name": " \u00a0 "})", "invalid parameters for `condition.new`: `name` required"},
      {"condition.new", R"({"name": 5})", "invalid parameters for `condition.new`: `name` required"},
      {"condition.new", R"({"name": " A"})",
       "invalid parameters for `condition.new`: a condition named `A` exists"},
      {"condition.options", R"({"name": "A", "to": "B"})",
       "invalid parameters for `condition.options`: a condition named `B` exists"},
      {"condition.options", R"({"name": " A", "visible": false})",
       "invalid parameters for `condition.options`: no condition ` A`"},
      {"condition.options", R"({"name": "a"})",
       "invalid parameters for `condition.options`: no condition `a`"},
      {"condition.delete", R"({"name": "C"})", "invalid parameters for `condition.delete`: no condition `C`"},
      {"condition.delete", "{}", "invalid parameters for `condition.delete`: no condition ``"},
      {"condition.apply", R"({"name": "A"})",
       "command `condition.apply` is not available right now: no text insertion point"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_refused(engine, c.id, c.args), c.error) << c.args;
  test::caret(engine, t.frame, text_ref_story(t.story), 0, 5);
  EXPECT_EQ(run_refused(engine, "condition.apply", R"({"name": "Z"})"),
            "invalid parameters for `condition.apply`: no condition `Z`");
}

TEST_F(Conditions, ApplyCombinationsOnRunsCarryingAThenB) {
  run_edit(engine, "condition.new", R"({"name": "A"})");
  run_edit(engine, "condition.new", R"({"name": "B"})");
  test::caret(engine, t.frame, text_ref_story(t.story), 0, 5);
  run_edit(engine, "condition.apply", R"({"name": "A"})");
  run_edit(engine, "condition.apply", R"({"name": "B"})");
  const Shared<Document> start = engine.active_slot()->document;
  struct Case {
    const char* args;
    Names hello;  // the list of "hello" afterwards
  };
  const Case cases[] = {
      {R"({"name": "A"})", std::vector<std::string>{"B", "A"}},  // moved to the end, not doubled
      {R"({"name": "A", "on": false})", std::vector<std::string>{"B"}},
      {R"({"name": "A", "only": true})", std::vector<std::string>{"A"}},
      {R"({"name": "A", "on": false, "only": true})", std::nullopt},
      {R"({"name": null, "only": true})", std::nullopt},
      {R"({"only": "yes", "on": 0})", std::vector<std::string>{"A", "B"}},
  };
  for (const Case& c : cases) {
    engine.active_slot()->document = start;
    test::caret(engine, t.frame, text_ref_story(t.story), 5, 0);  // a backwards range counts too
    run_edit(engine, "condition.apply", c.args);
    ASSERT_EQ(story().chars.size(), c.hello ? 2u : 1u) << c.args;
    EXPECT_EQ(story().chars[0].len, c.hello ? 5u : 11u) << c.args;
    EXPECT_EQ(story().chars[0].format.over.conditions, c.hello) << c.args;
    EXPECT_EQ(story().chars.back().format.over.conditions, Names()) << c.args;
  }
  // A caret applies nothing.
  engine.active_slot()->document = start;
  test::caret(engine, t.frame, text_ref_story(t.story), 8, 8);
  run_edit(engine, "condition.apply", R"({"name": "A", "only": true})");
  EXPECT_EQ(story().chars, start->stories.at(t.story)->chars);
}

TEST_F(Conditions, RenameAndDeleteReachCellsAndNotes) {
  // The story's own runs, a table cell and a footnote all carry A; renaming
  // and deleting once left the footnote's runs behind.
  Document d = t.doc;
  d.conditions = {Condition{"A", {1, 1, 1}, true}, Condition{"K", {2, 2, 2}, true}};
  Story& s = story_make_mut(d, d.stories.at(t.story));
  const Id table = issue_id(d);
  story_insert_table(s, s.text.size(),
                     table_from_cells(table, {{"cell"}}, 200, para_format_default(), char_format_default()));
  story_insert_footnote(s, 5, "note", para_format_default());
  Engine e = test::engine_with(test::text_command_table(), d);
  test::caret(e, t.frame, text_ref_story(t.story), 0, 5);
  run_edit(e, "condition.apply", R"({"name": "K"})");
  run_edit(e, "condition.apply", R"({"name": "A"})");
  auto note_id = test::story_of(e, t.story).notes.at(0)->id;
  test::caret(e, std::nullopt, text_ref_footnote(t.story, note_id), 0, 4);
  run_edit(e, "condition.apply", R"({"name": "A"})");
  test::caret(e, std::nullopt, text_ref_cell(t.story, table, 0, 0), 0, 2);
  run_edit(e, "condition.apply", R"({"name": "A"})");
  run_edit(e, "condition.apply", R"({"name": "K"})");

  auto conditions_of = [&](const Story& text) { return text.chars.front().format.over.conditions; };
  auto cell = [&] { return test::story_of(e, t.story).tables.at(table)->cells[0].text; };
  auto note = [&] { return test::story_of(e, t.story).notes.at(0)->text; };
  const std::uint64_t rev = test::story_of(e, t.story).rev;

  run_edit(e, "condition.options", R"({"name": "A", "to": "B"})", /*check_undo=*/true);
  EXPECT_EQ(conditions_of(test::story_of(e, t.story)), (Names{{"K", "B"}}));  // keeps its place in the list
  EXPECT_EQ(conditions_of(cell()), (Names{{"B", "K"}}));
  EXPECT_EQ(conditions_of(note()), (Names{{"B"}}));
  EXPECT_GT(test::story_of(e, t.story).rev, rev);

  run_edit(e, "condition.delete", R"({"name": "B"})", /*check_undo=*/true);
  EXPECT_EQ(conditions_of(test::story_of(e, t.story)), (Names{{"K"}}));
  EXPECT_EQ(conditions_of(cell()), (Names{{"K"}}));
  EXPECT_EQ(note().chars.size(), 1u);  // its only condition went: merged back into one run
  EXPECT_EQ(conditions_of(note()), Names());
  const Shared<Story> before = test::doc_of(e).stories.at(t.story);
  run_edit(e, "condition.new", R"({"name": "Unused"})");
  run_edit(e, "condition.delete", R"({"name": "Unused"})");
  EXPECT_TRUE(same(test::doc_of(e).stories.at(t.story), before));  // texts without the name stay shared
}

}  // namespace
}  // namespace pm
