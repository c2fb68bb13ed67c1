#include "engine/cmd/text/story.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_items.h"
#include "doc/story_marks.h"
#include "doc/text/mark_places.h"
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

// Gives each table mark of the new text the table of the old mark it stands
// for, in the paragraph that now holds it, from the old text's paragraphs
// and tables. A mark that is no table's anchor in the old text (a second one
// in its paragraph) brings none.
void keep_tables(Story& story, std::string_view was, const SharedValues<ParaFormat>& old_paras,
                 const std::map<Id, Shared<Table>>& old_tables, const MarkPlaces& middle) {
  if (old_tables.empty()) return;
  const std::string anchor = marker_text(kMarkTable);
  // The paragraph of each table mark, in text order.
  const auto mark_paras = [&](std::string_view text) {
    std::vector<std::size_t> out;
    std::size_t para = 0, counted = 0;
    for (std::size_t at = text.find(anchor); at != std::string_view::npos; at = text.find(anchor, at + 1)) {
      para += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                                  text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
      counted = at;
      out.push_back(para);
    }
    return out;
  };
  std::vector<std::optional<Id>> table_of;
  std::vector<Id> seen;
  const std::vector<std::size_t> then = mark_paras(was);
  for (std::size_t para : then) {
    const std::optional<Id> id = para < old_paras.size() ? old_paras[para].table : std::nullopt;
    const bool anchors =
        id && old_tables.contains(*id) && std::find(seen.begin(), seen.end(), *id) == seen.end();
    if (anchors) seen.push_back(*id);
    table_of.push_back(anchors ? id : std::nullopt);
  }
  const std::vector<std::optional<std::size_t>> from = kept_marks(was, story.text, middle, kMarkTable);
  const std::vector<std::size_t> now = mark_paras(story.text);
  for (std::size_t j = 0; j < now.size() && j < from.size(); ++j) {
    if (!from[j] || *from[j] >= table_of.size() || !table_of[*from[j]] || now[j] >= story.paras.size())
      continue;
    const Id id = *table_of[*from[j]];
    if (story.paras[now[j]].table) continue;
    story.paras.set(now[j], old_paras[then[*from[j]]]);
    story.tables.insert_or_assign(id, old_tables.at(id));
  }
  story_fix_table_paragraphs(story);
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
  old.paras = story.paras;
  old.tables = story.tables;
  story_replace_text(story, s, e, text);
  if (story.text != now) return false;
  const MarkPlaces middle = place_marks_in_range(was, now, ends);
  keep_tables(story, was, old.paras, old.tables, middle);
  for_each_record_list([&](auto list, char32_t kind) {
    const std::vector<std::optional<std::size_t>> from = kept_marks(was, now, middle, kind);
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

void add_warning(json::Value& answer, std::string warning) {
  if (answer.is_null()) answer = Value(json::Object{});
  json::Value& list = answer.as_object()["warnings"];
  if (!list.is_array()) list = json::Array{};
  list.as_array().push_back(Value(std::move(warning)));
}

void say_records_by_order(json::Value& answer) { add_warning(answer, std::string(kRecordsByOrder)); }

// The tables of the story before an edit that it no longer holds.
std::size_t tables_gone(const std::map<Id, Shared<Table>>& before, const Story& story) {
  return static_cast<std::size_t>(std::count_if(
      before.begin(), before.end(), [&](const auto& entry) { return !story.tables.contains(entry.first); }));
}

void say_tables_gone(json::Value& answer, std::size_t gone) {
  if (gone > 0) add_warning(answer, cat(gone, " table(s) were removed with the text that held them"));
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
  const SharedValues<ParaFormat> old_paras = std::move(story->paras);
  const std::map<Id, Shared<Table>> old_tables = std::move(story->tables);
  story->text = std::string(text);
  story->paras = SharedValues<ParaFormat>();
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
  const MarkPlaces middle = place_marks(was, story->text, ends);
  for_each_record_list([&](auto list, char32_t kind) {
    keep_entries(*story, (*story).*list, kind, kept_marks(was, story->text, middle, kind));
  });
  if (records_by_order) *records_by_order = middle.by_order;
  keep_tables(*story, was, old_paras, old_tables, middle);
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
    const std::map<Id, Shared<Table>> tables = was ? was->tables : std::map<Id, Shared<Table>>();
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
    say_tables_gone(answer, tables_gone(tables, story));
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
    const std::map<Id, Shared<Table>> tables = story->tables;
    const bool by_order = replace_keeping_records(*story, s, e, text);
    const std::size_t replaced =
        replace_marks_without_records(*story, before, s, s + text.size(), doc.textVariables.size());
    clamp_selection(sel, *story);
    json::Object out;
    out.insert_or_assign("length", Value(static_cast<std::uint64_t>(story->text.size())));
    Value answer(std::move(out));
    add_reserved_marks_warning(answer, replaced);
    if (by_order) say_records_by_order(answer);
    say_tables_gone(answer, tables_gone(tables, *story));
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
