#include "engine/cmd/text/story.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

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
  story->text = std::string(text);
  story->paras.assign(count_lf(story->text, story->text.size()) + 1, para);
  story->chars.assign(1, CharRun{story->text.size(), std::move(chars)});
  story->tables.clear();
  story->notes.clear();
  story->anchors.clear();
  story->xrefs.clear();
  story->indexRefs.clear();
  story->objects.clear();
  story->editorial.clear();
  // Markers typed into the new text get fresh entries of their own.
  story_sync_footnotes(*story);
  story_sync_marks(*story);
  // The endnotes, which the document lists apart from their story, stay
  // with the references the new text keeps, in order; a reference past them
  // gets a fresh one.
  const std::size_t endnote_refs = count_char(story->text, kMarkEndnote);
  if (story->endnotes.size() > endnote_refs) story->endnotes.resize(endnote_refs);
  story_insert_endnote_entries(*story, story->endnotes.size(), endnote_refs - story->endnotes.size());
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
