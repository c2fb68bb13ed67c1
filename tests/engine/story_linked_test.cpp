// Linked stories: placing a linked copy, the out-of-date state after edits
// of the parent, updating, unlinking, and the argument refusals.

#include <gtest/gtest.h>

#include <set>

#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "engine/cmd/story/linked_stories.h"
#include "engine/edit_routines.h"
#include "engine_fixtures.h"
#include "story_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run_edit;
using test::run_refused;

void collect_anchored_ids(const Story& story, std::vector<Id>& out) {
  for (const auto& object : story.objects) collect_item_ids(object->item, out);
  for (const auto& [id, table] : story.tables)
    for (const Cell& cell : table->cells) collect_anchored_ids(cell.text, out);
  for (const auto& note : story.notes) collect_anchored_ids(note->text, out);
}

// Every item id of the document, on spreads and anchored in any text.
std::vector<Id> all_item_ids(const Document& doc) {
  std::vector<Id> out;
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items) collect_item_ids(*item, out);
  for (const auto& [id, story] : doc.stories) collect_anchored_ids(*story, out);
  return out;
}

// The parent holds a table, a footnote and an anchored group of two; the
// footnote holds an anchored rectangle of its own.
struct Linked : ::testing::Test {
  test::TextDoc t = test::text_document("parent text");
  Id table = 0;
  Engine engine;
  std::string p = std::to_string(t.story);

  Linked() {
    Document& d = t.doc;
    const Id layer = d.layers.front().id;
    Story& s = story_make_mut(d, d.stories.at(t.story));
    table = issue_id(d);
    story_insert_table(
        s, s.text.size(),
        table_from_cells(table, {{"a", "b"}}, 200, para_format_default(), char_format_default()));
    story_insert_footnote(s, 6, "note", para_format_default());
    Item group = new_item(issue_id(d), layer, Shape::Rectangle, rect_path({0, 0, 1, 1}));
    group.content = Group{{share(new_item(issue_id(d), layer, Shape::Rectangle, rect_path({0, 0, 5, 5}))),
                           share(new_item(issue_id(d), layer, Shape::Oval, rect_path({5, 5, 9, 9})))}};
    EXPECT_TRUE(insert_anchored_items(d, t.story, 0, {group}, AnchorInline{}).has_value());
    Story& again = *story_by_id_mut(d, t.story);
    Footnote& note = footnote_make_mut(again.notes.at(0));
    story_insert_anchored_object(
        note.text, 0,
        AnchoredObject{new_item(issue_id(d), layer, Shape::Rectangle, rect_path({0, 0, 3, 3})),
                       AnchorInline{}});
    engine = test::engine_with(test::text_command_table(), d);
  }
  std::string links() { return test::run(engine, "story.links"); }
  void type_into(Id story, std::string_view text) {
    test::caret(engine, std::nullopt, text_ref_story(story), 0, 0);
    run_edit(engine, "text.insert", std::string(R"({"text": ")") + std::string(text) + "\"}");
  }
  // The child's content equals the parent's, anchored item ids aside.
  void expect_copy(Id child) {
    const Story& parent = test::story_of(engine, t.story);
    const Story& copy = test::story_of(engine, child);
    EXPECT_EQ(copy.text, parent.text);
    EXPECT_EQ(copy.chars, parent.chars);
    EXPECT_EQ(copy.paras, parent.paras);
    ASSERT_EQ(copy.tables.size(), 1u);
    EXPECT_EQ(*copy.tables.at(table), *parent.tables.at(table));  // same ids too
    ASSERT_EQ(copy.notes.size(), 1u);
    EXPECT_EQ(copy.notes[0]->id, parent.notes[0]->id);
    EXPECT_EQ(copy.notes[0]->text.text, parent.notes[0]->text.text);
    ASSERT_EQ(copy.objects.size(), 1u);
    EXPECT_NE(copy.objects[0]->item.id, parent.objects[0]->item.id);
    // No item id is held twice, anchored ones included.
    const std::vector<Id> ids = all_item_ids(test::doc_of(engine));
    EXPECT_EQ(std::set<Id>(ids.begin(), ids.end()).size(), ids.size());
  }
};

TEST_F(Linked, PlaceUpdateAndUnlink) {
  const std::string placed =
      run_edit(engine, "story.placeAndLink", R"({"story": )" + p + R"(, "rect": [40, 400, 300, 600]})", true);
  const json::Value r = test::parse(placed);
  const Id frame = r.find("id")->as_u64(), child = r.find("story")->as_u64();
  EXPECT_EQ(frame + 1, child);
  const std::string c = std::to_string(child);
  EXPECT_EQ(engine.active_slot()->selection.items, std::vector<Id>{frame});
  EXPECT_FALSE(engine.active_slot()->selection.text.has_value());
  expect_copy(child);
  EXPECT_EQ(test::story_of(engine, child).frames, std::vector<Id>{frame});
  EXPECT_EQ(links(), R"([{"outOfDate":false,"parent":)" + p + R"(,"story":)" + c + "}]");

  // Typing in the child leaves it current; typing in the parent does not.
  type_into(child, "child edit ");
  EXPECT_EQ(links(), R"([{"outOfDate":false,"parent":)" + p + R"(,"story":)" + c + "}]");
  type_into(t.story, "more ");
  EXPECT_EQ(links(), R"([{"outOfDate":true,"parent":)" + p + R"(,"story":)" + c + "}]");
  const std::uint64_t rev = test::story_of(engine, child).rev;
  EXPECT_EQ(run_edit(engine, "story.updateLink", "{}", true), R"({"updated":1})");
  expect_copy(child);
  EXPECT_EQ(test::story_of(engine, child).rev, rev + 1);
  EXPECT_EQ(test::story_of(engine, child).frames, std::vector<Id>{frame});
  EXPECT_EQ(links(), R"([{"outOfDate":false,"parent":)" + p + R"(,"story":)" + c + "}]");
  EXPECT_EQ(run_edit(engine, "story.updateLink", "{}"), R"({"updated":0})");

  // Named, the child is updated even when current: its own typing goes.
  type_into(child, "again ");
  EXPECT_EQ(run_edit(engine, "story.updateLink", R"({"story": )" + c + "}"), R"({"updated":1})");
  expect_copy(child);
  for (const char* args : {R"({"story": 999})", R"({"story": "3"})"})
    EXPECT_EQ(run_edit(engine, "story.updateLink", args), R"({"updated":0})") << args;
  EXPECT_EQ(run_edit(engine, "story.updateLink", R"({"story": )" + p + "}"),
            R"({"updated":0})");  // not linked

  const std::string text = test::story_of(engine, child).text;
  run_edit(engine, "story.unlink", R"({"story": )" + c + "}", true);
  EXPECT_EQ(links(), "[]");
  EXPECT_EQ(test::story_of(engine, child).text, text);
  run_edit(engine, "story.unlink", R"({"story": )" + c + "}");  // no link: nothing else changes
}

TEST_F(Linked, ADeletedParentLeavesItsChildOutOfDate) {
  const std::string placed =
      run_edit(engine, "story.placeAndLink", R"({"story": )" + p + R"(, "rect": [40, 400, 300, 600]})");
  const std::string c = std::to_string(test::parse(placed).find("story")->as_u64());
  engine.active_slot()->selection = Selection{};
  engine.active_slot()->selection.items = {t.frame};
  run_edit(engine, "edit.clear");
  ASSERT_FALSE(test::doc_of(engine).stories.contains(t.story));
  EXPECT_EQ(links(), R"([{"outOfDate":true,"parent":)" + p + R"(,"story":)" + c + "}]");
  EXPECT_EQ(run_edit(engine, "story.updateLink", "{}"), R"({"updated":0})");
  EXPECT_EQ(run_refused(engine, "story.updateLink", R"({"story": )" + c + "}"),
            "invalid parameters for `story.link`: no story " + p);
}

TEST_F(Linked, Refusals) {
  const std::pair<const char*, std::string> cases[] = {
      {"story.placeAndLink", R"({"rect": [0, 0, 10, 10]})"},
      {"story.placeAndLink", R"({"story": ")" + p + R"(", "rect": [0, 0, 10, 10]})"},
      {"story.placeAndLink", R"({"story": -1, "rect": [0, 0, 10, 10]})"},
      {"story.placeAndLink", R"({"story": 2.0, "rect": [0, 0, 10, 10]})"},
      {"story.placeAndLink", R"({"story": )" + p + R"(, "rect": [0, 0, 10]})"},
      {"story.placeAndLink", R"({"story": 999, "rect": [0, 0, 10, 10]})"},
      {"story.placeAndLink", R"({"story": )" + p + R"(, "rect": [0, 0, 10, 10], "spread": 4})"},
      {"story.unlink", "{}"},
      {"story.unlink", R"({"story": -4})"},
      {"story.unlink", R"({"story": 999})"},
  };
  const char* errors[] = {
      "invalid parameters for `story.placeAndLink`: missing story",
      "invalid parameters for `story.placeAndLink`: missing story",
      "invalid parameters for `story.placeAndLink`: missing story",
      "invalid parameters for `story.placeAndLink`: missing story",
      "invalid parameters for `story.placeAndLink`: missing rect",
      "invalid parameters for `story.placeAndLink`: no story 999",
      nullptr,  // the document model's own message
      "invalid parameters for `story.unlink`: missing story",
      "invalid parameters for `story.unlink`: missing story",
      "invalid parameters for `story.unlink`: no such story",
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string error = run_refused(engine, cases[i].first, cases[i].second);
    if (errors[i]) {
      EXPECT_EQ(error, errors[i]) << cases[i].second;
    } else {
      EXPECT_NE(error.find("spread"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace pm
