#include "doc/edit/table_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/shared.h"
#include "doc/document.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/validate.h"
#include "doc/text/story_ops.h"

namespace pm {
namespace {

// A rows × cols table whose cells hold "a", "b", ... in row-major order.
Table lettered(std::size_t rows, std::size_t cols) {
  std::vector<std::vector<std::string>> texts(rows);
  char next = 'a';
  for (auto& row : texts)
    for (std::size_t c = 0; c < cols; ++c) row.push_back(std::string(1, next++));
  return table_from_cells(9, texts, 30.0 * static_cast<double>(cols), para_format_default(),
                          char_format_default());
}

// Each slot shows the text of the cell covering it ("_" when empty, "|"
// for a line feed); rows are separated by "/".
std::string layout(const Table& t) {
  const auto grid = table_cell_grid(t);
  const std::size_t cols = t.columns.size();
  std::string out;
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    if (r > 0) out += "/";
    for (std::size_t c = 0; c < cols; ++c) {
      if (c > 0) out += " ";
      const auto [or_, oc] = grid[r * cols + c];
      std::string text = t.cells[or_ * cols + oc].text.text;
      for (char& ch : text)
        if (ch == '\n') ch = '|';
      out += text.empty() ? "_" : text;
    }
  }
  return out;
}

Table merged(Table t, CellRange range) {
  EXPECT_TRUE(merge_cells(t, range).has_value());
  return t;
}

TEST(TableOps, NewTableRowsColumnsAndDefaults) {
  const Table t = new_table(4, 0, 0, 1, 2, 2.0);
  ASSERT_EQ(t.rows.size(), 4u);  // 1 header, 1 body (0 gives 1), 2 footer
  EXPECT_EQ(t.rows[0].kind, RowKind::Header);
  EXPECT_EQ(t.rows[1].kind, RowKind::Body);
  EXPECT_EQ(t.rows[3].kind, RowKind::Footer);
  EXPECT_EQ(t.rows[0].height, 3.0);
  ASSERT_EQ(t.columns.size(), 1u);
  EXPECT_EQ(t.columns[0].width, 3.0);  // never below 3 points
  EXPECT_EQ(t.cells.size(), 4u);
  EXPECT_EQ(t.options.spaceAfter, -4.0);
  EXPECT_TRUE(t.style.empty());
  EXPECT_TRUE(validate_table(t).has_value());
  EXPECT_EQ(new_table(1, 2, 4, 0, 0, 200).columns[3].width, 50.0);
}

TEST(TableOps, TableFromCellsFillsShortRowsWithDefaults) {
  ParaFormat para = para_format_default();
  para.style = "Cell Text";
  para.table = 77;  // a table link is never copied into a cell
  CharFormat chars = char_format_default();
  chars.style = "Bold";
  const Table t = table_from_cells(3, {{"x", "y\nz"}, {"w"}}, 10, para, chars);
  ASSERT_EQ(t.columns.size(), 2u);
  EXPECT_EQ(t.columns[0].width, 5.0);
  EXPECT_EQ(layout(t), "x y|z/w _");
  const Story& yz = t.cells[1].text;
  ASSERT_EQ(yz.paras.size(), 2u);
  EXPECT_EQ(yz.paras[1].style, "Cell Text");
  EXPECT_FALSE(yz.paras[0].table.has_value());
  EXPECT_EQ(yz.chars[0].format.style, "Bold");
  EXPECT_TRUE(validate_table(t).has_value());
}

TEST(TableOps, CellGridFollowsSpansCutAtTheEdge) {
  Table t = lettered(3, 3);
  t.cells.mut()[0].colSpan = 2;
  t.cells.mut()[0].rowSpan = 0;  // counts as 1
  t.cells.mut()[5].rowSpan = 9;  // cut at the bottom edge
  const auto grid = table_cell_grid(t);
  EXPECT_EQ(grid[1], (CellPos{0, 0}));
  EXPECT_EQ(grid[3], (CellPos{1, 0}));
  EXPECT_EQ(grid[8], (CellPos{1, 2}));
  EXPECT_EQ(widen_range_over_merged_cells(t, {2, 1, 2, 2}), (CellRange{1, 1, 2, 2}));
}

TEST(TableOps, EditsAsCasesThenValidate) {
  struct Case {
    const char* name;
    Table table;
    void (*edit)(Table&);
    const char* want;
  } cases[] = {
      {"insert row inside", lettered(2, 2), [](Table& t) { insert_rows(t, 1, 1); }, "a b/_ _/c d"},
      {"insert rows past the end", lettered(1, 2), [](Table& t) { insert_rows(t, 99, 2); }, "a b/_ _/_ _"},
      {"insert zero rows", lettered(1, 2), [](Table& t) { insert_rows(t, 0, 0); }, "a b"},
      // clang-format off
      {"insert row grows a crossing merge", merged(lettered(3, 2), {0, 0, 1, 0}),
       [](Table& t) { insert_rows(t, 1, 1); }, "a|c b/a|c _/a|c d/e f"},
      {"insert row moves a later merge", merged(lettered(3, 2), {1, 0, 2, 0}),
       [](Table& t) { insert_rows(t, 0, 1); }, "_ _/a b/c|e d/c|e f"},
      {"insert column", merged(lettered(2, 3), {0, 0, 0, 1}),
       [](Table& t) { insert_columns(t, 1, 1, 10); }, "a|b a|b a|b c/d _ e f"},
      {"delete row from a merge start", merged(lettered(3, 2), {0, 0, 1, 0}),
       [](Table& t) { delete_rows(t, 0, 1); }, "a|c d/e f"},
      {"delete row inside a merge", merged(lettered(3, 2), {0, 0, 2, 0}),
       [](Table& t) { delete_rows(t, 1, 1); }, "a|c|e b/a|c|e f"},
      {"delete every row keeps one", lettered(3, 1), [](Table& t) { EXPECT_EQ(delete_rows(t, 0, 99), 2u); },
       "c"},
      {"delete a merged cell wholly", merged(lettered(3, 2), {1, 0, 2, 1}),
       [](Table& t) { delete_rows(t, 1, 5); }, "a b"},
      {"delete column from a merge", merged(lettered(2, 3), {0, 0, 0, 2}),
       [](Table& t) { delete_columns(t, 0, 2); }, "a|b|c/f"},
      {"move row down", lettered(3, 1), [](Table& t) { EXPECT_TRUE(move_rows(t, 0, 2).has_value()); }, "b/c/a"},
      {"move row up", lettered(3, 1), [](Table& t) { EXPECT_TRUE(move_rows(t, 2, 0).has_value()); }, "c/a/b"},
      {"move column", merged(lettered(3, 2), {0, 0, 1, 0}),
       [](Table& t) { EXPECT_TRUE(move_columns(t, 1, 0).has_value()); }, "b a|c/d a|c/f e"},
      {"merge block", lettered(2, 2), [](Table& t) { EXPECT_TRUE(merge_cells(t, {0, 0, 1, 1}).has_value()); },
       "a|b|c|d a|b|c|d/a|b|c|d a|b|c|d"},
      {"merge widens over a merged cell", merged(lettered(3, 3), {0, 1, 1, 1}),
       [](Table& t) { EXPECT_TRUE(merge_cells(t, {1, 0, 1, 1}).has_value()); },
       "a|b|e|d a|b|e|d c/a|b|e|d a|b|e|d f/g h i"},
      {"merge one cell changes nothing", lettered(2, 2),
       [](Table& t) { EXPECT_TRUE(merge_cells(t, {1, 1, 1, 1}).has_value()); }, "a b/c d"},
      {"unmerge", merged(lettered(2, 2), {0, 0, 1, 1}), [](Table& t) { unmerge_cells(t, 1, 1); },
       "a|b|c|d _/_ _"},
      {"split across adds a row", lettered(2, 2), [](Table& t) { split_cell(t, 0, 1, true); }, "a b/a _/c d"},
      {"split across a tall cell", merged(lettered(3, 2), {0, 0, 2, 0}),
       [](Table& t) { split_cell(t, 1, 0, true); }, "a|c|e b/a|c|e d/_ f"},
      {"split side by side adds a column", lettered(2, 2), [](Table& t) { split_cell(t, 1, 0, false); },
       "a a b/c _ d"},
      {"split outside changes nothing", lettered(1, 1), [](Table& t) { split_cell(t, 5, 5, true); }, "a"},
  };
  // clang-format on
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.edit(c.table);
    EXPECT_EQ(layout(c.table), c.want);
    EXPECT_EQ(c.table.cells.size(), c.table.rows.size() * c.table.columns.size());
    const auto valid = validate_table(c.table);
    EXPECT_TRUE(valid.has_value()) << valid.error().message;
  }
}

TEST(TableOps, InsertedRowKindsAndTemplate) {
  Table t = new_table(1, 1, 1, 1, 1, 10);  // header, body, footer
  t.rows[1].height = 20;
  t.cells.mut()[1].fill = "Blue";
  t.cells.mut()[1].text.paras.mut()[0].style = "Body";
  insert_rows(t, 1, 1);  // between header and body: body, like the body row
  EXPECT_EQ(t.rows[1].kind, RowKind::Body);
  EXPECT_EQ(t.rows[1].height, 20.0);
  EXPECT_EQ(t.cells[1].fill, "Blue");
  EXPECT_EQ(t.cells[1].text.paras[0].style, "Body");
  insert_rows(t, 0, 1);
  EXPECT_EQ(t.rows[0].kind, RowKind::Header);
  insert_rows(t, t.rows.size(), 1);
  EXPECT_EQ(t.rows.back().kind, RowKind::Footer);
  Table only_footer = new_table(1, 1, 1);
  only_footer.rows[0].kind = RowKind::Footer;
  insert_rows(only_footer, 0, 1);
  EXPECT_EQ(only_footer.rows[0].kind, RowKind::Body);
  EXPECT_TRUE(validate_table(t).has_value());
}

TEST(TableOps, AMovedRowTakesItsKindAlong) {
  const RowKind H = RowKind::Header, B = RowKind::Body, F = RowKind::Footer;
  struct Case {
    const char* name;
    std::size_t header, body, footer, from, to;
    std::vector<RowKind> kinds;
  } cases[] = {
      {"header into the body", 1, 2, 1, 0, 2, {B, B, H, F}},
      {"header to the bottom", 1, 2, 0, 0, 2, {B, B, H}},
      {"body row to the top", 1, 2, 0, 2, 0, {B, H, B}},
      {"footer to the top", 1, 2, 1, 3, 0, {F, H, B, B}},
      {"body within the body", 1, 2, 1, 1, 2, {H, B, B, F}},
      {"header within the headers", 2, 1, 0, 0, 1, {H, H, B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t = new_table(1, c.body, 1, c.header, c.footer, 10);
    t.rows[c.from].height = 42;  // the whole record travels
    ASSERT_TRUE(move_rows(t, c.from, c.to).has_value());
    std::vector<RowKind> kinds;
    for (const Row& row : t.rows) kinds.push_back(row.kind);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(t.rows[c.to].height, 42);
    // Kinds out of order are a table like any other: it validates, so it
    // saves and opens again.
    EXPECT_TRUE(validate_table(t).has_value());
  }
}

TEST(TableOps, RefusedEditsLeaveTheTable) {
  const Table spans_rows = merged(lettered(2, 2), {0, 0, 1, 0});
  const Table spans_cols = merged(lettered(2, 2), {0, 0, 0, 1});
  struct Case {
    Table table;
    Result<void> (*edit)(Table&);
    const char* want;
  } cases[] = {
      {lettered(2, 2), [](Table& t) { return move_rows(t, 0, 2); }, "no such row"},
      {spans_rows, [](Table& t) { return move_rows(t, 0, 1); }, "unmerge cells that span rows first"},
      {lettered(2, 2), [](Table& t) { return move_columns(t, 3, 0); }, "no such column"},
      {spans_cols, [](Table& t) { return move_columns(t, 0, 1); }, "unmerge cells that span columns first"},
      {lettered(2, 2),
       [](Table& t) {
         return merge_cells(t, {0, 0, 2, 0});
       },
       "cell range out of bounds"},
  };
  for (auto& c : cases) {
    const Table before = c.table;
    const auto r = c.edit(c.table);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, c.want);
    EXPECT_EQ(c.table, before);
  }
}

TEST(TableOps, SplitKeepsNeighboursWhole) {
  // A three-column table: splitting the middle cell across leaves the
  // others spanning both rows and the new row's cell under it.
  Table t = lettered(1, 3);
  t.rows[0].height = 10;
  split_cell(t, 0, 1, true);
  EXPECT_EQ(layout(t), "a b c/a _ c");
  EXPECT_EQ(t.rows[0].height, 5.0);
  EXPECT_EQ(t.rows[1].height, 5.0);
  EXPECT_EQ(t.cells[0].rowSpan, 2u);
  // Splitting a cell of two columns across gives a cell of two columns below.
  Table wide = merged(lettered(1, 3), {0, 0, 0, 1});
  split_cell(wide, 0, 0, true);
  EXPECT_EQ(layout(wide), "a|b a|b c/_ _ c");
  EXPECT_EQ(wide.cells[3].colSpan, 2u);
  EXPECT_TRUE(validate_table(wide).has_value());
  Table cols = lettered(1, 2);
  cols.columns[0].width = 40;
  split_cell(cols, 0, 0, false);
  EXPECT_EQ(cols.columns[0].width, 20.0);
  EXPECT_EQ(cols.columns[1].width, 20.0);
}

TEST(TableOps, MergeKeepsFormatsOfTheMovedTexts) {
  Table t = lettered(1, 2);
  t.cells.mut()[1].text.paras.mut()[0].style = "Second";
  t.cells.mut()[1].text.chars.mut()[0].format.style = "Emphasis";
  ASSERT_TRUE(merge_cells(t, {0, 0, 0, 1}).has_value());
  const Story& text = t.cells[0].text;
  EXPECT_EQ(text.text, "a\nb");
  ASSERT_EQ(text.paras.size(), 2u);
  EXPECT_EQ(text.paras[1].style, "Second");
  EXPECT_EQ(text.chars.back().format.style, "Emphasis");
  // The emptied cell keeps the formats of its old text.
  EXPECT_EQ(t.cells[1].text.paras[0].style, "Second");
  EXPECT_TRUE(t.cells[1].text.text.empty());
  // An empty top-left cell takes the first text instead.
  Table empty_first = lettered(1, 2);
  empty_first.cells.mut()[0] = default_cell();
  ASSERT_TRUE(merge_cells(empty_first, {0, 0, 0, 1}).has_value());
  EXPECT_EQ(empty_first.cells[0].text.text, "b");
}

TEST(TableOps, ApplyCellAndTableStyles) {
  CellStyle head;
  head.name = "Head";
  head.fill = "Red";
  head.insets = std::array<double, 4>{1, 2, 3, 4};
  head.stroke = CellStroke{};
  head.stroke->weight = 2;
  head.paragraphStyle = "Heading";
  CellStyle lead;
  lead.name = "Lead";
  lead.fill = "Green";
  CellStyle body;
  body.name = "[None]";
  body.fillTint = 0.5f;
  Cell cell = default_cell();
  const auto rev = cell.text.rev;
  apply_cell_style(head, cell);
  EXPECT_EQ(cell.fill, "Red");
  EXPECT_EQ(cell.insets[3], 4.0);
  EXPECT_EQ(cell.strokes[2].weight, 2.0);
  EXPECT_EQ(cell.text.paras[0].style, "Heading");
  EXPECT_EQ(cell.text.rev, rev + 1);
  EXPECT_EQ(cell.style, "Head");
  EXPECT_EQ(cell.vj, VerticalJustification::Top);  // unset: kept

  Table t = new_table(1, 2, 3, 1, 0, 90);
  t.options.direction = TextDirection::RightToLeft;
  TableStyle style;
  style.name = "Grid";
  style.header = "Head";
  style.body = "[None]";
  style.leftColumn = "Lead";
  style.spaceBefore = 8.0;
  apply_table_style(style, t, {head, lead, body});
  EXPECT_EQ(t.style, "Grid");
  EXPECT_EQ(t.options.spaceBefore, 8.0);
  EXPECT_EQ(t.cells[0].style, "Head");
  EXPECT_EQ(t.cells[5].style, "Lead");  // right to left: the lead column is the last
  EXPECT_EQ(t.cells[3].fillTint, 0.5f);
  EXPECT_EQ(t.cells[3].style, "");
  TableStyle basic;
  basic.name = "[Basic Table]";
  apply_table_style(basic, t, {});
  EXPECT_EQ(t.style, "");
  EXPECT_TRUE(validate_table(t).has_value());
}

TEST(TableOps, ValidateDocumentNamesOverlappingMergedCells) {
  Document doc;
  Story story = story_new(1);
  story_insert_table(story, 0, lettered(2, 2));
  doc.stories[1] = share(std::move(story));
  doc.nextId = 100;
  ASSERT_TRUE(validate_document(doc).has_value()) << validate_document(doc).error().message;
  Story& s = make_mut(doc.stories[1]);
  Table* t = story_table_mut(s, 9);
  ASSERT_NE(t, nullptr);
  t->cells.mut()[1].rowSpan = 2;  // (0,1) down over (1,1)
  t->cells.mut()[2].colSpan = 2;  // (1,0) right over (1,1)
  const auto r = validate_document(doc);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().message.find("table 9: overlapping merged cells at 1,1"), std::string::npos)
      << r.error().message;
}

}  // namespace
}  // namespace pm
