#include "compose/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "base/utf8.h"
#include "compose/composer.h"
#include "compose/queries.h"
#include "compose/story_doc_fixtures.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/story_marks.h"
#include "fonts/catalogue.h"

namespace pm {
namespace {

using test::body_format;

constexpr Id kTable = 900;

// Where the table's story stands: text paragraphs around the table
// paragraph, in one or more frames of `columns` columns each.
struct Layout {
  std::string before;  // paragraphs before the table, if any
  std::string after;   // paragraphs after it, if any
  Rect rect{36, 36, 336, 436};
  std::uint32_t columns = 1;
  std::size_t frames = 1;
};

// `columns` columns `depth` points deep, from (36, 36), 300 points wide.
Layout in_columns(std::uint32_t columns, double depth, std::string before = "", std::string after = "") {
  Layout l;
  l.before = std::move(before);
  l.after = std::move(after);
  l.rect = {36, 36, 336, 36 + depth};
  l.columns = columns;
  return l;
}

struct TableStory {
  Document doc;
  Id story = 0;
  std::uint64_t anchor = 0;     // byte offset of the table anchor
  std::uint64_t paragraph = 0;  // index of the table paragraph
};

TableStory table_story(const Table& table, const Layout& layout = {}) {
  TableStory out{test::pages_doc(layout.frames)};
  std::string text = layout.before.empty() ? "" : layout.before + "\n";
  out.anchor = text.size();
  text += utf8::encode(kMarkTable);
  if (!layout.after.empty()) text += "\n" + layout.after;
  out.story = test::threaded_frames(out.doc, layout.frames, layout.rect, text, layout.columns).second;
  Story& story = test::story_mut(out.doc, out.story);
  out.paragraph = static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + out.anchor, '\n'));
  story.paras.mut()[out.paragraph].table = table.id;
  story.tables[table.id] = share(Table(table));
  return out;
}

ParaFormat& table_paragraph(TableStory& ts) {
  return test::story_mut(ts.doc, ts.story).paras.mut()[ts.paragraph];
}

ComposedStory compose(const TableStory& ts, const ComposeOptions& options = {}) {
  ComposedStory out;
  compose_story_into_frames(out, ts.doc, *ts.doc.stories.at(ts.story), collect_story_frames(ts.doc, ts.story),
                            options, font_catalogue());
  return out;
}

// rows × columns of `width` points, each row exactly `height` high, every
// cell holding "r<row>c<column>" in the body format.
Table grid_table(std::size_t rows, std::size_t columns, double width = 60, double height = 24) {
  Table t = new_table(kTable, rows, columns, 0, 0, width * static_cast<double>(columns));
  for (Row& row : t.rows) row = {height, RowHeightMode::Exactly, RowKind::Body};
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < columns; ++c)
      t.cells.mut()[r * columns + c] =
          cell_with_text("r" + std::to_string(r) + "c" + std::to_string(c), body_format());
  return t;
}

// Cell text too small to widen any row.
Cell tiny_cell() {
  ParaFormat format = body_format();
  format.chars.size = 1.0;
  format.chars.leading = LeadingPoints{1.0};
  Cell cell = cell_with_text("", format);
  cell.insets = {0, 0, 0, 0};
  return cell;
}

std::vector<const TablePlacement*> parts_of(const ComposedStory& s) {
  std::vector<const TablePlacement*> out;
  for (const ComposedFrame& f : s.frames)
    for (const TablePlacement& t : f.tables) out.push_back(&t);
  return out;
}

const ComposedCell& cell_at(const TablePlacement& part, std::uint64_t row, std::uint64_t column) {
  for (const ComposedCell& c : part.cells)
    if (c.row == row && c.column == column) return c;
  ADD_FAILURE() << "no cell " << row << "," << column;
  static const ComposedCell none;
  return none;
}

// "c<column>:" then the rows of the part's cells in order, a repeated
// row marked with "*".
std::string describe(const TablePlacement& part) {
  std::string out = "c" + std::to_string(part.column) + ":";
  std::optional<std::uint64_t> last;
  for (const ComposedCell& c : part.cells) {
    if (last == c.row) continue;
    last = c.row;
    out += " " + std::to_string(c.row) + (c.repeated ? "*" : "");
  }
  return out;
}

TEST(TableComposition, ColumnsFitTheTextColumnAndFollowTheParagraphAlignment) {
  // The frame's column runs from x 36 to 336.
  struct Case {
    const char* name;
    double width;  // of each of the two columns
    Align align;
    double leftIndent, rightIndent;
    double left, firstEnd, right;  // table edges and the first column's end
  };
  const Case cases[] = {
      {"narrow, flush left", 100, Align::Left, 0, 0, 36, 136, 236},
      {"narrow, centred", 100, Align::Center, 0, 0, 86, 186, 286},
      {"narrow, centred justified", 100, Align::CenterJustified, 0, 0, 86, 186, 286},
      {"narrow, right", 100, Align::Right, 0, 0, 136, 236, 336},
      {"narrow, right justified", 100, Align::RightJustified, 0, 0, 136, 236, 336},
      {"narrow, fully justified stays left", 100, Align::FullyJustified, 0, 0, 36, 136, 236},
      {"narrow, right between indents", 100, Align::Right, 10, 20, 116, 216, 316},
      {"wide, scaled to the column", 300, Align::Left, 0, 0, 36, 186, 336},
      {"wide, scaled between indents", 300, Align::Center, 10, 20, 46, 181, 316},
      {"indents wider than the column leave 1 pt", 100, Align::Left, 200, 200, 236, 236.5, 237},
  };
  for (const Case& c : cases) {
    TableStory ts = table_story(grid_table(1, 2, c.width));
    ParaAttrs& para = table_paragraph(ts).para;
    para.align = c.align;
    para.leftIndent = c.leftIndent;
    para.rightIndent = c.rightIndent;
    const ComposedStory s = compose(ts);
    const auto parts = parts_of(s);
    ASSERT_EQ(parts.size(), 1u) << c.name;
    EXPECT_DOUBLE_EQ(parts[0]->x0, c.left) << c.name;
    EXPECT_DOUBLE_EQ(parts[0]->x1, c.right) << c.name;
    EXPECT_DOUBLE_EQ(cell_at(*parts[0], 0, 0).cellRect.x1, c.firstEnd) << c.name;
    EXPECT_DOUBLE_EQ(parts[0]->y0, 36) << c.name;
  }
}

TEST(TableComposition, RightToLeftTablesStartAtTheRightAndKeepTheirOuterBorder) {
  Table t = grid_table(1, 3, 50, 24);
  t.options.direction = TextDirection::RightToLeft;
  t.options.border = {2, "Border", 1, {}};
  const ComposedStory s = compose(table_story(t));
  const auto parts = parts_of(s);
  ASSERT_EQ(parts.size(), 1u);
  const TablePlacement& part = *parts[0];
  EXPECT_DOUBLE_EQ(cell_at(part, 0, 0).cellRect.x1, part.x1);
  EXPECT_DOUBLE_EQ(cell_at(part, 0, 0).cellRect.x0, part.x1 - 50);
  EXPECT_DOUBLE_EQ(cell_at(part, 0, 2).cellRect.x0, part.x0);
  // Every vertical edge once; the outer ones in the border, the inner ones
  // in the cells' own strokes.
  std::map<double, std::string> verticals;
  for (const StrokeSegment& seg : part.strokes)
    if (seg.x0 == seg.x1) {
      EXPECT_TRUE(verticals.emplace(seg.x0, seg.color).second) << seg.x0;
    }
  const std::map<double, std::string> expected{
      {36, "Border"}, {86, "[Black]"}, {136, "[Black]"}, {186, "Border"}};
  EXPECT_EQ(verticals, expected);
}

TEST(TableComposition, RowHeightsGrowToTheirCellsOrClipThem) {
  struct Case {
    const char* name;
    RowHeightMode mode;
    double height;
    bool overflow;  // of the three-line cell
  };
  const Case cases[] = {
      {"at least a little grows to the tallest cell", RowHeightMode::AtLeast, 5, false},
      {"at least more than the cells keeps its height", RowHeightMode::AtLeast, 100, false},
      {"exactly clips the taller cell to whole lines", RowHeightMode::Exactly, 24, true},
  };
  for (const Case& c : cases) {
    Table t = grid_table(1, 2);
    t.rows[0] = {c.height, c.mode, RowKind::Body};
    t.cells.mut()[0] = cell_with_text("one\ntwo\nthree", body_format());
    const ComposedStory s = compose(table_story(t));
    const auto parts = parts_of(s);
    ASSERT_EQ(parts.size(), 1u) << c.name;
    const ComposedCell& tall = cell_at(*parts[0], 0, 0);
    const ComposedCell& short_cell = cell_at(*parts[0], 0, 1);
    const double content = short_cell.composition->frames[0].usedHeight;  // one line
    EXPECT_GT(content, 8) << c.name;
    EXPECT_EQ(tall.overflow, c.overflow) << c.name;
    EXPECT_FALSE(short_cell.overflow) << c.name;
    EXPECT_DOUBLE_EQ(tall.cellRect.height(), short_cell.cellRect.height()) << c.name;
    const std::vector<ComposedLine>& lines = tall.composition->frames[0].lines;
    if (c.overflow) {
      EXPECT_DOUBLE_EQ(tall.cellRect.height(), c.height) << c.name;
      ASSERT_EQ(lines.size(), 1u) << c.name;
      EXPECT_LE(lines[0].baseline + lines[0].descent, tall.contentRect.height() + 0.01) << c.name;
    } else {
      ASSERT_EQ(lines.size(), 3u) << c.name;
      const double needed = tall.composition->frames[0].usedHeight + 8;  // insets 4 and 4
      EXPECT_DOUBLE_EQ(tall.cellRect.height(), std::max(c.height, needed)) << c.name;
    }
  }
}

TEST(TableComposition, CellTextIsPlacedByItsVerticalJustification) {
  struct Case {
    VerticalJustification vj;
    double share;  // of the free height above the text
  };
  const Case cases[] = {{VerticalJustification::Top, 0},
                        {VerticalJustification::Center, 0.5},
                        {VerticalJustification::Bottom, 1},
                        {VerticalJustification::Justify, 0}};
  for (const Case& c : cases) {
    Table t = grid_table(1, 1, 60, 80);
    t.cells.mut()[0].vj = c.vj;
    const ComposedStory s = compose(table_story(t));
    const ComposedCell& cell = cell_at(*parts_of(s).at(0), 0, 0);
    const double free = cell.contentRect.height() - cell.composition->frames[0].usedHeight;
    EXPECT_DOUBLE_EQ(cell.textOrigin.x, cell.cellRect.x0 + 4);
    EXPECT_DOUBLE_EQ(cell.textOrigin.y, cell.contentRect.y0 + c.share * free) << static_cast<int>(c.vj);
  }
}

TEST(TableComposition, ACellOverSeveralRowsGrowsTheLowestRowThatMayGrow) {
  using M = RowHeightMode;
  struct Case {
    const char* name;
    std::array<M, 3> modes;
    int grows;  // the row that takes the difference; -1 none
  };
  const Case cases[] = {
      {"the last row", {M::AtLeast, M::AtLeast, M::AtLeast}, 2},
      {"the lowest at-least row", {M::AtLeast, M::AtLeast, M::Exactly}, 1},
      {"above an exact row", {M::Exactly, M::AtLeast, M::Exactly}, 1},
      {"no row when all are exact", {M::Exactly, M::Exactly, M::Exactly}, -1},
  };
  for (const Case& c : cases) {
    // Column 0: one cell over the three rows; column 1: a cell per row
    // whose text needs less than the row height.
    Table t = new_table(kTable, 3, 2, 0, 0, 120);
    for (std::size_t r = 0; r < 3; ++r) {
      t.rows[r] = {10, c.modes[r], RowKind::Body};
      t.cells.mut()[r * 2 + 1] = tiny_cell();
    }
    t.cells.mut()[0] = cell_with_text("a\nb\nc\nd\ne", body_format());
    t.cells.mut()[0].rowSpan = 3;
    const ComposedStory s = compose(table_story(t));
    const auto parts = parts_of(s);
    ASSERT_EQ(parts.size(), 1u) << c.name;
    const ComposedCell& spanning = cell_at(*parts[0], 0, 0);
    const double needed = s.frames[0].tables[0].cells[0].composition->frames[0].usedHeight + 8;
    ASSERT_GT(needed, 40) << c.name;
    for (std::size_t r = 0; r < 3; ++r) {
      const double expected = 10 + (static_cast<int>(r) == c.grows ? needed - 30 : 0);
      EXPECT_NEAR(cell_at(*parts[0], r, 1).cellRect.height(), expected, 1e-9) << c.name << " row " << r;
    }
    EXPECT_NEAR(spanning.cellRect.height(), c.grows < 0 ? 30 : needed, 1e-9) << c.name;
    EXPECT_EQ(spanning.overflow, c.grows < 0) << c.name;
  }
}

TEST(TableComposition, TablesContinueInTheNextColumnWithTheirHeaderAndFooterRows) {
  // Three columns 100 pt deep; rows are exactly 20 pt, so a column holds
  // five rows.
  struct Case {
    const char* name;
    std::size_t headers, body, footers;
    bool repeatHeader, repeatFooter;
    std::string before;  // text above the table in the first column
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      // clang-format off
      {"header repeated", 1, 12, 0, true, true, "",
       {"c0: 0 1 2 3 4", "c1: 0* 5 6 7 8", "c2: 0* 9 10 11 12"}},
      {"header only in the first part", 1, 12, 0, false, true, "",
       {"c0: 0 1 2 3 4", "c1: 5 6 7 8 9", "c2: 10 11 12"}},
      {"footer repeated", 1, 9, 1, true, true, "",
       {"c0: 0 1 2 3 10*", "c1: 0* 4 5 6 10*", "c2: 0* 7 8 9 10"}},
      {"footer only in the last part", 1, 9, 1, true, false, "",
       {"c0: 0 1 2 3", "c1: 0* 4 5 6", "c2: 0* 7 8 9 10"}},
      {"first block below text goes to the next column, header and all", 1, 6, 0, true, true,
       test::numbered_lines(7), {"c1: 0 1 2 3 4", "c2: 0* 5 6"}},
      {"no header rows", 0, 12, 0, true, true, "", {"c0: 0 1 2 3 4", "c1: 5 6 7 8 9", "c2: 10 11"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    Table t = new_table(kTable, c.body, 1, c.headers, c.footers, 80);
    for (Row& row : t.rows) {
      row.height = 20;
      row.mode = RowHeightMode::Exactly;
    }
    for (Cell& cell : t.cells.mut()) cell = tiny_cell();
    t.options.repeatHeader = c.repeatHeader;
    t.options.repeatFooter = c.repeatFooter;
    const TableStory ts = table_story(t, in_columns(3, 100, c.before));
    const ComposedStory s = compose(ts);
    EXPECT_FALSE(s.overset) << c.name;
    const auto parts = parts_of(s);
    std::vector<std::string> got;
    for (const TablePlacement* p : parts) got.push_back(describe(*p));
    EXPECT_EQ(got, c.parts) << c.name;

    // Each part has its anchor line; the first part opens the table, the last one closes it.
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const TablePlacement& part = *parts[i];
      EXPECT_EQ(part.firstPart, i == 0) << c.name;
      EXPECT_EQ(part.lastPart, i + 1 == parts.size()) << c.name;
      EXPECT_EQ(part.anchorOffset, ts.anchor) << c.name;
      EXPECT_EQ(part.tableId, kTable) << c.name;
      EXPECT_DOUBLE_EQ(part.y0, 36) << c.name;
      ASSERT_LT(part.lineIndex, s.frames[0].lines.size()) << c.name;
      const ComposedLine& line = s.frames[0].lines[part.lineIndex];
      EXPECT_TRUE(line.clusters.empty()) << c.name;
      EXPECT_EQ(line.textStart, ts.anchor) << c.name;
      EXPECT_EQ(line.textEnd, ts.anchor + 3) << c.name;
      EXPECT_EQ(line.paragraphIndex, ts.paragraph) << c.name;
      EXPECT_EQ(line.column, part.column) << c.name;
      EXPECT_EQ(line.firstLine, part.firstPart) << c.name;
      EXPECT_EQ(line.endsHere, part.lastPart) << c.name;
      EXPECT_DOUBLE_EQ(line.baseline, part.y1) << c.name;
      EXPECT_DOUBLE_EQ(line.ascent, part.y1 - part.y0) << c.name;
      EXPECT_DOUBLE_EQ(line.endX, part.x1) << c.name;
      EXPECT_DOUBLE_EQ(line.leftX, s.frames[0].columns[part.column].x0) << c.name;
      EXPECT_DOUBLE_EQ(line.rightX, s.frames[0].columns[part.column].x1) << c.name;
    }
  }
}

TEST(TableComposition, RowsTiedByARowSpanMoveTogether) {
  // Two columns 100 pt deep; rows 3 to 5 are held together by a cell.
  Table t = new_table(kTable, 8, 1, 0, 0, 80);
  for (Row& row : t.rows) row = {20, RowHeightMode::Exactly, RowKind::Body};
  for (Cell& cell : t.cells.mut()) cell = tiny_cell();
  t.cells.mut()[3].rowSpan = 3;
  const ComposedStory s = compose(table_story(t, in_columns(2, 100)));
  std::vector<std::string> got;
  for (const TablePlacement* p : parts_of(s)) got.push_back(describe(*p));
  EXPECT_EQ(got, (std::vector<std::string>{"c0: 0 1 2", "c1: 3 6 7"}));
  EXPECT_DOUBLE_EQ(cell_at(*parts_of(s).at(1), 3, 0).cellRect.height(), 60);
}

TEST(TableComposition, TablesThatDoNotFitMakeTheStoryOverset) {
  struct Case {
    const char* name;
    Table table;
    std::size_t parts;  // placed before running out
  };
  Table tall = grid_table(1, 1, 60, 150);
  Table tied = grid_table(3, 1, 60, 40);
  tied.cells.mut()[0].rowSpan = 3;
  Table long_table = grid_table(8, 1, 60, 20);
  Table no_rows = grid_table(1, 1);
  no_rows.rows.clear();
  Table damaged = grid_table(2, 2);
  damaged.cells.pop_back();
  const Case cases[] = {
      {"a row deeper than the column", tall, 0},
      {"rows tied by a span deeper than the column", tied, 0},
      {"frames running out between parts", long_table, 1},
      {"a table without rows", no_rows, 0},
      {"a damaged table missing a cell", damaged, 0},
  };
  for (const Case& c : cases) {
    const TableStory ts = table_story(c.table, in_columns(1, 100, "Before", "After"));
    const ComposedStory s = compose(ts);
    ASSERT_TRUE(s.overset) << c.name;
    EXPECT_EQ(*s.overset, ts.anchor) << c.name;
    EXPECT_EQ(parts_of(s).size(), c.parts) << c.name;
    for (const ComposedLine& line : s.frames[0].lines) EXPECT_LE(line.paragraphIndex, ts.paragraph) << c.name;
  }
}

TEST(TableComposition, SpaceAroundTablesAndWhereTheyStart) {
  struct Case {
    const char* name;
    bool textAbove;
    StartParagraph start;
    double spaceBefore, spaceAfter;
    std::uint32_t column;  // of the table
    bool atColumnTop;
  };
  const Case cases[] = {
      {"below text, with space before", true, StartParagraph::Anywhere, 6, 0, 0, false},
      {"below text, with negative space after", true, StartParagraph::Anywhere, 0, -4, 0, false},
      {"at the top of the column, no space before", false, StartParagraph::Anywhere, 6, 8, 0, true},
      {"next column below text", true, StartParagraph::NextColumn, 6, 0, 1, true},
      {"next column at the top acts not", false, StartParagraph::NextColumn, 6, 0, 0, true},
  };
  for (const Case& c : cases) {
    Table t = grid_table(2, 1, 60, 30);
    t.options.spaceBefore = c.spaceBefore;
    t.options.spaceAfter = c.spaceAfter;
    TableStory ts = table_story(t, in_columns(2, 400, c.textAbove ? "Above" : "", "After"));
    ParaAttrs& para = table_paragraph(ts).para;
    para.startParagraph = c.start;
    para.spaceBefore = 50;  // never applies to a table paragraph
    const ComposedStory s = compose(ts);
    const auto parts = parts_of(s);
    ASSERT_EQ(parts.size(), 1u) << c.name;
    const TablePlacement& part = *parts[0];
    EXPECT_EQ(part.column, c.column) << c.name;
    const auto& lines = s.frames[0].lines;
    if (c.atColumnTop) {
      EXPECT_DOUBLE_EQ(part.y0, 36) << c.name;
    } else {
      const ComposedLine& above = lines.at(0);
      EXPECT_DOUBLE_EQ(part.y0, above.baseline + above.descent + c.spaceBefore) << c.name;
    }
    EXPECT_DOUBLE_EQ(part.y1, part.y0 + 60) << c.name;
    // The next line stands one leading plus the space after below the table.
    const ComposedLine& after = lines.back();
    ASSERT_EQ(after.paragraphIndex, ts.paragraph + 1) << c.name;
    EXPECT_NEAR(after.baseline, part.y1 + 12 + c.spaceAfter, 1e-9) << c.name;
  }
}

TEST(TableComposition, BodyRowsTakeAlternatingFills) {
  // A header, five body rows and a footer, two columns; "-" is no fill.
  struct Case {
    const char* name;
    std::optional<AltFills> rows, cols;
    std::vector<std::string> column0;  // by row
    std::vector<std::string> column1;
  };
  AltFills rows{1, "First", 0.5f, 1, "Next", 0.7f, 1, 0};
  AltFills rows_then_none{1, "First", 0.5f, 1, "[None]", 1, 1, 0};
  AltFills cols{1, "Col", 0.3f, 1, "[None]", 1, 0, 0};
  const Case cases[] = {
      // clang-format off
      {"rows", rows, std::nullopt,
       {"-", "-", "First@0.5", "Next@0.7", "First@0.5", "Next@0.7", "-"},
       {"-", "-", "First@0.5", "Own@0.9", "First@0.5", "Next@0.7", "-"}},
      {"columns where the rows give none", rows_then_none, cols,
       {"-", "Col@0.3", "First@0.5", "Col@0.3", "First@0.5", "Col@0.3", "-"},
       {"-", "-", "First@0.5", "Own@0.9", "First@0.5", "-", "-"}},
      {"last body rows skipped", AltFills{1, "First", 0.5f, 1, "Next", 0.7f, 0, 2}, std::nullopt,
       {"-", "First@0.5", "Next@0.7", "First@0.5", "-", "-", "-"},
       {"-", "First@0.5", "Next@0.7", "Own@0.9", "-", "-", "-"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    Table t = new_table(kTable, 5, 2, 1, 1, 120);
    for (Row& row : t.rows) {
      row.height = 20;
      row.mode = RowHeightMode::Exactly;
    }
    for (Cell& cell : t.cells.mut()) cell = tiny_cell();
    t.cells.mut()[3 * 2 + 1].fill = "Own";
    t.cells.mut()[3 * 2 + 1].fillTint = 0.9f;
    t.options.altRows = c.rows;
    t.options.altCols = c.cols;
    const ComposedStory s = compose(table_story(t));
    const auto parts = parts_of(s);
    ASSERT_EQ(parts.size(), 1u) << c.name;
    for (std::size_t col = 0; col < 2; ++col) {
      std::vector<std::string> got;
      for (std::size_t r = 0; r < 7; ++r) {
        const ComposedCell& cell = cell_at(*parts[0], r, col);
        std::ostringstream fill;
        if (cell.fill)
          fill << *cell.fill << "@" << cell.fillTint;
        else
          fill << "-";
        got.push_back(fill.str());
      }
      EXPECT_EQ(got, col == 0 ? c.column0 : c.column1) << c.name << " column " << col;
    }
  }
}

TEST(TableComposition, AnEmptyFillNameIsKeptWithItsTint) {
  Table t = grid_table(1, 1);
  t.cells.mut()[0].fill = "";
  t.cells.mut()[0].fillTint = 0.4f;
  const ComposedStory s = compose(table_story(t));
  const ComposedCell& cell = cell_at(*parts_of(s).at(0), 0, 0);
  ASSERT_TRUE(cell.fill);
  EXPECT_EQ(*cell.fill, "");
  EXPECT_FLOAT_EQ(cell.fillTint, 0.4f);
}

TEST(TableComposition, OuterEdgesTakeTheBorderUnlessTheCellOverridesIt) {
  // One cell from (36, 36) to (136, 56); segments in the order top, left,
  // bottom, right.
  struct Case {
    const char* name;
    std::array<bool, 4> overrides;
    double borderWeight;
    std::string leftColor;  // of the cell's own left stroke
    std::string colors;     // of the segments
  };
  const Case cases[] = {
      {"the border all round", {false, false, false, false}, 2, "Left", "Border Border Border Border"},
      {"overridden top and right", {true, false, false, true}, 2, "Left", "Top Border Border Right"},
      // clang-format off
      {"an overriding stroke of colour none draws nothing", {false, true, false, false}, 2, "[None]",
       "Border Border Border"},
      {"a border of weight 0 draws nothing", {true, false, false, false}, 0, "Left", "Top"},
  };
  // clang-format on
  for (const Case& c : cases) {
    Table t = grid_table(1, 1, 100, 20);
    t.options.border = {c.borderWeight, "Border", 1, {}};
    Cell& cell = t.cells.mut()[0];
    cell.strokes = {CellStroke{1, "Top", 1, {}}, CellStroke{1, c.leftColor, 1, {}},
                    CellStroke{1, "Bottom", 1, {}}, CellStroke{1, "Right", 1, {}}};
    cell.borderOverrides = c.overrides;
    const ComposedStory s = compose(table_story(t));
    std::string colors;
    for (const StrokeSegment& seg : parts_of(s).at(0)->strokes)
      colors += (colors.empty() ? "" : " ") + seg.color;
    EXPECT_EQ(colors, c.colors) << c.name;
  }
  // The segments' lines, for the first case.
  Table t = grid_table(1, 1, 100, 20);
  t.options.border = {2, "Border", 0.5f, {}};
  const ComposedStory s = compose(table_story(t));
  const auto& strokes = parts_of(s).at(0)->strokes;
  ASSERT_EQ(strokes.size(), 4u);
  const std::array<std::array<double, 4>, 4> lines{
      {{36, 36, 136, 36}, {36, 36, 36, 56}, {36, 56, 136, 56}, {136, 36, 136, 56}}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ((std::array<double, 4>{strokes[i].x0, strokes[i].y0, strokes[i].x1, strokes[i].y1}), lines[i])
        << i;
    EXPECT_DOUBLE_EQ(strokes[i].weight, 2);
    EXPECT_FLOAT_EQ(strokes[i].tint, 0.5f);
  }
}

TEST(TableComposition, InnerEdgesAreDrawnOnce) {
  const ComposedStory s = compose(table_story(grid_table(2, 2)));
  // Each cell draws its top and left edges; only the last row and column
  // draw their bottom and right ones.
  EXPECT_EQ(parts_of(s).at(0)->strokes.size(), 12u);
}

TEST(TableComposition, ATableTheStoryLacksLeavesItsParagraphText) {
  TableStory ts = table_story(grid_table(1, 1), in_columns(1, 400, "Before", "After"));
  table_paragraph(ts).table = 12345;
  const ComposedStory s = compose(ts);
  EXPECT_TRUE(parts_of(s).empty());
  EXPECT_FALSE(s.overset);
  EXPECT_EQ(s.frames[0].lines.size(), 3u);
}

// Glyph ids of the first line of a cell.
std::vector<std::uint32_t> cell_glyphs(const ComposedCell& cell) {
  std::vector<std::uint32_t> out;
  for (const GlyphCluster& g : cell.composition->frames.at(0).lines.at(0).clusters) out.push_back(g.glyph);
  return out;
}

TEST(TableComposition, CellTextsShowThePageTheTableStartsOnButNoNoteNumber) {
  // The table stands in the second frame, on page 2; a cell with a page
  // number beside cells holding "2" and "1".
  Table t = grid_table(1, 3);
  t.cells.mut()[0] = cell_with_text(utf8::encode(kMarkPageNumber), body_format());
  t.cells.mut()[1] = cell_with_text("2", body_format());
  t.cells.mut()[2] = cell_with_text("1", body_format());
  Layout layout;
  layout.before = "Before" + utf8::encode(kMarkFrameBreak);
  layout.frames = 2;
  const TableStory ts = table_story(t, layout);
  ComposeOptions options;
  options.leadText = "9";
  for (const ComposeOptions& o : {ComposeOptions{}, options}) {
    const ComposedStory s = compose(ts, o);
    ASSERT_TRUE(s.frames.at(0).tables.empty());
    ASSERT_EQ(s.frames.at(1).tables.size(), 1u);
    const TablePlacement& part = s.frames[1].tables[0];
    EXPECT_EQ(cell_glyphs(cell_at(part, 0, 0)), cell_glyphs(cell_at(part, 0, 1)));
    EXPECT_NE(cell_glyphs(cell_at(part, 0, 0)), cell_glyphs(cell_at(part, 0, 2)));
    EXPECT_EQ(cell_glyphs(cell_at(part, 0, 2)).size(), 1u);
  }
}

TEST(TableComposition, HitTestFindsTheCellUnderAPoint) {
  // Two rows of 24, two columns of 50, from (36, 36); cell 0,0 holds "ab",
  // cell 1,1 nothing.
  Table t = grid_table(2, 2, 50, 24);
  t.cells.mut()[0] = cell_with_text("ab", body_format());
  t.cells.mut()[3] = cell_with_text("", body_format());
  const ComposedStory s = compose(table_story(t));
  struct Case {
    const char* name;
    std::uint64_t frame;
    double x, y;
    std::optional<TableCellHit> hit;
  };
  const Case cases[] = {
      {"top left corner", 0, 36, 36, TableCellHit{kTable, 0, 0, 0}},
      {"right of the text", 0, 85, 45, TableCellHit{kTable, 0, 0, 2}},
      {"a right edge belongs to the neighbour", 0, 86, 40, TableCellHit{kTable, 0, 1, 0}},
      {"a bottom edge belongs to the neighbour", 0, 37, 60, TableCellHit{kTable, 1, 0, 0}},
      {"an empty cell", 0, 120, 70, TableCellHit{kTable, 1, 1, 0}},
      {"right of the table", 0, 136, 40, std::nullopt},
      {"above the table", 0, 40, 35.5, std::nullopt},
      {"below the table", 0, 40, 84, std::nullopt},
      {"a frame the story lacks", 3, 40, 40, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(hit_test_table_cell(s, c.frame, c.x, c.y), c.hit) << c.name;
}

ComposedCell placed_cell(std::uint64_t row, std::uint64_t column, bool repeated, double x, double y) {
  ComposedCell cell;
  cell.row = row;
  cell.column = column;
  cell.repeated = repeated;
  cell.textOrigin = {x, y};
  cell.composition = share(ComposedStory{});
  return cell;
}

// A hand-made composition: in each frame a placement of another table,
// then one placement of table 7 per given cell.
ComposedStory placements(const std::vector<std::vector<ComposedCell>>& frames) {
  ComposedStory s;
  for (const auto& cells : frames) {
    ComposedFrame f;
    TablePlacement other;
    other.tableId = 8;
    other.cells = {placed_cell(1, 2, false, -1, -1)};
    f.tables.push_back(other);
    for (const ComposedCell& cell : cells) {
      TablePlacement part;
      part.tableId = 7;
      part.cells = {placed_cell(0, 0, false, -2, -2), cell};
      f.tables.push_back(part);
    }
    s.frames.push_back(std::move(f));
  }
  return s;
}

TEST(TableCellCaret, PrefersAPlacementThatIsNotARepeat) {
  struct Case {
    const char* name;
    ComposedStory story;
    Id table;
    std::uint64_t row, column;
    std::optional<CellCaret> caret;
  };
  const Case cases[] = {
      // clang-format off
      {"the first placement",
       placements({{placed_cell(1, 2, false, 10, 20)}, {placed_cell(1, 2, false, 30, 40)}}), 7, 1, 2,
       CellCaret{0, 10, 30, 9, 3}},
      {"the unmarked placement after a marked one",
       placements({{placed_cell(1, 2, true, 10, 20)}, {placed_cell(1, 2, false, 30, 40)}}), 7, 1, 2,
       CellCaret{1, 30, 50, 9, 3}},
      {"the unmarked placement in the same frame",
       placements({{placed_cell(1, 2, true, 10, 20), placed_cell(1, 2, false, 30, 40)}}), 7, 1, 2,
       CellCaret{0, 30, 50, 9, 3}},
      {"the first of marked placements",
       placements({{}, {placed_cell(1, 2, true, 10, 20)}, {placed_cell(1, 2, true, 30, 40)}}), 7, 1, 2,
       CellCaret{1, 10, 30, 9, 3}},
      {"an unknown table", placements({{placed_cell(1, 2, false, 10, 20)}}), 9, 1, 2, std::nullopt},
      {"an unknown row", placements({{placed_cell(1, 2, false, 10, 20)}}), 7, 3, 2, std::nullopt},
      {"an unknown column", placements({{placed_cell(1, 2, false, 10, 20)}}), 7, 1, 1, std::nullopt},
      {"no frames", ComposedStory{}, 7, 1, 2, std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(table_cell_caret(c.story, c.table, c.row, c.column, 0), c.caret) << c.name;
}

TEST(TableCellCaret, StandsOnTheCellLineOfTheUnrepeatedHeader) {
  // The header cell is placed in all three columns; its caret is in the first.
  Table t = grid_table(9, 1, 80, 24);
  t.rows[0].kind = RowKind::Header;
  t.cells.mut()[0] = cell_with_text("head", body_format());
  const ComposedStory s = compose(table_story(t, in_columns(3, 100)));
  ASSERT_EQ(parts_of(s).size(), 3u);
  const ComposedCell& header = cell_at(*parts_of(s)[0], 0, 0);
  const auto inside = caret_position(*header.composition, 2);
  ASSERT_TRUE(inside);
  const auto caret = table_cell_caret(s, kTable, 0, 0, 2);
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->frame, 0u);
  EXPECT_DOUBLE_EQ(caret->x, header.textOrigin.x + inside->x);
  EXPECT_DOUBLE_EQ(caret->baseline, header.textOrigin.y + inside->baseline);
  EXPECT_DOUBLE_EQ(caret->ascent, inside->ascent);
  EXPECT_DOUBLE_EQ(caret->descent, inside->descent);
  EXPECT_LT(caret->x, s.frames[0].columns[0].x1);
}

}  // namespace
}  // namespace pm
