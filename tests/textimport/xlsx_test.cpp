// Workbooks: the first sheet as a table, and a sheet as a data source.

#include "textimport/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "textimport_fixtures.h"

namespace pm {
namespace {

std::string cell(std::string_view ref, std::string_view v, std::string_view type = {}) {
  std::string out = "<c";
  if (!ref.empty()) out += " r=\"" + std::string(ref) + "\"";
  if (!type.empty()) out += " t=\"" + std::string(type) + "\"";
  return out + "><v>" + std::string(v) + "</v></c>";
}

const Table& table_of(const ImportedText& in) { return *in.story.tables.begin()->second; }

std::vector<std::string> texts_of(const Table& t) {
  std::vector<std::string> out;
  for (const Cell& c : t.cells) out.push_back(c.text.text);
  return out;
}

TEST(Xlsx, CellReferencesAndValues) {
  EXPECT_EQ(parse_cell_ref("A1"), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
  EXPECT_EQ(parse_cell_ref("b3"), (std::pair<std::uint64_t, std::uint64_t>{2, 1}));
  EXPECT_EQ(parse_cell_ref("AA10"), (std::pair<std::uint64_t, std::uint64_t>{9, 26}));
  EXPECT_EQ(parse_cell_ref("XFD1")->second, 16383u);
  for (std::string_view bad : {"", "A0", "12", "$A$1", "A1:B2", "A", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1"})
    EXPECT_FALSE(parse_cell_ref(bad)) << bad;
  EXPECT_EQ(xlsx_target_path("/xl/worksheets/sheet2.xml"), "xl/worksheets/sheet2.xml");
  EXPECT_EQ(xlsx_target_path("worksheets/sheet2.xml"), "xl/worksheets/sheet2.xml");

  const std::vector<std::string> shared = {"zero", "one", "two"};
  auto text = [&](std::string_view xml) { return xlsx_cell_text(*parse_ooxml_tree(xml), shared); };
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<c t=\"s\"><v> 2 </v></c>", "two"},
      {"<c t=\"s\"><v>3</v></c>", ""},
      {"<c t=\"b\"><v>0</v></c>", "FALSE"},
      {"<c t=\"b\"><v>1</v></c>", "TRUE"},
      {"<c t=\"b\"/>", "FALSE"},
      {"<c t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c>", "ab"},
      {"<c><v>1e3</v></c>", "1000"},
      {"<c><v>-0.5</v></c>", "-0.5"},
      {"<c><v>2.00000000004</v></c>", "2"},
      {"<c><v>0.30000000000000004</v></c>", "0.3"},
      {"<c><v>3.14159265358979</v></c>", "3.1415926536"},
      {"<c><v>1000000000000000</v></c>", "1000000000000000"},
      {"<c t=\"str\"><v>abc</v></c>", "abc"},
      {"<c t=\"str\"><v>007</v></c>", "7"},
      {"<c t=\"e\"><v>#DIV/0!</v></c>", "#DIV/0!"},
  };
  for (const auto& [xml, want] : cases) EXPECT_EQ(text(xml), want) << xml;
}

TEST(Xlsx, TableOfTheUsedArea) {
  auto a = import_xlsx_table(test::xlsx_of("<row r=\"5\">" + cell("C5", "1") + "</row><row>" +
                                           cell("D7", "2") + cell("E7", "", "str") + "</row>"));
  ASSERT_TRUE(a);
  const Table& t = table_of(*a);
  EXPECT_EQ(t.columns.size(), 2u);
  EXPECT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(texts_of(t), (std::vector<std::string>{"1", "", "", "", "", "2"}));
  EXPECT_DOUBLE_EQ(t.columns[0].width, 72);
  EXPECT_TRUE(a->notices.empty());

  // Cells without references go by the order of rows and cells.
  auto b = import_xlsx_table(test::xlsx_of("<row r=\"1\">" + cell("A1", "a") + cell("B1", "b") +
                                           "</row><row r=\"5\">" + cell("", "c") + cell("C1", "x") +
                                           cell("C1", "y") + cell("", "d") + "</row>"));
  EXPECT_EQ(texts_of(table_of(*b)), (std::vector<std::string>{"a", "b", "y", "", "c", "", "", "d"}));

  auto empty = import_xlsx_table(test::xlsx_of(""));
  EXPECT_EQ(empty->notices, std::vector<std::string>{"the worksheet is empty"});
  EXPECT_EQ(table_of(*empty).cells.size(), 1u);
}

// The table spans the rows and columns that hold something when the used
// area is too large; what still does not fit is refused.
TEST(Xlsx, FarApartCellsAndLimits) {
  auto far = import_xlsx_table(test::xlsx_of("<row r=\"1\">" + cell("A1", "a") + cell("XFD1", "b") +
                                             "</row><row r=\"1048576\">" + cell("A1048576", "c") + "</row>"));
  ASSERT_TRUE(far) << far.error().text();
  EXPECT_EQ(table_of(*far).columns.size(), 2u);
  EXPECT_EQ(texts_of(table_of(*far)), (std::vector<std::string>{"a", "b", "c", ""}));
  EXPECT_EQ(far->notices,
            std::vector<std::string>{
                "1048574 empty row(s) and 16382 empty column(s) between the cells were left out"});

  std::string wide = "<row>";
  for (int c = 0; c < 1001; ++c) wide += "<c t=\"inlineStr\"><is><t>w</t></is></c>";
  auto w = import_xlsx_table(test::xlsx_of(wide + "</row>"));
  ASSERT_FALSE(w);
  EXPECT_EQ(
      w.error().text(),
      "can't read the file: the worksheet fills 1 rows and 1001 columns; a placed table takes at most 1000 "
      "columns and 100000 cells");

  std::string tall;
  for (int r = 1; r <= 33334; ++r) tall += "<row>" + cell("", "1") + cell("", "2") + cell("", "3") + "</row>";
  EXPECT_FALSE(import_xlsx_table(test::xlsx_of(tall)));
  EXPECT_TRUE(import_xlsx_table(test::xlsx_of(tall.substr(0, tall.rfind("<row>")))));
}

// Phonetic readings stay out of the text; numbers in a date or time format
// read as the date or time.
TEST(Xlsx, PhoneticRunsAndDates) {
  const std::string styles =
      "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"[Red]&quot;on &quot;dd\\ mmm yyyy\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot;d&quot;\"/><numFmt numFmtId=\"166\" "
      "formatCode=\"[h]:mm\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
      "<xf numFmtId=\"22\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/>"
      "<xf numFmtId=\"21\"/></cellXfs></styleSheet>";
  auto book = [&](bool date1904) {
    return test::zip_of(
        {{"xl/workbook.xml",
          std::string("<workbook><workbookPr date1904=\"") + (date1904 ? "1" : "0") + "\"/></workbook>"},
         {"xl/styles.xml", styles},
         {"xl/sharedStrings.xml",
          "<sst><si><t>豊田</t><rPh sb=\"0\" eb=\"2\"><t>トヨタ</t></rPh><phoneticPr "
          "fontId=\"1\"/></si></sst>"},
         {"xl/worksheets/sheet1.xml",
          "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c><c "
          "t=\"inlineStr\"><is><t>東京</t><rPh><t>トウキョウ"
          "</t></rPh></is></c><c s=\"1\"><v>43363</v></c><c s=\"2\"><v>43363.75</v></c><c "
          "s=\"3\"><v>43363</v>"
          "</c><c s=\"4\"><v>43363</v></c><c s=\"5\"><v>1.5</v></c><c s=\"6\"><v>0.5000001</v></c><c "
          "s=\"1\"><v>60</v></c><c s=\"1\"><v>59</v></c><c s=\"1\" t=\"s\"><v>0</v></c><c "
          "s=\"0\"><v>43363</v>"
          "</c></row></sheetData></worksheet>"}});
  };
  auto a = import_xlsx_table(book(false));
  ASSERT_TRUE(a) << a.error().text();
  EXPECT_EQ(texts_of(table_of(*a)),
            (std::vector<std::string>{"豊田", "東京", "2018-09-20", "2018-09-20 18:00", "2018-09-20", "43363",
                                      "36:00", "12:00:00", "1900-02-29", "1900-02-28", "豊田", "43363"}));
  auto b = import_xlsx_table(book(true));
  EXPECT_EQ(texts_of(table_of(*b))[2], "2022-09-21");

  const std::pair<std::string_view, XlsxNumberForm> forms[] = {
      {"General", {}},
      {"0.00", {}},
      {"#,##0 \"days\"", {}},
      {"[Blue]0;[Red]-0", {}},
      {"\\d0", {}},
      {"yyyy-mm-dd", {true, false, false, false}},
      {"mmm", {true, false, false, false}},
      {"h:mm AM/PM", {false, true, false, false}},
      {"mm:ss", {false, true, true, false}},
      {"[mm]:ss", {false, true, true, true}},
      {"[$-409]d/m/yy h:mm;@", {true, true, false, false}},
  };
  for (const auto& [code, want] : forms) EXPECT_EQ(xlsx_number_form(code), want) << code;
}

// Numbers keep their stored values; the cells whose format would show
// something else are named, as are the sheet's links, merged cells and
// drawings.
TEST(Xlsx, FormatsLinksAndDrawingsLeftOutAreNamed) {
  const std::string styles =
      "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"[$$-409]#,##0.00\"/></numFmts>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"10\"/><xf numFmtId=\"8\"/><xf numFmtId=\"2\"/>"
      "<xf numFmtId=\"37\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
  auto styled = [](std::string_view ref, int style, std::string_view v) {
    return "<c r=\"" + std::string(ref) + "\" s=\"" + std::to_string(style) + "\"><v>" + std::string(v) +
           "</v></c>";
  };
  auto book = [&](const std::string& row, const std::string& after) {
    return test::zip_of(
        {{"xl/styles.xml", styles},
         {"xl/worksheets/sheet1.xml",
          "<worksheet xmlns:r=\"r\"><sheetData><row>" + row + "</row></sheetData>" + after + "</worksheet>"},
         {"xl/worksheets/_rels/sheet1.xml.rels",
          "<Relationships><Relationship Id=\"rId2\" Target=\"../drawings/drawing1.xml\"/></Relationships>"},
         {"xl/drawings/drawing1.xml",
          "<xdr:wsDr xmlns:xdr=\"x\"><xdr:twoCellAnchor><xdr:pic/></xdr:twoCellAnchor>"
          "<xdr:oneCellAnchor><xdr:graphicFrame/></xdr:oneCellAnchor></xdr:wsDr>"}});
  };
  const std::string row = styled("A1", 1, "0.125") + styled("B1", 2, "-1599.99") + styled("C1", 0, "3") +
                          styled("D1", 3, "12.5") + styled("E1", 4, "5") + styled("F1", 4, "-5") +
                          styled("G1", 5, "45292") + styled("H1", 6, "2");
  auto a = import_xlsx_table(
      book(row,
           "<mergeCells count=\"2\"><mergeCell ref=\"A1:B1\"/><mergeCell ref=\"D1:E1\"/></mergeCells>"
           "<hyperlinks><hyperlink ref=\"C1\" r:id=\"rId1\"/><hyperlink ref=\"A1\" location=\"S!A1\"/>"
           "</hyperlinks><drawing r:id=\"rId2\"/>"));
  ASSERT_TRUE(a) << a.error().text();
  EXPECT_EQ(texts_of(table_of(*a)),
            (std::vector<std::string>{"0.125", "-1599.99", "3", "12.5", "5", "-5", "2024-01-01", "2"}));
  EXPECT_EQ(
      a->notices,
      (std::vector<std::string>{
          "4 cell(s) in the workbook were imported as their stored values, without their number format: "
          "A1, B1, F1, H1.",
          "2 hyperlink(s) in the workbook were imported as plain text, without their address.",
          "2 merged cell(s) in the workbook were imported as separate cells.",
          "2 picture(s) and drawing(s) in the workbook were not imported (place them separately)."}));

  std::string percents;
  for (char col = 'A'; col <= 'L'; ++col) percents += styled(std::string(1, col) + "1", 1, "0.5");
  auto many = import_xlsx_table(book(percents, ""));
  ASSERT_TRUE(many) << many.error().text();
  EXPECT_EQ(many->notices, std::vector<std::string>{
                               "12 cell(s) in the workbook were imported as their stored values, without "
                               "their number format: A1, B1, C1, D1, E1, F1, G1, H1, I1, J1 and 2 more."});

  const std::tuple<std::string_view, double, bool> cases[] = {
      {"General", -3, true},
      {"0.00", 2, true},
      {"#,##0_);(#,##0)", 2, true},
      {"#,##0_);(#,##0)", -2, false},
      {"0;-0", -1, true},
      {"0;0", -1, false},
      {"0;-0;\"zero\"", 0, false},
      {"[Red]0.0", 1, true},
      {"[$-409]0", 1, true},
      {"[$\xE2\x82\xAC-407]0", 1, false},
      {"0%", 1, false},
      {"0.0E+0", 1, false},
      {"# ?/?", 1, false},
      {"0\" kg\"", 1, false},
      {"[>100]0;0", 1, false},
      {"@", 1, true},
      {"_(* #,##0_)", 1, true},
      {"\\$0", 1, false},
  };
  for (const auto& [code, value, want] : cases)
    EXPECT_EQ(xlsx_format_shows_stored(code, value), want) << code << " " << value;
}

TEST(Xlsx, SheetPaths) {
  const std::string sheet3 =
      test::zip_of({{"xl/workbook.xml",
                     "<workbook><sheets><sheet name=\"S\" r:id=\"r3\" xmlns:r=\"x\"/></sheets></workbook>"},
                    {"xl/_rels/workbook.xml.rels",
                     "<Relationships><R Id=\"r3\" Target=\"worksheets/sheet3.xml\"/></Relationships>"},
                    {"xl/worksheets/sheet1.xml",
                     "<worksheet><sheetData><row>" + cell("A1", "1") + "</row></sheetData></worksheet>"},
                    {"xl/worksheets/sheet3.xml",
                     "<worksheet><sheetData><row>" + cell("A1", "3") + "</row></sheetData></worksheet>"}});
  EXPECT_EQ(texts_of(table_of(*import_xlsx_table(sheet3))), std::vector<std::string>{"3"});
  const std::string bare =
      test::zip_of({{"xl/worksheets/sheet1.xml",
                     "<worksheet><sheetData><row>" + cell("A1", "1") + "</row></sheetData></worksheet>"}});
  EXPECT_EQ(texts_of(table_of(*import_xlsx_table(bare))), std::vector<std::string>{"1"});
  auto none = import_xlsx_table(test::zip_of({{"x", "y"}}));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "can't read the file: no xl/worksheets/sheet1.xml (not an Excel workbook)");
}

std::string two_sheets(std::string_view data_rows) {
  return test::zip_of(
      {{"xl/workbook.xml",
        "<workbook><sheets><sheet name=\"Data\" r:id=\"a\" xmlns:r=\"x\"/>"
        "<sheet name=\"Notes\" r:id=\"b\" xmlns:r=\"x\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels",
        "<Relationships><R Id=\"a\" Target=\"worksheets/sheet1.xml\"/><R Id=\"b\" "
        "Target=\"/xl/n.xml\"/></Relationships>"},
       {"xl/worksheets/sheet1.xml",
        "<worksheet><sheetData>" + std::string(data_rows) + "</sheetData></worksheet>"},
       {"xl/n.xml", "<worksheet><sheetData><row>" + cell("A1", "note") + "</row></sheetData></worksheet>"}});
}

TEST(XlsxDataSource, RowsUnderTheHeader) {
  const std::string rows = "<row><c r=\"B1\"/></row><row>" + cell("B2", "h1") + cell("C2", "h2") +
                           cell("D2", "h3") + "</row><row>" + cell("A3", "extra") + cell("B3", "x") +
                           "</row><row>" + cell("B4", "", "str") + "</row><row>" + cell("C5", "y") + "</row>";
  auto r = read_xlsx_data_source(two_sheets(rows), std::nullopt);
  ASSERT_TRUE(r) << r.error().text();
  // The row of empty cells above the headers is the header row.
  EXPECT_EQ(*r, (std::vector<std::vector<std::string>>{{""}, {"h1", "h2", "h3"}, {"x", "extra"}, {"", "y"}}));

  auto notes = read_xlsx_data_source(two_sheets(rows), std::string("Notes"));
  EXPECT_EQ(*notes, (std::vector<std::vector<std::string>>{{"note"}}));
  EXPECT_EQ(read_xlsx_data_source(two_sheets(rows), std::string("notes")).error().message,
            "no worksheet \"notes\"");
  EXPECT_EQ(read_xlsx_data_source(two_sheets(""), std::nullopt).error().message, "the worksheet is empty");
  // A date cell of a merge source reads as its date.
  const std::string dated = test::zip_of(
      {{"xl/workbook.xml",
        "<workbook><sheets><sheet name=\"D\" r:id=\"a\" xmlns:r=\"x\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels",
        "<Relationships><R Id=\"a\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
       {"xl/styles.xml",
        "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
       {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>" + cell("A1", "when", "str") +
                                        "</row><row><c "
                                        "r=\"A2\" s=\"1\"><v>21916</v></c></row></sheetData></worksheet>"}});
  EXPECT_EQ(*read_xlsx_data_source(dated, std::nullopt),
            (std::vector<std::vector<std::string>>{{"when"}, {"1960-01-01"}}));

  std::string wide = "<row>";
  for (int c = 0; c < 201; ++c) wide += "<c t=\"inlineStr\"><is><t>h</t></is></c>";
  EXPECT_EQ(read_xlsx_data_source(two_sheets(wide + "</row>"), std::nullopt).error().message,
            "the sheet has 201 columns; the limit is 200");
  EXPECT_EQ(
      read_xlsx_data_source(
          test::zip_of({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\"/></sheets></workbook>"}}),
          std::nullopt)
          .error()
          .message,
      "the workbook has no sheets");
  EXPECT_EQ(read_xlsx_data_source(
                test::zip_of({{"xl/workbook.xml",
                               "<workbook><sheets><sheet name=\"a\" id=\"1\"/></sheets></workbook>"},
                              {"xl/worksheets/sheet1.xml", "<worksheet/>"}}),
                std::nullopt)
                .error()
                .message,
            "no workbook relationships");
}

}  // namespace
}  // namespace pm
