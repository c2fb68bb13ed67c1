#include "doc/text/story_insert.h"

#include <cstddef>
#include <string>
#include <utility>

#include "base/shared.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {

namespace {

// Inserts a marker through the general insertion (format at the offset,
// fresh entry, table check) and returns the index of its entry.
std::size_t insert_marker(Story& story, std::uint64_t offset, char32_t kind) {
  const std::size_t at = story_round_offset(story, offset);
  story_insert_text(story, at, marker_text(kind));
  return story_count_marker_before(story, kind, at);
}

Id insert_note(Story& story, std::uint64_t offset, std::string_view text, const ParaFormat& format,
               bool endnote) {
  const std::size_t at = story_round_offset(story, offset);
  const char32_t kind = endnote ? kMarkEndnote : kMarkFootnote;
  story_insert_formatted_text(story, at, marker_text(kind), story_format_at(story, at));
  story_fix_table_paragraphs(story);
  auto& list = endnote ? story.endnotes : story.notes;
  const std::size_t k = story_count_marker_before(story, kind, at);
  if (k >= list.size()) return 0;  // lists out of step with the text: nothing to fill
  Footnote& note = footnote_make_mut(list[k]);
  note.text = story_new_with_text(0, text, format);
  return note.id;
}

}  // namespace

void story_insert_xref(Story& story, std::uint64_t offset, CrossRef xref) {
  const std::size_t i = insert_marker(story, offset, kMarkXref);
  if (i < story.xrefs.size()) story.xrefs[i] = share(std::move(xref));
}

Id story_insert_text_anchor(Story& story, std::uint64_t offset, std::string_view name) {
  const std::size_t i = insert_marker(story, offset, kMarkAnchor);
  if (i >= story.anchors.size()) return 0;
  TextAnchor& a = make_mut(story.anchors[i]);
  a.name = std::string(name);
  return a.id;
}

void story_insert_index_marker(Story& story, std::uint64_t offset, IndexRef ref) {
  const std::size_t i = insert_marker(story, offset, kMarkIndex);
  if (i < story.indexRefs.size()) story.indexRefs[i] = share(std::move(ref));
}

void story_insert_anchored_object(Story& story, std::uint64_t offset, AnchoredObject object) {
  const std::size_t i = insert_marker(story, offset, kMarkObject);
  if (i < story.objects.size()) story.objects[i] = share(std::move(object));
}

Id story_insert_footnote(Story& story, std::uint64_t offset, std::string_view text,
                         const ParaFormat& format) {
  return insert_note(story, offset, text, format, false);
}

Id story_insert_endnote(Story& story, std::uint64_t offset, std::string_view text, const ParaFormat& format) {
  return insert_note(story, offset, text, format, true);
}

}  // namespace pm
