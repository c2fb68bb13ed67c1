#include "engine/cmd/notes/footnotes.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/note_ops.h"
#include "doc/note_options.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/menus.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::size_t kFootnoteMarkerBytes = 3;  // U+E00A in UTF-8

bool in_footnote_text(const TextSelection& text) {
  return text.ref.part && text.ref.part->table == kTextRefFootnote;
}

// "story" and "id" count only as non-negative JSON integers.
struct FootnoteTarget {
  Id story = 0;
  Id id = 0;
};

Result<FootnoteTarget, CommandError> footnote_target(const Value& args, std::string_view command) {
  const auto story = arg_u64(args, "story");
  if (!story) return Err(invalid_params_error(command, "missing story"));
  const auto id = arg_u64(args, "id");
  if (!id) return Err(invalid_params_error(command, "missing id"));
  return FootnoteTarget{*story, *id};
}

// Only a JSON string counts; anything else is the empty text. A carriage
// return breaks the paragraph, as typed text's does.
std::string footnote_text_arg(const Value& args) { return arg_text(args, "text"); }

Value footnote_options_json(const FootnoteOptions& options) { return json::to_value(options); }

}  // namespace

Result<void> footnote_insert_available(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err("no document open");
  if (!slot->selection.text) return Err("no text insertion point");
  if (slot->selection.text->nested())
    return Err("footnotes can't be inserted in table cells or other footnotes");
  return {};
}

Result<void> footnote_reference_available(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err("no document open");
  if (!slot->selection.text) return Err("no text insertion point");
  if (!in_footnote_text(*slot->selection.text)) return Err("the insertion point is not in footnote text");
  return {};
}

// --- Handlers, in table order ----------------------------------------------------------

CommandResult handle_footnote_insert(Engine& engine, json::Value args) {
  std::string text = footnote_text_arg(args);
  const std::size_t replaced = replace_reserved_marks(text);
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    if (!sel.text) return Err(invalid_params_error("footnote.insert", "no insertion point"));
    // The endnote story is rebuilt at the end of every edit: a reference
    // put in it would vanish after a reported success.
    if (!sel.text->nested() && is_endnote_list(doc, sel.text->ref.story))
      return Err(invalid_params_error("footnote.insert", "the endnote frame lists the endnotes"));
    const Id id = sel.text->ref.story;
    Story* story = story_by_id_mut(doc, id);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(id)));
    const std::size_t start = std::min(sel.text->start(), story->text.size());
    const std::size_t end = std::min(sel.text->end(), story->text.size());
    story_delete_range(*story, start, end);
    ParaFormat format = para_format_default();
    format.style = doc.footnoteOptions.paraStyle;
    const Id note = story_insert_footnote(*story, start, text, format);
    sel.text->ref = text_ref_footnote(id, note);
    sel.text->anchor = sel.text->focus = text.size();
    json::Object out;
    out.insert_or_assign("id", Value(note));
    out.insert_or_assign("story", Value(id));
    Value answer(std::move(out));
    add_reserved_marks_warning(answer, replaced);
    return answer;
  });
}

void json_merge(json::Value& target, const json::Value& patch) {
  if (target.is_object() && patch.is_object()) {
    for (const auto& [key, value] : patch.as_object()) {
      json::Value& member = target[key];
      if (member.is_object() && value.is_object())
        json_merge(member, value);
      else
        member = value;
    }
    return;
  }
  target = patch;
}

CommandResult handle_footnote_options(Engine& engine, json::Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const FootnoteOptions current = slot->document->footnoteOptions;
  if (!args.is_object() || args.as_object().empty()) return footnote_options_json(current);
  Value merged = footnote_options_json(current);
  json_merge(merged, args);
  auto read = json::read<FootnoteOptions>(std::move(merged));
  if (!read) return Err(invalid_params_error("footnote.options", read.error().message));
  const FootnoteOptions options = std::move(*read);
  if (options == current) return footnote_options_json(options);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    doc.footnoteOptions = options;
    return footnote_options_json(options);
  });
}

CommandResult handle_footnote_list(Engine& engine, json::Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  const auto only = arg_u64(args, "story");
  json::Array list;
  for (const auto& [id, story] : doc.stories) {
    if (only && *only != id) continue;
    for (std::size_t i = 0; i < story->notes.size(); ++i) {
      const Footnote& note = *story->notes[i];
      json::Object o;
      const auto anchor = story_footnote_offset(*story, note.id);
      o.insert_or_assign("anchor", anchor ? Value(static_cast<std::uint64_t>(*anchor)) : Value());
      o.insert_or_assign("id", Value(note.id));
      o.insert_or_assign("index", Value(static_cast<std::uint64_t>(i)));
      o.insert_or_assign("story", Value(id));
      o.insert_or_assign("text", Value(note.text.text));
      list.push_back(Value(std::move(o)));
    }
  }
  return Value(std::move(list));
}

CommandResult handle_footnote_set_text(Engine& engine, json::Value args) {
  const FootnoteTarget target = PM_TRY(footnote_target(args, "footnote.setText"));
  std::string text = footnote_text_arg(args);
  const std::size_t replaced = replace_reserved_marks(text);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Story* story = story_by_id_mut(doc, target.story);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(target.story)));
    auto entry = std::find_if(story->notes.begin(), story->notes.end(),
                              [&](const Shared<Footnote>& n) { return n->id == target.id; });
    if (entry == story->notes.end())
      return Err(invalid_params_error("footnote.setText", cat("no footnote ", target.id)));
    story->rev += 1;
    Footnote& note = footnote_make_mut(*entry);
    story_replace_text(note.text, 0, note.text.text.size(), text);
    Value answer;
    add_reserved_marks_warning(answer, replaced);
    return answer;
  });
}

CommandResult handle_footnote_delete(Engine& engine, json::Value args) {
  const FootnoteTarget target = PM_TRY(footnote_target(args, "footnote.delete"));
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    Story* story = story_by_id_mut(doc, target.story);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(target.story)));
    const auto at = story_footnote_offset(*story, target.id);
    if (!at) return Err(invalid_params_error("footnote.delete", cat("no footnote ", target.id)));
    story_delete_range(*story, *at, *at + kFootnoteMarkerBytes);
    if (sel.text && sel.text->ref == text_ref_footnote(target.story, target.id)) {
      sel.text->ref = text_ref_story(target.story);
      sel.text->anchor = sel.text->focus = *at;
    }
    return Value();
  });
}

CommandResult handle_footnote_go_to_reference(Engine& engine, json::Value) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!slot->selection.text) return Err(invalid_params_error("footnote.goToReference", "no caret"));
  TextSelection& text = *slot->selection.text;
  if (!in_footnote_text(text))
    return Err(invalid_params_error("footnote.goToReference", "not in footnote text"));
  const Shared<Story> story = story_by_id(*slot->document, text.ref.story);
  const auto at = story ? story_footnote_offset(*story, text.ref.part->row) : std::nullopt;
  if (!at) return Err(invalid_params_error("footnote.goToReference", "footnote not found"));
  const Id story_id = text.ref.story;
  text.ref = text_ref_story(story_id);
  text.anchor = text.focus = *at + kFootnoteMarkerBytes;
  bump_revision(*slot);
  json::Object out;
  out.insert_or_assign("pos", Value(static_cast<std::uint64_t>(*at + kFootnoteMarkerBytes)));
  out.insert_or_assign("story", Value(story_id));
  return Value(std::move(out));
}

std::vector<CommandSpec> register_footnote_commands() {
  return {
      {std::nullopt, "footnote.insert", "Insert Footnote", kTypeMenu,
       "{text?} \u2014 a footnote reference at the insertion point; the caret moves into the new footnote's "
       "text",
       footnote_insert_available, handle_footnote_insert, true, true},
      {std::nullopt, "footnote.options", "Document Footnote Options\u2026", kTypeMenu,
       "{style?: arabic|upperRoman|lowerRoman|upperLetters|lowerLetters|symbols, startAt?, restart?: "
       "never|page|spread|section, prefix?, suffix?, affixIn?: none|reference|text|both, refPosition?: "
       "superscript|subscript|normal|otSuperscript, refCharStyle?, paraStyle?, separator?, spaceBefore?, "
       "spaceBetween?, firstBaseline?, firstBaselineMin?, spanColumns?, rule?: {on, weight, color, tint, "
       "width, "
       "offset, leftIndent}} \u2192 the options (no params: just read them)",
       require_document, handle_footnote_options, true, true},
      {std::nullopt,
       "footnote.list",
       "Footnotes",
       {},
       "{story?} \u2192 [{story, id, index, anchor, text}] in story order",
       require_document,
       handle_footnote_list,
       false,
       false},
      {std::nullopt,
       "footnote.setText",
       "Set Footnote Text",
       {},
       "{story, id, text} \u2014 replaces the footnote's text",
       require_document,
       handle_footnote_set_text,
       true,
       true},
      {std::nullopt,
       "footnote.delete",
       "Delete Footnote",
       {},
       "{story, id} \u2014 deletes the reference (and so the footnote)",
       require_document,
       handle_footnote_delete,
       true,
       true},
      {std::nullopt, "footnote.goToReference", "Go to Footnote Reference", kTypeMenu,
       "{} \u2014 from footnote text, puts the caret after the footnote's reference",
       footnote_reference_available, handle_footnote_go_to_reference, true, false},
  };
}

}  // namespace pm
