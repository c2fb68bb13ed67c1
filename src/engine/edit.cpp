#include "engine/edit.h"

#include "base/strings.h"
#include "doc/edit/note_ops.h"
#include "doc/edit/validate.h"
#include "doc/item.h"
#include "engine/merge_placeholders.h"

namespace pm {

Document clone_document(const Document& doc) {
  // The record's own copy does exactly this: lists and maps are new, their
  // shared elements are the same objects.
  return doc;
}

namespace detail {
Result<void, CommandError> check_group_nesting(const Document& before, const Document& work) {
  if (find_too_deep_group(work, &before))
    return Err(CommandError::msg(cat("groups can nest at most ", kMaxGroupDepth, " deep")));
  return {};
}

void commit_edit(DocSlot& slot, Document&& work, Selection&& selection) {
  revalidate_merge_placeholders(work);
  update_endnote_story(work);
  slot.document = share(std::move(work));
  slot.selection = std::move(selection);
  bump_revision(slot);
}
}  // namespace detail

}  // namespace pm
