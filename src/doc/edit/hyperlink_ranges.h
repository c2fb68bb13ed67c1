#pragma once
// A hyperlink over text keeps byte offsets into its story beside the text,
// which no text edit moves: after an edit the ranges follow the text they
// covered, so that a cut before a linked word leaves the link on the word
// and one through it leaves the link on what remains of it.

#include <string_view>
#include <vector>

#include "doc/document.h"

namespace pm {

// Moves the text range of every hyperlink in a story whose text differs
// between `before` and `work` with that change: an offset in the text both
// share at their ends keeps its place (shifted by the change's length after
// it), one in the changed part goes to the character it stood at, which the
// two texts share in order; a range whose text went is left empty where it
// was. Each range ends within its story's text.
void follow_hyperlinks_with_text(const Document& before, Document& work);

// A story's text as it was and as it is now, the story's own text unchanged
// since `now` was taken.
struct StoryTextChange {
  Id story = 0;
  std::string_view was, now;
};

// Moves the ranges of the hyperlinks over the stories of `changes` as
// follow_hyperlinks_with_text does, for text written over by the program
// itself (an endnote list or a caption made again), which no edit's copy
// shows.
void follow_hyperlinks_in_stories(Document& doc, const std::vector<StoryTextChange>& changes);

}  // namespace pm
