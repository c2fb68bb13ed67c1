// Workbooks: the first sheet as a table, and a sheet as a data source.

#include "textimport/xlsx/xlsx.h"

#include <gtest/gtest.h>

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

TEST(Xlsx, LimitsCutTheTable) {
  std::string wide = "<row>";
  for (int c = 0; c < 1500; ++c) wide += "<c t=\"inlineStr\"><is><t>w</t></is></c>";
  wide += "</row><row r=\"200\"><c r=\"A200\"><v>1</v></c></row>";
  auto w = import_xlsx_table(test::xlsx_of(wide));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->notices, (std::vector<std::string>{"only the first 1000 columns were placed",
                                                  "only the first 100 rows were placed"}));
  EXPECT_EQ(table_of(*w).columns.size(), 1000u);
  EXPECT_EQ(table_of(*w).rows.size(), 100u);

  std::string tall;
  for (int r = 1; r <= 40000; ++r) tall += "<row>" + cell("", "1") + cell("", "2") + cell("", "3") + "</row>";
  auto t = import_xlsx_table(test::xlsx_of(tall));
  EXPECT_EQ(t->notices, std::vector<std::string>{"only the first 33333 rows were placed"});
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
