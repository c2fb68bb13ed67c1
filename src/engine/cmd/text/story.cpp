#include "engine/cmd/text/story.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/mapping.h"
#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_items.h"
#include "doc/story_marks.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_diff.h"
#include "engine/args.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

// The markers that stand for records of the story, one entry per marker.
constexpr std::array<char32_t, 7> kRecordMarks{kMarkFootnote, kMarkEndnote, kMarkAnchor,   kMarkXref,
                                               kMarkIndex,    kMarkObject,  kMarkEditorial};

// Calls fn(&Story::list, kind) for each record list of a story.
template <class Fn>
void for_each_record_list(Fn&& fn) {
  fn(&Story::notes, kMarkFootnote);
  fn(&Story::endnotes, kMarkEndnote);
  fn(&Story::anchors, kMarkAnchor);
  fn(&Story::xrefs, kMarkXref);
  fn(&Story::indexRefs, kMarkIndex);
  fn(&Story::objects, kMarkObject);
  fn(&Story::editorial, kMarkEditorial);
}

std::string string_arg(const Value& args, std::string_view key) {
  return std::string(json_get_str(args, key).value_or(""));
}

// Keeps a text selection in the story on its new text.
void clamp_selection(Selection& sel, const Story& story) {
  if (!sel.text || sel.text->nested() || sel.text->ref.story != story.id) return;
  sel.text->anchor = story_round_offset(story, sel.text->anchor);
  sel.text->focus = story_round_offset(story, sel.text->focus);
}

// The changed middles of the old and the new text, as characters, and the
// characters the two share in order (none when too far apart to tell).
struct ChangedMiddle {
  std::vector<char32_t> was, now;
  // Where each kind's marks stand in the two middles, by kind (its place in
  // kRecordMarks), and the shared characters that are such marks.
  std::array<std::vector<std::size_t>, kRecordMarks.size()> old_at, new_at;
  std::vector<std::pair<std::size_t, std::size_t>> common_marks;
  // Both middles hold marks with records and the diff gave up: the marks
  // take the records in order, which may not be their own.
  bool by_order = false;
};

// The place of a record mark's kind in kRecordMarks, or none.
std::optional<std::size_t> record_kind(char32_t c) {
  if (c < 0xE000 || c > 0xE1FF) return std::nullopt;
  const auto at = std::find(kRecordMarks.begin(), kRecordMarks.end(), c);
  if (at == kRecordMarks.end()) return std::nullopt;
  return std::size_t(at - kRecordMarks.begin());
}

ChangedMiddle changed_middle(std::string_view was, std::string_view now,
                             std::pair<std::size_t, std::size_t> ends) {
  const auto [prefix, suffix] = ends;
  ChangedMiddle out;
  out.was = code_points(was.substr(prefix, was.size() - suffix - prefix));
  out.now = code_points(now.substr(prefix, now.size() - suffix - prefix));
  const auto find_marks = [](const std::vector<char32_t>& text, auto& at) {
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (const std::optional<std::size_t> kind = record_kind(text[i])) at[*kind].push_back(i), any = true;
    return any;
  };
  const bool old_marks = find_marks(out.was, out.old_at);
  const bool new_marks = find_marks(out.now, out.new_at);
  if (old_marks && new_marks) {
    const auto common = common_characters(out.was, out.now);
    out.by_order = !common;
    if (common)
      for (const auto& [i, j] : *common)
        if (record_kind(out.was[i])) out.common_marks.emplace_back(i, j);
  }
  return out;
}

// For each marker of the kind in the new text, the old marker it stands for
// (its ordinal), or none for a new one: the text both share at the start and
// at the end keeps its markers; in the changed middle a marker the two texts
// share in their common characters keeps its own, and the others (moved, or
// the texts too far apart to tell) take those left, in order. A marker
// removed takes its own entry with it, not the last one's.
std::vector<std::optional<std::size_t>> kept_markers(std::string_view was, std::string_view now,
                                                     std::pair<std::size_t, std::size_t> ends,
                                                     const ChangedMiddle& middle, char32_t kind) {
  const auto [prefix, suffix] = ends;
  const std::size_t k = *record_kind(kind);
  const std::vector<std::size_t>& old_at = middle.old_at[k];
  const std::vector<std::size_t>& new_at = middle.new_at[k];
  const auto ordinal = [](const std::vector<std::size_t>& at, std::size_t i) {
    return std::size_t(std::lower_bound(at.begin(), at.end(), i) - at.begin());
  };
  std::vector<std::optional<std::size_t>> from(new_at.size());
  std::vector<bool> taken(old_at.size(), false);
  for (const auto& [i, j] : middle.common_marks)
    if (middle.was[i] == kind) {
      from[ordinal(new_at, j)] = ordinal(old_at, i);
      taken[ordinal(old_at, i)] = true;
    }
  std::size_t next = 0;
  for (std::optional<std::size_t>& k : from) {
    if (k) continue;
    while (next < taken.size() && taken[next]) ++next;
    if (next < taken.size()) taken[next] = true, k = next;
  }
  const std::size_t before = count_char(was.substr(0, prefix), kind);
  const std::size_t after = count_char(now.substr(now.size() - suffix), kind);
  std::vector<std::optional<std::size_t>> out;
  out.reserve(before + from.size() + after);
  for (std::size_t j = 0; j < before; ++j) out.emplace_back(j);
  for (const std::optional<std::size_t>& k : from)
    out.push_back(k ? std::optional<std::size_t>(before + *k) : std::nullopt);
  for (std::size_t s = 0; s < after; ++s) out.emplace_back(before + old_at.size() + s);
  return out;
}

// Gives the list of the kind one entry per marker of the new text: the old
// entries the markers stand for, and fresh ones for new markers.
template <class T>
void keep_entries(Story& story, std::vector<Shared<T>>& list, char32_t kind,
                  const std::vector<std::optional<std::size_t>>& from) {
  std::vector<Shared<T>> old = std::move(list);
  list.clear();
  for (const std::optional<std::size_t>& k : from)
    if (k && *k < old.size()) list.push_back(old[*k]);
  for (std::size_t j = 0; j < from.size(); ++j)
    if (!from[j] || *from[j] >= old.size()) story_insert_fresh_marks(story, kind, j, 1);
}

bool holds_record_marks(std::string_view text) {
  return std::any_of(kRecordMarks.begin(), kRecordMarks.end(),
                     [&](char32_t kind) { return text.find(marker_text(kind)) != std::string_view::npos; });
}

// story_replace_text, where a mark the new text carries again (moved within
// the range, say) keeps its entry, as with the whole text.
bool replace_keeping_records(Story& story, std::size_t s, std::size_t e, std::string_view text) {
  if (!holds_record_marks(text) || !holds_record_marks(std::string_view(story.text).substr(s, e - s))) {
    story_replace_text(story, s, e, text);
    return false;
  }
  const std::string was = story.text;
  const std::pair<std::size_t, std::size_t> ends{s, was.size() - e};
  std::string now = was.substr(0, s);
  now.append(text).append(was, e);
  Story old;
  for_each_record_list([&](auto list, char32_t) { old.*list = story.*list; });
  story_replace_text(story, s, e, text);
  if (story.text != now) return false;
  const ChangedMiddle middle = changed_middle(was, now, ends);
  for_each_record_list([&](auto list, char32_t kind) {
    const std::vector<std::optional<std::size_t>> from = kept_markers(was, now, ends, middle, kind);
    auto& entries = story.*list;
    const auto& old_entries = old.*list;
    if (entries.size() != from.size()) return;
    for (std::size_t j = 0; j < from.size(); ++j)
      if (from[j] && *from[j] < old_entries.size()) entries[j] = old_entries[*from[j]];
  });
  return middle.by_order;
}

// What the answer says when the marks of a changed text took their records
// in order.
constexpr std::string_view kRecordsByOrder =
    "the old and the new text are too far apart to tell their marks apart: the notes, anchors and "
    "markers in the changed text keep their records in order, which may not be their own";

void say_records_by_order(json::Value& answer) {
  if (answer.is_null()) answer = Value(json::Object{});
  json::Value& list = answer.as_object()["warnings"];
  if (!list.is_array()) list = json::Array{};
  list.as_array().push_back(Value(std::string(kRecordsByOrder)));
}

}  // namespace

json::Value story_info_json(const Document& doc, Id id) {
  Shared<Story> story = story_by_id(doc, id);
  if (!story) return Value();
  json::Object o;
  o.insert_or_assign("id", Value(story->id));
  o.insert_or_assign("length", Value(static_cast<std::uint64_t>(story->text.size())));
  o.insert_or_assign("direction", json::to_value(story->direction));
  o.insert_or_assign("paragraphs", Value(static_cast<std::uint64_t>(story->paras.size())));
  json::Array frames;
  for (Id frame : story->frames) frames.push_back(Value(frame));
  o.insert_or_assign("frames", Value(std::move(frames)));
  o.insert_or_assign("vertical", Value(story->vertical));
  o.insert_or_assign("text", Value(story->text));
  return Value(std::move(o));
}

DocResult<void> story_set_text(Document& doc, Id id, std::string_view text, bool* records_by_order) {
  Story* story = story_by_id_mut(doc, id);
  if (!story) return Err(DocError::no_such_story(id));
  ParaFormat para = story->paras.empty() ? para_format_default() : story->paras.front();
  para.table.reset();
  CharFormat chars = story->chars.empty() ? char_format_default() : story->chars.front().format;
  const std::string was = std::move(story->text);
  const std::vector<CharRun> old_runs = story->chars.vec();
  story->text = std::string(text);
  story->paras.assign(count_lf(story->text, story->text.size()) + 1, para);
  story->tables.clear();
  const auto ends = shared_ends(was, story->text);
  // All the text in the first run's format; the text both share at the
  // start and at the end keeps its tracked changes (a deletion stays marked
  // deleted), the new middle is no change of its own.
  chars.over.change.reset();
  std::vector<CharRun> runs;
  const auto keep_changes = [&](std::size_t from, std::size_t to) {
    std::size_t pos = 0;
    for (const CharRun& run : old_runs) {
      const std::size_t lo = std::max(pos, from), hi = std::min<std::size_t>(pos + run.len, to);
      pos += run.len;
      if (lo >= hi) continue;
      CharFormat format = chars;
      format.over.change = run.format.over.change;
      runs.push_back(CharRun{hi - lo, std::move(format)});
    }
  };
  keep_changes(0, ends.first);
  runs.push_back(CharRun{story->text.size() - ends.first - ends.second, chars});
  keep_changes(was.size() - ends.second, was.size());
  story->chars = CowVector<CharRun>(std::move(runs));
  story_merge_runs(*story);
  // Each mark the new text keeps keeps its entry (a footnote's text, an
  // endnote, which the document lists apart from its story, an anchor that
  // cross-references point at), a mark moved past another of its kind its
  // own; a marker typed into the new text gets a fresh entry of its own.
  const ChangedMiddle middle = changed_middle(was, story->text, ends);
  for_each_record_list([&](auto list, char32_t kind) {
    keep_entries(*story, (*story).*list, kind, kept_markers(was, story->text, ends, middle, kind));
  });
  if (records_by_order) *records_by_order = middle.by_order;
  story_fix_table_paragraphs(*story);
  story->rev += 1;
  return {};
}

CommandResult handle_story_set_direction(Engine& engine, json::Value args) {
  if (!engine.active_slot()) return Err(CommandError::no_active_document());
  const std::optional<Id> id = story_or_frame_target(engine, args);
  if (!id) return Err(invalid_params_error("story.setDirection", "no story"));
  const Value* given = json_object_get(args, "direction");
  if (!given) return Err(invalid_params_error("story.setDirection", "missing direction"));
  Result<TextDirection> direction = json::read<TextDirection>(*given);
  if (!direction) return Err(invalid_params_error("story.setDirection", direction.error().message));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Story* story = story_by_id_mut(doc, *id);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(*id)));
    story->direction = *direction;
    story->rev += 1;
    return Value();
  });
}

CommandResult handle_story_set_text(Engine& engine, json::Value args) {
  const std::optional<Id> id = arg_u64(args, "story");
  if (!id) return Err(invalid_params_error("story.setText", "missing story"));
  const std::string text = string_arg(args, "text");
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    const Story* was = story_by_id(doc, *id).get();
    const std::vector<const void*> before = was ? story_record_entries(*was) : std::vector<const void*>();
    bool by_order = false;
    if (auto done = story_set_text(doc, *id, text, &by_order); !done)
      return Err(command_error_from_doc_error(done.error()));
    // A mark the text brings with no record of the story behind it is
    // outside text: the program makes notes, anchors and tables by their
    // own commands.
    Story& story = *story_by_id_mut(doc, *id);
    const std::size_t replaced =
        replace_marks_without_records(story, before, 0, story.text.size(), doc.textVariables.size());
    clamp_selection(sel, story);
    Value answer;
    add_reserved_marks_warning(answer, replaced);
    if (by_order) say_records_by_order(answer);
    return answer;
  });
}

CommandResult handle_story_replace_range(Engine& engine, json::Value args) {
  const std::optional<Id> id = arg_u64(args, "story");
  if (!id) return Err(invalid_params_error("story.replaceRange", "missing story"));
  const std::uint64_t start = arg_u64(args, "start").value_or(0);
  const std::uint64_t end = arg_u64(args, "end").value_or(start);
  const std::string text = string_arg(args, "text");
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    Story* story = story_by_id_mut(doc, *id);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(*id)));
    const std::size_t s = std::min<std::uint64_t>(start, story->text.size());
    const std::size_t e = std::max<std::size_t>(s, std::min<std::uint64_t>(end, story->text.size()));
    const std::vector<const void*> before = story_record_entries(*story);
    const bool by_order = replace_keeping_records(*story, s, e, text);
    const std::size_t replaced =
        replace_marks_without_records(*story, before, s, s + text.size(), doc.textVariables.size());
    clamp_selection(sel, *story);
    json::Object out;
    out.insert_or_assign("length", Value(static_cast<std::uint64_t>(story->text.size())));
    Value answer(std::move(out));
    add_reserved_marks_warning(answer, replaced);
    if (by_order) say_records_by_order(answer);
    return answer;
  });
}

CommandResult handle_story_get(Engine& engine, json::Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::optional<Id> id = story_or_frame_target(engine, args);
  if (!id) return Err(invalid_params_error("story.get", "no story"));
  Shared<ComposedStory> composed = compose_story_cached(*engine.cache, *slot->document, *id);
  Value info = story_info_json(*slot->document, *id);
  if (!info.is_object()) info = Value(json::Object{});
  std::uint64_t lines = 0;
  for (const ComposedFrame& frame : composed->frames) lines += frame.lines.size();
  info.as_object().insert_or_assign("overset", composed->overset ? Value(*composed->overset) : Value());
  info.as_object().insert_or_assign("lines", Value(lines));
  return info;
}

}  // namespace pm
