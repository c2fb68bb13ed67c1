// The places of a story's record marks in its new text: the shortcut
// (middles the same but for case) gives each mark the record the character
// diff of the whole change gives it.

#include "doc/text/mark_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/story_marks.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_diff.h"
#include "support/mark_text_pairs.h"

namespace pm {
namespace {

// The record of each new mark of every kind, as the placing gives it.
std::vector<std::vector<std::optional<std::size_t>>> records(std::string_view was, std::string_view now,
                                                             std::pair<std::size_t, std::size_t> ends,
                                                             const MarkPlaces& places) {
  std::vector<std::vector<std::optional<std::size_t>>> out;
  for (const char32_t kind : kRecordMarks) out.push_back(kept_marks(was, now, ends, places, kind));
  return out;
}

// Words around each mark that stand at no other mark of either text are no
// proof of the diff's answer: here a line that moves makes the diff pair
// the second and third frames' marks otherwise than in order.
TEST(MarkPlaces, WordsThatStandAtNoOtherMarkDoNotTellTheDiffsAnswer) {
  const std::string o = marker_text(kMarkObject), e = marker_text(kMarkEndnote);
  const std::string was = "Two" + e + " and the same words once more" + o +
                          " the same words stand here plain\nAlike and the same words once more\nThree " + o +
                          "the same words stand here x and" + o + " the same words once more";
  const std::string now = "Alike and the same words once more\ntwo" + e + " and the same words once more" +
                          o + " the same words stand here plain\nThree " + o +
                          "the same words stand here x and" + o +
                          " the same words once more\nAlike and the same words once more";
  for (const auto& ends : {shared_ends(was, now), std::pair<std::size_t, std::size_t>{0, 0}}) {
    const MarkPlaces exact = place_marks_by_diff(was, now, ends);
    ASSERT_EQ(kept_marks(was, now, ends, exact, kMarkObject),
              (std::vector<std::optional<std::size_t>>{0, 2, 1}));
    EXPECT_EQ(records(was, now, ends, place_marks(was, now, ends)), records(was, now, ends, exact));
  }
}

// The seed's pairs hold cases like the one above.
TEST(MarkPlaces, EveryMarkKeepsTheRecordTheCharacterDiffGivesIt) {
  test::TextPairs pairs(77, kRecordMarks);
  std::size_t differed = 0, shown_cases = 0;
  for (int n = 0; n < 20000; ++n) {
    const auto [was, now] = pairs.next();
    // The whole text set again, and a range of it replaced (its ends given).
    const std::pair<std::size_t, std::size_t> shared = shared_ends(was, now);
    for (const auto& ends : {shared, std::pair<std::size_t, std::size_t>{0, 0}}) {
      const MarkPlaces quick = place_marks(was, now, ends), exact = place_marks_by_diff(was, now, ends);
      ASSERT_FALSE(exact.by_order);
      if (records(was, now, ends, quick) == records(was, now, ends, exact)) continue;
      ++differed;
      if (shown_cases++ < 5) ADD_FAILURE() << "was: " << test::shown(was) << "\nnow: " << test::shown(now);
    }
  }
  EXPECT_EQ(differed, 0u);
}

}  // namespace
}  // namespace pm
