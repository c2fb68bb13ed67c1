#include "compose/finish.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

ComposedLine line_at(double baseline, std::uint32_t column = 0, std::uint64_t start = 0,
                     std::uint64_t end = 0) {
  ComposedLine l;
  l.baseline = baseline;
  l.ascent = 8;
  l.descent = 2;
  l.leftX = 10;
  l.rightX = 110;
  l.column = column;
  l.textStart = start;
  l.textEnd = end;
  return l;
}

FrameSlot slot_of(Rect content, VerticalJustification vj = VerticalJustification::Top) {
  FrameSlot s;
  s.contentRect = content;
  s.options.verticalJustification = vj;
  return s;
}

ComposedStory story_of(std::vector<std::vector<ComposedLine>> frames, std::uint64_t length,
                       std::optional<std::uint64_t> overset = std::nullopt) {
  ComposedStory out;
  out.textLength = length;
  out.overset = overset;
  for (auto& lines : frames) {
    ComposedFrame f;
    f.lines = std::move(lines);
    f.columns = {Rect{10, 0, 110, 100}};
    out.frames.push_back(std::move(f));
  }
  return out;
}

void finish(ComposedStory& s, const std::vector<FrameSlot>& slots, const Story& story = Story{}) {
  finish_composed_frames(s, slots, story, [](std::uint64_t) { return KeepOptions{}; });
}

TEST(FrameFinishing, VerticalJustification) {
  struct Case {
    const char* name;
    VerticalJustification vj;
    std::vector<double> baselines;
    std::vector<double> expected;
  };
  // Content bottom 100; a line ends 2 below its baseline.
  const Case cases[] = {
      {"top stays", VerticalJustification::Top, {10, 22}, {10, 22}},
      {"center", VerticalJustification::Center, {10, 22}, {48, 60}},
      {"bottom", VerticalJustification::Bottom, {10, 22}, {86, 98}},
      {"justify two lines: the last ends on the bottom", VerticalJustification::Justify, {10, 22}, {10, 98}},
      {"justify three lines", VerticalJustification::Justify, {10, 22, 34}, {10, 54, 98}},
      {"justify one line stays", VerticalJustification::Justify, {10}, {10}},
      {"overfull column stays", VerticalJustification::Bottom, {50, 99}, {50, 99}},
  };
  for (const Case& c : cases) {
    std::vector<ComposedLine> lines;
    for (double b : c.baselines) lines.push_back(line_at(b));
    ComposedStory s = story_of({lines}, 10);
    finish(s, {slot_of({10, 0, 110, 100}, c.vj)});
    ASSERT_EQ(s.frames[0].lines.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_DOUBLE_EQ(s.frames[0].lines[i].baseline, c.expected[i]) << c.name << " line " << i;
  }
}

TEST(FrameFinishing, ColumnsJustifyApartAndTablesMoveWithTheirLines) {
  ComposedStory s = story_of({{line_at(10, 0), line_at(40, 1), line_at(52, 1)}}, 10);
  s.frames[0].columns = {Rect{0, 0, 50, 100}, Rect{60, 0, 110, 100}};
  TablePlacement table;
  table.lineIndex = 2;
  table.y0 = 40;
  table.y1 = 52;
  ComposedCell cell;
  cell.cellRect = {60, 40, 110, 52};
  cell.textOrigin = {64, 44};
  cell.contentRect = {64, 44, 106, 48};
  table.cells.push_back(cell);
  table.strokes.push_back(StrokeSegment{StrokeSolid{}, "[Black]", 1, 1, 60, 40, 110, 40});
  s.frames[0].tables.push_back(table);
  finish(s, {slot_of({0, 0, 110, 100}, VerticalJustification::Bottom)});

  const auto& lines = s.frames[0].lines;
  EXPECT_DOUBLE_EQ(lines[0].baseline, 98);
  EXPECT_DOUBLE_EQ(lines[1].baseline, 86);
  EXPECT_DOUBLE_EQ(lines[2].baseline, 98);
  const TablePlacement& t = s.frames[0].tables[0];
  EXPECT_DOUBLE_EQ(t.y0, 86);
  EXPECT_DOUBLE_EQ(t.y1, 98);
  EXPECT_EQ(t.cells[0].cellRect, (Rect{60, 86, 110, 98}));
  EXPECT_EQ(t.cells[0].textOrigin, (Point{64, 90}));
  EXPECT_EQ(t.cells[0].contentRect, (Rect{64, 90, 106, 94}));
  EXPECT_DOUBLE_EQ(t.strokes[0].y0, 86);
  EXPECT_DOUBLE_EQ(t.strokes[0].y1, 86);
}

TEST(FrameFinishing, TextRangesAndUsedHeight) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> overset;
    std::uint64_t expectedEmpty;  // text start and end of the empty frames
  };
  const Case cases[] = {
      {"story fits: empty frames carry the end", std::nullopt, 20},
      {"overset later than the end: the overset offset", 25, 25},
  };
  for (const Case& c : cases) {
    ComposedStory s = story_of({{line_at(10, 0, 0, 9), line_at(22, 0, 10, 20)}, {}, {}}, 30, c.overset);
    const FrameSlot slot = slot_of({10, 4, 110, 100});
    finish(s, {slot, slot, slot});
    EXPECT_EQ(s.frames[0].textStart, 0u) << c.name;
    EXPECT_EQ(s.frames[0].textEnd, 20u) << c.name;
    EXPECT_DOUBLE_EQ(s.frames[0].usedHeight, 22 + 2 - 4) << c.name;
    for (std::size_t f = 1; f < 3; ++f) {
      EXPECT_EQ(s.frames[f].textStart, c.expectedEmpty) << c.name;
      EXPECT_EQ(s.frames[f].textEnd, c.expectedEmpty) << c.name;
    }
  }
}

TEST(FrameFinishing, AnchoredObjectPositions) {
  const auto object = [](AnchorPosition pos) {
    AnchoredObject o;
    o.position = pos;
    return share(o);
  };
  Story story;
  AnchorCustom keep_in_column{AnchorRelative::ColumnEdge, AnchorRelative::Anchor, 0, 0, 0, 0, true};
  AnchorCustom page_centre{AnchorRelative::PageEdge, AnchorRelative::PageEdge, 5, -5, 4, 4, false};
  story.objects = {object(AnchorInline{3}), object(AnchorAboveLine{AnchorAlign::Right, 0, 4}),
                   object(AnchorAboveLine{AnchorAlign::Center, 0, 0}), object(keep_in_column),
                   object(page_centre)};

  struct Case {
    const char* name;
    std::uint64_t index;
    double width, height;
    Point expected;
  };
  // The line: baseline 50, edges 10 and 110; marker at x 30; line ascent 8.
  const Case cases[] = {
      {"inline: bottom y_offset above the baseline", 0, 20, 10, {30, 50 - 3 - 10}},
      {"above the line, right", 1, 20, 10, {90, 50 - 8 - 4 - 10}},
      {"above the line, centred", 2, 20, 10, {50, 50 - 8 - 10}},
      {"custom, taller than its column: at the column top", 3, 20, 500, {10, 0}},
      {"custom, page centre to object centre", 4, 20, 10, {300 + 5 - 10, 400 - 5 - 5}},
  };
  for (const Case& c : cases) {
    ComposedStory s = story_of({{line_at(50)}}, 10);
    AnchoredPlacement p;
    p.width = c.width;
    p.height = c.height;
    p.objectIndex = c.index;
    p.markerX = 30;
    p.lineAscent = 8;
    s.frames[0].anchoredObjects.push_back(p);
    FrameSlot slot = slot_of({10, 0, 110, 100});
    slot.onPage = true;
    slot.pageBox = {0, 0, 600, 800};
    finish(s, {slot}, story);
    const AnchoredPlacement& placed = s.frames[0].anchoredObjects[0];
    EXPECT_DOUBLE_EQ(placed.x, c.expected.x) << c.name;
    EXPECT_DOUBLE_EQ(placed.y, c.expected.y) << c.name;
  }
}

TEST(FrameFinishing, AnchorPointFractions) {
  EXPECT_EQ(anchor_point_fractions(0), (std::pair<double, double>{0, 0}));
  EXPECT_EQ(anchor_point_fractions(4), (std::pair<double, double>{0.5, 0.5}));
  EXPECT_EQ(anchor_point_fractions(8), (std::pair<double, double>{1, 1}));
  EXPECT_EQ(anchor_point_fractions(9), (std::pair<double, double>{0, 1}));
}

}  // namespace
}  // namespace pm
