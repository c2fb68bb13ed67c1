#include "doc/text/story_insert.h"

#include <gtest/gtest.h>

#include <string>

#include "doc/story_fixtures.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {
namespace {

using namespace test::marks;

using test::expect_valid;

TEST(StoryInsert, MarksWithTheirEntries) {
  Story s = story_new(2);
  story_insert_text(s, 0, "ab");
  const Id first = story_insert_text_anchor(s, 1, "one");
  const Id last = story_insert_text_anchor(s, 100, "three");
  const Id middle = story_insert_text_anchor(s, 4, "two");
  ASSERT_EQ(s.anchors.size(), 3u);
  EXPECT_EQ(s.anchors[1]->name, "two");
  EXPECT_EQ(s.anchors[1]->id, middle);
  EXPECT_EQ(middle, (Id{2} << 24) + 3);
  EXPECT_EQ(story_anchor_offset(s, first), 1u);
  EXPECT_EQ(story_anchor_offset(s, middle), 4u);
  EXPECT_EQ(story_anchor_offset(s, last), 8u);
  EXPECT_EQ(story_anchor_offset(s, 12345), std::nullopt);

  story_insert_xref(s, 1000, CrossRef{middle, "Page"});
  EXPECT_EQ(s.xrefs.back()->format, "Page");
  EXPECT_EQ(s.text.substr(s.text.size() - 3), XR);

  const Id note = story_insert_footnote(s, 0, "a\nb", ParaFormat{"Note", {}, {}, {}});
  ASSERT_EQ(s.notes.size(), 1u);
  EXPECT_EQ(note, 1u);
  EXPECT_EQ(s.notes[0]->text.paras.size(), 2u);
  EXPECT_EQ(s.notes[0]->text.paras[1].style, "Note");
  EXPECT_EQ(story_footnote_offset(s, note), 0u);
  expect_valid(s);

  // Writable notes: a shared note is copied, the other holder keeps the old.
  const Shared<Footnote> held = s.notes[0];
  const std::uint64_t rev = s.rev;
  Footnote* w = story_footnote_text_mut(s, note);
  ASSERT_NE(w, nullptr);
  story_insert_text(w->text, 0, "x");
  EXPECT_EQ(held->text.text, "a\nb");
  EXPECT_EQ(s.notes[0]->text.text, "xa\nb");
  EXPECT_EQ(s.rev, rev + 1);
  EXPECT_EQ(story_footnote_text_mut(s, 99), nullptr);
  EXPECT_EQ(s.rev, rev + 1);

  // An anchor whose marker is missing has no offset.
  Story t = story_new(1);
  t.text = AN;
  t.chars.mut()[0].len = 3;
  t.anchors = {share(TextAnchor{1, "a"}), share(TextAnchor{2, "b"})};
  EXPECT_EQ(story_anchor_offset(t, 2), std::nullopt);
}

}  // namespace
}  // namespace pm
