#pragma once
// Inserting a marker together with its entry: the general text insertion
// places the marker (in the format at the offset, with a fresh entry), then
// the entry takes the given content. These sit above story editing, which
// in turn sits above the small story operations.

#include <cstdint>
#include <string_view>

#include "base/id.h"
#include "doc/story.h"

namespace pm {

void story_insert_xref(Story& story, std::uint64_t offset, CrossRef xref);
Id story_insert_text_anchor(Story& story, std::uint64_t offset, std::string_view name);
void story_insert_index_marker(Story& story, std::uint64_t offset, IndexRef ref);
void story_insert_anchored_object(Story& story, std::uint64_t offset, AnchoredObject object);
// The note's text is `text` with every paragraph in `format`; returns the
// note's id (0 when the lists are out of step with the text).
Id story_insert_footnote(Story& story, std::uint64_t offset, std::string_view text, const ParaFormat& format);
Id story_insert_endnote(Story& story, std::uint64_t offset, std::string_view text, const ParaFormat& format);

}  // namespace pm
