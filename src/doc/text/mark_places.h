#pragma once
// Where the record marks of a story's old text stand in its new text: which
// mark of the new text stands for which of the old, so that each keeps its
// record (a footnote its text, an anchor the references to it) when the text
// is set again or a range of it replaced. The answer is the character
// diff's (text_diff.h), which compares characters but for their case, so
// that re-cased text keeps its marks. The one shortcut gives that answer
// where it is the only one: middles the same but for case. (Pairing marks
// by the words around them, even words that stand at no other mark, is no
// such proof: where a line moves, the diff may pair them otherwise.)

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
  // Marks of both texts could not be told apart (the diff gave up): they
  // take the records in order, which may not be their own.
  bool by_order = false;
};

// The marks of `was` and `now`, which share `ends` (shared_ends): paired
// in order where the changed middles are the same but for case, else by the
// character diff of the middles.
MarkPlaces place_marks(std::string_view was, std::string_view now, std::pair<std::size_t, std::size_t> ends);
// The same by the character diff of the whole changed middle alone: the
// answer place_marks must give.
MarkPlaces place_marks_by_diff(std::string_view was, std::string_view now,
                               std::pair<std::size_t, std::size_t> ends);

// For each mark of the kind in the new text, the old mark it stands for (its
// ordinal among the kind's marks), or none for a new one: the text both
// share at the start and at the end keeps its marks; in the changed middle
// a mark the two texts share keeps its own, and the others (moved, or the
// texts too far apart to tell) take those left, in order. A mark removed
// takes its own entry with it, not the last one's.
std::vector<std::optional<std::size_t>> kept_marks(std::string_view was, std::string_view now,
                                                   std::pair<std::size_t, std::size_t> ends,
                                                   const MarkPlaces& places, char32_t kind);

}  // namespace pm
