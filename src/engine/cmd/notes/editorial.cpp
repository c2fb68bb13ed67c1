#include "engine/cmd/notes/editorial.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/note_ops.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/long_doc_pages.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kNotesMenu[] = {"Type", "Notes"};
constexpr std::size_t kEditorialMarkerBytes = 3;  // U+E010 in UTF-8

struct NoteTarget {
  Id story = 0;
  Id id = 0;
};

Result<NoteTarget, CommandError> note_target_args(const Value& args) {
  const auto story = arg_u64(args, "story");
  if (!story) return Err(invalid_params_error("note", "`story` required"));
  const auto id = arg_u64(args, "id");
  if (!id) return Err(invalid_params_error("note", "`id` required"));
  return NoteTarget{*story, *id};
}

}  // namespace

// --- Handlers, in table order ----------------------------------------------------------

CommandResult handle_note_new(Engine& engine, json::Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto& text_sel = slot->selection.text;
  if (!text_sel) return Err(invalid_params_error("note.new", "place the insertion point in text"));
  if (text_sel->nested()) return Err(invalid_params_error("note.new", "notes go in story text"));
  // The endnote story is rebuilt at the end of every edit: a note put in it
  // would vanish after a reported success.
  if (is_endnote_list(*slot->document, text_sel->ref.story))
    return Err(invalid_params_error("note.new", "the endnote frame lists the endnotes"));
  const std::string text(json_get_str(args, "text").value_or(""));
  const std::string author(json_get_str(args, "author").value_or(""));
  const std::size_t offset = text_sel->end();
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    const Id story_id = sel.text->ref.story;
    Story* story = story_by_id_mut(doc, story_id);
    if (!story) return Err(invalid_params_error("note.new", "no such story"));
    const std::size_t at = story_round_offset(*story, offset);
    story_insert_formatted_text(*story, at, marker_text(kMarkEditorial), story_format_at(*story, at));
    const std::size_t index = story_count_marker_before(*story, kMarkEditorial, at);
    if (index >= story->editorial.size())
      return Err(CommandError::internal("note.new", "the note list is out of step"));
    EditorialNote& note = make_mut(story->editorial[index]);
    note.text = text;
    note.author = author;
    sel.text->anchor = sel.text->focus = at + kEditorialMarkerBytes;
    json::Object out;
    out.insert_or_assign("id", Value(note.id));
    out.insert_or_assign("story", Value(story_id));
    return Value(std::move(out));
  });
}

CommandResult handle_note_edit(Engine& engine, json::Value args) {
  const NoteTarget target = PM_TRY(note_target_args(args));
  const auto text = json_get_str(args, "text");
  const auto author = json_get_str(args, "author");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Story* story = story_by_id_mut(doc, target.story);
    if (!story) return Err(invalid_params_error("note.edit", "no such story"));
    auto entry = std::find_if(story->editorial.begin(), story->editorial.end(),
                              [&](const Shared<EditorialNote>& n) { return n->id == target.id; });
    if (entry == story->editorial.end())
      return Err(invalid_params_error("note.edit", cat("no note ", target.id)));
    EditorialNote& note = make_mut(*entry);
    if (text) note.text = std::string(*text);
    if (author) note.author = std::string(*author);
    story->rev += 1;
    return Value();
  });
}

CommandResult handle_note_delete(Engine& engine, json::Value args) {
  const NoteTarget target = PM_TRY(note_target_args(args));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Story* story = story_by_id_mut(doc, target.story);
    if (!story) return Err(invalid_params_error("note.delete", "no such story"));
    const auto at =
        story_entry_marker_offset(*story, story->editorial, target.id, marker_text(kMarkEditorial));
    if (!at) return Err(invalid_params_error("note.delete", cat("no note ", target.id)));
    story_delete_range(*story, *at, *at + kEditorialMarkerBytes);
    return Value();
  });
}

CommandResult handle_note_convert_to_text(Engine& engine, json::Value args) {
  const NoteTarget target = PM_TRY(note_target_args(args));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Story* story = story_by_id_mut(doc, target.story);
    if (!story) return Err(invalid_params_error("note.convertToText", "no such story"));
    const auto at =
        story_entry_marker_offset(*story, story->editorial, target.id, marker_text(kMarkEditorial));
    if (!at) return Err(invalid_params_error("note.convertToText", cat("no note ", target.id)));
    std::string text;
    for (const auto& note : story->editorial)
      if (note->id == target.id) text = note->text;
    // A note kept from an older file may hold the characters of marks: in
    // the text they would stand for records nobody made.
    const std::size_t replaced = replace_reserved_marks(text);
    story_replace_text(*story, *at, *at + kEditorialMarkerBytes, text);
    Value answer;
    add_reserved_marks_warning(answer, replaced);
    return answer;
  });
}

CommandResult handle_note_list(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::string marker = marker_text(kMarkEditorial);
  json::Array list;
  for (const auto& [id, story] : slot->document->stories) {
    std::size_t i = 0;
    for (std::size_t at = story->text.find(marker); at != std::string::npos && i < story->editorial.size();
         at = story->text.find(marker, at + marker.size()), ++i) {
      const EditorialNote& note = *story->editorial[i];
      json::Object o;
      o.insert_or_assign("at", Value(static_cast<std::uint64_t>(at)));
      o.insert_or_assign("author", Value(note.author));
      o.insert_or_assign("id", Value(note.id));
      o.insert_or_assign("story", Value(id));
      o.insert_or_assign("text", Value(note.text));
      list.push_back(Value(std::move(o)));
    }
  }
  return Value(std::move(list));
}

std::vector<CommandSpec> register_note_commands() {
  return {
      {std::nullopt, "note.new", "New Note", kNotesMenu,
       "{text, author?} \u2014 at the insertion point \u2192 {story, id}", require_text_caret,
       handle_note_new, true, true},
      {std::nullopt,
       "note.edit",
       "Edit Note",
       {},
       "{story, id, text?, author?}",
       require_document,
       handle_note_edit,
       true,
       true},
      {std::nullopt, "note.delete", "Delete Note", kNotesMenu, "{story, id}", require_document,
       handle_note_delete, true, true},
      {std::nullopt, "note.convertToText", "Convert Note to Text", kNotesMenu,
       "{story, id} \u2014 the note's text replaces its anchor", require_document,
       handle_note_convert_to_text, true, true},
      {std::nullopt,
       "note.list",
       "Notes",
       {},
       "{} \u2192 [{story, id, at, author, text}] in story order",
       require_document,
       handle_note_list,
       false,
       false},
  };
}

}  // namespace pm
