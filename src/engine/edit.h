#pragma once
// The guarded edit: how every command body changes the active document.
// It works on a copy of the document that shares every part it does not
// write (copy on write) and on a copy of the selection; on success the copy
// becomes the slot's document and the revision rises by one; on failure the
// slot is untouched.

#include <string>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/edit/selection.h"
#include "engine/command_error.h"
#include "engine/engine.h"

namespace pm {

// A new top-level record sharing every spread, story, style sheet and asset
// of the document; the lists themselves are new.
Document clone_document(const Document& doc);

namespace detail {
// The refresh after an edit's body and the checks of what it changed,
// found once for all of them (so that a key in a document of many spreads
// and stories pays for one look at them), in this order:
// - the text ranges of hyperlinks follow the text the edit changed
//   (doc/edit/hyperlink_ranges.h);
// - the data-merge placeholders are revalidated, then the endnote story is
//   rebuilt; each story the program makes itself is then judged alone: what
//   the edit made of the endnote story that the rebuild replaced (its whole
//   record, formatting included), and a live caption's new text, which the
//   refresh after the command would write over (the caption gets its text
//   from before), are left out of the edit and named in `warnings`, the
//   rest of the edit going through; an edit that was nothing but that share
//   is refused: "the change was not made: the endnote frame lists the
//   endnotes; edit the endnotes themselves", "… a live caption's text is
//   made from its picture"; endnotes the edit brought into a document
//   without an endnote frame are named in `warnings`, as they show nowhere;
// - groups nested deeper than a saved file can hold ("groups can nest at
//   most 32 deep");
// - in the changed stories, their footnotes and cells, a paragraph the edit made
//   longer than the readers take (doc/text/paragraph_bound.h), measured in
//   the paragraphs it touched: "the change was not made: the text holds a
//   paragraph of … bytes; one paragraph may hold at most 1048576: break it
//   into shorter paragraphs"; each text variable is measured as the text
//   the writers put in its place, so that a variable placed in a paragraph
//   or redefined where it stands is held to the bound too ("the change was
//   not made: the text, each text variable written as its text, holds a
//   paragraph of … bytes; …");
// - in the changed spreads, the styles or the settings, a value no saved
//   file can hold (a number that is not finite, text that is not UTF-8),
//   which a sum or a unit conversion of finite arguments can make: "the
//   change was not made: it would leave inf in field `…` of …, which cannot
//   be saved";
// - in the records the edit changed outside the stories (every field of the
//   document's record, through the record mapping, and the changed items of
//   its spreads and parent spreads), a text longer than kMaxRecordTextBytes
//   (doc/text/outside_text.h) that the part did not hold before: a name, a
//   hyperlink's address, which our IDML writes as one attribute: "the change
//   was not made: it would leave a text of … bytes in field `name` of Swatch;
//   a record's name or other text holds at most 1048576 bytes";
// - in the changed stories or styles, what the project reader refuses, with
//   the reader's reason: "the change was not made: the saved document would
//   not open again (…)".
// A text selection in a story whose share was left out stays inside it.
Result<void, CommandError> refresh_and_check_edit(const Document& before, Document& work,
                                                  std::vector<std::string>& warnings,
                                                  Selection* selection = nullptr);
// Swaps the refreshed document and the selection into the slot and raises
// the revision.
void commit_edit(DocSlot& slot, Document&& work, Selection&& selection);
// Adds the refresh's warnings to a command's answer (an object, or none).
void add_edit_warnings(json::Value& answer, std::vector<std::string>&& warnings);
}  // namespace detail

// Of the changes an edit counted story by story, how many lie in stories
// the guarded edit left as they were (its share of a generated story left
// out): what the answer no longer counts.
std::uint64_t changes_left_out(const Document& before, const Document& after,
                               const std::vector<std::pair<Id, std::uint64_t>>& counted);

// Refuses a whole document a command made (a data merge, a template, a
// sample) that the project reader would refuse, with the reader's reason:
// "the document was not made: the saved document would not open again (…)".
Result<void, CommandError> check_new_document(const Document& doc);

// fn(Document&, Selection&) -> CommandResult.
template <class Fn>
CommandResult edit_active_document(Engine& engine, Fn&& fn) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  Document work = clone_document(*slot->document);
  Selection selection = clone_selection(slot->selection);
  CommandResult result = std::forward<Fn>(fn)(work, selection);
  if (!result) return result;
  std::vector<std::string> warnings;
  if (auto checked = detail::refresh_and_check_edit(*slot->document, work, warnings, &selection); !checked)
    return Err(std::move(checked).error());
  detail::commit_edit(*slot, std::move(work), std::move(selection));
  if (!warnings.empty()) detail::add_edit_warnings(*result, std::move(warnings));
  return result;
}

}  // namespace pm
