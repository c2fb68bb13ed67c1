// The table commands run through the runner on a small document: creating,
// converting and deleting tables, targeting, navigation, rows and columns,
// sorting, cells, options and the undo steps they leave.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/strings.h"
#include "compose/compose_cache.h"
#include "compose/composed.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/validate.h"
#include "doc/edit/xref_ops.h"
#include "engine/args.h"
#include "engine/cmd/shared/table_common.h"
#include "engine_fixtures.h"
#include "support/picture_files.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::compact;
using test::parse;
using test::run;

struct TableFixture : ::testing::Test {
  test::TextDoc t = test::text_document("Hello world");
  Engine engine = test::engine_with(command_registry(), t.doc);

  DocSlot& slot() { return *engine.active_slot(); }
  void caret(std::size_t at) {
    slot().selection = Selection{};
    slot().selection.text = TextSelection{t.frame, text_ref_story(t.story), at, at};
  }
  void select_text(std::size_t from, std::size_t to) {
    slot().selection = Selection{};
    slot().selection.text = TextSelection{t.frame, text_ref_story(t.story), from, to};
  }
  const Story& story() { return *slot().document->stories.at(t.story); }
  const Table& table(Id id) { return *story().tables.at(id); }
  // A table of `rows` body rows at the end of the text; the caret ends in
  // cell (0, 0). Returns its id.
  Id insert(std::string_view args) {
    caret(story().text.size());
    const json::Value r = *run_command(engine, "table.insert", parse(args));
    return r.find("table")->as_u64();
  }
  // Fills the cells row by row from the given texts.
  void fill(Id id, const std::vector<std::vector<std::string>>& texts) {
    for (std::size_t r = 0; r < texts.size(); ++r)
      for (std::size_t c = 0; c < texts[r].size(); ++c) {
        json::Object args;
        args.insert_or_assign("table", json::Value(id));
        args.insert_or_assign("row", json::Value(r));
        args.insert_or_assign("col", json::Value(c));
        args.insert_or_assign("text", json::Value(texts[r][c]));
        ASSERT_TRUE(run_command(engine, "table.setCell", json::Value(std::move(args))).has_value());
      }
  }
  std::vector<std::string> grid(Id id) {
    std::vector<std::string> out;
    const Table& tb = table(id);
    for (const Cell& cell : tb.cells) out.push_back(cell.text.text);
    return out;
  }
  std::string table_arg(Id id, std::string_view more = "") {
    return "{\"table\": " + std::to_string(id) + std::string(more) + "}";
  }
};

TEST_F(TableFixture, InsertFillConvertToTextAndBackGivesTheSameGrid) {
  const Id id = insert("{}");
  const Table& made = table(id);
  EXPECT_EQ(made.rows.size(), 4u);
  EXPECT_EQ(made.columns.size(), 4u);
  std::vector<std::vector<std::string>> texts;
  for (int r = 0; r < 4; ++r) {
    texts.emplace_back();
    for (int c = 0; c < 4; ++c) texts.back().push_back("r" + std::to_string(r) + "c" + std::to_string(c));
  }
  fill(id, texts);
  const std::vector<std::string> before = grid(id);
  const std::size_t anchor = *story_table_anchor_offset(story(), id);
  EXPECT_EQ(run(engine, "table.convertToText", table_arg(id)), "null");
  EXPECT_TRUE(story().tables.empty());
  EXPECT_EQ(story().text.substr(anchor, 15), "r0c0\tr0c1\tr0c2\t");
  // Select the four converted paragraphs and turn them back into a table.
  select_text(anchor, slot().selection.text->focus);
  const json::Value back = *run_command(engine, "table.convertFromText", parse("{}"));
  EXPECT_EQ(back.find("rows")->as_u64(), 4u);
  const Id again = back.find("table")->as_u64();
  EXPECT_EQ(grid(again), before);
  EXPECT_EQ(table(again).columns.size(), 4u);
}

TEST_F(TableFixture, InsertSplitsTheParagraphAndBoundsItsCounts) {
  caret(5);
  // Past a bound the table asked for is refused, not quietly made smaller.
  const Shared<Document> untouched = slot().document;
  for (const auto& [args, error] : std::vector<std::pair<std::string, std::string>>{
           {R"({"rows": 600})", "a table takes at most 500 body rows; 600 asked"},
           {R"({"cols": 1000})", "a table takes at most 200 columns; 1000 asked"},
           {R"({"columns": 201})", "a table takes at most 200 columns; 201 asked"},
           {R"({"headerRows": 250})", "a table takes at most 100 header rows; 250 asked"},
           {R"({"footerRows": 101})", "a table takes at most 100 footer rows; 101 asked"}}) {
    EXPECT_EQ(run(engine, "table.insert", args), "invalid parameters for `table.insert`: " + error) << args;
    EXPECT_TRUE(same(slot().document, untouched)) << args;
  }
  const json::Value r = *run_command(
      engine, "table.insert", parse(R"({"rows": 0, "cols": 200, "headerRows": 100, "footerRows": 100})"));
  const Table& tb = table(r.find("table")->as_u64());
  EXPECT_EQ(tb.columns.size(), 200u);
  EXPECT_EQ(tb.rows.size(), 201u);  // 100 header, 1 body, 100 footer
  EXPECT_EQ(story().text, "Hello\n\uE009\n world");
  EXPECT_EQ(run(engine, "table.insert"),
            "invalid parameters for `table.insert`: tables can't be nested in cells");
}

// A table's anchor copied and pasted just beside it: the table stays, its
// link still names it, and the copy is a second table of its own.
TEST_F(TableFixture, PastingATablesAnchorBesideItKeepsTheTable) {
  const Id id = insert(R"({"rows": 2})");
  fill(id, {{"kept"}});
  const std::size_t anchor = *story_table_anchor_offset(story(), id);
  const std::string select =
      cat(R"({"story": )", t.story, R"(, "anchor": )", anchor, R"(, "focus": )", anchor + 3, "}");
  for (const std::size_t at : {anchor + 3, anchor}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(run(engine, "text.select", select).find("invalid"), std::string::npos);
    ASSERT_EQ(run(engine, "edit.copy").find("invalid"), std::string::npos);
    caret(at);
    ASSERT_EQ(run(engine, "edit.paste").find("invalid"), std::string::npos);
    EXPECT_EQ(run(engine, "table.get", table_arg(id)).find("no table"), std::string::npos);
    ASSERT_TRUE(story_table_anchor_offset(story(), id).has_value());
    EXPECT_EQ(table(id).cells[0].text.text, "kept");
    const auto valid = validate_document(*slot().document);
    EXPECT_TRUE(valid.has_value()) << valid.error().message;
  }
  EXPECT_EQ(story().tables.size(), 3u);
}

TEST_F(TableFixture, TargetErrorsWordForWord) {
  const Id id = insert(R"({"rows": 3})");
  EXPECT_EQ(run(engine, "table.setRowHeight", table_arg(id, R"(, "row": 5, "height": 4)")),
            "invalid parameters for `table.setRowHeight`: cell range out of bounds (3\u00d74 table)");
  EXPECT_EQ(run(engine, "table.setRowHeight", table_arg(id, R"(, "height": 12, "mode": "fixed")")),
            "invalid parameters for `table.setRowHeight`: unknown mode `fixed`");
  EXPECT_EQ(table(id).rows[0].height, 3.0);
  EXPECT_EQ(run(engine, "table.setRowHeight", table_arg(id)),
            "invalid parameters for `table.setRowHeight`: missing height");
  EXPECT_EQ(run(engine, "table.get", R"({"table": 999})"),
            "invalid parameters for `table.get`: no table 999");
  caret(0);
  EXPECT_EQ(run(engine, "table.deleteRow"),
            "command `table.deleteRow` is not available right now: place the insertion point in a table");
  EXPECT_EQ(run(engine, "table.nextCell"),
            "command `table.nextCell` is not available right now: not in a table cell");
  // {"rows": [3, 1]} orders the pair; {"rows": []} ignores "row".
  EXPECT_EQ(run(engine, "table.select", table_arg(id, R"(, "rows": [2, 1], "col": 3)")),
            R"({"range":{"c0":3,"c1":3,"r0":1,"r1":2},"story":)" + std::to_string(t.story) + R"(,"table":)" +
                std::to_string(id) + "}");
}

TEST_F(TableFixture, NavigationThroughAMergedRow) {
  const Id id = insert(R"({"rows": 2, "cols": 2})");
  ASSERT_EQ(run(engine, "table.merge", table_arg(id, R"(, "rows": [0, 0])")), "null");
  auto at = [&] {
    const TextRefPart& p = *slot().selection.text->ref.part;
    return std::to_string(p.row) + "," + std::to_string(p.column);
  };
  EXPECT_EQ(at(), "0,0");
  const std::size_t steps = slot().undo.size();
  EXPECT_EQ(run(engine, "table.nextCell"), R"({"col":0,"row":1})");
  EXPECT_EQ(run(engine, "table.nextCell"), R"({"col":1,"row":1})");
  EXPECT_EQ(slot().undo.size(), steps);  // moving between cells is no edit
  EXPECT_EQ(run(engine, "table.prevCell"), R"({"col":0,"row":1})");
  EXPECT_EQ(run(engine, "table.prevCell"), R"({"col":0,"row":0})");
  EXPECT_EQ(run(engine, "table.prevCell"), "null");
  EXPECT_EQ(at(), "0,0");
  run(engine, "table.nextCell");
  run(engine, "table.nextCell");
  // From the last cell a row is appended, and that edit can be undone.
  EXPECT_EQ(run(engine, "table.nextCell"), R"({"col":0,"row":2})");
  EXPECT_EQ(table(id).rows.size(), 3u);
  ASSERT_EQ(slot().undo.size(), steps + 1);
  EXPECT_EQ(slot().undo.back().label, "Next Cell");
  run(engine, "edit.undo");
  EXPECT_EQ(table(id).rows.size(), 2u);
}

TEST_F(TableFixture, SortsBodyRowsNumbersNumerically) {
  const Id id = insert(R"({"rows": 5, "cols": 2, "headerRows": 1, "footerRows": 1})");
  fill(id,
       {{"head", "h"}, {"10", "a"}, {"9", "b"}, {"4.5e2", "c"}, {"", "d"}, {"1,200", "e"}, {"foot", "f"}});
  EXPECT_EQ(run(engine, "table.sortRows", table_arg(id, R"(, "column": 0)")), R"({"sorted":5})");
  std::vector<std::string> order;
  for (std::size_t r = 0; r < 7; ++r) order.push_back(table(id).cells[r * 2 + 1].text.text);
  EXPECT_EQ(order, (std::vector<std::string>{"h", "d", "b", "a", "c", "e", "f"}));

  fill(id, {{"h", "h"}, {"apple", "1"}, {"Banana", "2"}, {"cherry", "3"}, {"apple", "4"}, {"date", "5"}});
  EXPECT_EQ(run(engine, "table.sortRows", table_arg(id, R"(, "column": 0, "descending": true)")),
            R"({"sorted":5})");
  order.clear();
  for (std::size_t r = 1; r < 6; ++r)
    order.push_back(table(id).cells[r * 2].text.text + table(id).cells[r * 2 + 1].text.text);
  EXPECT_EQ(order, (std::vector<std::string>{"date5", "cherry3", "Banana2", "apple1", "apple4"}));
  EXPECT_EQ(run(engine, "table.sortRows", table_arg(id, R"(, "column": 7)")),
            "invalid parameters for `table.sortRows`: no column 7");
}

TEST_F(TableFixture, EveryEditIsOneUndoStepAndSelectionsNone) {
  const Id id = insert(R"({"rows": 3, "cols": 3})");
  const std::string t = std::to_string(id);
  ASSERT_EQ(run(engine, "style.cell.create", R"({"name": "Head", "fill": "Red"})"), R"({"name":"Head"})");
  ASSERT_EQ(run(engine, "style.table.create", R"({"name": "Grid", "body": "Head"})"), R"({"name":"Grid"})");
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"table.insertRowBelow", "{}"},
      {"table.insertRow", R"({"where": "above", "count": 2})"},
      {"table.insertColumnRight", "{}"},
      {"table.insertColumn", R"({"width": 2})"},
      {"table.setColumnWidth", R"({"width": 40})"},
      {"table.setRowHeight", R"({"height": 20, "mode": "exactly"})"},
      {"table.distributeColumns", R"({"table": )" + t + "}"},
      {"table.setCell", R"({"fill": "Blue", "stroke": {"type": "dashed"}})"},
      {"table.options", R"({"spaceAfter": -4, "altRows": {"next": 2}})"},
      {"table.moveRow", R"({"from": 0, "to": 2, "table": )" + t + "}"},
      {"table.moveColumn", R"({"to": 1})"},
      {"table.sortRows", "{}"},
      {"table.merge", R"({"rows": [0, 1], "cols": [0, 1], "table": )" + t + "}"},
      {"table.unmerge", R"({"table": )" + t + "}"},
      {"table.splitHorizontally", "{}"},
      {"table.splitVertically", "{}"},
      {"table.textCell", "{}"},
      {"table.deleteRow", "{}"},
      {"table.deleteColumn", "{}"},
      {"style.cell.apply", R"({"name": "Head"})"},
      {"style.cell.edit", R"({"name": "Head", "tint": 0.5})"},
      {"style.table.apply", R"({"name": "Grid"})"},
      {"style.table.edit", R"({"name": "Grid", "spaceBefore": 2})"},
      {"style.cell.create", "{}"},
      {"style.table.create", "{}"},
      {"table.convertToText", "{}"},
  };
  for (const auto& [id_, args] : edits) {
    const std::size_t before = slot().undo.size();
    const std::string result = run(engine, id_, args);
    EXPECT_EQ(result.find("invalid"), std::string::npos) << id_ << ": " << result;
    ASSERT_EQ(slot().undo.size(), before + 1) << id_;
    EXPECT_EQ(slot().undo.back().label, find_command(id_)->title) << id_;
  }
  const Id again = insert("{}");
  for (const char* state :
       {"table.select", "table.selectTable", "table.selectRow", "table.selectColumn", "table.get"}) {
    const std::size_t before = slot().undo.size();
    EXPECT_EQ(run(engine, state, table_arg(again)).find("invalid"), std::string::npos) << state;
    EXPECT_EQ(slot().undo.size(), before) << state;
  }
  const std::size_t before = slot().undo.size();
  EXPECT_EQ(run(engine, "table.delete"), "null");
  EXPECT_EQ(slot().undo.size(), before + 1);
}

TEST_F(TableFixture, CellTextDropsMarkerCharacters) {
  const Id id = insert(R"({"rows": 1, "cols": 1})");
  // Those kept for marks are replaced at the door, and named.
  EXPECT_EQ(run(engine, "table.setCell", R"({"text": "a\uE00Ab\uE009c\uE1FFd\uE200"})"),
            "{\"warnings\":[\"3 character(s) of the ranges U+E000\u2013U+E010 and U+E100\u2013U+E1FF were "
            "replaced by U+FFFD\"]}");
  EXPECT_EQ(table(id).cells[0].text.text, "a\uFFFDb\uFFFDc\uFFFDd\uE200");
  EXPECT_EQ(run(engine, "table.setCell", R"({"text": "abcd\uE200"})"), "null");
  EXPECT_EQ(table(id).cells[0].text.text, "abcd\uE200");
  EXPECT_TRUE(table(id).cells[0].text.notes.empty());
}

// A carriage return in a cell's text breaks the paragraph, as typed
// text's does.
TEST_F(TableFixture, ACarriageReturnInACellsTextBreaksTheParagraph) {
  const Id id = insert(R"({"rows": 1, "cols": 1})");
  EXPECT_EQ(run(engine, "table.setCell", R"({"text": "a\rb\r\nc"})"), "null");
  EXPECT_EQ(table(id).cells[0].text.text, "a\nb\nc");
  EXPECT_EQ(table(id).cells[0].text.paras.size(), 3u);
}

TEST_F(TableFixture, HeaderAndFooterRowsAreBounded) {
  const Id id = insert(R"({"rows": 3, "cols": 1})");
  EXPECT_EQ(run(engine, "table.options", table_arg(id, R"(, "headerRows": 4294967295)")),
            "invalid parameters for `table.options`: at most 100 header rows");
  EXPECT_EQ(run(engine, "table.options", table_arg(id, R"(, "footerRows": 101, "spaceAfter": 9)")),
            "invalid parameters for `table.options`: at most 100 footer rows");
  EXPECT_EQ(table(id).rows.size(), 3u);
  EXPECT_EQ(table(id).options.spaceAfter, -4.0);
  ASSERT_TRUE(
      run_command(engine, "table.options", parse(table_arg(id, R"(, "headerRows": 2, "footerRows": 2)"))));
  std::vector<RowKind> kinds;
  for (const Row& row : table(id).rows) kinds.push_back(row.kind);
  EXPECT_EQ(kinds, (std::vector<RowKind>{RowKind::Header, RowKind::Header, RowKind::Body, RowKind::Footer,
                                         RowKind::Footer}));
  EXPECT_EQ(run(engine, "table.options", table_arg(id, R"(, "direction": "rtl")")),
            "invalid parameters for `table.options`: unknown variant `rtl`, expected `leftToRight` or "
            "`rightToLeft`");
}

// A PNG header: signature and IHDR with the given size.
std::string png_header(std::uint32_t w, std::uint32_t h) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((v >> shift) & 0xFF));
  png += std::string("\x08\x06\0\0\0", 5);
  png += std::string(4, '\0');
  return png;
}

TEST_F(TableFixture, PlaceGraphicFitsAndRefusesAZeroSize) {
  const Id id = insert(R"({"rows": 1, "cols": 1, "width": 108})");
  ASSERT_TRUE(run_command(engine, "table.setRowHeight", parse(R"({"height": 108})")));
  json::Object args;
  // A whole picture: a header alone holds none and is refused.
  args.insert_or_assign("base64", json::Value(base64_encode(test::pictures::png(200, 100))));
  auto placed = run_command(engine, "table.placeGraphic", json::Value(args));
  ASSERT_TRUE(placed.has_value()) << fmt_command_error(placed.error());
  const Graphic& g = *table(id).cells[0].graphic;  // inner box 100 × 100
  EXPECT_EQ(g.xf, (Affine{0.5, 0, 0, 0.5, 0, 25}));
  args.insert_or_assign("fit", json::Value("fill"));
  ASSERT_TRUE(run_command(engine, "table.placeGraphic", json::Value(args)));
  EXPECT_EQ(table(id).cells[0].graphic->xf, (Affine{1, 0, 0, 1, -50, 0}));
  const std::size_t assets = slot().document->assets.size();
  args.insert_or_assign("base64", json::Value(base64_encode(png_header(0, 100))));
  EXPECT_EQ(
      fmt_command_error(run_command(engine, "table.placeGraphic", json::Value(args)).error()),
      "invalid parameters for `table.placeGraphic`: image: the picture was refused: its first bytes hold "
      "no picture (no header first, or no pixel data)");
  EXPECT_EQ(slot().document->assets.size(), assets);
}

TEST_F(TableFixture, StylesFollowTheirEdits) {
  const Id id = insert(R"({"rows": 3, "cols": 3, "headerRows": 1})");
  run(engine, "style.cell.create", R"({"name": "Head", "fill": "Red"})");
  run(engine, "style.cell.create", R"({"name": "Body", "insets": 2})");
  EXPECT_EQ(run(engine, "style.cell.create", R"({"name": "Head"})"), R"({"name":"Head 2"})");
  EXPECT_EQ(run(engine, "style.cell.create", R"({"vj": "middle"})")
                .rfind("invalid parameters for `style.cell.create`: vj: ", 0),
            0u);
  run(engine, "style.table.create",
      R"({"name": "Grid", "header": "Head", "body": "Body", "border": {"weight": 2}})");
  EXPECT_EQ(run(engine, "style.table.apply", table_arg(id, R"(, "name": "Grid")")), "null");
  EXPECT_EQ(table(id).style, "Grid");
  EXPECT_EQ(table(id).cells[0].style, "Head");
  EXPECT_EQ(table(id).cells[0].fill, "Red");
  EXPECT_EQ(table(id).cells[4].style, "Body");
  EXPECT_EQ(table(id).options.border.weight, 2.0);
  run(engine, "style.cell.edit", R"({"name": "Head", "fill": "Green"})");
  EXPECT_EQ(table(id).cells[2].fill, "Green");
  EXPECT_EQ(
      run(engine, "style.cell.apply", table_arg(id, R"(, "name": "Head", "rows": [1, 2], "cols": [0, 1])")),
      R"({"cells":4})");
  EXPECT_EQ(run(engine, "style.cell.edit", R"({"name": "Nope"})"),
            "invalid parameters for `style.cell.edit`: no cell style `Nope`");
}

TEST_F(TableFixture, ConvertFromTextKeepsEmptyPiecesAndTrims) {
  caret(story().text.size());
  ASSERT_TRUE(run_command(engine, "text.insert", parse(R"({"text": "\na\tb\nc\n"})")));
  const std::size_t from = story().text.find('a');
  select_text(from, story().text.size());
  const json::Value made = *run_command(engine, "table.convertFromText", parse("{}"));
  EXPECT_EQ(made.find("rows")->as_u64(), 3u);
  const Id id = made.find("table")->as_u64();
  EXPECT_EQ(grid(id), (std::vector<std::string>{"a", "b", "c", "", "", ""}));
  EXPECT_EQ(run(engine, "table.convertFromText"),
            "invalid parameters for `table.convertFromText`: the selection contains a table");

  caret(0);
  ASSERT_TRUE(run_command(engine, "text.insert", parse(R"({"text": " x , y \n"})")));
  select_text(0, 2);
  const Id comma = run_command(engine, "table.convertFromText", parse(R"({"columnSeparator": "comma"})"))
                       ->find("table")
                       ->as_u64();
  EXPECT_EQ(grid(comma), (std::vector<std::string>{"x", "y"}));
}

TEST_F(TableFixture, DeletingATableLeavesTheTextAround) {
  struct Case {
    std::size_t caret;
    std::string after;
  };
  // At the end of "Hello world", and before " world" (splitting it).
  for (const Case& c : {Case{11, "Hello world"}, Case{5, "Hello\n world"}}) {
    Engine e = test::engine_with(command_registry(), t.doc);
    e.active_slot()->selection.text = TextSelection{t.frame, text_ref_story(t.story), c.caret, c.caret};
    ASSERT_TRUE(run_command(e, "table.insert", parse("{}")));
    EXPECT_EQ(run(e, "table.delete"), "null");
    const Story& st = *e.active_slot()->document->stories.at(t.story);
    EXPECT_EQ(st.text, c.after) << c.caret;
    EXPECT_TRUE(st.tables.empty());
  }
}

TEST_F(TableFixture, RowAndColumnEditsFollowTheCaret) {
  const Id id = insert(R"({"rows": 5, "cols": 3})");
  auto caret_in = [&](std::size_t row, std::size_t col) {
    slot().selection = Selection{};
    slot().selection.text = TextSelection{t.frame, text_ref_cell(t.story, id, row, col), 0, 0};
  };
  caret_in(2, 1);
  EXPECT_EQ(run(engine, "table.insertRowAbove", R"({"count": 2, "where": "below"})"), R"({"rows":7})");
  EXPECT_EQ(slot().selection.text->ref.part->row, 4u);
  for (const char* count : {"0", "-2", "2.5", "3.0", "\"3\""})
    EXPECT_EQ(run(engine, "table.insertRow", std::string(R"({"where": "Above", "count": )") + count + "}")
                  .find("rows"),
              2u)
        << count;
  EXPECT_EQ(slot().selection.text->ref.part->row, 4u);  // always below the caret
  EXPECT_EQ(table(id).rows.size(), 12u);

  ASSERT_TRUE(run_command(engine, "table.options", parse(R"({"direction": {"rightToLeft": null}})")));
  caret_in(0, 1);
  EXPECT_EQ(run(engine, "table.insertColumnLeft", R"({"width": 7})"), R"({"columns":4})");
  EXPECT_EQ(table(id).columns[2].width, 7.0);
  // A width that is not positive is ignored: the new column takes the target's.
  const double target_width = table(id).columns[1].width;
  for (const char* width : {"0", "-5"}) {
    EXPECT_EQ(
        run(engine, "table.insertColumnLeft", std::string(R"({"width": )") + width + "}").find("columns"),
        2u);
    EXPECT_EQ(table(id).columns[2].width, target_width) << width;
    ASSERT_TRUE(run_command(engine, "edit.undo", parse("{}")));
  }
  EXPECT_EQ(run(engine, "table.setColumnWidth", R"({"width": "12"})"),
            "invalid parameters for `table.setColumnWidth`: missing width");
  EXPECT_EQ(run(engine, "table.setColumnWidth", R"({"width": 20000})"), "null");
  EXPECT_EQ(table(id).columns[1].width, 10000.0);

  // Deleting the last rows moves the caret to the new last row.
  caret_in(11, 3);
  EXPECT_EQ(run(engine, "table.deleteRow", R"({"rows": [10, 11]})"), R"({"rows":10})");
  EXPECT_EQ(slot().selection.text->ref.part->row, 9u);
  EXPECT_EQ(run(engine, "table.moveRow", R"({"to": 40})"),
            "invalid parameters for `table.move`: no such row");
  EXPECT_EQ(run(engine, "table.moveRow", R"({"from": 1})"),
            "invalid parameters for `table.move`: `to` required");
  // All rows targeted: the table goes, under the table deletion's id.
  EXPECT_EQ(run(engine, "table.deleteRow", table_arg(id, R"(, "col": 1)")), "null");
  EXPECT_TRUE(story().tables.empty());
}

TEST_F(TableFixture, MergeJoinsTextsAndGetDescribesTheCells) {
  const Id id = insert(R"({"rows": 2, "cols": 3, "headerRows": 1})");
  fill(id, {{"A", "", "B"}});
  EXPECT_EQ(run(engine, "table.merge", table_arg(id, R"(, "rows": [0, 0])")), "null");
  EXPECT_EQ(table(id).cells[0].text.text, "A\nB");
  const json::Value got = *run_command(engine, "table.get", parse(table_arg(id)));
  EXPECT_EQ(got.find("cells")->as_array().size(), 7u);  // the merged row is one cell
  EXPECT_EQ(
      compact(got.find("cells")->as_array()[0]),
      R"({"col":0,"colSpan":3,"fill":"[None]","insets":[4.0,4.0,4.0,4.0],"row":0,"rowSpan":1,"style":"","text":"A\nB","vj":"top"})");
  EXPECT_EQ(got.find("headerRows")->as_u64(), 1u);
  EXPECT_EQ(got.find("anchor")->as_u64(), *story_table_anchor_offset(story(), id));
  EXPECT_EQ(got.find("options")->find("altRows"), nullptr);
  EXPECT_EQ(run(engine, "table.splitVertically", table_arg(id, R"(, "row": 0, "col": 0)")),
            R"({"cols":3,"rows":3})");
  EXPECT_EQ(table(id).cells[0].colSpan, 2u);
}

TEST_F(TableFixture, DraggingSelectedRowsMovesThem) {
  const Id id = insert(R"({"rows": 5, "cols": 1})");
  fill(id, {{"A"}, {"B"}, {"C"}, {"D"}, {"E"}});
  const Document& doc = *slot().document;
  const Shared<ComposedStory> composed = compose_story_cached(*engine.cache, doc, t.story);
  const Affine to_spread = text_frame_content_box(doc, *item_by_id(doc, t.frame));
  auto centre = [&](std::uint64_t row) {
    for (const TablePlacement& part : composed->frames.at(0).tables)
      for (const ComposedCell& cell : part.cells)
        if (cell.row == row) {
          const Point p = to_spread.apply(
              {(cell.cellRect.x0 + cell.cellRect.x1) / 2, (cell.cellRect.y0 + cell.cellRect.y1) / 2});
          return json::Value(json::Array{json::Value(p.x), json::Value(p.y)});
        }
    ADD_FAILURE() << "no cell in row " << row;
    return json::Value();
  };
  auto drag = [&](std::uint64_t from, std::uint64_t to) {
    json::Object args;
    args.insert_or_assign("frame", json::Value(t.frame));
    args.insert_or_assign("from", centre(from));
    args.insert_or_assign("to", centre(to));
    auto r = run_command(engine, "table.dropCells", json::Value(std::move(args)));
    return r ? compact(*r) : fmt_command_error(r.error());
  };
  ASSERT_TRUE(run_command(engine, "table.selectRow", parse(table_arg(id, R"(, "rows": [1, 2])"))));
  EXPECT_EQ(drag(1, 4), R"({"moved":2,"to":3})");
  EXPECT_EQ(grid(id), (std::vector<std::string>{"A", "D", "E", "B", "C"}));
  EXPECT_EQ(slot().selection.cells->range, (CellRange{3, 0, 4, 0}));
  EXPECT_EQ(drag(3, 4), R"({"moved":0})");
  EXPECT_EQ(run(engine, "table.dropCells", R"({"frame": 1, "from": {"x": 1}, "to": [0, 0]})"),
            "invalid parameters for `table.dropCells`: `from` required");
}

// Typing in a cell copies that cell, not the table: the undo step and the
// document after it share every other cell, and a row insertion shares
// every cell it does not make.
TEST_F(TableFixture, ACellEditCopiesOnlyThatCell) {
  const Id id = insert(R"({"rows": 30, "cols": 3})");
  std::vector<std::vector<std::string>> texts(30);
  for (std::size_t r = 0; r < 30; ++r)
    for (std::size_t c = 0; c < 3; ++c) texts[r].push_back(cat("r", r, "c", c));
  fill(id, texts);
  const std::size_t edited = 12 * 3 + 1;
  slot().selection = Selection{};
  slot().selection.text = TextSelection{t.frame, text_ref_cell(t.story, id, 12, 1), 0, 0};
  auto shared_cells = [](const Table& a, const Table& b) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < std::min(a.cells.size(), b.cells.size()); ++i)
      if (same(a.cells.shared(i), b.cells.shared(i))) out.push_back(i);
    return out;
  };
  std::vector<std::size_t> all_but_edited;
  for (std::size_t i = 0; i < 90; ++i)
    if (i != edited) all_but_edited.push_back(i);
  for (int key = 0; key < 3; ++key) {
    const Shared<Document> before = slot().document;
    ASSERT_TRUE(run_command(engine, "text.insert", parse(R"({"text": "x"})")));
    const Table& old = *before->stories.at(t.story)->tables.at(id);
    EXPECT_EQ(shared_cells(old, table(id)), all_but_edited) << key;
    EXPECT_EQ(old.cells[edited].text.text, std::string(key, 'x') + "r12c1");
    EXPECT_EQ(table(id).cells[edited].text.text, std::string(key + 1, 'x') + "r12c1");
  }
  // The undo steps give each earlier text back.
  ASSERT_TRUE(run_command(engine, "edit.undo", parse("{}")));
  EXPECT_EQ(table(id).cells[edited].text.text, "xxr12c1");
  ASSERT_TRUE(run_command(engine, "edit.undo", parse("{}")));
  EXPECT_EQ(table(id).cells[edited].text.text, "xr12c1");

  // A row below row 12: the 90 cells are the very same, those of the later
  // rows three slots further on.
  const Shared<Table> before = story().tables.at(id);
  ASSERT_EQ(run(engine, "table.insertRowBelow", "{}"), R"({"rows":31})");
  const Table& now = table(id);
  ASSERT_EQ(now.cells.size(), 93u);
  for (std::size_t i = 0; i < 90; ++i) {
    const std::size_t at = i < 13 * 3 ? i : i + 3;
    EXPECT_TRUE(same(before->cells.shared(i), now.cells.shared(at))) << i;
  }
  EXPECT_EQ(grid(id)[13 * 3 + 1], "");
  EXPECT_EQ(grid(id)[14 * 3 + 1], "r13c1");
}

TEST_F(TableFixture, TargetComesFromArgumentsCellSelectionOrCaret) {
  const Id id = insert(R"({"rows": 3, "cols": 2})");
  auto range = [&](std::string_view args = "{}") {
    auto r = run_command(engine, "table.get", parse(args));
    return r ? compact(*r->find("range")) : fmt_command_error(r.error());
  };
  EXPECT_EQ(range(), R"({"c0":0,"c1":0,"r0":0,"r1":0})");  // the caret's cell
  caret(*story_table_anchor_offset(story(), id));
  EXPECT_EQ(range(), R"({"c0":0,"c1":1,"r0":0,"r1":2})");  // the anchor paragraph: the whole table
  EXPECT_EQ(range(R"({"table": "7", "rows": [2, "x"]})"), R"({"c0":0,"c1":1,"r0":2,"r1":2})");
  EXPECT_EQ(range(R"({"rows": [], "row": 1})"), R"({"c0":0,"c1":1,"r0":0,"r1":2})");
  slot().selection.cells = CellSelection{CellRange{1, 1, 2, 1}, t.story, id};
  EXPECT_EQ(range(), R"({"c0":1,"c1":1,"r0":1,"r1":2})");  // the cell selection wins
  slot().selection.cells->table = 999;
  EXPECT_TRUE(require_table(engine).has_value());
  EXPECT_EQ(range(), "invalid parameters for `table.get`: no table 999");
  caret(0);
  EXPECT_EQ(range(), "invalid parameters for `table.get`: the insertion point is not in a table");
}

}  // namespace
}  // namespace pm
