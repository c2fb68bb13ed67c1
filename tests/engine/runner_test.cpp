// The command runner: look-up, availability and explicit targets, the six
// errors, the panic guard, undo steps, the journal and the transform memory.

#include "engine/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "base/log.h"
#include "base/panic.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/availability.h"
#include "engine/cmd/edit/edit.h"
#include "engine_fixtures.h"
#include "platform/dirs.h"

namespace pm {
namespace {

using test::obj;

// Moves the target items right by "dx" (default 5).
CommandResult move_targets(Engine& engine, json::Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const json::Value* dx = args.find("dx");
  const double by = dx && dx->is_number() ? dx->as_f64() : 5.0;
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids)
      if (Item* item = item_by_id_mut(doc, id)) item->xf.e += by;
    return json::Value();
  });
}

CommandResult select_args(Engine& engine, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  slot->selection.items = json_array_u64s(*args.find("ids"));
  bump_revision(*slot);
  return json::Value();
}

CommandResult fail_invalid(Engine&, json::Value) { return Err(invalid_params_error("test.fail", "bad")); }
CommandResult fail_doc_error(Engine&, json::Value) {
  return Err(command_error_from_doc_error(DocError::no_such_item(7)));
}
CommandResult touch_document(Engine& engine, json::Value) {
  return edit_active_document(engine, [](Document&, Selection&) -> CommandResult { return json::Value(); });
}
CommandResult do_nothing(Engine&, json::Value) { return json::Value("done"); }

// Edits the document and the selection, then panics.
CommandResult panic_midway(Engine& engine, json::Value args) {
  auto r = move_targets(engine, json::Value());
  engine.active_slot()->selection.items.clear();
  engine.active_slot()->gesture = Gesture{};
  if (args.find("int")) throw 42;
  panic("boom");
  return r;
}

CommandResult drop_layers(Engine& engine, json::Value) {
  return edit_active_document(engine, [](Document& doc, Selection&) -> CommandResult {
    Layer second = doc.layers.front();
    second.id = 77;
    doc.nextId = std::max<Id>(doc.nextId, 77);
    doc.layers = {second};
    return json::Value();
  });
}

const std::vector<CommandSpec>& test_commands() {
  static const std::vector<CommandSpec> commands = [] {
    std::vector<CommandSpec> c = register_edit_commands();
    auto add = [&c](std::string_view id, std::string_view help, Availability a, CommandHandler h,
                    bool changes, bool edits) {
      c.push_back({std::nullopt, id, id, {}, help, a, h, changes, edits});
    };
    add("test.move", "{ids?, dx?}", require_selection, move_targets, true, true);
    add("test.nudge", "{dx?} — guides and rids do not count", require_selection, move_targets, true, true);
    add("transform.move", "{dx, ids?}", require_selection, move_targets, true, true);
    add("transform.rotate", "{angle, ids?}", require_selection, move_targets, true, true);
    add("test.select", "{ids}", require_document, select_args, true, false);
    add("test.fail", "{}", require_document, fail_invalid, true, true);
    add("test.docError", "{}", require_document, fail_doc_error, true, true);
    add("test.edit", "{}", always_available, touch_document, true, true);
    add("test.noop", "{}", require_document, do_nothing, true, true);
    add("test.query", "{}", always_available, do_nothing, false, false);
    add("test.panic", "{}", require_document, panic_midway, true, true);
    add("test.dropLayers", "{}", require_document, drop_layers, true, true);
    return c;
  }();
  return commands;
}

std::string run_error(Engine& engine, std::string_view id, json::Value args = json::Value()) {
  auto r = run_command(engine, id, std::move(args));
  return r ? "ok" : fmt_command_error(r.error());
}

TEST(Runner, TheSixErrorsWordForWord) {
  Engine engine = test::engine_with(test_commands());
  Engine empty = engine_new();
  empty.commands = test_commands();
  EXPECT_EQ(run_error(engine, "nope.x"), "unknown command `nope.x`");
  EXPECT_EQ(run_error(engine, "test.move", obj({{"ids", json::Array{json::Value(999)}}})),
            "command `test.move` is not available right now: no object with id 999");
  EXPECT_EQ(run_error(engine, "test.fail"), "invalid parameters for `test.fail`: bad");
  EXPECT_EQ(run_error(empty, "test.edit"), "no active document");
  EXPECT_EQ(run_error(engine, "test.docError"), "no such item 7");
  EXPECT_EQ(run_error(engine, "test.panic"),
            "internal error in `test.panic` (the document was kept as it was): boom");
  EXPECT_EQ(run_error(empty, "test.move"),
            "command `test.move` is not available right now: no document open");
}

TEST(Runner, ExplicitIdsStandInForAnEmptySelectionOnlyWhenTheHelpSaysIds) {
  Document doc = test::sample_document();
  const std::vector<Id> ids = test::item_ids(doc);
  Engine engine = test::engine_with(test_commands(), std::move(doc));
  const auto ids_arg = [](std::vector<Id> list) {
    json::Array a;
    for (Id id : list) a.push_back(json::Value(id));
    return obj({{"ids", json::Value(std::move(a))}});
  };
  EXPECT_EQ(run_error(engine, "test.move", ids_arg({ids[2]})), "ok");
  EXPECT_EQ(run_error(engine, "test.move", obj({{"id", json::Value(ids[1])}})), "ok");
  EXPECT_EQ(run_error(engine, "test.move", ids_arg({ids[0], 999})),
            "command `test.move` is not available right now: no object with id 999");
  EXPECT_EQ(run_error(engine, "test.move", ids_arg({})),
            "command `test.move` is not available right now: nothing selected");
  EXPECT_EQ(run_error(engine, "test.nudge", ids_arg({ids[0]})),
            "command `test.nudge` is not available right now: nothing selected");
  EXPECT_EQ(engine.active_slot()->undo.size(), 2u);
}

struct CapturingLogger : log::Logger {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> records;
  void record(log::Level level, std::string_view target, std::string_view message) override {
    if (level != log::Level::Error) return;
    std::lock_guard lock(mutex);
    records.emplace_back(std::string(target), std::string(message));
  }
  std::vector<std::string> lines(std::string_view target) {
    std::vector<std::string> out;
    for (const auto& [t, m] : records)
      if (t == target) out.push_back(m);
    return out;
  }
};

TEST(Runner, APanicRestoresDocumentAndSelectionAndWritesRecoveryFiles) {
  CapturingLogger logger;
  log::set_logger(&logger);
  Engine engine = test::engine_with(test_commands());
  engine_new();  // a second engine does not chain the hook twice
  DocSlot& slot = *engine.active_slot();
  slot.selection.items = test::item_ids(*slot.document);
  ASSERT_EQ(run_error(engine, "test.move"), "ok");  // unsaved now
  const Shared<Document> before = slot.document;
  const Selection selection = slot.selection;
  const std::uint64_t revision = slot.revision;
  const auto folder = platform::temp_dir() / path_from_utf8(cat("pm-h18-recovery-", slot.uid));
  std::filesystem::remove_all(folder);
  engine.recovery_dir = folder;

  EXPECT_EQ(run_error(engine, "test.panic"),
            "internal error in `test.panic` (the document was kept as it was): boom");
  EXPECT_TRUE(same(slot.document, before));
  EXPECT_EQ(slot.selection, selection);
  EXPECT_FALSE(slot.gesture);
  EXPECT_EQ(slot.revision, revision + 2);  // the aborted edit raised it once
  EXPECT_EQ(slot.undo.size(), 1u);
  EXPECT_EQ(engine.journal.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(folder / cat(slot.uid, ".pressmere")));
  EXPECT_TRUE(std::filesystem::exists(folder / cat(slot.uid, ".json")));

  const auto guard_lines = logger.lines("pressmere_engine::guard");
  ASSERT_EQ(guard_lines.size(), 2u);
  EXPECT_TRUE(guard_lines[0].starts_with("panic at ")) << guard_lines[0];
  EXPECT_TRUE(guard_lines[0].ends_with(": boom")) << guard_lines[0];
  EXPECT_EQ(guard_lines[1], "command `test.panic` panicked: boom");

  // A payload that is no text.
  EXPECT_EQ(run_error(engine, "test.panic", obj({{"int", json::Value(true)}})),
            "internal error in `test.panic` (the document was kept as it was): unknown panic");
  EXPECT_EQ(logger.lines("pressmere_engine::guard").back(), "command `test.panic` panicked: unknown panic");
  log::set_logger(nullptr);
  std::filesystem::remove_all(folder);
}

TEST(Runner, UndoStepsAndJournalFollowTheFlags) {
  Engine engine = test::engine_with(test_commands());
  DocSlot& slot = *engine.active_slot();
  const Shared<Document> start = slot.document;

  EXPECT_EQ(run_error(engine, "test.query"), "ok");  // a query: nothing recorded
  EXPECT_EQ(run_error(engine, "test.fail"), "invalid parameters for `test.fail`: bad");
  EXPECT_EQ(run_error(engine, "test.noop"), "ok");  // same document: no undo step
  EXPECT_TRUE(engine.journal.size() == 1 && engine.journal[0].id == "test.noop");
  EXPECT_TRUE(slot.undo.empty());

  EXPECT_EQ(run_error(engine, "test.edit", obj({{"k", json::Value(1)}})), "ok");
  ASSERT_EQ(slot.undo.size(), 1u);
  EXPECT_EQ(slot.undo[0].label, "test.edit");
  EXPECT_TRUE(same(slot.undo[0].document, start));
  EXPECT_EQ(engine.journal.back(), (JournalEntry{"test.edit", obj({{"k", json::Value(1)}})}));

  slot.gesture = Gesture{};  // a gesture makes its own step
  EXPECT_EQ(run_error(engine, "test.edit"), "ok");
  EXPECT_EQ(slot.undo.size(), 1u);
}

TEST(Runner, ADataMergePreviewEndsBeforeAnythingThatChangesState) {
  Engine engine = test::engine_with(test_commands());
  DocSlot& slot = *engine.active_slot();
  const Shared<Document> unfilled = slot.document;
  auto start_preview = [&] {
    slot.kept = unfilled;
    slot.document = share(Document{});
    slot.preview_record = 1;
  };
  start_preview();
  EXPECT_EQ(run_error(engine, "nope.x"), "unknown command `nope.x`");
  EXPECT_EQ(run_error(engine, "test.query"), "ok");
  EXPECT_TRUE(slot.kept);
  EXPECT_EQ(run_error(engine, "test.fail"), "invalid parameters for `test.fail`: bad");
  EXPECT_FALSE(slot.kept);
  EXPECT_TRUE(same(slot.document, unfilled));
}

TEST(Runner, TheActiveLayerFollowsTheDocumentsLayers) {
  Engine engine = test::engine_with(test_commands());
  EXPECT_EQ(run_error(engine, "test.dropLayers"), "ok");
  EXPECT_EQ(engine.active_slot()->active_layer, 77u);
}

TEST(Runner, TransformMemoryKeepsTheSequenceForTheSameItems) {
  Document doc = test::sample_document();
  const std::vector<Id> ids = test::item_ids(doc);
  Engine engine = test::engine_with(test_commands(), std::move(doc));
  auto select = [&](std::vector<Id> list) {
    json::Array a;
    for (Id id : list) a.push_back(json::Value(id));
    ASSERT_EQ(run_error(engine, "test.select", obj({{"ids", json::Value(std::move(a))}})), "ok");
  };
  select({ids[0]});
  EXPECT_EQ(run_error(engine, "transform.move", obj({{"dx", json::Value(3)}, {"id", json::Value(ids[0])}})),
            "ok");
  EXPECT_EQ(run_error(engine, "transform.move", obj({{"dx", json::Value(4)}})), "ok");
  const TransformMemory& memory = engine.transform_memory;
  ASSERT_EQ(memory.sequence.size(), 2u);
  EXPECT_EQ(memory.sequence[0], (JournalEntry{"transform.move", obj({{"dx", json::Value(3)}})}));
  EXPECT_EQ(memory.items, std::vector<Id>{ids[0]});
  EXPECT_FALSE(memory.coalesce);

  select({ids[1], ids[2]});
  EXPECT_EQ(run_error(engine, "transform.rotate", obj({{"angle", json::Value(90)}})), "ok");
  ASSERT_EQ(memory.sequence.size(), 1u);
  EXPECT_EQ(memory.sequence[0].id, "transform.rotate");
  EXPECT_EQ(memory.items, (std::vector<Id>{ids[1], ids[2]}));
}

}  // namespace
}  // namespace pm
