#pragma once
// Text references: the piece of text a command addresses (a story, one of
// its footnotes, or a cell of one of its tables), for reading and for
// writing; and the anchors that cross-references point at.

#include <cstdint>
#include <limits>
#include <optional>

#include "base/id.h"
#include "base/result.h"
#include "doc/story.h"
#include "doc/text/xref_format.h"

namespace pm {

struct Document;

// A table id of all bits set marks a footnote, its id held in `row`.
inline constexpr Id kTextRefFootnote = std::numeric_limits<Id>::max();

struct TextRefPart {
  Id table = 0;
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  friend bool operator==(const TextRefPart&, const TextRefPart&) = default;
};

// A story's own text without `part`; with it, a cell or a footnote.
struct TextRef {
  Id story = 0;
  std::optional<TextRefPart> part;
  friend bool operator==(const TextRef&, const TextRef&) = default;
};

inline TextRef text_ref_story(Id story) { return {story, std::nullopt}; }
inline TextRef text_ref_footnote(Id story, Id footnote) {
  return {story, TextRefPart{kTextRefFootnote, footnote, 0}};
}
inline TextRef text_ref_cell(Id story, Id table, std::uint64_t row, std::uint64_t column) {
  return {story, TextRefPart{table, row, column}};
}

// The story that holds the referenced text: the story, the text of its
// first footnote with that id, or the text of the cell at row × columns +
// column; none when any part is missing.
const Story* resolve_text_ref(const Document& doc, const TextRef& ref);
// The same for writing. The story is made the document's own; a footnote
// or table on the way is made unique and the story's rev rises by one.
// Nothing is copied when the text does not exist.
Story* resolve_text_ref_mut(Document& doc, const TextRef& ref);

// The story and byte offset of a text anchor's marker (the same search as
// resolve_xref_target).
std::optional<XrefTarget> locate_text_anchor(const Document& doc, Id anchor);

// The id of the text anchor at the start of the paragraph holding the
// offset, inserting one (named after the paragraph's first 40 characters)
// when the paragraph does not begin with one.
Result<Id> anchor_paragraph(Document& doc, Id story, std::uint64_t offset);

}  // namespace pm
