#include "engine/edit.h"

#include <optional>
#include <string>
#include <utility>

#include "base/json/mapping.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/note_ops.h"
#include "doc/edit/validate.h"
#include "doc/item.h"
#include "doc/spread.h"
#include "doc/styles.h"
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
Result<void, CommandError> check_edit(const Document& before, const Document& work) {
  const DocumentChange change = document_change(work, before);
  PM_TRY(check_group_nesting(change));
  PM_TRY(check_writable(before, work, change));
  return check_readable(before, work, change);
}

void commit_edit(DocSlot& slot, Document&& work, Selection&& selection) {
  revalidate_merge_placeholders(work);
  update_endnote_story(work);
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
