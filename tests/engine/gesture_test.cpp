// Gestures: a drag is one undo step and one journal entry; cancelling puts
// everything back.

#include "engine/gesture.h"

#include <gtest/gtest.h>

#include "engine/availability.h"
#include "engine/cmd/edit/edit.h"
#include "engine/runner.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

using test::obj;

CommandResult answer(Engine&, json::Value) { return json::Value(1); }

const std::vector<CommandSpec>& commands() {
  static const std::vector<CommandSpec> c = [] {
    auto list = register_edit_commands();
    list.push_back({std::nullopt,
                    "transform.move",
                    "Move",
                    {},
                    "{dx, ids?}",
                    require_selection,
                    test::move_selected,
                    true,
                    true});
    list.push_back({std::nullopt, "test.query", "Query", {}, "{}", always_available, answer, false, false});
    return list;
  }();
  return c;
}

struct Drag : ::testing::Test {
  Engine engine = test::engine_with(commands());
  DocSlot& slot = *engine.active_slot();
  Id first = slot.document->spreads[0]->items[0]->id;
  Shared<Document> start;
  void SetUp() override {
    slot.selection.items = {first};
    start = slot.document;
  }
  double x() const { return slot.document->spreads[0]->items[0]->xf.e; }
};

TEST_F(Drag, IsOneUndoStepAndOneJournalEntry) {
  ASSERT_TRUE(begin_gesture(engine, "Drag"));
  for (int dx : {5, 10, 12})
    ASSERT_TRUE(gesture_step(engine, "transform.move", obj({{"dx", json::Value(dx)}})));
  EXPECT_EQ(x(), 12.0);  // each step is the whole change since the start
  EXPECT_TRUE(engine.journal.empty());
  EXPECT_TRUE(slot.undo.empty());
  ASSERT_EQ(engine.transform_memory.sequence.size(), 1u);
  ASSERT_TRUE(end_gesture(engine));

  ASSERT_EQ(slot.undo.size(), 1u);
  EXPECT_EQ(slot.undo[0].label, "Drag");
  EXPECT_TRUE(same(slot.undo[0].document, start));
  ASSERT_EQ(engine.journal.size(), 1u);
  EXPECT_EQ(engine.journal[0], (JournalEntry{"transform.move", obj({{"dx", json::Value(12)}})}));
  EXPECT_FALSE(engine.transform_memory.coalesce);

  slot.selection.items.clear();
  ASSERT_TRUE(run_command(engine, "edit.undo", json::Value()));
  EXPECT_TRUE(same(slot.document, start));
  EXPECT_EQ(slot.selection.items, std::vector<Id>{first});
}

TEST_F(Drag, CancellingPutsEverythingBack) {
  ASSERT_TRUE(run_command(engine, "transform.move", obj({{"dx", json::Value(1)}})));  // memory: one entry
  start = slot.document;
  const std::uint64_t revision = slot.revision;
  ASSERT_TRUE(begin_gesture(engine, "Drag"));
  ASSERT_TRUE(gesture_step(engine, "transform.move", obj({{"dx", json::Value(7)}})));
  EXPECT_EQ(engine.transform_memory.sequence.size(), 2u);
  slot.selection.items.clear();
  cancel_gesture(engine);
  EXPECT_TRUE(same(slot.document, start));
  EXPECT_EQ(slot.selection.items, std::vector<Id>{first});
  EXPECT_EQ(slot.revision, revision + 2);  // the step's edit, then the cancel
  EXPECT_EQ(engine.transform_memory.sequence.size(), 1u);
  EXPECT_FALSE(slot.gesture);
  EXPECT_EQ(slot.undo.size(), 1u);
}

TEST_F(Drag, AClickJournalsItsCommandWithoutAnUndoStep) {
  ASSERT_TRUE(begin_gesture(engine, "Click"));
  auto failed = gesture_step(engine, "transform.move", obj({{"dy", json::Value(1)}}));
  ASSERT_FALSE(failed);
  EXPECT_EQ(fmt_command_error(failed.error()), "invalid parameters for `transform.move`: `dx` required");
  ASSERT_TRUE(end_gesture(engine));
  EXPECT_TRUE(slot.undo.empty());
  ASSERT_EQ(engine.journal.size(), 1u);  // a failed step still is the gesture's command
  EXPECT_EQ(engine.journal[0].args, obj({{"dy", json::Value(1)}}));
}

TEST_F(Drag, AQueryStepLeavesEarlierJournalEntriesAlone) {
  ASSERT_TRUE(run_command(engine, "transform.move", obj({{"dx", json::Value(1)}})));
  ASSERT_TRUE(begin_gesture(engine, "Look"));
  ASSERT_TRUE(gesture_step(engine, "test.query", json::Value()));
  EXPECT_EQ(engine.journal.size(), 1u);  // not the earlier move
  ASSERT_TRUE(end_gesture(engine));
  EXPECT_EQ(engine.journal.size(), 2u);
}

TEST(Gesture, StepsNeedAGestureAndADocument) {
  Engine engine = test::engine_with(commands());
  EXPECT_EQ(fmt_command_error(gesture_step(engine, "test.query", json::Value()).error()), "no interaction");
  EXPECT_TRUE(end_gesture(engine));  // nothing pending
  Engine none = engine_new();
  EXPECT_EQ(fmt_command_error(begin_gesture(none, "x").error()), "no active document");
  EXPECT_EQ(fmt_command_error(end_gesture(none).error()), "no active document");
  cancel_gesture(none);
}

}  // namespace
}  // namespace pm
