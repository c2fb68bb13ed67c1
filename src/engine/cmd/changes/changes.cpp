#include "engine/cmd/changes/changes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "doc/edit/doc_items.h"
#include "doc/text/story_edit.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kTrackChangesMenu[] = {"Type", "Track Changes"};

bool run_is_tracked_change(const CharRun& run) {
  return run.format.over.change == ChangeMark::Inserted || run.format.over.change == ChangeMark::Deleted;
}

// One tracked run: its byte range and its mark.
struct TrackedChangeRun {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  ChangeMark mark = ChangeMark::None;
};

std::vector<TrackedChangeRun> tracked_runs_of(const Story& story) {
  std::vector<TrackedChangeRun> out;
  std::uint64_t pos = 0;
  for (const CharRun& run : story.chars) {
    const std::uint64_t next = pos + run.len;
    if (run.len > 0 && run_is_tracked_change(run)) out.push_back({pos, next, *run.format.over.change});
    pos = next;
  }
  return out;
}

// Clears the change mark of every run wholly inside [start, end).
void clear_tracked_marks(Story& story, std::uint64_t start, std::uint64_t end) {
  story_split_run_at(story, start);
  story_split_run_at(story, end);
  std::uint64_t pos = 0;
  for (CharRun& run : story.chars.mut()) {
    const std::uint64_t next = pos + run.len;
    if (run.len > 0 && pos >= start && next <= end) run.format.over.change.reset();
    pos = next;
  }
  story_merge_runs(story);
  ++story.rev;
}

// A text selection in a story whose text got shorter stays inside it.
void clamp_selection_after_changes(const Document& doc, Selection& selection) {
  if (!selection.text) return;
  const Shared<Story> story = story_by_id(doc, selection.text->ref.story);
  if (!story) return;
  const std::size_t len = story->text.size();
  selection.text->anchor = std::min(selection.text->anchor, len);
  selection.text->focus = std::min(selection.text->focus, len);
}

CommandResult resolve_one_change(Engine& engine, std::string_view id, const Value& args, bool accept) {
  const auto story_id = arg_u64(args, "story");
  if (!story_id) return Err(invalid_params_error(id, "`story` required"));
  const auto start = arg_u64(args, "start");
  if (!start) return Err(invalid_params_error(id, "`start` required"));
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    auto it = doc.stories.find(*story_id);
    if (it == doc.stories.end()) return Err(invalid_params_error(id, "no such story"));
    std::optional<TrackedChangeRun> hit;
    for (const TrackedChangeRun& run : tracked_runs_of(*it->second))
      if (run.start <= *start && *start < run.end) {
        hit = run;
        break;
      }
    if (!hit) return Err(invalid_params_error(id, "no change there"));
    Story& story = story_make_mut(doc, it->second);
    const bool remove = accept ? hit->mark == ChangeMark::Deleted : hit->mark == ChangeMark::Inserted;
    if (remove)
      story_delete_range(story, hit->start, hit->end);
    else
      clear_tracked_marks(story, hit->start, hit->end);
    if (selection.text && selection.text->ref.story == *story_id)
      clamp_selection_after_changes(doc, selection);
    json::Object out;
    out.insert_or_assign("end", Value(hit->end));
    out.insert_or_assign("start", Value(hit->start));
    return Value(std::move(out));
  });
}

// Resolves every change of one story; the number of changes it held.
std::uint64_t resolve_story_changes(Document& doc, Shared<Story>& shared, bool accept) {
  const ChangeMark goes = accept ? ChangeMark::Deleted : ChangeMark::Inserted;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> removed;
  std::uint64_t kept = 0;
  for (const TrackedChangeRun& run : tracked_runs_of(*shared)) {
    if (run.mark == goes)
      removed.emplace_back(run.start, run.end);
    else
      ++kept;
  }
  const std::uint64_t count = removed.size() + kept;
  Story& story = story_make_mut(doc, shared);
  // All at once: one deletion per change rewrote the story once per change.
  story_delete_ranges(story, std::move(removed));
  for (CharRun& run : story.chars.mut()) run.format.over.change.reset();
  story_merge_runs(story);
  ++story.rev;
  return count;
}

CommandResult resolve_all_changes(Engine& engine, const Value& args, bool accept) {
  const auto story_id = arg_u64(args, "story");
  if (!engine.active_slot()) return Err(CommandError::no_active_document());
  // The changes of each story, so that a story the edit's check leaves out
  // (a live caption, whose text its picture makes) is not counted.
  const Shared<Document> was = engine.active_slot()->document;
  std::vector<std::pair<Id, std::uint64_t>> counted;
  CommandResult result =
      edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
        std::uint64_t count = 0;
        if (story_id) {
          if (auto it = doc.stories.find(*story_id); it != doc.stories.end())
            count += resolve_story_changes(doc, it->second, accept);
        } else {
          // Only the stories that hold a change are copied: an edit costs what
          // it changed, and the check after it judges each changed story alone.
          for (auto& [sid, story] : doc.stories)
            if (!tracked_runs_of(*story).empty()) {
              const std::uint64_t n = resolve_story_changes(doc, story, accept);
              counted.emplace_back(sid, n);
              count += n;
            }
        }
        clamp_selection_after_changes(doc, selection);
        return count_result("changes", count);
      });
  if (!result || !result->is_object()) return result;
  const Document& now = *engine.active_slot()->document;
  const std::uint64_t left_out = changes_left_out(*was, now, counted);
  if (const Value* count = result->find("changes"); left_out && count && count->kind() == json::Kind::U64)
    result->as_object().insert_or_assign("changes",
                                         Value(count->as_u64() - std::min(count->as_u64(), left_out)));
  return result;
}

}  // namespace

CommandResult handle_changes_track(Engine& engine, json::Value args) {
  const std::optional<bool> on = arg_bool(args, "on");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    doc.settings.trackChanges = on ? *on : !doc.settings.trackChanges;
    json::Object out;
    out.insert_or_assign("on", Value(doc.settings.trackChanges));
    return Value(std::move(out));
  });
}

CommandResult handle_changes_list(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  json::Array out;
  for (const auto& [id, story] : slot->document->stories) {
    for (const TrackedChangeRun& run : tracked_runs_of(*story)) {
      json::Object entry;
      entry.insert_or_assign("end", Value(run.end));
      entry.insert_or_assign("kind", Value(run.mark == ChangeMark::Inserted ? "inserted" : "deleted"));
      entry.insert_or_assign("start", Value(run.start));
      entry.insert_or_assign("story", Value(id));
      entry.insert_or_assign("text", Value(story->text.substr(run.start, run.end - run.start)));
      out.push_back(Value(std::move(entry)));
    }
  }
  return Value(std::move(out));
}

CommandResult handle_changes_accept(Engine& engine, json::Value args) {
  return resolve_one_change(engine, "changes.accept", args, true);
}

CommandResult handle_changes_reject(Engine& engine, json::Value args) {
  return resolve_one_change(engine, "changes.reject", args, false);
}

CommandResult handle_changes_accept_all(Engine& engine, json::Value args) {
  return resolve_all_changes(engine, args, true);
}

CommandResult handle_changes_reject_all(Engine& engine, json::Value args) {
  return resolve_all_changes(engine, args, false);
}

std::vector<CommandSpec> register_changes_commands() {
  return {
      {std::nullopt, "changes.track", "Track Changes", kTrackChangesMenu, "{on?: bool (default: toggle)}",
       require_document, handle_changes_track, true, true},
      {std::nullopt,
       "changes.list",
       "Changes",
       {},
       "{} \u2192 [{story, start, end, kind: inserted|deleted, text}]",
       require_document,
       handle_changes_list,
       false,
       false},
      {std::nullopt,
       "changes.accept",
       "Accept Change",
       {},
       "{story, start} \u2014 the change at that position",
       require_document,
       handle_changes_accept,
       true,
       true},
      {std::nullopt,
       "changes.reject",
       "Reject Change",
       {},
       "{story, start} \u2014 the change at that position",
       require_document,
       handle_changes_reject,
       true,
       true},
      {std::nullopt, "changes.acceptAll", "Accept All Changes", kTrackChangesMenu,
       "{story?} \u2014 deleted text goes, added text stays", require_document, handle_changes_accept_all,
       true, true},
      {std::nullopt, "changes.rejectAll", "Reject All Changes", kTrackChangesMenu,
       "{story?} \u2014 added text goes, deleted text comes back", require_document,
       handle_changes_reject_all, true, true},
  };
}

}  // namespace pm
