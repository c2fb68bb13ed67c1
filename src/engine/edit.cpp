#include "engine/edit.h"

#include "doc/edit/note_ops.h"
#include "engine/merge_placeholders.h"

namespace pm {

Document clone_document(const Document& doc) {
  // The record's own copy does exactly this: lists and maps are new, their
  // shared elements are the same objects.
  return doc;
}

namespace detail {
void commit_edit(DocSlot& slot, Document&& work, Selection&& selection) {
  revalidate_merge_placeholders(work);
  update_endnote_story(work);
  slot.document = share(std::move(work));
  slot.selection = std::move(selection);
  bump_revision(slot);
}
}  // namespace detail

}  // namespace pm
