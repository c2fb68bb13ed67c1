#pragma once
// The readers' paragraph bound (kMaxOutsideParagraphBytes) held by edits
// too, so that no export writes a paragraph its reader refuses: an edit
// that makes a paragraph longer than it is refused. Only the paragraphs an
// edit touched are measured.

#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/story.h"

namespace pm {

// The longest paragraph of `now` among those that differ from `was` (the
// paragraphs of the changed bytes, whole), and the longest of `was` that
// stood in their place, in bytes; both 0 where the texts are the same.
struct TouchedParagraphs {
  std::uint64_t now = 0, was = 0;
};
TouchedParagraphs touched_paragraphs(std::string_view now, std::string_view was);

// The length of a paragraph longer than the bound that the edit from `was`
// (none: a new story) made in `now`, its footnotes, endnotes or cells, or
// none. (An editorial note's text is no paragraph of the layout: every
// export and its reader carry it whole.) A
// paragraph that stood longer already is no new fault while the edit does
// not lengthen it.
std::optional<std::uint64_t> too_long_paragraph_made(const Story& now, const Story* was);

}  // namespace pm
