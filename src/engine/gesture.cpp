#include "engine/gesture.h"

#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {

Result<void, CommandError> begin_gesture(Engine& engine, std::string_view label) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  slot->gesture = Gesture{clone_selection(slot->selection), std::string(label), std::nullopt, slot->document};
  return {};
}

Result<void, CommandError> gesture_step(Engine& engine, std::string_view id, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!slot->gesture) return Err(CommandError::msg("no interaction"));
  slot->document = slot->gesture->document;
  slot->selection = clone_selection(slot->gesture->selection);

  const std::size_t journalled = engine.journal.size();
  JournalEntry command{std::string(id), args};
  CommandResult result = run_command(engine, id, std::move(args));
  slot = engine.active_slot();
  if (slot && slot->gesture) slot->gesture->command = std::move(command);
  if (!result) return Err(std::move(result).error());
  // The gesture journals its last step when it ends; drop the entry this
  // run added, and only that (a query adds none).
  if (engine.journal.size() > journalled) engine.journal.pop_back();
  return {};
}

Result<void, CommandError> end_gesture(Engine& engine) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!slot->gesture) return {};
  Gesture gesture = std::move(*slot->gesture);
  slot->gesture.reset();
  if (!same(slot->document, gesture.document))
    push_history(*slot, HistoryEntry{std::move(gesture.selection), std::move(gesture.label),
                                     std::move(gesture.document)});
  if (gesture.command) engine.journal.push_back(std::move(*gesture.command));
  engine.transform_memory.coalesce = false;
  return {};
}

void cancel_gesture(Engine& engine) {
  DocSlot* slot = engine.active_slot();
  if (!slot || !slot->gesture) return;
  Gesture gesture = std::move(*slot->gesture);
  slot->gesture.reset();
  slot->document = std::move(gesture.document);
  slot->selection = std::move(gesture.selection);
  bump_revision(*slot);
  TransformMemory& memory = engine.transform_memory;
  if (memory.coalesce) {
    if (!memory.sequence.empty()) memory.sequence.pop_back();
    memory.coalesce = false;
  }
}

}  // namespace pm
