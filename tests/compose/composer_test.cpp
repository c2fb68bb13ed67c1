#include "compose/composer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "compose/chain.h"
#include "compose/story_doc_fixtures.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/story_marks.h"
#include "doc/text/story_edit.h"
#include "fonts/catalogue.h"

namespace pm {
namespace {

using test::body_format;
using test::numbered_lines;
using test::pages_doc;
using test::threaded_frames;

std::string words(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += i ? " word" : "word";
  return s;
}

struct Composed {
  ComposedStory story;
  std::uint64_t rollbacks = 0;
};

Composed compose_counting_rollbacks(const Document& doc, Id story) {
  Composed out;
  compose_story_into_frames(out.story, doc, *doc.stories.at(story), collect_story_frames(doc, story), {},
                            font_catalogue(), &out.rollbacks);
  return out;
}

// (frame, column) of the first line of each paragraph.
std::map<std::uint64_t, std::pair<std::size_t, std::uint32_t>> first_lines(const ComposedStory& s) {
  std::map<std::uint64_t, std::pair<std::size_t, std::uint32_t>> out;
  for (std::size_t f = 0; f < s.frames.size(); ++f)
    for (const ComposedLine& l : s.frames[f].lines) out.try_emplace(l.paragraphIndex, f, l.column);
  return out;
}

TEST(StoryComposer, KeepWithNextHeadingMovesWithItsSuccessor) {
  // Two columns of 8 lines: 7 one-line paragraphs, a one-line heading in the
  // last line of column 0, then a long paragraph.
  struct Case {
    const char* name;
    std::uint32_t keepWithNext;
    std::uint32_t headingColumn;
    bool flagged;
  };
  const Case cases[] = {
      {"without keep options the heading stays", 0, 0, false},
      {"with keep with next the heading moves", 2, 1, false},
  };
  for (const Case& c : cases) {
    Document doc = pages_doc(1);
    const std::string text = numbered_lines(7) + "\nHeading\n" + words(60);
    const auto [frames, story] = threaded_frames(doc, 1, {36, 36, 336, 136}, text, 2);
    test::story_mut(doc, story).paras.mut()[7].para.keepWithNext = c.keepWithNext;
    const Composed r = compose_counting_rollbacks(doc, story);
    const auto firsts = first_lines(r.story);
    EXPECT_EQ(firsts.at(7).second, c.headingColumn) << c.name;
    EXPECT_EQ(firsts.at(8).second, 1u) << c.name;
    for (const ComposedLine& l : r.story.frames[0].lines)
      EXPECT_EQ(l.keepViolation, l.paragraphIndex == 7 && c.flagged) << c.name;
  }
}

TEST(StoryComposer, ContradictoryKeepsEndWithinTheRollbackBudget) {
  // 50 paragraphs of several lines, each kept whole and with the next one:
  // a column cannot hold the chain, so composition must give up.
  Document doc = pages_doc(4);
  std::string text;
  for (int i = 0; i < 50; ++i) text += (i ? "\n" : "") + words(30);
  ParaFormat format = body_format();
  format.para.keepWithNext = 1;
  format.para.keepLinesTogether = true;
  format.para.keepAllLines = true;
  const auto [frames, story] = threaded_frames(doc, 4, {36, 36, 336, 236}, text, 2, format);
  const Composed r = compose_counting_rollbacks(doc, story);
  EXPECT_LE(r.rollbacks, rollback_budget(50));
  EXPECT_GT(r.rollbacks, 0u);
  std::size_t flagged = 0, lines = 0;
  for (const ComposedFrame& f : r.story.frames) {
    for (const ComposedLine& l : f.lines) {
      ++lines;
      flagged += l.keepViolation;
    }
  }
  EXPECT_GT(lines, 0u);
  EXPECT_GT(flagged, 0u);
}

TEST(StoryComposer, BreakCharactersMoveTheFlow) {
  struct Case {
    const char* name;
    char32_t breakChar;
    std::pair<std::size_t, std::uint32_t> next;  // where the empty line and the next paragraph go
  };
  const Case cases[] = {
      {"column break", 0xE002, {0, 1}},
      {"frame break", 0xE003, {1, 0}},
      {"page break", 0xE004, {1, 0}},
  };
  for (const Case& c : cases) {
    Document doc = pages_doc(2);
    std::string text = "First";
    utf8::append(text, c.breakChar);
    text += "\nSecond";
    const auto [frames, story] = threaded_frames(doc, 2, {36, 36, 336, 136}, text, 2);
    const ComposedStory s = compose_counting_rollbacks(doc, story).story;
    EXPECT_FALSE(s.overset.has_value()) << c.name;
    ASSERT_EQ(s.frames[0].lines.size() + s.frames[1].lines.size(), 3u) << c.name;
    const ComposedLine& first = s.frames[0].lines[0];
    EXPECT_EQ(first.column, 0u) << c.name;
    const ComposedFrame& there = s.frames[c.next.first];
    const std::size_t at = c.next.first == 0 ? 1 : 0;
    ASSERT_GE(there.lines.size(), at + 2) << c.name;
    const ComposedLine& empty = there.lines[at];
    EXPECT_EQ(empty.column, c.next.second) << c.name;
    EXPECT_EQ(empty.paragraphIndex, 0u) << c.name;
    EXPECT_TRUE(empty.clusters.empty()) << c.name;
    EXPECT_TRUE(empty.endsHere) << c.name;
    EXPECT_EQ(there.lines[at + 1].paragraphIndex, 1u) << c.name;
    EXPECT_EQ(there.lines[at + 1].column, c.next.second) << c.name;
  }
}

TEST(StoryComposer, ParagraphStarts) {
  struct Case {
    const char* name;
    StartParagraph start;
    double spaceBefore;
    std::pair<std::size_t, std::uint32_t> second;  // where paragraph 1 starts
    double gap;  // its baseline below paragraph 0's, when in the same column
  };
  const Case cases[] = {
      {"anywhere adds space before", StartParagraph::Anywhere, 6, {0, 0}, 18},
      {"next column", StartParagraph::NextColumn, 6, {0, 1}, 0},
      {"next frame", StartParagraph::NextFrame, 0, {1, 0}, 0},
      {"next odd page acts like next frame", StartParagraph::NextOddPage, 0, {1, 0}, 0},
  };
  for (const Case& c : cases) {
    Document doc = pages_doc(2);
    const auto [frames, story] = threaded_frames(doc, 2, {36, 36, 336, 136}, "One\nTwo", 2);
    Story& s = test::story_mut(doc, story);
    for (ParaFormat& f : s.paras.mut()) {
      f.para.startParagraph = c.start;
      f.para.spaceBefore = c.spaceBefore;
    }
    const ComposedStory r = compose_counting_rollbacks(doc, story).story;
    const auto firsts = first_lines(r);
    EXPECT_EQ(firsts.at(0), (std::pair<std::size_t, std::uint32_t>{0, 0})) << c.name;
    EXPECT_EQ(firsts.at(1), c.second) << c.name;
    // Paragraph 0 stands at the top: neither its start option nor its space
    // before acts there.
    EXPECT_NEAR(r.frames[0].lines[0].baseline, 36 + r.frames[0].lines[0].ascent, 1e-9) << c.name;
    if (c.gap > 0) {
      EXPECT_NEAR(r.frames[0].lines[1].baseline - r.frames[0].lines[0].baseline, c.gap, 1e-9) << c.name;
    }
  }
}

TEST(StoryComposer, LongParagraphContinuesAcrossColumnsAndFrames) {
  Document doc = pages_doc(2);
  const auto [frames, story] = threaded_frames(doc, 2, {36, 36, 336, 136}, words(120), 2);
  const ComposedStory s = compose_counting_rollbacks(doc, story).story;
  std::uint64_t expected_start = 0;
  std::size_t lines = 0;
  for (const ComposedFrame& f : s.frames) {
    for (const ComposedLine& l : f.lines) {
      EXPECT_EQ(l.textStart, expected_start);  // lines follow each other without gaps
      expected_start = l.textEnd;
      ++lines;
    }
  }
  EXPECT_GT(lines, 16u);  // more than one frame's worth
  if (!s.overset) {
    EXPECT_EQ(expected_start, s.textLength);
  } else {
    EXPECT_EQ(*s.overset, expected_start);
  }
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// Compositions compared glyph by glyph, with each glyph's run style by
// value (a resumed composition may number its styles differently).
void expect_same_composition(const ComposedStory& a, const ComposedStory& b, const std::string& name) {
  EXPECT_EQ(a.overset, b.overset) << name;
  ASSERT_EQ(a.frames.size(), b.frames.size()) << name;
  for (std::size_t f = 0; f < a.frames.size(); ++f) {
    const ComposedFrame& fa = a.frames[f];
    const ComposedFrame& fb = b.frames[f];
    EXPECT_EQ(fa.textStart, fb.textStart) << name << " frame " << f;
    EXPECT_EQ(fa.textEnd, fb.textEnd) << name << " frame " << f;
    EXPECT_EQ(fa.decorations, fb.decorations) << name << " frame " << f;
    EXPECT_EQ(fa.anchoredObjects, fb.anchoredObjects) << name << " frame " << f;
    ASSERT_EQ(fa.lines.size(), fb.lines.size()) << name << " frame " << f;
    for (std::size_t i = 0; i < fa.lines.size(); ++i) {
      ComposedLine la = fa.lines[i], lb = fb.lines[i];
      ASSERT_EQ(la.clusters.size(), lb.clusters.size()) << name << " frame " << f << " line " << i;
      for (std::size_t k = 0; k < la.clusters.size(); ++k) {
        EXPECT_EQ(a.runStyles.at(la.clusters[k].styleIndex), b.runStyles.at(lb.clusters[k].styleIndex))
            << name;
        la.clusters[k].styleIndex = lb.clusters[k].styleIndex = 0;
      }
      EXPECT_EQ(la, lb) << name << " frame " << f << " line " << i;
    }
  }
}

// `edited` composed resumed from `before` (the composition of `old_story`,
// with its trail) and composed afresh, expected the same; the resumed one
// and its trail.
struct Resumed {
  ComposedStory composed;
  ComposeTrail trail;
};
Resumed expect_resumed_as_fresh(const Document& doc, const Story& edited, const std::vector<FrameSlot>& slots,
                                const Story& old_story, const ComposedStory& before,
                                const ComposeTrail& trail, const std::string& name) {
  Resumed out;
  ComposedStory fresh;
  const ComposeResume resume{&old_story, &before, &trail};
  compose_story_into_frames(out.composed, doc, edited, slots, {}, font_catalogue(), nullptr, &out.trail,
                            &resume);
  compose_story_into_frames(fresh, doc, edited, slots, {}, font_catalogue());
  expect_same_composition(out.composed, fresh, name);
  return out;
}

TEST(StoryComposer, ResumingAfterAnEditEqualsComposingAfresh) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += (i ? "\n" : "") + std::to_string(i) + " " + words(12 + i % 7);
  struct Case {
    const char* name;
    std::function<void(Story&)> edit;
    bool keeps = false;
  };
  const Case cases[] = {
      {"a letter typed on page 1", [](Story& s) { story_insert_text(s, 3, "e"); }},
      {"a word that reflows its paragraph", [](Story& s) { story_insert_text(s, 3, "lengthy "); }},
      {"a letter deleted", [](Story& s) { story_delete_range(s, 5, 6); }},
      {"a paragraph split", [](Story& s) { story_insert_text(s, 20, "\n"); }},
      // clang-format off
      {"two paragraphs joined",
       [](Story& s) { story_delete_range(s, s.text.find('\n'), s.text.find('\n') + 1); }},
      {"an edit in the last paragraph", [](Story& s) { story_insert_text(s, s.text.size() - 2, "xyz"); }},
      {"an edit among keep options", [](Story& s) { story_insert_text(s, 200, " more words here"); }, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    Document doc = pages_doc(6);
    ParaFormat format = body_format();
    if (c.keeps) format.para.keepWithNext = 1;
    const auto [frames, story] = threaded_frames(doc, 6, {36, 36, 336, 136}, text, 2, format);
    const std::vector<FrameSlot> slots = collect_story_frames(doc, story);
    ComposedStory before;
    ComposeTrail trail;
    const Shared<Story> old_story = doc.stories.at(story);
    compose_story_into_frames(before, doc, *old_story, slots, {}, font_catalogue(), nullptr, &trail);

    c.edit(test::story_mut(doc, story));
    const auto [resumed, next] =
        expect_resumed_as_fresh(doc, *doc.stories.at(story), slots, *old_story, before, trail, c.name);
    EXPECT_TRUE(next.resumable) << c.name;

    // Resumed again from the resumed one, whose taken-over lines may still
    // wait for their move: the moves add up.
    const Shared<Story> edited_story = doc.stories.at(story);
    story_insert_text(test::story_mut(doc, story), 1, "ab");
    (void)expect_resumed_as_fresh(doc, *doc.stories.at(story), slots, *edited_story, resumed, next,
                                  std::string(c.name) + ", then two letters");
  }
}

TEST(StoryComposer, TakenOverLinesStaySharedUntilRead) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += (i ? "\n" : "") + std::to_string(i) + " " + words(12 + i % 7);
  Document doc = pages_doc(6);
  const auto [frames, story] = threaded_frames(doc, 6, {36, 36, 336, 136}, text, 2, body_format());
  const std::vector<FrameSlot> slots = collect_story_frames(doc, story);
  ComposedStory before, resumed;
  ComposeTrail trail, next;
  const Shared<Story> old_story = doc.stories.at(story);
  compose_story_into_frames(before, doc, *old_story, slots, {}, font_catalogue(), nullptr, &trail);
  story_insert_text(test::story_mut(doc, story), 3, "e");
  const ComposeResume resume{old_story.get(), &before, &trail};
  compose_story_into_frames(resumed, doc, *doc.stories.at(story), slots, {}, font_catalogue(), nullptr, &next,
                            &resume);
  ASSERT_GT(resumed.tookOverFrom, 0u);
  const ComposedLines& old_lines = before.frames.back().lines;
  const ComposedLines& lines = resumed.frames.back().lines;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.peek(0).bytes, 1u);
  EXPECT_EQ(lines.peek(0).kept, &old_lines[0]);  // not copied
  EXPECT_EQ(resumed.frames.back().textStart, before.frames.back().textStart + 1);
  EXPECT_EQ(lines[0].textStart, old_lines[0].textStart + 1);
  EXPECT_EQ(lines[0].clusters.front().textStart, old_lines[0].clusters.front().textStart + 1);
  EXPECT_EQ(lines[0].paragraphIndex, old_lines[0].paragraphIndex);
  // A change applies the move first.
  ComposedLines copy = lines;
  copy.mut().front().baseline += 1;
  EXPECT_EQ(copy.peek(0).bytes, 0u);
  EXPECT_EQ(copy[0].textStart, old_lines[0].textStart + 1);
  EXPECT_EQ(lines[0].baseline + 1, copy[0].baseline);
}

// Frames added to the end of the chain (autoflow) or taken from it, and
// edits of text that did not fit: the resumed composition keeps what stood
// in the frames both chains share and still equals a fresh one.
TEST(StoryComposer, ResumingAfterTheChainGrewOrShrankEqualsComposingAfresh) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += (i ? "\n" : "") + std::to_string(i) + " " + words(12 + i % 7);
  struct Case {
    const char* name;
    std::size_t old_frames, new_frames;  // 0: the frames the story reaches
    std::function<void(Story&)> edit;
  };
  const auto none = [](Story&) {};
  const Case cases[] = {
      {"frames added to an overset chain", 3, 10, none},
      {"frames added one at a time", 3, 4, none},
      {"empty frames taken from the end", 10, 0, none},
      {"an edit in the text that did not fit", 3, 3,
       [](Story& s) { story_insert_text(s, s.text.size() - 2, "xyz"); }},
      {"frames added after an edit", 3, 10, [](Story& s) { story_insert_text(s, 200, " more words here"); }},
  };
  for (const Case& c : cases) {
    Document doc = pages_doc(10);
    const auto [frames, story] = threaded_frames(doc, 10, {36, 36, 336, 136}, text, 2);
    const std::vector<FrameSlot> all = collect_story_frames(doc, story);
    const std::vector<FrameSlot> old_slots(all.begin(),
                                           all.begin() + static_cast<std::ptrdiff_t>(c.old_frames));
    ComposedStory before;
    ComposeTrail trail;
    const Shared<Story> old_story = doc.stories.at(story);
    compose_story_into_frames(before, doc, *old_story, old_slots, {}, font_catalogue(), nullptr, &trail);
    std::size_t reached = 0;
    for (std::size_t f = 0; f < before.frames.size(); ++f)
      if (!before.frames[f].lines.empty()) reached = f + 1;
    ASSERT_LT(reached, all.size()) << c.name << ": the text should not need every frame";

    c.edit(test::story_mut(doc, story));
    const std::size_t count = c.new_frames ? c.new_frames : reached;
    const std::vector<FrameSlot> new_slots(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
    const auto [resumed, next] =
        expect_resumed_as_fresh(doc, *doc.stories.at(story), new_slots, *old_story, before, trail, c.name);
    EXPECT_GT(next.resumedAt, 0u) << c.name << ": composed from scratch";
    EXPECT_TRUE(next.resumable) << c.name;
  }
}

// A paragraph that gains or loses a line moves every line after it: the
// resumed composition takes over the earlier one's lines of the paragraphs
// that land in a column as wide again (only those across a column's end
// are set afresh, with the breaks they had), and still equals a fresh
// composition, with the keep options deciding again where each paragraph
// goes.
TEST(StoryComposer, ReflowTakesOverLinesAndEqualsComposingAfresh) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += (i ? "\n" : "") + std::to_string(i) + " " + words(40 - (i * 7) % 37);
  const auto gain = [](Story& s) { story_insert_text(s, 3, words(30) + " "); };
  struct Case {
    const char* name;
    std::function<void(ParaAttrs&, std::size_t)> format;
    std::function<void(Story&)> edit;
    bool narrow_frame = false;  // frame 2 in one column: wider lines there
    bool whole = false;         // no paragraph is split across columns
  };
  const auto plain = [](ParaAttrs&, std::size_t) {};
  const Case cases[] = {
      {"a paragraph gains a line", plain, gain},
      {"a paragraph loses a line", plain, [](Story& s) { story_delete_range(s, 2, 2 + 5 * 12); }},
      {"a paragraph split in two", plain, [](Story& s) { story_insert_text(s, 3, "\n"); }},
      {"justified, indented, spaced",
       [](ParaAttrs& a, std::size_t) {
         a.align = Align::LeftJustified;
         a.firstLineIndent = 9.0;
         a.spaceBefore = 4.0;
       },
       gain},
      {"widows and orphans kept",
       [](ParaAttrs& a, std::size_t) {
         a.keepLinesTogether = true;
         a.keepFirst = 2u;
         a.keepLast = 2u;
       },
       gain, false, true},
      {"every fifth paragraph kept with the next",
       [](ParaAttrs& a, std::size_t p) {
         if (p % 5 == 0) a.keepWithNext = 2u;
       },
       gain},
      {"a frame of another width on the way", plain, gain, true},
  };
  for (const Case& c : cases) {
    Document doc = pages_doc(12);
    const auto [frames, story] = threaded_frames(doc, 12, {36, 36, 336, 336}, text, 2);
    if (c.narrow_frame) test::frame_options(doc, frames[2]).columns = 1;
    {
      Story& s = test::story_mut(doc, story);
      auto paras = s.paras.mut();
      for (std::size_t p = 0; p < paras.size(); ++p) c.format(paras[p].para, p);
    }
    const std::vector<FrameSlot> slots = collect_story_frames(doc, story);
    ComposedStory before;
    ComposeTrail trail;
    const Shared<Story> old_story = doc.stories.at(story);
    compose_story_into_frames(before, doc, *old_story, slots, {}, font_catalogue(), nullptr, &trail);
    ASSERT_FALSE(before.overset) << c.name;

    c.edit(test::story_mut(doc, story));
    const Shared<Story> edited = doc.stories.at(story);
    const auto [resumed, next] =
        expect_resumed_as_fresh(doc, *edited, slots, *old_story, before, trail, c.name);
    EXPECT_EQ(resumed.tookOverFrom, 0u) << c.name << ": the layout should not fall back into step";
    EXPECT_GT(next.linesTakenOver, 20u) << c.name;
    // Those across a column's end keep their breaks: only what follows the
    // line that no longer fits is broken again.
    if (!c.whole) {
      EXPECT_GT(next.breaksTakenOver, 3u) << c.name;
    }

    // And back: lines taken over are taken over again.
    story_insert_text(test::story_mut(doc, story), 1, words(25) + " ");
    const ComposeTrail last = expect_resumed_as_fresh(doc, *doc.stories.at(story), slots, *edited, resumed,
                                                      next, std::string(c.name) + ", then more words")
                                  .trail;
    EXPECT_GT(last.linesTakenOver, 20u) << c.name;
    if (!c.whole) {
      EXPECT_GT(last.breaksTakenOver, 3u) << c.name;
    }
  }
}

// On facing pages a paragraph set towards the spine lines up against the
// other side of its column on a left page: a line that changes sides with a
// reflow is set again, not taken over, though its text and band are the same.
TEST(StoryComposer, ReflowOnFacingPagesSetsAgainTheLinesThatChangeSides) {
  NewDocumentOptions o;
  o.width = 400;
  o.height = 400;
  o.pages = 9;
  o.facingPages = true;
  o.margins = {36, 36, 36, 36};
  Document doc = document_new(o);
  std::string text;
  for (int i = 0; i < 40; ++i) text += (i ? "\n" : "") + std::to_string(i) + " " + words(30 - (i * 7) % 23);
  ParaFormat format = body_format();
  format.para.align = Align::TowardsSpine;
  std::vector<Id> frames;
  Id story = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    for (std::size_t k = 0; k < doc.spreads[s]->pages.size(); ++k) {
      const double x = doc.spreads[s]->pages[k].x;
      const auto [frame, own] =
          test::add_frame(doc, s, {x + 36, 36, x + 236, 336}, frames.empty() ? text : "", 1, format);
      if (frames.empty())
        story = own;
      else
        ASSERT_TRUE(thread_frames(doc, frames.back(), frame).has_value());
      frames.push_back(frame);
    }
  const std::vector<FrameSlot> slots = collect_story_frames(doc, story);
  ComposedStory before;
  ComposeTrail trail;
  const Shared<Story> old_story = doc.stories.at(story);
  compose_story_into_frames(before, doc, *old_story, slots, {}, font_catalogue(), nullptr, &trail);
  ASSERT_FALSE(before.overset);
  for (const std::string& added : {words(30) + " ", words(3) + " "}) {
    story_insert_text(test::story_mut(doc, story), 2, added);
    (void)expect_resumed_as_fresh(doc, *doc.stories.at(story), slots, *old_story, before, trail,
                                  "after " + std::to_string(added.size()) + " bytes");
  }
}

// Keys that move every later page: a line gained, lines lost, undone and
// redone, many times over, or text added at every key. Each composition
// equals a fresh one, takes many of its lines over from the one before
// without copying them, and keeps nothing of the compositions before that
// alive but the line buffers it still reads, each at least half used; once
// a few keys have added text, hardly more than the lines it reads.
TEST(StoryComposer, PageMovingKeysShareTheLinesTheyTakeOver) {
  struct Case {
    const char* name;
    std::function<void(ParaAttrs&, std::size_t)> format;
    bool markers = false;  // a page number in every tenth paragraph
    bool keeps = false;
    bool onward = false;  // text added at every step
  };
  const Case cases[] = {
      {"plain", [](ParaAttrs&, std::size_t) {}},
      {"text added at every key", [](ParaAttrs&, std::size_t) {}, false, false, true},
      {"widows, orphans and keep with next",
       [](ParaAttrs& a, std::size_t p) {
         a.keepLinesTogether = true;
         a.keepFirst = 2u;
         a.keepLast = 2u;
         if (p % 7 == 0) a.keepWithNext = 1u;
       },
       false, true},
      {"page numbers", [](ParaAttrs&, std::size_t) {}, true},
  };
  using Buffers = std::vector<ComposedLines::Buffer>;
  const auto buffers_of = [](const ComposedStory& c) {
    Buffers out;
    for (const ComposedFrame& f : c.frames)
      f.lines.for_each_source(
          [&](const ComposedLines::Buffer& b, std::size_t, std::size_t) { out.push_back(b); });
    return out;
  };
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < 80; ++i) text += (i ? "\n" : "") + std::to_string(i) + " " + words(20 + (i * 7) % 31);
    Document doc = pages_doc(12);
    const auto [frames, story] = threaded_frames(doc, 12, {36, 36, 336, 736}, text, 1);
    {
      Story& s = test::story_mut(doc, story);
      for (int p = 75; c.markers && p > 0; p -= 10) {
        std::uint64_t at = 0;
        for (int k = 0; k < p; ++k) at = s.text.find('\n', at) + 1;
        story_insert_text(s, at + 2, utf8::encode(kMarkPageNumber));
      }
      auto paras = s.paras.mut();
      for (std::size_t p = 0; p < paras.size(); ++p) c.format(paras[p].para, p);
    }
    const std::vector<FrameSlot> slots = collect_story_frames(doc, story);
    auto composed = std::make_shared<ComposedStory>();
    auto trail = std::make_shared<ComposeTrail>();
    Shared<Story> text_now = doc.stories.at(story);
    compose_story_into_frames(*composed, doc, *text_now, slots, {}, font_catalogue(), nullptr, trail.get());
    ASSERT_FALSE(composed->overset) << c.name;
    const std::weak_ptr<ComposedStory> first = composed;

    // Each step edits the text or puts back the one before the last step:
    // an undo, and after an undo a redo.
    std::vector<Shared<Story>> history;
    const auto edit = [&](std::size_t step) {
      if (c.onward) {
        story_insert_text(test::story_mut(doc, story), 3, words(9) + " ");
        return;
      }
      switch (step % 6) {
        case 0:
          story_insert_text(test::story_mut(doc, story), 3, words(40) + " ");
          break;  // a line or two more
        case 1:
          story_delete_range(test::story_mut(doc, story), 3, 3 + 5 * 30);
          break;  // lines less
        case 4:
          story_insert_text(test::story_mut(doc, story), 1, words(9) + " ");
          break;  // a line more, maybe
        default:
          doc.stories[story] = history[history.size() - 2];
          break;  // 2, 5: undo; 3: redo
      }
    };
    for (std::size_t step = 0; step < 30; ++step) {
      history.push_back(text_now);
      edit(step);
      const std::string name = std::string(c.name) + ", step " + std::to_string(step);
      const Shared<Story> edited = doc.stories.at(story);
      auto next = std::make_shared<ComposedStory>();
      auto next_trail = std::make_shared<ComposeTrail>();
      const ComposeResume resume{text_now.get(), composed.get(), trail.get()};
      compose_story_into_frames(*next, doc, *edited, slots, {}, font_catalogue(), nullptr, next_trail.get(),
                                &resume);
      ComposedStory fresh;
      compose_story_into_frames(fresh, doc, *edited, slots, {}, font_catalogue());
      // Shared before the comparison reads them.
      const Buffers before = buffers_of(*composed);
      std::size_t shared = 0, all = 0;
      for (const ComposedFrame& f : next->frames) {
        all += f.lines.size();
        f.lines.for_each_source([&](const ComposedLines::Buffer& b, std::size_t, std::size_t n) {
          if (std::find(before.begin(), before.end(), b) != before.end()) shared += n;
        });
      }
      std::size_t edited_lines = 0;  // of paragraph 0, the one edited
      for (const ComposedFrame& f : next->frames)
        for (std::size_t i = 0; i < f.lines.size(); ++i)
          if (f.lines.peek(i).paragraphIndex() == 0) ++edited_lines;
      expect_same_composition(*next, fresh, name);
      // Paragraphs moved across a column's end keep their lines: only the
      // edited one's are set again (markers make theirs set again too).
      if (!c.markers && step > 0) {
        EXPECT_LE(all - shared, edited_lines) << name;
      }
      // Keeps roll back and set paragraphs again.
      if (!c.keeps) {
        EXPECT_GT(shared * 5, all * 2) << name;
      }
      // What it keeps alive: every buffer it reads at least half used.
      Buffers kept = buffers_of(*next);
      std::sort(kept.begin(), kept.end());
      kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
      std::size_t kept_lines = 0;
      for (const auto& b : kept) kept_lines += b->size();
      EXPECT_LE(kept_lines, 2 * all) << name;
      if (c.onward && step >= 8) {
        EXPECT_LE(kept_lines * 20, all * 21) << name;
      }
      composed = std::move(next);
      trail = std::move(next_trail);
      text_now = edited;
    }
    EXPECT_TRUE(first.expired()) << c.name;
  }
}

// The kept breaks: a table filled from another with the paragraphs moved
// (a paragraph added or removed before them) or not, and changed after,
// leaves the other as it was.
TEST(ParagraphBreaksTable, CopiesMoveEntriesAndChangesStayInTheirTable) {
  const auto breaks = [](double x) { return share(ParagraphBreaks{x, x + 100, {}}); };
  ParagraphBreaksTable old;
  old.assign(300);
  for (std::size_t i = 0; i < 300; i += 3) old.set(i, breaks(double(i)));
  for (const std::int64_t shift : {0, 1, -2, 70}) {
    ParagraphBreaksTable now;
    now.assign(static_cast<std::size_t>(300 + shift));
    now.copy_from(old, 5, now.size(), shift);
    for (std::size_t i = 0; i < now.size(); ++i) {
      const std::int64_t o = static_cast<std::int64_t>(i) - shift;
      const bool in_old = i >= 5 && o >= 0 && o < 300;
      EXPECT_EQ(now[i], in_old ? old[static_cast<std::size_t>(o)] : nullptr) << shift << " " << i;
    }
    now.set(130, breaks(-1));
    now.set(129, nullptr);
    EXPECT_EQ(now[130]->x0, -1) << shift;
    EXPECT_EQ(now[129], nullptr) << shift;
  }
  for (std::size_t i = 0; i < 300; ++i) EXPECT_EQ(old[i] != nullptr, i % 3 == 0) << i;
  EXPECT_EQ(old[129]->x0, 129);
}

// Paragraphs prepared ahead on a helper give the composition the composer
// makes preparing each itself: the same lines, the run styles numbered in
// the same order, in a chain whose columns all have one width (the breaks
// are made ahead too) and in one whose widths differ.
TEST(StoryComposer, PreparingAheadEqualsPreparingInPlace) {
  std::string text;
  for (int i = 0; i < 70; ++i) text += (i ? "\n" : "") + std::to_string(i) + " " + words(18 + i % 11);
  const std::uint64_t marker_paragraph = 40;
  for (const bool same_widths : {true, false}) {
    const std::string name = same_widths ? "one column width" : "mixed column widths";
    Document doc = pages_doc(12);
    const auto [frames, story] = threaded_frames(doc, 12, {36, 36, 336, 236}, text, 2);
    if (!same_widths) test::frame_options(doc, frames[2]).columns = 1;
    Story& s = test::story_mut(doc, story);
    const auto starts = [&] {
      std::vector<std::uint64_t> out{0};
      for (std::size_t i = 0; i < s.text.size(); ++i)
        if (s.text[i] == '\n') out.push_back(i + 1);
      return out;
    };
    // A page number in one paragraph, bullets on a few.
    story_insert_text(s, starts()[marker_paragraph] + 3, utf8::encode(kMarkPageNumber));
    for (std::size_t p = 20; p < 24; ++p) s.paras.mut().at(p).para.listType = ListType::Bullets;
    // Colours first met in an order other than the one of the table, so that
    // a style numbered by first use shows.
    const char* const fills[] = {"Cyan", "Magenta", "Yellow"};
    for (std::size_t p = 0; p < 70; p += 3) {
      const std::uint64_t at = starts()[p] + 3;
      story_split_run_at(s, at);
      story_split_run_at(s, at + 4);
      std::uint64_t run_start = 0;
      for (CharRun& run : s.chars.mut()) {
        if (run_start == at) run.format.over.fill = fills[(p * 5 / 3) % 3];
        run_start += run.len;
      }
    }
    const std::vector<FrameSlot> slots = collect_story_frames(doc, story);
    ComposeOptions in_place;
    in_place.prepareAhead = false;
    ComposedStory ahead, serial;
    compose_story_into_frames(ahead, doc, s, slots, {}, font_catalogue());
    compose_story_into_frames(serial, doc, s, slots, in_place, font_catalogue());
    ASSERT_GT(serial.runStyles.size(), 3u) << name;
    EXPECT_EQ(ahead.runStyles, serial.runStyles) << name;
    expect_same_composition(ahead, serial, name);
  }
}

}  // namespace
}  // namespace pm
