#include "engine/cmd/notes/endnotes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/note_ops.h"
#include "doc/note_options.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/long_doc_pages.h"
#include "engine/cmd/shared/menus.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kEndnoteInsert = "endnote.insert";
constexpr std::size_t kEndnoteMarkerBytes = 3;  // U+E00F in UTF-8

struct EndnoteTarget {
  Id story = 0;
  Id id = 0;
};

Result<EndnoteTarget, CommandError> endnote_target_args(const Value& args) {
  const auto story = arg_u64(args, "story");
  if (!story) return Err(invalid_params_error("endnote", "`story` required"));
  const auto id = arg_u64(args, "id");
  if (!id) return Err(invalid_params_error("endnote", "`id` required"));
  return EndnoteTarget{*story, *id};
}

// A carriage return breaks the paragraph, as typed text's does.
std::string endnote_text_arg(const Value& args) { return arg_text(args, "text"); }

ParaFormat endnote_text_format(const Document& doc) {
  ParaFormat format = para_format_default();
  format.style = doc.endnoteOptions.paraStyle;
  return format;
}

// The page and frame that show the endnote story: a page appended after the
// last one, with the last page's parent, and a frame over its margin box.
Result<Id, CommandError> make_endnote_frame(Document& doc) {
  const std::size_t count = document_page_count(doc);
  const std::size_t last = count == 0 ? 0 : count - 1;
  std::optional<Id> parent;
  if (const auto at = locate_page(doc, last)) parent = doc.spreads[at->first]->pages[at->second].parent;
  if (auto inserted = insert_pages(doc, last, 1, parent); !inserted)
    return Err(command_error_from_doc_error(inserted.error()));
  if (!locate_page(doc, last + 1)) return Err(invalid_params_error(kEndnoteInsert, "page insert failed"));
  const auto made = PM_TRY(new_frame_on_page(doc, kEndnoteInsert, last + 1, std::nullopt));
  doc.endnoteStory = made.second;
  return made.first;
}

}  // namespace

// --- Handlers, in table order ----------------------------------------------------------

CommandResult handle_endnote_insert(Engine& engine, json::Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto& text_sel = slot->selection.text;
  if (!text_sel) return Err(invalid_params_error(kEndnoteInsert, "place the insertion point in text"));
  if (text_sel->nested())
    return Err(invalid_params_error(kEndnoteInsert, "endnotes go in story text, not tables or footnotes"));
  if (is_endnote_list(*slot->document, text_sel->ref.story))
    return Err(invalid_params_error(kEndnoteInsert, "the endnote frame lists the endnotes"));
  std::string text = endnote_text_arg(args);
  const std::size_t replaced = replace_reserved_marks(text);
  const std::size_t offset = text_sel->end();
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    std::optional<Id> frame;
    const Id story_id = sel.text->ref.story;
    // A story that no list shows (a document's first endnote) gets the
    // document's list; a merged record's goes into the record's own.
    if (!endnote_list_of(doc, story_id)) frame = PM_TRY(make_endnote_frame(doc));
    const ParaFormat format = endnote_text_format(doc);
    Story* story = story_by_id_mut(doc, story_id);
    if (!story) return Err(invalid_params_error(kEndnoteInsert, "no such story"));
    const std::size_t at = story_round_offset(*story, offset);
    const Id note = story_insert_endnote(*story, at, text, format);
    sel.text->anchor = sel.text->focus = at + kEndnoteMarkerBytes;
    json::Object out;
    out.insert_or_assign("frame", frame ? Value(*frame) : Value());
    out.insert_or_assign("id", Value(note));
    out.insert_or_assign("story", Value(story_id));
    Value answer(std::move(out));
    add_reserved_marks_warning(answer, replaced);
    return answer;
  });
}

CommandResult handle_endnote_edit(Engine& engine, json::Value args) {
  const EndnoteTarget target = PM_TRY(endnote_target_args(args));
  std::string text = endnote_text_arg(args);
  const std::size_t replaced = replace_reserved_marks(text);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const ParaFormat format = endnote_text_format(doc);
    Story* story = story_by_id_mut(doc, target.story);
    if (!story) return Err(invalid_params_error("endnote.edit", "no such story"));
    auto entry = std::find_if(story->endnotes.begin(), story->endnotes.end(),
                              [&](const Shared<Footnote>& n) { return n->id == target.id; });
    if (entry == story->endnotes.end())
      return Err(invalid_params_error("endnote.edit", cat("no endnote ", target.id)));
    story->rev += 1;
    Footnote& note = footnote_make_mut(*entry);
    note.text = story_new_with_text(0, text, format);
    Value answer;
    add_reserved_marks_warning(answer, replaced);
    return answer;
  });
}

CommandResult handle_endnote_delete(Engine& engine, json::Value args) {
  const EndnoteTarget target = PM_TRY(endnote_target_args(args));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Story* story = story_by_id_mut(doc, target.story);
    if (!story) return Err(invalid_params_error("endnote.delete", "no such story"));
    const bool listed = std::any_of(story->endnotes.begin(), story->endnotes.end(),
                                    [&](const Shared<Footnote>& n) { return n->id == target.id; });
    if (!listed) return Err(invalid_params_error("endnote.delete", cat("no endnote ", target.id)));
    const auto at = story_entry_marker_offset(*story, story->endnotes, target.id, marker_text(kMarkEndnote));
    if (!at)
      return Err(invalid_params_error("endnote.delete",
                                      cat("endnote ", target.id, " has no reference in the text")));
    story_delete_range(*story, *at, *at + kEndnoteMarkerBytes);
    return Value();
  });
}

CommandResult handle_endnote_list(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  // Each story's first number: startAt plus the endnotes of the stories
  // before it in reading order.
  std::map<Id, std::uint64_t> base;
  std::uint64_t next = doc.endnoteOptions.startAt;
  for (const Shared<Story>& story : stories_in_reading_order(doc)) {
    base.emplace(story->id, next);
    next += story->endnotes.size();
  }
  std::vector<std::pair<std::uint64_t, Value>> rows;
  for (const auto& [id, story] : doc.stories) {
    for (std::size_t j = 0; j < story->endnotes.size(); ++j) {
      const Footnote& note = *story->endnotes[j];
      const std::uint64_t number = base[id] + j;
      json::Object o;
      o.insert_or_assign("id", Value(note.id));
      o.insert_or_assign("number", Value(number));
      o.insert_or_assign("story", Value(id));
      o.insert_or_assign("text", Value(note.text.text));
      rows.emplace_back(number, Value(std::move(o)));
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  json::Array list;
  list.reserve(rows.size());
  for (auto& row : rows) list.push_back(std::move(row.second));
  return Value(std::move(list));
}

CommandResult handle_endnote_options(Engine& engine, json::Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Value current = json::to_value(slot->document->endnoteOptions);
  Value merged = current;
  if (args.is_object()) {
    for (const auto& [key, value] : args.as_object()) {
      if (!current.find(key))
        return Err(invalid_params_error("endnote.options", cat("unknown option ", key)));
      merged[key] = value;
    }
  }
  auto read = json::read<EndnoteOptions>(merged);
  if (!read) return Err(invalid_params_error("endnote.options", read.error().message));
  if (merged == current) return merged;
  EndnoteOptions options = std::move(*read);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    doc.endnoteOptions = std::move(options);
    return merged;
  });
}

std::vector<CommandSpec> register_endnote_commands() {
  return {
      {std::nullopt, "endnote.insert", "Insert Endnote", kTypeMenu,
       "{text?} \u2014 a reference at the insertion point; the first one makes the endnote frame on a new "
       "last "
       "page \u2192 {story, id, frame}",
       require_text_caret, handle_endnote_insert, true, true},
      {std::nullopt,
       "endnote.edit",
       "Edit Endnote",
       {},
       "{story, id, text}",
       require_document,
       handle_endnote_edit,
       true,
       true},
      {std::nullopt,
       "endnote.delete",
       "Delete Endnote",
       {},
       "{story, id} \u2014 removes the reference and its text",
       require_document,
       handle_endnote_delete,
       true,
       true},
      {std::nullopt,
       "endnote.list",
       "Endnotes",
       {},
       "{} \u2192 [{story, id, number, text}] in numbering order",
       require_document,
       handle_endnote_list,
       false,
       false},
      {std::nullopt, "endnote.options", "Document Endnote Options\u2026", kTypeMenu,
       "{style?: arabic|upperRoman|lowerRoman|upperLetters|lowerLetters, startAt?, prefix?, suffix?, "
       "heading?, "
       "headingStyle?, paraStyle?, separator?} \u2192 the options",
       require_document, handle_endnote_options, true, true},
  };
}

}  // namespace pm
