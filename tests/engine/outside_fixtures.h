#pragma once
// What the tests of outside text share: the text holding the characters of
// the marks table, and a page with a text frame to bring it into.

#include <gtest/gtest.h>

#include <string>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/story_marks.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine_fixtures.h"

namespace pm::test {

// "a", then each character of the marks table that a test can tell apart
// (every single mark, the first and the last variable), each followed by a
// letter; `count` is how many.
inline std::string marks_table_text(std::size_t& count) {
  std::string s = "a";
  count = 0;
  for (const StoryMarkRange& range : kStoryMarkRanges)
    for (char32_t c = range.first; c <= range.last; ++c)
      if (range.last - range.first < 32 || c == range.first || c == range.last) {
        s += marker_text(c) + "x";
        ++count;
      }
  return s;
}

struct OutsideFixture {
  Engine engine;
  Id frame = 0;
  Id story = 0;
};

// A page with a text frame holding "find <<Name>>", the caret at its end.
inline OutsideFixture outside_fixture() {
  NewDocumentOptions options;
  options.pages = 1;
  Document doc = document_new(options);
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 400, 400}, std::nullopt, "find <<Name>>",
                             para_format_default());
  EXPECT_TRUE(made);
  OutsideFixture f{engine_with(command_registry(), std::move(doc)), made->first, made->second};
  TextSelection caret;
  caret.ref.story = made->second;
  caret.frame = made->first;
  caret.anchor = caret.focus = 13;
  f.engine.active_slot()->selection.text = caret;
  return f;
}

}  // namespace pm::test
