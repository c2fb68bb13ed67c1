#include "compose/footnotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "compose/compose_fixtures.h"
#include "compose/composer.h"
#include "compose/story_doc_fixtures.h"
#include "doc/text/story_insert.h"
#include "fonts/catalogue.h"

namespace pm {
namespace {

using test::body_format;
using test::pages_doc;
using test::threaded_frames;

const std::string kRef = "\xEE\x80\x8A";  // a footnote reference marker

Section section_at(std::size_t start) {
  Section s;
  s.start = start;
  return s;
}

ComposedStory compose(const Document& doc, Id story, std::uint64_t* rollbacks = nullptr) {
  ComposedStory out;
  compose_story_into_frames(out, doc, *doc.stories.at(story), collect_story_frames(doc, story), {},
                            font_catalogue(), rollbacks);
  return out;
}

// Inserts a note with `text` at each offset of the story's text, last first
// so that the offsets stay valid.
void add_notes(Document& doc, Id story, std::vector<std::uint64_t> offsets,
               const std::string& text = "Note") {
  std::sort(offsets.rbegin(), offsets.rend());
  for (const std::uint64_t at : offsets)
    ASSERT_NE(story_insert_footnote(test::story_mut(doc, story), at, text, body_format()), 0u);
}

// The number texts of the placed notes, frame by frame.
std::vector<std::vector<std::string>> placed_numbers(const ComposedStory& s) {
  std::vector<std::vector<std::string>> out;
  for (const ComposedFrame& f : s.frames) {
    out.emplace_back();
    for (const PlacedFootnote& n : f.footnotes) out.back().push_back(n.numberText);
  }
  return out;
}

// A story whose references fall on the pages given, one paragraph each, in
// a document whose spreads have the page counts given.
struct NumberingCase {
  const char* name;
  NoteRestart restart;
  std::vector<std::size_t> spreadPages;
  std::vector<std::size_t> sectionStarts;
  std::vector<std::optional<std::uint64_t>> pages;  // of each reference; none: a frame on no page
  std::vector<std::uint32_t> numbers;
};

TEST(FootnoteNumbering, RestartsByPageSpreadOrSection) {
  const NumberingCase cases[] = {
      {"never restarts", NoteRestart::Never, {1, 1}, {}, {0, 0, 1}, {1, 2, 3}},
      {"page: 1, 2, 1", NoteRestart::Page, {1, 1}, {}, {0, 0, 1}, {1, 2, 1}},
      {"page: back on a page seen before", NoteRestart::Page, {1, 1}, {}, {0, 1, 0}, {1, 1, 1}},
      {"spread of two pages runs on", NoteRestart::Spread, {2, 1}, {}, {0, 1, 2}, {1, 2, 1}},
      {"spread past the last page is unknown", NoteRestart::Spread, {1}, {}, {0, 5, 5}, {1, 1, 2}},
      {"section without sections runs on", NoteRestart::Section, {1, 1, 1}, {}, {0, 1, 2}, {1, 2, 3}},
      {"section starting on page 2", NoteRestart::Section, {1, 1, 1}, {0, 2}, {0, 1, 2}, {1, 2, 1}},
      {"section before its first start keys 0", NoteRestart::Section, {1, 1, 1}, {1}, {0, 1, 1}, {1, 1, 2}},
      {"no page after a known key restarts", NoteRestart::Page, {1}, {}, {0, 0, std::nullopt}, {1, 2, 1}},
      // clang-format off
      {"no page with no key before runs on",
       NoteRestart::Page,
       {1},
       {},
       {std::nullopt, std::nullopt},
       {1, 2}},
  };
  // clang-format on
  for (const NumberingCase& c : cases) {
    Document doc;
    doc.footnoteOptions.restart = c.restart;
    for (const std::size_t n : c.spreadPages) {
      Spread s;
      s.pages.resize(n);
      doc.spreads.push_back(share(std::move(s)));
    }
    for (const std::size_t start : c.sectionStarts) doc.sections.push_back(section_at(start));
    Story story;
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      story.text += (i ? "\n" : "") + kRef;
      story.notes.push_back(share(Footnote{Id(i + 1), Story{}}));
    }
    FootnoteState state = start_footnote_state(doc, story);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      StoryShapeContext context;
      const std::uint64_t start = i * 4;  // each paragraph: the marker and a line feed
      number_footnote_references(state, doc, start, start + 3, c.pages[i], context);
      EXPECT_EQ(context.noteNumbers.size(), 1u) << c.name;
      texts.push_back(context.noteNumbers[start]);
    }
    EXPECT_EQ(state.numbers, c.numbers) << c.name;
    std::vector<std::string> expected;
    for (const std::uint32_t n : c.numbers) expected.push_back(std::to_string(n));
    EXPECT_EQ(texts, expected) << c.name;
  }
}

TEST(FootnoteNumbering, AffixesGoWhereTheOptionsPutThem) {
  struct Case {
    AffixIn affixIn;
    const char* reference;
    const char* head;  // number text at the head of the note
  };
  const Case cases[] = {
      {AffixIn::None, "1", "1"},
      {AffixIn::Reference, "[1]", "1"},
      {AffixIn::Text, "1", "[1]"},
      {AffixIn::Both, "[1]", "[1]"},
  };
  for (const Case& c : cases) {
    Document doc = pages_doc(1);
    doc.footnoteOptions.prefix = "[";
    doc.footnoteOptions.suffix = "]";
    doc.footnoteOptions.affixIn = c.affixIn;
    const auto [frames, story] = threaded_frames(doc, 1, {36, 36, 336, 336}, "Body text");
    add_notes(doc, story, {4});
    const Story& s = *doc.stories.at(story);
    FootnoteState state = start_footnote_state(doc, s);
    StoryShapeContext context;
    number_footnote_references(state, doc, 0, s.text.size(), 0, context);
    EXPECT_EQ(context.noteNumbers.at(4), c.reference);
    const ComposedStory composed = compose(doc, story);
    ASSERT_EQ(composed.frames[0].footnotes.size(), 1u);
    EXPECT_EQ(composed.frames[0].footnotes[0].numberText, c.head);
  }
}

TEST(FootnoteNumbering, NeverRestartingContinuesAfterEarlierStories) {
  Document doc = pages_doc(2);
  doc.footnoteOptions.startAt = 3;
  const Id first = test::add_frame(doc, 0, {36, 36, 336, 336}, "First story").second;
  const Id second = test::add_frame(doc, 1, {36, 36, 336, 336}, "Second story").second;
  add_notes(doc, first, {5, 11});
  add_notes(doc, second, {6});
  EXPECT_EQ(placed_numbers(compose(doc, first)), (std::vector<std::vector<std::string>>{{"3", "4"}}));
  EXPECT_EQ(placed_numbers(compose(doc, second)), (std::vector<std::vector<std::string>>{{"5"}}));
}

TEST(FootnoteComposition, NotesAreNumberedPerPageWhereTheirReferencesFall) {
  // Two paragraphs with a reference on page 1, a frame break, one more on page 2.
  struct Case {
    const char* name;
    NoteRestart restart;
    std::vector<std::size_t> sections;
    std::vector<std::vector<std::string>> numbers;
  };
  const Case cases[] = {
      {"never", NoteRestart::Never, {}, {{"1", "2"}, {"3"}}},
      {"page", NoteRestart::Page, {}, {{"1", "2"}, {"1"}}},
      {"spread of one page", NoteRestart::Spread, {}, {{"1", "2"}, {"1"}}},
      {"section without sections", NoteRestart::Section, {}, {{"1", "2"}, {"3"}}},
      {"a section starting on page 2", NoteRestart::Section, {0, 1}, {{"1", "2"}, {"1"}}},
  };
  for (const Case& c : cases) {
    Document doc = pages_doc(2);
    doc.footnoteOptions.restart = c.restart;
    for (const std::size_t start : c.sections) doc.sections.push_back(section_at(start));
    std::string text = "Alpha\nBeta";
    utf8::append(text, 0xE003);
    text += "\nGamma";
    const auto [frames, story] = threaded_frames(doc, 2, {36, 36, 336, 336}, text);
    add_notes(doc, story, {5, 10, text.size()});
    const ComposedStory s = compose(doc, story);
    EXPECT_FALSE(s.overset.has_value()) << c.name;
    EXPECT_EQ(placed_numbers(s), c.numbers) << c.name;
    for (const ComposedFrame& f : s.frames) {
      for (const PlacedFootnote& n : f.footnotes) {
        EXPECT_EQ(n.text ? *n.text : "", "Note") << c.name;
        EXPECT_TRUE(n.composition && !n.composition->frames.empty()) << c.name;
      }
    }
  }
}

// A paragraph that its start option (or a keep) moves to the next page
// numbers its notes on that page, not on the page it left.
TEST(FootnoteComposition, AParagraphMovedToTheNextPageNumbersItsNotesThere) {
  Document doc = pages_doc(2);
  doc.footnoteOptions.restart = NoteRestart::Page;
  const std::string text = "Alpha\nBeta\nGamma";
  const auto [frames, story] = threaded_frames(doc, 2, {36, 36, 336, 336}, text);
  test::story_mut(doc, story).paras.mut().back().para.startParagraph = StartParagraph::NextFrame;
  add_notes(doc, story, {5, 10, text.size()});
  const ComposedStory s = compose(doc, story);
  EXPECT_EQ(placed_numbers(s), (std::vector<std::vector<std::string>>{{"1", "2"}, {"1"}}));
}

TEST(FootnoteComposition, BodyTextLeavesRoomForTheNotesOfItsColumn) {
  Document doc = pages_doc(2);
  doc.footnoteOptions.spaceBefore = 6;
  doc.footnoteOptions.spaceBetween = 3;
  std::string text = "Start";
  for (int i = 0; i < 200; ++i) text += " word";
  const auto [frames, story] = threaded_frames(doc, 2, {36, 36, 336, 236}, text, 2);
  add_notes(doc, story, {5, 10},
            "A note long enough to take two lines or more in a column of this width here.");
  const ComposedStory s = compose(doc, story);
  const ComposedFrame& f = s.frames[0];
  ASSERT_EQ(f.footnotes.size(), 2u);
  const Rect col = f.columns[0];
  // Stacked from the column's bottom up, spaceBetween apart.
  EXPECT_EQ(f.footnotes[0].column, 0u);
  EXPECT_NEAR(f.footnotes[1].y1, col.y1, 1e-9);
  EXPECT_NEAR(f.footnotes[1].y0, f.footnotes[0].y1 + 3, 1e-9);
  EXPECT_GT(f.footnotes[0].y1 - f.footnotes[0].y0, 20);  // two lines at least
  for (const PlacedFootnote& n : f.footnotes) {
    EXPECT_EQ(n.x0, col.x0);
    EXPECT_EQ(n.x1, col.x1);
    EXPECT_EQ(n.originX, n.x0);
    EXPECT_EQ(n.originY, n.y0);
  }
  // The rule ends on the top of the stack, 72 points wide.
  ASSERT_FALSE(f.decorations.empty());
  const FrameDecoration& rule = f.decorations.back();
  EXPECT_EQ(rule.y1, f.footnotes[0].y0);
  EXPECT_EQ(rule.y0, rule.y1 - 1);
  EXPECT_EQ(rule.x1 - rule.x0, 72);
  // No body line of the column reaches into the room kept for the notes;
  // the next column, without notes, runs to its bottom.
  std::size_t column0 = 0;
  double column1_bottom = 0;
  for (const ComposedLine& l : f.lines) {
    if (l.column == 0) {
      ++column0;
      EXPECT_LE(l.baseline + l.descent, f.footnotes[0].y0 - 6 + 0.01);
    } else {
      column1_bottom = std::max(column1_bottom, l.baseline + l.descent);
    }
  }
  EXPECT_GT(column0, 3u);
  EXPECT_GT(column1_bottom, f.footnotes[0].y0);
}

TEST(FootnoteComposition, ALineWhoseNoteDoesNotFitItsColumnMovesOnOrOversets) {
  // A note far taller than a 44-point frame: its line moves to a column
  // that takes line and note together, and the story oversets where no
  // column does. A note is never stacked up over the column's top.
  std::string long_note;
  for (int i = 0; i < 40; ++i) long_note += "note text ";
  const Rect short_frame{36, 36, 336, 80}, tall_frame{36, 36, 336, 536};
  struct Case {
    const char* name;
    std::vector<Rect> frames;
    std::uint32_t columns;
    std::optional<std::size_t> note_frame;  // none: overset, no note placed
  } cases[] = {
      {"one short frame", {short_frame}, 1, std::nullopt},
      {"two short columns", {short_frame}, 2, std::nullopt},
      {"a short frame, then a tall one", {short_frame, tall_frame}, 1, 1},
      {"a tall frame", {tall_frame}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = pages_doc(c.frames.size());
    std::vector<Id> frames;
    Id story = 0;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const auto [frame, s] = test::add_frame(doc, i, c.frames[i], i == 0 ? "Short" : "", c.columns);
      if (i == 0) story = s;
      if (i > 0) {
        ASSERT_TRUE(thread_frames(doc, frames.back(), frame).has_value());
      }
      frames.push_back(frame);
    }
    add_notes(doc, story, {5}, long_note);
    const ComposedStory s = compose(doc, story);
    std::size_t placed = 0;
    for (std::size_t f = 0; f < s.frames.size(); ++f) {
      for (const PlacedFootnote& n : s.frames[f].footnotes) {
        ++placed;
        EXPECT_EQ(std::optional<std::size_t>(f), c.note_frame);
        const Rect& col = s.frames[f].columns[n.column];
        EXPECT_GE(n.y0, col.y0);
        EXPECT_NEAR(n.y1, col.y1, 1e-9);
        EXPECT_GT(n.y1 - n.y0, 44);  // taller than the short frame
        // The reference's line stands above the note.
        ASSERT_FALSE(s.frames[f].lines.empty());
        EXPECT_LE(s.frames[f].lines.back().baseline, n.y0);
      }
    }
    EXPECT_EQ(placed, c.note_frame ? 1u : 0u);
    EXPECT_EQ(s.overset.has_value(), !c.note_frame);
    if (!c.note_frame) {
      EXPECT_EQ(*s.overset, 0u);
    }
  }
}

TEST(FootnoteComposition, ReferencesAndNotesOutOfStepAreLeftAlone) {
  Document doc = pages_doc(1);
  const auto [frames, story] = threaded_frames(doc, 1, {36, 36, 336, 336}, "One two three");
  add_notes(doc, story, {3, 7});
  Story& s = test::story_mut(doc, story);
  s.notes.push_back(share(Footnote{99, Story{}}));  // 3 notes, 2 references
  const FootnoteState state = start_footnote_state(doc, s);
  EXPECT_FALSE(footnotes_active(state));
  StoryShapeContext context;
  FootnoteState numbering = state;
  number_footnote_references(numbering, doc, 0, s.text.size(), 0, context);
  EXPECT_TRUE(context.noteNumbers.empty());
  const ComposedStory composed = compose(doc, story);
  EXPECT_TRUE(composed.frames[0].footnotes.empty());
  EXPECT_TRUE(composed.frames[0].decorations.empty());
  EXPECT_FALSE(composed.frames[0].lines.empty());
}

TEST(FootnoteComposition, RollbackTakesBackTheNotesOfTheParagraphsItUndoes) {
  // The last paragraph must keep its lines together: its first line and
  // note fit in frame 0, the rest does not, so it is composed again in
  // frame 1 with its reference: one note in each frame, numbered once.
  Document doc = pages_doc(3);
  std::string text = test::numbered_lines(5) + "\n";
  const std::uint64_t kept_ref = text.size() + 4;
  text += "Kept";
  for (int i = 0; i < 60; ++i) text += " word";
  const auto [frames, story] = threaded_frames(doc, 3, {36, 36, 336, 156}, text);
  add_notes(doc, story, {3, kept_ref});
  ParaFormat& kept = test::story_mut(doc, story).paras.mut().back();
  kept.para.keepLinesTogether = true;
  kept.para.keepAllLines = true;
  std::uint64_t rollbacks = 0;
  const ComposedStory s = compose(doc, story, &rollbacks);
  EXPECT_GT(rollbacks, 0u);
  EXPECT_EQ(placed_numbers(s), (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {}}));
  for (const ComposedLine& l : s.frames[0].lines) EXPECT_LT(l.paragraphIndex, 5u);
}

TEST(FootnoteComposition, ALineCountsEachOfItsNotesOnce) {
  FootnoteState state;
  state.offsets = {4, 16};
  state.numbers = {1, 2};
  state.notes = {share(Footnote{1, Story{}}), share(Footnote{2, Story{}})};
  std::string text = "abcd" + kRef + "efghijklm" + kRef + "xy";
  std::vector<ShapedCluster> line = test::clusters_of(text);
  // A second glyph of the first reference's cluster, and one of no text.
  ShapedCluster again = line[4];
  line.insert(line.begin() + 5, again);
  ShapedCluster generated = line[4];
  generated.textLength = 0;
  line.push_back(generated);
  EXPECT_EQ(footnotes_in_line(state, line), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_TRUE(footnotes_in_line(state, std::span(line).first(4)).empty());
}

TEST(FootnotePlacement, NotesStackFromTheColumnBottomUnderTheirRule) {
  struct Case {
    const char* name;
    double weight;
    double width;
    bool rule;
    double ruleX1;
  };
  const Case cases[] = {
      {"a rule of the given width", 1, 72, true, 82},
      {"a rule wider than the column stops at its edge", 1, 500, true, 110},
      {"weight 0 draws no rule", 0, 72, false, 0},
  };
  for (const Case& c : cases) {
    Document doc;
    doc.footnoteOptions.spaceBetween = 4;
    doc.footnoteOptions.rule.weight = c.weight;
    doc.footnoteOptions.rule.width = c.width;
    doc.footnoteOptions.rule.leftIndent = 2;
    FootnoteState state;
    state.numbers = {1, 2, 3, 4};
    for (Id id = 1; id <= 4; ++id) state.notes.push_back(share(Footnote{id * 10, Story{}}));
    state.pending = {{nullptr, 0, 0, 0, 20},
                     {nullptr, 1, 0, 0, 10},
                     {nullptr, 2, 0, 0, 5},
                     {nullptr, 3, 0, 1, 8},   // a column the frame lacks
                     {nullptr, 3, 4, 0, 8}};  // a frame past the chain
    ComposedStory out;
    out.frames.resize(1);
    place_footnotes(state, doc, 1, {{Rect{8, 0, 110, 700}}}, out);
    const ComposedFrame& f = out.frames[0];
    ASSERT_EQ(f.footnotes.size(), 3u) << c.name;
    EXPECT_EQ(f.footnotes[0].y0, 657) << c.name;
    EXPECT_EQ(f.footnotes[1].y0, 681) << c.name;
    EXPECT_EQ(f.footnotes[2].y0, 695) << c.name;
    EXPECT_EQ(f.footnotes[2].y1, 700) << c.name;
    EXPECT_EQ(f.footnotes[1].noteId, 20u) << c.name;
    EXPECT_EQ(f.footnotes[1].numberText, "2") << c.name;
    ASSERT_EQ(f.decorations.size(), c.rule ? 1u : 0u) << c.name;
    if (c.rule) {
      EXPECT_EQ(f.decorations[0], (FrameDecoration{"[Black]", 10, 656, c.ruleX1, 657, 1})) << c.name;
    }
  }
}

TEST(FootnoteQueries, CaretAndHitFindTheTextOfAPlacedNote) {
  Document doc = pages_doc(1);
  const auto [frames, story] = threaded_frames(doc, 1, {36, 36, 336, 336}, "Body");
  add_notes(doc, story, {4}, "Inside the note");
  const Id note_id = doc.stories.at(story)->notes[0]->id;
  const ComposedStory s = compose(doc, story);
  ASSERT_EQ(s.frames[0].footnotes.size(), 1u);
  const PlacedFootnote& n = s.frames[0].footnotes[0];

  const auto start = footnote_caret_position(s, note_id, 0);
  const auto later = footnote_caret_position(s, note_id, 6);
  ASSERT_TRUE(start && later);
  EXPECT_EQ(start->frame, 0u);
  EXPECT_GT(start->x, n.originX);  // after the number and the separator
  EXPECT_GT(later->x, start->x);
  EXPECT_GT(start->baseline, n.y0);
  EXPECT_LT(start->baseline, n.y1);
  EXPECT_FALSE(footnote_caret_position(s, note_id + 1, 0).has_value());

  const auto hit = footnote_offset_at_point(s, 0, later->x + 0.1, later->baseline - 1);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->noteId, note_id);
  EXPECT_EQ(hit->offset, 6u);
  EXPECT_FALSE(footnote_offset_at_point(s, 0, n.x0 + 1, n.y0 - 1).has_value());
  EXPECT_FALSE(footnote_offset_at_point(s, 1, n.x0 + 1, n.y0 + 1).has_value());
}

}  // namespace
}  // namespace pm
