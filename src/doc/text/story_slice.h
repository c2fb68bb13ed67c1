#pragma once
// Slices: a stretch of a story held as a story of its own (id 0, no
// frames), keeping its runs, paragraph formats, the entries of its markers
// (shared with the source) and the tables anchored in it. Copy, cut, paste
// and moving of text go through them.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "doc/story.h"

namespace pm {

struct Document;

// The stretch [start, end) as a slice; a reversed range copies as empty.
Story story_copy_range(const Story& story, std::uint64_t start, std::uint64_t end);
// Pastes the slice at the offset and returns the offset just after the
// pasted text. Footnotes, endnotes, editorial notes, text anchors and tables
// get new ids in the story, with their texts; a pasted cross-reference to a
// pasted anchor follows it. The slice is left unchanged.
// Given the story's document, the tables take ids it issues, so that no id
// passes the one it issues next (a document whose ids do not cannot be
// read back); the caller has checked `ids_available` for the slice's
// tables. Without one, they are numbered after the story's own.
std::size_t story_paste_slice(Story& story, std::uint64_t offset, const Story& slice,
                              Document* ids = nullptr);
// (markers wholly before start, markers wholly before end) of `marker`.
std::pair<std::size_t, std::size_t> story_mark_index_range(const Story& story, std::uint64_t start,
                                                           std::uint64_t end, char32_t marker);

}  // namespace pm
