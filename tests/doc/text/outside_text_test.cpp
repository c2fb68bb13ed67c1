// The one routine outside text passes: every character of the marks table
// becomes U+FFFD in place, nothing else does, and bytes that are not UTF-8
// are mended one U+FFFD per bad sequence; both counted.

#include "doc/text/outside_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "doc/story_marks.h"

namespace pm {
namespace {

TEST(OutsideTextRoutine, ReplacesEveryMarkOfTheTableAndNothingElse) {
  std::size_t marks = 0;
  for (const StoryMarkRange& range : kStoryMarkRanges)
    for (char32_t c = range.first; c <= range.last; ++c) {
      std::string text = "a" + utf8::encode(c) + "b";
      EXPECT_EQ(replace_reserved_marks(text), 1u) << std::hex << static_cast<unsigned>(c);
      EXPECT_EQ(text, "a\uFFFDb");
      EXPECT_TRUE(is_reserved_mark(c));
      ++marks;
    }
  EXPECT_EQ(marks, 17u + 256u);
  // Around the ranges, and the replacement itself, stay.
  for (char32_t c : {char32_t{0xDFFF}, char32_t{0xE011}, char32_t{0xE0FF}, char32_t{0xE200}, char32_t{0xF8FF},
                     char32_t{0xFFFD}}) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string text = utf8::encode(c);
    EXPECT_EQ(replace_reserved_marks(text), 0u) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(text, utf8::encode(c));
    EXPECT_FALSE(is_reserved_mark(c));
  }
}

TEST(OutsideTextRoutine, MendsEachBadSequenceOnce) {
  const struct {
    std::string in, out;
    std::size_t mended;
  } cases[] = {
      {"plain", "plain", 0},
      {"\u00e9t\u00e9 \uFFFD", "\u00e9t\u00e9 \uFFFD", 0},
      {"a\xFF"
       "b",
       "a\uFFFDb", 1},
      {"\x80\x80", "\uFFFD\uFFFD", 2},    // lone continuation bytes
      {"\xC0\xAF", "\uFFFD\uFFFD", 2},    // an overlong slash
      {"x\xED\xA0\x80", "x\uFFFD", 1},    // a surrogate, one sequence
      {"end \xEE\x80", "end \uFFFD", 1},  // a mark cut short
      {std::string(20, 'a') + "\xFE", std::string(20, 'a') + "\uFFFD", 1},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(mend_invalid_utf8(text), c.mended) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
    EXPECT_TRUE(utf8::is_valid(text));
  }
}

TEST(OutsideTextRoutine, WarningsNameTheTablesRanges) {
  EXPECT_EQ(reserved_marks_warning(3),
            "3 character(s) of the ranges U+E000\u2013U+E010 and U+E100\u2013U+E1FF were replaced by U+FFFD");
  EXPECT_EQ(reserved_marks_left_out_warning(1),
            "1 character(s) of the ranges U+E000\u2013U+E010 and U+E100\u2013U+E1FF were left out");
  EXPECT_EQ(invalid_utf8_warning(2), "2 invalid UTF-8 sequence(s) were replaced by U+FFFD");
  json::Value answer;
  add_outside_text_warnings(answer, {2, 1});
  EXPECT_EQ(json::to_compact(answer),
            "{\"warnings\":[\"2 character(s) of the ranges U+E000\u2013U+E010 and U+E100\u2013U+E1FF were "
            "replaced by U+FFFD\",\"1 invalid UTF-8 sequence(s) were replaced by U+FFFD\"]}");
  json::Value list(json::Array{});
  add_outside_text_warnings(list, {1, 1});
  EXPECT_TRUE(list.as_array().empty()) << "an answer that is no object is kept as it is";
}

}  // namespace
}  // namespace pm
