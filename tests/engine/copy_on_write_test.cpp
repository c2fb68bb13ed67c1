// Copy on write through the guarded edit, and undo and redo by snapshots.

#include <gtest/gtest.h>

#include "compose/compose_cache.h"
#include "compose/compose_story.h"
#include "compose/story_doc_fixtures.h"
#include "engine/availability.h"
#include "engine/cmd/edit/edit.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

// Two spreads; the first holds three rectangles and a group of two.
Document grouped_document() {
  Document doc = test::sample_document(2, 3);
  const Id layer = doc.layers.front().id;
  Item group = new_item(issue_id(doc), layer, Shape::Rectangle, {});
  Group members;
  for (int i = 0; i < 2; ++i)
    members.items.push_back(share(new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({0, 0, 5, 5}))));
  group.content = std::move(members);
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(group)).has_value());
  Item other = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({0, 0, 5, 5}));
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 1, std::move(other)).has_value());
  return doc;
}

const Group& group_of(const Item& item) { return std::get<Group>(item.content); }

CommandResult move_by(Engine& engine, Id id, double dx) {
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Item* item = item_by_id_mut(doc, id);
    if (!item) return Err(command_error_from_doc_error(DocError::no_such_item(id)));
    item->xf.e += dx;
    return json::Value();
  });
}

TEST(CopyOnWrite, MovingOneItemCopiesOnlyItsSpreadAndItself) {
  Engine engine = test::engine_with(register_edit_commands(), grouped_document());
  DocSlot& slot = *engine.active_slot();
  const Shared<Document> old = slot.document;
  const Id moved = old->spreads[0]->items[1]->id;

  ASSERT_TRUE(move_by(engine, moved, 30).has_value());
  const Document& now = *slot.document;
  EXPECT_FALSE(same(slot.document, old));
  EXPECT_FALSE(same(now.spreads[0], old->spreads[0]));
  EXPECT_FALSE(same(now.spreads[0]->items[1], old->spreads[0]->items[1]));
  for (std::size_t i : {0u, 2u, 3u})
    EXPECT_TRUE(same(now.spreads[0]->items[i], old->spreads[0]->items[i])) << i;
  EXPECT_TRUE(same(now.spreads[1], old->spreads[1]));
  EXPECT_TRUE(same(now.parents[0], old->parents[0]));
  EXPECT_TRUE(same(now.styles, old->styles));
  // The old version still shows the item where it was.
  EXPECT_EQ(old->spreads[0]->items[1]->xf.e, 0.0);
  EXPECT_EQ(now.spreads[0]->items[1]->xf.e, 30.0);
  EXPECT_EQ(slot.revision, 2u);
}

TEST(CopyOnWrite, EditingAGroupMemberCopiesTheGroupOnTheWay) {
  Engine engine = test::engine_with(register_edit_commands(), grouped_document());
  DocSlot& slot = *engine.active_slot();
  const Shared<Document> old = slot.document;
  const Shared<Item> old_group = old->spreads[0]->items[3];
  const Id member = group_of(*old_group).items[1]->id;

  ASSERT_TRUE(edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
                Item* first = item_by_id_mut(doc, member);
                first->xf.e = 1;
                Item* second = item_by_id_mut(doc, member);  // already unique: no further copy
                EXPECT_EQ(first, second);
                second->xf.f = 2;
                return json::Value();
              }).has_value());
  const Shared<Item> new_group = slot.document->spreads[0]->items[3];
  EXPECT_FALSE(same(new_group, old_group));
  EXPECT_TRUE(same(group_of(*new_group).items[0], group_of(*old_group).items[0]));
  EXPECT_FALSE(same(group_of(*new_group).items[1], group_of(*old_group).items[1]));
  EXPECT_EQ(group_of(*old_group).items[1]->xf, Affine{});
}

TEST(CopyOnWrite, AFailedEditKeepsTheSameDocumentAndRevision) {
  Engine engine = test::engine_with(register_edit_commands());
  DocSlot& slot = *engine.active_slot();
  const Shared<Document> old = slot.document;
  slot.selection.items = {1, 2};
  auto r = edit_active_document(engine, [](Document& doc, Selection& sel) -> CommandResult {
    doc.title = "changed";
    sel.items.clear();
    return Err(CommandError::msg("no"));
  });
  EXPECT_FALSE(r.has_value());
  EXPECT_TRUE(same(slot.document, old));
  EXPECT_EQ(slot.document->title, "Sample");
  EXPECT_EQ(slot.selection.items, (std::vector<Id>{1, 2}));
  EXPECT_EQ(slot.revision, 1u);
  // A successful edit that changes nothing still makes a new version.
  ASSERT_TRUE(
      edit_active_document(engine, [](Document&, Selection&) -> CommandResult { return json::Value(); }));
  EXPECT_FALSE(same(slot.document, old));
  EXPECT_EQ(slot.revision, 2u);
}

// Moves the first item of the first spread by 1 as an undoable command.
CommandResult nudge_first(Engine& engine, json::Value) {
  return move_by(engine, engine.active_slot()->document->spreads[0]->items[0]->id, 1);
}

const std::vector<CommandSpec>& undo_commands() {
  static const std::vector<CommandSpec> c = [] {
    auto list = register_edit_commands();
    list.push_back(
        {std::nullopt, "test.nudge", "Nudge", {}, "{}", always_available, nudge_first, true, true});
    return list;
  }();
  return c;
}

TEST(Undo, UndoAndRedoSwapWholeSnapshots) {
  Engine engine = test::engine_with(undo_commands());
  DocSlot& slot = *engine.active_slot();
  auto error_of = [&](std::string_view id) {
    auto r = run_command(engine, id, json::Value());
    return r ? std::string("ok") : fmt_command_error(r.error());
  };
  EXPECT_EQ(error_of("edit.undo"), "command `edit.undo` is not available right now: nothing to undo");
  EXPECT_EQ(error_of("edit.redo"), "command `edit.redo` is not available right now: nothing to redo");

  slot.selection.items = {5};
  ASSERT_EQ(error_of("test.nudge"), "ok");
  const Shared<Document> edited = slot.document;
  EXPECT_TRUE(slot.unsaved());
  auto undone = run_command(engine, "edit.undo", json::Value());
  ASSERT_TRUE(undone.has_value());
  EXPECT_EQ(*undone, test::obj({{"undone", json::Value("Nudge")}}));
  EXPECT_FALSE(slot.unsaved());  // back at the saved snapshot
  auto redone = run_command(engine, "edit.redo", json::Value());
  ASSERT_TRUE(redone.has_value());
  EXPECT_EQ(*redone, test::obj({{"redone", json::Value("Nudge")}}));
  EXPECT_TRUE(same(slot.document, edited));
  EXPECT_EQ(slot.selection.items, std::vector<Id>{5});

  // Undo, then a new edit: nothing to redo any more.
  ASSERT_EQ(error_of("edit.undo"), "ok");
  ASSERT_EQ(error_of("test.nudge"), "ok");
  EXPECT_EQ(error_of("edit.redo"), "command `edit.redo` is not available right now: nothing to redo");
  // Undo and redo are journalled but make no undo step of their own.
  EXPECT_EQ(slot.undo.size(), 1u);
  EXPECT_EQ(engine.journal.size(), 5u);

  // Called directly without a document.
  Engine none = engine_new();
  const CommandSpec* undo = find_command_in(undo_commands(), "edit.undo");
  EXPECT_EQ(fmt_command_error(undo->run(none, json::Value()).error()), "no active document");
}

TEST(Undo, ThousandAndOneEditsKeepAThousandSteps) {
  Engine engine = test::engine_with(undo_commands());
  DocSlot& slot = *engine.active_slot();
  const Shared<Document> start = slot.document;
  for (int i = 0; i < 1001; ++i) ASSERT_TRUE(run_command(engine, "test.nudge", json::Value()).has_value());
  EXPECT_EQ(slot.undo.size(), 1000u);
  EXPECT_FALSE(same(slot.undo.front().document, start));  // the first edit is gone
  EXPECT_EQ(slot.undo.front().document->spreads[0]->items[0]->xf.e, 1.0);
  // An old snapshot still shows its own state after all later edits.
  EXPECT_EQ(start->spreads[0]->items[0]->xf.e, 0.0);
}

// Keys typed through the text commands: each step's story shares the
// paragraph formats of the step before unless the key began or joined a
// paragraph, and undoing every key, then redoing them, gives back each
// document byte for byte.
// A key typed through the commands that moves every later page, shown by a
// view that composes only the pages it shows: a query of the whole story at
// once after it, or an undo, answers what composing afresh answers.
TEST(Undo, APageMovingKeyShownByAViewThenAQueryOrAnUndoSeeTheWholeStory) {
  Document doc = test::pages_doc(8);
  const auto [frames, story] = test::threaded_frames(doc, 8, {36, 36, 336, 336}, test::word_paragraphs());
  const auto lines_of = [](const ComposedStory& c) {
    std::uint64_t n = 0;
    for (const ComposedFrame& f : c.frames) n += f.lines.size();
    return n;
  };
  for (const bool undo : {false, true}) {
    Engine engine = test::engine_with(test::text_command_table(), doc);
    DocSlot& slot = *engine.active_slot();
    (void)compose_story_cached(*engine.cache, *slot.document, story);
    slot.selection.text = TextSelection{frames[0], text_ref_story(story), 3, 3};
    std::string words;
    for (int i = 0; i < 3; ++i) words += "more words that make the first paragraph longer ";
    json::Object insert;
    insert.emplace("text", json::Value(words));
    ASSERT_TRUE(run_command(engine, "text.insert", json::Value(std::move(insert))).has_value());
    const Shared<ComposedStory> part = compose_story_through(*engine.cache, *slot.document, story, 1);
    ASSERT_TRUE(part->stoppedAfter);
    if (undo) {
      ASSERT_TRUE(run_command(engine, "edit.undo", json::Value()).has_value());
    }
    json::Object which;
    which.emplace("story", json::Value(story));
    const auto got = run_command(engine, "story.get", json::Value(std::move(which)));
    ASSERT_TRUE(got.has_value());
    const ComposedStory fresh = compose_story(*slot.document, story, {});
    ASSERT_TRUE(got->find("lines"));
    EXPECT_EQ(got->find("lines")->as_u64(), lines_of(fresh)) << undo;
    EXPECT_TRUE(got->find("overset")->is_null() == !fresh.overset) << undo;
    EXPECT_EQ(lines_of(*compose_story_cached(*engine.cache, *slot.document, story)), lines_of(fresh)) << undo;
  }
}

TEST(Undo, TypedKeysShareParagraphFormatsAndUndoRedoRetraceThem) {
  test::TextDoc t = test::text_document("first paragraph\nsecond\nthird");
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  DocSlot& slot = *engine.active_slot();
  slot.selection.text = TextSelection{t.frame, text_ref_story(t.story), 6, 6};
  const auto written = [&] { return json::to_text(*slot.document); };
  std::vector<std::string> states{written()};
  const struct {
    const char* command;
    const char* args;
    bool paras_shared;
  } keys[] = {
      {"text.insert", R"({"text": "a"})", true},
      {"text.insert", R"({"text": "b"})", true},
      {"text.insert", R"({"text": "\n"})", false},
      {"text.insert", R"({"text": "c d"})", true},
      {"text.delete", "{}", true},
      {"text.delete", R"({"word": true})", true},
      {"text.delete", "{}", false},
      {"text.insert", R"({"text": "\n\ne"})", false},
      {"text.delete", R"({"forward": true})", true},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(std::string(k.command) + " " + k.args);
    const Shared<Story> before = slot.document->stories.at(t.story);
    const CommandResult r = run_command(engine, k.command, test::parse(k.args));
    ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
    EXPECT_EQ(slot.document->stories.at(t.story)->paras.shares_with(before->paras), k.paras_shared);
    states.push_back(written());
  }
  ASSERT_EQ(slot.undo.size(), std::size(keys));
  for (std::size_t i = states.size() - 1; i-- > 0;) {
    ASSERT_TRUE(run_command(engine, "edit.undo", json::Value()).has_value());
    EXPECT_EQ(written(), states[i]) << i;
  }
  for (std::size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(run_command(engine, "edit.redo", json::Value()).has_value());
    EXPECT_EQ(written(), states[i]) << i;
  }
}

}  // namespace
}  // namespace pm
