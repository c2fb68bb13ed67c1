#include "engine/edit.h"

#include <optional>
#include <string>
#include <utility>

#include "base/json/mapping.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/hyperlink_ranges.h"
#include "doc/edit/note_ops.h"
#include "doc/edit/validate.h"
#include "doc/item.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "doc/styles.h"
#include "engine/live_captions.h"
#include "engine/merge_placeholders.h"

namespace pm {

Document clone_document(const Document& doc) {
  // The record's own copy does exactly this: lists and maps are new, their
  // shared elements are the same objects.
  return doc;
}

namespace {
Result<void, CommandError> check_group_nesting(const DocumentChange& change) {
  if (find_too_deep_group(change))
    return Err(CommandError::msg(cat("groups can nest at most ", kMaxGroupDepth, " deep")));
  return {};
}

Result<void, CommandError> check_writable(const Document& before, const Document& work,
                                          const DocumentChange& change) {
  // Only what the edit changed is written (to nowhere): of a spread edited
  // in place, its own fields and the items between those kept at both ends;
  // the text of stories, which edits rarely fill with numbers, is left to
  // the arguments' own check.
  using Fault = json::JsonWriter::Fault;
  const auto fault_of = [](const auto& part) -> std::optional<Fault> {
    json::JsonWriter w(json::JsonWriter::Style::Compact, [](std::string_view) {});
    json::write(w, part);
    return w.first_fault();
  };
  // A fault the part held before this edit (a file opened so) is not this
  // edit's: refusing would only keep it from being mended.
  const auto new_fault = [&](const auto& part, const auto* was) -> std::optional<Fault> {
    std::optional<Fault> f = fault_of(part);
    if (f && was && fault_of(*was)) return std::nullopt;
    return f;
  };
  // The changed part of a spread, at the depth the file holds it.
  const auto spread_fault = [](const SpreadEdit& e) -> std::optional<Fault> {
    json::JsonWriter w(json::JsonWriter::Style::Compact, [](std::string_view) {});
    const Spread& s = *e.now;
    w.begin_object();
    w.key("spreads");
    w.begin_array();
    w.begin_object();
    w.key("id");
    json::write(w, s.id);
    w.key("pages");
    json::write(w, s.pages);
    w.key("items");
    w.begin_array();
    for (std::size_t k = e.front; k + e.back < s.items.size(); ++k) json::write(w, s.items[k]);
    w.end_array();
    if (s.parent) {
      w.key("parent");
      json::write(w, *s.parent);
    }
    w.end_object();
    w.end_array();
    w.end_object();
    return w.first_fault();
  };
  std::optional<Fault> fault;
  for (const SpreadEdit& e : change.spreads) {
    if (!e.now) continue;
    fault = spread_fault(e);
    if (fault && e.was && fault_of(*e.was)) fault.reset();
    if (fault) break;
  }
  if (!fault && !same(before.styles, work.styles))
    fault = new_fault(*work.styles, static_cast<const Styles*>(nullptr));
  if (!fault && !(work.settings == before.settings)) fault = new_fault(work.settings, &before.settings);
  if (!fault) return {};
  const std::string where =
      fault->field.empty() ? std::string() : cat(" in field `", fault->field, "` of ", fault->record);
  return Err(CommandError::msg(
      cat("the change was not made: it would leave ", fault->value, where, ", which cannot be saved")));
}

Result<void, CommandError> check_readable(const Document& before, const Document& work,
                                          const DocumentChange& change) {
  if (auto bad = validate_changes(work, before, change); !bad)
    return Err(CommandError::msg(
        cat("the change was not made: the saved document would not open again (", bad.error().message, ")")));
  return {};
}
}  // namespace

namespace detail {
namespace {
// The text and the records of two versions of one story, apart from its
// thread and direction, which the endnote story's rebuild keeps.
bool same_words(const Story& a, const Story& b) {
  if (a.text != b.text) return false;
  Story aligned = b;
  aligned.id = a.id;
  aligned.frames = a.frames;
  aligned.direction = a.direction;
  aligned.vertical = a.vertical;
  aligned.link = a.link;
  return equal_apart_from_text(a, aligned);
}

std::size_t count_endnotes(const Story& story) {
  std::size_t n = story.endnotes.size();
  for (const auto& note : story.notes)
    if (note) n += count_endnotes(note->text);
  for (const auto& [id, table] : story.tables)
    if (table)
      for (const Cell& cell : table->cells) n += count_endnotes(cell.text);
  return n;
}

// What the edit did to the stories, read from the change list: the endnotes
// of the stories it changed or added less those they held; the stories
// whose text it changed.
struct StoryChanges {
  std::size_t endnotes_added = 0;
  std::vector<Id> retyped;
};
StoryChanges story_changes(const DocumentChange& change) {
  StoryChanges out;
  std::size_t now = 0, was = 0;
  for (const StoryEdit& e : change.stories) {
    if (e.was) was += count_endnotes(*e.was);
    if (e.now) now += count_endnotes(*e.now);
    if (e.was && e.now && e.was->text != e.now->text) out.retyped.push_back(e.id);
  }
  out.endnotes_added = now > was ? now - was : 0;
  return out;
}

// Whether the story is a live caption's text that the refresh after the
// command would write over: its frame follows a picture that is there, and
// the picture's caption reads otherwise.
// The item of that id on the document spreads, group members included.
// Walked, not looked up: the index of a document just copied would be made
// again for it, at many times the cost.
const Item* spread_item(const std::vector<Shared<Item>>& items, Id id) {
  for (const Shared<Item>& item : items) {
    if (item->id == id) return item.get();
    if (const auto* group = std::get_if<Group>(&item->content))
      if (const Item* found = spread_item(group->items, id)) return found;
  }
  return nullptr;
}

bool live_caption_overwrites(const Document& doc, const Story& story) {
  if (story.frames.empty()) return false;
  // The refresh follows the captions of the document spreads only.
  const Item* frame = nullptr;
  for (const auto& spread : doc.spreads)
    if ((frame = spread_item(spread->items, story.frames.front()))) break;
  if (!frame || !frame->liveCaption || !std::holds_alternative<TextFrame>(frame->content)) return false;
  const Shared<Item> source = item_by_id(doc, frame->liveCaption->source);
  const auto at = source ? find_item_location(doc, source->id) : std::nullopt;
  if (!at) return false;
  const Affine to_spread = affine_multiply(item_world_transform(doc, *at), source->xf);
  return expand_caption_template(doc, *source, to_spread, frame->liveCaption->template_) != story.text;
}
}  // namespace

Result<void, CommandError> refresh_and_check_edit(const Document& before, Document& work,
                                                  std::vector<std::string>& warnings) {
  follow_hyperlinks_with_text(before, work);
  revalidate_merge_placeholders(work);
  // What the edit made of the endnote story, to tell whether the rebuild
  // keeps it.
  Shared<Story> edited;
  Shared<Story> was;
  if (work.endnoteStory && before.endnoteStory == work.endnoteStory) {
    const auto now = work.stories.find(*work.endnoteStory);
    const auto then = before.stories.find(*work.endnoteStory);
    if (now != work.stories.end() && then != before.stories.end() && !same(now->second, then->second)) {
      edited = now->second;
      was = then->second;
    }
  }
  update_endnote_story(work);
  if (edited && !same_words(*edited, *was)) {
    const auto rebuilt = work.stories.find(*work.endnoteStory);
    if (rebuilt == work.stories.end() || !same_words(*rebuilt->second, *edited))
      return Err(CommandError::msg(
          "the change was not made: the endnote frame lists the endnotes; edit the endnotes themselves"));
  }
  const DocumentChange change = document_change(work, before);
  const StoryChanges changes = story_changes(change);
  for (Id id : changes.retyped)
    if (live_caption_overwrites(work, *work.stories.at(id)))
      return Err(
          CommandError::msg("the change was not made: a live caption's text is made from its picture"));
  if (!work.endnoteStory && changes.endnotes_added)
    warnings.push_back(
        cat(changes.endnotes_added, " endnote(s) show nowhere: the document has no endnote frame"));
  PM_TRY(check_group_nesting(change));
  PM_TRY(check_writable(before, work, change));
  return check_readable(before, work, change);
}

void add_edit_warnings(json::Value& answer, std::vector<std::string>&& warnings) {
  if (answer.is_null()) answer = json::Value(json::Object{});
  if (!answer.is_object()) return;
  json::Object& fields = answer.as_object();
  const json::Value* given = answer.find("warnings");
  json::Array list = given && given->is_array() ? given->as_array() : json::Array{};
  for (std::string& w : warnings) list.emplace_back(std::move(w));
  fields.insert_or_assign("warnings", json::Value(std::move(list)));
}

void commit_edit(DocSlot& slot, Document&& work, Selection&& selection) {
  slot.document = share(std::move(work));
  slot.selection = std::move(selection);
  bump_revision(slot);
}
}  // namespace detail

Result<void, CommandError> check_new_document(const Document& doc) {
  // The reader's checks only: what a file cannot hold (a number that is not
  // finite) the save itself refuses, and writing a merge of many records to
  // find it would cost as much as the save.
  if (auto bad = validate_document(doc); !bad)
    return Err(CommandError::msg(cat("the document was not made: the saved document would not open again (",
                                     bad.error().message, ")")));
  return {};
}

}  // namespace pm
