#include "compose/keeps.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

// Paragraph records in the current position (frame 0, column 1) unless a
// case says otherwise.
KeepRecord here(std::uint64_t lines, std::uint32_t keep_with_next = 0, bool at_top = false) {
  KeepRecord r;
  r.startFrame = 0;
  r.startColumn = 1;
  r.endFrame = 0;
  r.endColumn = 1;
  r.lines = lines;
  r.linesInLastColumn = lines;
  r.keepWithNext = keep_with_next;
  r.startsAtTop = at_top;
  return r;
}

struct Case {
  const char* name;
  std::vector<KeepRecord> before;  // records of the paragraphs before p
  KeepOptions options;             // p's
  std::uint64_t L = 0, Lprev = 0, R = 1;
  bool pAtTop = false;
  bool pStartedEarlier = false;  // p started in column 0
  std::vector<ForcedBreak> forced;
  std::vector<bool> flags;
  KeepDecision expected;
};

KeepDecision decide(const Case& c) {
  KeepSituation s;
  s.paragraph = c.before.size();
  s.options = c.options;
  s.placed = c.L;
  s.placedBefore = c.Lprev;
  s.remaining = c.R;
  s.frame = 0;
  s.column = 1;
  s.startFrame = 0;
  s.startColumn = c.pStartedEarlier ? 0 : 1;
  s.startedAtTop = c.pAtTop;
  std::vector<ForcedBreak> forced = c.forced;
  std::vector<bool> flags = c.flags;
  forced.resize(c.before.size() + 1);
  flags.resize(c.before.size() + 1);
  s.records = &c.before;
  s.forcedBreaks = &forced;
  s.startInNextColumn = &flags;
  return keep_decision(s);
}

KeepOptions together(std::uint32_t first, std::uint32_t last, bool all = false) {
  KeepOptions o;
  o.keepLinesTogether = true;
  o.keepAllLines = all;
  o.keepFirst = first;
  o.keepLast = last;
  return o;
}

TEST(KeepDecision, Rules) {
  KeepRecord prev_together = here(5, 1);
  prev_together.keepLinesTogether = true;
  prev_together.keepAllLines = false;
  prev_together.keepFirst = 2;
  prev_together.keepLast = 2;
  KeepRecord prev_all = prev_together;
  prev_all.keepAllLines = true;
  KeepRecord prev_from_column_0 = here(4, 1);
  prev_from_column_0.startColumn = 0;

  const Case cases[] = {
      {"no keep options", {here(3)}, {}, 0, 0, 2, false, false, {}, {}, KeepNextColumn{}},
      // clang-format off
      {"keep with next: the previous paragraph's last line moves on",
       {here(3, 1)}, {}, 0, 0, 2, false, false, {}, {}, KeepForceBreak{0, 2}},
      {"keep with next: a one-line paragraph moves whole",
       {here(1, 1)}, {}, 0, 0, 2, false, false, {}, {}, KeepStartInNextColumn{0}},
      {"keep with next: a heading already at the top stays",
       {here(1, 1, true)}, {}, 0, 0, 2, false, false, {}, {}, KeepNextColumn{}},
      {"keep with next already met by the lines placed",
       {here(3, 1)}, {}, 1, 0, 2, false, false, {}, {}, KeepNextColumn{}},
      {"keep with next counts no more lines than p has",
       {here(3, 3)}, {}, 1, 0, 1, false, false, {}, {}, KeepForceBreak{0, 2}},
      {"keep with next and keep lines together: keepLast lines move on",
       {prev_together}, {}, 0, 0, 2, false, false, {}, {}, KeepForceBreak{0, 3}},
      {"keep with next and keep all lines: the paragraph moves whole",
       {prev_all}, {}, 0, 0, 2, false, false, {}, {}, KeepStartInNextColumn{0}},
      {"keep with next, break already forced: move instead",
       {here(3, 1)}, {}, 0, 0, 2, false, false, {{true, 2}}, {}, KeepStartInNextColumn{0}},
      {"keep with next, already moved once",
       {here(3, 1)}, {}, 0, 0, 2, false, false, {{true, 2}}, {true}, KeepNextColumn{}},
      {"keep with next of a paragraph begun in an earlier column",
       {prev_from_column_0}, {}, 0, 0, 2, false, false, {}, {}, KeepForceBreak{0, 3}},
      {"a chain of keep-with-next paragraphs moves from its start",
       {here(1), here(1, 1), here(1, 1)}, {}, 0, 0, 2, false, false, {}, {}, KeepStartInNextColumn{1}},
      {"keep all lines, begun in an earlier column", {}, together(2, 2, true), 3, 1, 2, false, true, {}, {},
       KeepNextColumn{}},
      {"keep all lines, begun here", {here(2)}, together(2, 2, true), 2, 0, 2, false, false, {}, {},
       KeepStartInNextColumn{1}},
      {"keep all lines, begun at the top of the column", {}, together(2, 2, true), 2, 0, 2, true, false, {}, {},
       KeepNextColumn{}},
      {"keep lines together: enough left for keepLast", {here(2)}, together(2, 2), 3, 0, 2, false, false, {}, {},
       KeepNextColumn{}},
      {"keep lines together: one more line moves on for keepLast", {here(2)}, together(2, 2), 3, 0, 1, false,
       false, {}, {}, KeepForceBreak{1, 2}},
      {"keep lines together: too few lines here for keepFirst", {here(2)}, together(3, 2), 2, 0, 1, false, false,
       {}, {}, KeepStartInNextColumn{1}},
      {"keepFirst and keepLast 0 count as 1", {here(2)}, together(0, 0), 1, 0, 1, false, false, {}, {},
       KeepNextColumn{}},
      {"keep lines together from an earlier column: break earlier", {}, together(2, 3), 7, 4, 1, false, true, {},
       {}, KeepForceBreak{0, 5}},
      {"keep lines together from an earlier column: at least one line stays", {}, together(2, 3), 6, 4, 1, false,
       true, {}, {}, KeepNextColumn{}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(decide(c), c.expected) << c.name;
}

ComposedLine line_of(std::uint64_t para, std::uint32_t column) {
  ComposedLine l;
  l.paragraphIndex = para;
  l.column = column;
  return l;
}

TEST(KeepCheck, FlagsParagraphsWhoseOptionsAreBroken) {
  struct Case {
    const char* name;
    std::vector<std::vector<ComposedLine>> frames;
    KeepOptions options0;       // paragraph 0's; the others have none
    std::vector<bool> flagged;  // per paragraph 0, 1
  };
  const Case cases[] = {
      // clang-format off
      {"lines together in one column", {{line_of(0, 0), line_of(0, 0), line_of(1, 0)}}, together(2, 2),
       {false, false}},
      {"split with too few lines at the end", {{line_of(0, 0), line_of(0, 0), line_of(0, 1), line_of(1, 1)}},
       together(2, 2), {true, false}},
      {"split meeting keepFirst and keepLast", {{line_of(0, 0), line_of(0, 0), line_of(0, 1), line_of(0, 1)}},
       together(2, 2), {false, false}},
      {"split across frames", {{line_of(0, 0), line_of(0, 0)}, {line_of(0, 0), line_of(0, 0)}}, together(2, 2),
       {false, false}},
      {"keep all lines split", {{line_of(0, 0)}, {line_of(0, 0)}}, together(1, 1, true), {true, false}},
      {"keep with next in another column", {{line_of(0, 0), line_of(1, 1)}}, {.keepWithNext = 1},
       {true, false}},
      {"keep with next met", {{line_of(0, 0), line_of(1, 0)}}, {.keepWithNext = 1}, {false, false}},
      {"next paragraph not composed", {{line_of(0, 0)}}, {.keepWithNext = 1}, {false, false}},
      {"next paragraph's first piece too short", {{line_of(0, 0), line_of(1, 0), line_of(1, 1)}},
       {.keepWithNext = 2}, {true, false}},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::vector<ComposedFrame> frames(c.frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) frames[f].lines = c.frames[f];
    mark_keep_violations(frames, [&](std::uint64_t p) { return p == 0 ? c.options0 : KeepOptions{}; });
    for (const ComposedFrame& f : frames)
      for (const ComposedLine& l : f.lines)
        EXPECT_EQ(l.keepViolation, c.flagged[l.paragraphIndex])
            << c.name << " paragraph " << l.paragraphIndex;
  }
}

// Frames taken over whole from an earlier composition keep their marks:
// only paragraphs with a line before them are checked again, and where one
// of those reaches into them its lines there are marked too; the others'
// frames stay shared.
TEST(KeepCheck, FramesTakenOverKeepTheirMarks) {
  const auto marked = [](std::uint64_t para, std::uint32_t column, bool flag) {
    ComposedLine l = line_of(para, column);
    l.keepViolation = flag;
    return l;
  };
  std::vector<ComposedFrame> frames(3);
  frames[0].lines = std::vector<ComposedLine>{line_of(0, 0), line_of(0, 0), line_of(1, 0)};
  // Paragraph 1 goes on into frame 1 (marked by the earlier composition as
  // it stood then); paragraphs 2 and 3 lie wholly in the frames taken over.
  frames[1].lines = std::vector<ComposedLine>{marked(1, 0, false), marked(2, 0, false), marked(2, 0, false)};
  frames[2].lines = std::vector<ComposedLine>{marked(3, 0, true)};
  const ComposedLine* untouched = frames[2].lines.peek(0).kept;
  mark_keep_violations(
      frames,
      [](std::uint64_t p) {
        if (p == 0) return KeepOptions{.keepWithNext = 2};  // its next's first piece is 1 line
        return together(1, 1, true);                        // keep all lines
      },
      1);
  EXPECT_TRUE(frames[0].lines[0].keepViolation);  // its next's first piece of 1 line, read on
  EXPECT_TRUE(frames[0].lines[2].keepViolation);  // paragraph 1 split
  EXPECT_TRUE(frames[1].lines[0].keepViolation);  // and marked where it goes on
  EXPECT_FALSE(frames[1].lines[1].keepViolation);
  EXPECT_EQ(frames[2].lines.peek(0).kept, untouched);
}

}  // namespace
}  // namespace pm
