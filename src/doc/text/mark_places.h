#pragma once
// Where the record marks of a story's old text stand in its new text: which
// mark of the new text stands for which of the old, so that each keeps its
// record (a footnote its text, an anchor the references to it) when the text
// is set again or a range of it replaced. Characters compare but for their
// case, so that re-cased text keeps its marks. The answer is found in
// stages, each exact and each costing what the change does, not the text:
//  1. the text both share at the ends, cut back to whole paragraphs, keeps
//     its marks; changed middles the same but for case keep them in order;
//  2. a paragraph that stands once in the old middle and once in the new,
//     the same but for case, keeps its marks wherever it now stands;
//  3. the longest run of those in the same order in both (of runs as long,
//     the first in the old text's order) cuts the rest into stretches: the
//     marks of each old stretch pair with its new one's by the character
//     diff (first_common_characters, text_diff.h); those it leaves pair of
//     a kind in order where as many stand on each side, first of each two
//     paragraphs in the same place of a stretch that holds as many on each
//     side (a paragraph changed where it stands), then of the stretch;
//  4. the marks still unpaired (of paragraphs changed and moved) pair by one
//     character diff of the paragraphs that hold them, across the middle;
//  5. those left take the records left, in order (kept_marks).
// Each diff has its own bound; one that passes it leaves its marks to the
// later stages and says so (by_order). A diff that must pass it (one side
// holds too many characters the other lacks) is not begun, and paragraphs
// whose diff gave up are not diffed again.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/story_marks.h"

namespace pm {

// The marks that stand for records of the story, one entry per mark, and
// the table's, whose record its paragraph names.
inline constexpr std::array<char32_t, 8> kRecordMarks{
    kMarkFootnote, kMarkEndnote, kMarkAnchor, kMarkXref, kMarkIndex, kMarkObject, kMarkEditorial, kMarkTable};

// The place of a record mark's kind in kRecordMarks, or none.
std::optional<std::size_t> record_kind(char32_t c);

// Where the record marks of the changed middles of the old and the new text
// stand, and which of them the two texts share.
struct MarkPlaces {
  // Where each kind's marks of the middles stand in the two texts (byte
  // offsets), by kind (its place in kRecordMarks).
  std::array<std::vector<std::size_t>, kRecordMarks.size()> old_at, new_at;
  // The marks the two share: their offsets, old and new, and their kind.
  struct Pair {
    std::size_t was, now, kind;
  };
  std::vector<Pair> common_marks;
  // Marks of both texts could not be told apart (a diff gave up): they
  // take the records in order, which may not be their own.
  bool by_order = false;
  // The bytes both texts share at the start and at the end that keep their
  // marks: the ends given (by place_marks cut back to whole paragraphs).
  std::pair<std::size_t, std::size_t> ends{0, 0};
};

// The marks of `was` and `now`, which share `ends` (shared_ends), placed by
// the stages above.
MarkPlaces place_marks(std::string_view was, std::string_view now, std::pair<std::size_t, std::size_t> ends);
// The same where `ends` is the text around a replaced range: that text keeps
// its marks as it stands, not cut back (a mark the edit did not reach keeps
// its record), and the stages place the range's marks, its first and last
// pieces taken as paragraphs.
MarkPlaces place_marks_in_range(std::string_view was, std::string_view now,
                                std::pair<std::size_t, std::size_t> ends);
// The same by one character diff of the whole changed middle alone (its
// ends not cut back), as marks were placed before the stages: for tests
// that show where the two differ.
MarkPlaces place_marks_by_diff(std::string_view was, std::string_view now,
                               std::pair<std::size_t, std::size_t> ends);

// For each mark of the kind in the new text, the old mark it stands for (its
// ordinal among the kind's marks), or none for a new one: the ends the
// places kept keep their marks; in the changed middle a mark paired keeps
// its own, and the others take those left, in order. A mark removed takes
// its own entry with it, not the last one's.
std::vector<std::optional<std::size_t>> kept_marks(std::string_view was, std::string_view now,
                                                   const MarkPlaces& places, char32_t kind);

}  // namespace pm
