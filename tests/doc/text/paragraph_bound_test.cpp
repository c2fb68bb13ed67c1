#include "doc/text/paragraph_bound.h"

#include <gtest/gtest.h>

#include <string>

#include "doc/text/outside_text.h"
#include "doc/text/story_ops.h"

namespace pm {
namespace {

// Only the paragraphs an edit touched are measured, whole, beside those
// that stood in their place.
TEST(ParagraphBound, MeasuresTheParagraphsAnEditTouched) {
  const struct {
    const char* what;
    std::string was, now;
    std::uint64_t longest_now, longest_was;
  } cases[] = {
      {"the same", "aaa\nbb", "aaa\nbb", 0, 0},
      {"typed in the second", "aaaaa\nbb\nc", "aaaaa\nbxb\nc", 3, 2},
      {"typed at the start", "bb\naaaaa", "xbb\naaaaa", 3, 2},
      {"typed at the end", "aaaaa\nbb", "aaaaa\nbbx", 3, 2},
      {"two joined", "aaa\nbb\nc", "aaabb\nc", 5, 3},
      {"one broken", "aaaaa\nc", "aa\naaa\nc", 3, 5},
      {"a new text", "", "aaa\nb", 3, 0},
  };
  for (const auto& c : cases) {
    const TouchedParagraphs t = touched_paragraphs(c.now, c.was);
    EXPECT_EQ(t.now, c.longest_now) << c.what;
    EXPECT_EQ(t.was, c.longest_was) << c.what;
  }
}

// A paragraph past the bound that the edit made is found in the story, a
// note or a cell; one that stood so long already and is not lengthened is
// no new fault.
TEST(ParagraphBound, FindsAParagraphPastTheBoundTheEditMade) {
  const std::string past(kMaxOutsideParagraphBytes + 1, 'a');
  Story was = story_new(1);
  was.text = "x\n" + past;
  Story now = was;
  now.text = "y\n" + past;
  EXPECT_EQ(too_long_paragraph_made(now, &was), std::nullopt);
  now.text = "x\n" + past + "b";
  EXPECT_EQ(too_long_paragraph_made(now, &was), kMaxOutsideParagraphBytes + 2);
  EXPECT_EQ(too_long_paragraph_made(was, nullptr), kMaxOutsideParagraphBytes + 1);
  Story plain = story_new(2);
  plain.text = "x";
  Story noted = plain;
  noted.text = "x" + marker_text(kMarkFootnote);
  story_insert_fresh_marks(noted, kMarkFootnote, 0, 1);
  make_mut(noted.notes[0]).text.text = past;
  EXPECT_EQ(too_long_paragraph_made(noted, &plain), kMaxOutsideParagraphBytes + 1);
}

}  // namespace
}  // namespace pm
