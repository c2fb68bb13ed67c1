#include "engine/cmd/text/story.h"

#include <algorithm>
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
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

std::string string_arg(const Value& args, std::string_view key) {
  return std::string(json_get_str(args, key).value_or(""));
}

// Keeps a text selection in the story on its new text.
void clamp_selection(Selection& sel, const Story& story) {
  if (!sel.text || sel.text->nested() || sel.text->ref.story != story.id) return;
  sel.text->anchor = story_round_offset(story, sel.text->anchor);
  sel.text->focus = story_round_offset(story, sel.text->focus);
}

// The bytes the old and the new text share at their start and at their end,
// each ending on a character boundary and not overlapping.
std::pair<std::size_t, std::size_t> shared_ends(std::string_view was, std::string_view now) {
  const auto continues = [](char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; };
  const std::size_t n = std::min(was.size(), now.size());
  std::size_t prefix = 0;
  while (prefix < n && was[prefix] == now[prefix]) ++prefix;
  while (prefix > 0 &&
         ((prefix < was.size() && continues(was[prefix])) || (prefix < now.size() && continues(now[prefix]))))
    --prefix;
  std::size_t suffix = 0;
  while (suffix < n - prefix && was[was.size() - 1 - suffix] == now[now.size() - 1 - suffix]) ++suffix;
  while (suffix > 0 && continues(was[was.size() - suffix])) --suffix;
  return {prefix, suffix};
}

// For each marker of the kind in the new text, the old marker it stands for
// (its ordinal), or none for a new one: the text both share at the start and
// at the end keeps its markers, and in the changed middle the first markers
// keep those the old middle held, in order. A marker removed takes its own
// entry with it, not the last one's.
std::vector<std::optional<std::size_t>> kept_markers(std::string_view was, std::string_view now,
                                                     std::pair<std::size_t, std::size_t> ends,
                                                     char32_t kind) {
  const auto [prefix, suffix] = ends;
  const std::size_t before = count_char(was.substr(0, prefix), kind);
  const std::size_t was_middle = count_char(was.substr(prefix, was.size() - suffix - prefix), kind);
  const std::size_t now_middle = count_char(now.substr(prefix, now.size() - suffix - prefix), kind);
  const std::size_t after = count_char(now.substr(now.size() - suffix), kind);
  std::vector<std::optional<std::size_t>> out;
  out.reserve(before + now_middle + after);
  for (std::size_t j = 0; j < before; ++j) out.emplace_back(j);
  for (std::size_t t = 0; t < now_middle; ++t)
    out.push_back(t < was_middle ? std::optional<std::size_t>(before + t) : std::nullopt);
  for (std::size_t s = 0; s < after; ++s) out.emplace_back(before + was_middle + s);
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

DocResult<void> story_set_text(Document& doc, Id id, std::string_view text) {
  Story* story = story_by_id_mut(doc, id);
  if (!story) return Err(DocError::no_such_story(id));
  ParaFormat para = story->paras.empty() ? para_format_default() : story->paras.front();
  para.table.reset();
  CharFormat chars = story->chars.empty() ? char_format_default() : story->chars.front().format;
  const std::string was = std::move(story->text);
  story->text = std::string(text);
  story->paras.assign(count_lf(story->text, story->text.size()) + 1, para);
  story->chars.assign(1, CharRun{story->text.size(), std::move(chars)});
  story->tables.clear();
  // Each mark the new text keeps keeps its entry (a footnote's text, an
  // endnote, which the document lists apart from its story, an anchor that
  // cross-references point at); a marker typed into the new text gets a
  // fresh entry of its own.
  const auto ends = shared_ends(was, story->text);
  const auto keep = [&](auto& list, char32_t kind) {
    keep_entries(*story, list, kind, kept_markers(was, story->text, ends, kind));
  };
  keep(story->notes, kMarkFootnote);
  keep(story->endnotes, kMarkEndnote);
  keep(story->anchors, kMarkAnchor);
  keep(story->xrefs, kMarkXref);
  keep(story->indexRefs, kMarkIndex);
  keep(story->objects, kMarkObject);
  keep(story->editorial, kMarkEditorial);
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
    if (auto done = story_set_text(doc, *id, text); !done)
      return Err(command_error_from_doc_error(done.error()));
    clamp_selection(sel, *story_by_id(doc, *id));
    return Value();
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
    story_replace_text(*story, s, e, text);
    clamp_selection(sel, *story);
    json::Object out;
    out.insert_or_assign("length", Value(static_cast<std::uint64_t>(story->text.size())));
    return Value(std::move(out));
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
