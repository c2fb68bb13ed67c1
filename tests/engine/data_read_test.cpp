#include "engine/cmd/datamerge/data_read.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/zip.h"
#include "support/mutate.h"

namespace pm {
namespace {

using Records = std::vector<std::vector<std::string>>;

std::vector<std::string> names_of(const ParsedData& d) {
  std::vector<std::string> out;
  for (const DataField& f : d.fields) out.push_back(f.name);
  return out;
}

ParsedData read_ok(std::string_view text, std::string_view name = "data.txt",
                   std::optional<Delimiter> delimiter = std::nullopt) {
  auto r = read_data_file(text, name, delimiter);
  EXPECT_TRUE(r.has_value()) << r.error().message;
  return r ? std::move(*r) : ParsedData{};
}

std::string read_error(std::string_view text, std::string_view name = "data.txt") {
  auto r = read_data_file(text, name, std::nullopt);
  return r ? std::string("(read)") : r.error().message;
}

TEST(DataRead, DelimiterFromTheGivenOneTheExtensionOrTheFirstLine) {
  struct Case {
    std::string text, name;
    std::optional<Delimiter> given;
    Delimiter want;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a;b\n1;2\n", "data.txt", std::nullopt, Delimiter::Semicolon, {"a", "b"}},
      {"a;b,c\n", "data.txt", std::nullopt, Delimiter::Comma, {"a;b", "c"}},
      {"a\tb,c\n", "data.txt", std::nullopt, Delimiter::Tab, {"a", "b,c"}},
      {"a;b\n", "data.csv", std::nullopt, Delimiter::Comma, {"a;b"}},
      {"a,b\tc\n", "data.TSV", std::nullopt, Delimiter::Tab, {"a,b", "c"}},
      {"a,b;c\n", "data.csv", Delimiter::Semicolon, Delimiter::Semicolon, {"a,b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + c.name);
    const ParsedData d = read_ok(c.text, c.name, c.given);
    EXPECT_EQ(d.delimiter, c.want);
    EXPECT_EQ(names_of(d), c.fields);
  }
}

TEST(DataRead, QuotesLineEndsAndBlankLines) {
  // CR LF line ends: one record, no warning.
  ParsedData d = read_ok("a,b\r\n1,2\r\n");
  EXPECT_EQ(names_of(d), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(d.records, (Records{{"1", "2"}}));
  EXPECT_TRUE(d.warnings.empty());
  // A CR on its own ends a line too.
  d = read_ok("a,b,c\r1,2,3\r4,5,6\r");
  EXPECT_EQ(d.fields.size(), 3u);
  EXPECT_EQ(d.records, (Records{{"1", "2", "3"}, {"4", "5", "6"}}));
  // Quoted cells: a delimiter, a doubled quote, a line feed; a quote inside
  // an unquoted cell and a quote after a space stay.
  d = read_ok("a,b,c\n\"x,y\",\"say \"\"hi\"\"\",\"two\nlines\"\nq\"r, \"s\",t\n");
  EXPECT_EQ(d.records, (Records{{"x,y", "say \"hi\"", "two\nlines"}, {"q\"r", " \"s\"", "t"}}));
  // A quoted cell over two lines: the warning names the line its record is on.
  d = read_ok("a,b\n\"1\n1\",2\n3,4,5\n");
  EXPECT_EQ(d.warnings,
            std::vector<std::string>{"Row 4 has cells past the header. Those cells were ignored."});
  // Blank lines are not rows; a trailing delimiter is a surplus cell.
  d = read_ok(
      "\n ,\n\xEF\xBB\xBF"
      "a,b\n1,2,\n");
  EXPECT_EQ(d.warnings,
            std::vector<std::string>{"Row 4 has cells past the header. Those cells were ignored."});
  EXPECT_EQ(d.records, (Records{{"1", "2"}}));
  // Two byte-order marks read as none; missing cells are empty.
  d = read_ok(
      "\xEF\xBB\xBF\xEF\xBB\xBF"
      "a,b\n1\n");
  EXPECT_EQ(names_of(d), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(d.records, (Records{{"1", ""}}));
  // Past the header's width plus one, quotes are not honoured.
  d = read_ok("a\n1,2,3,\"4\n5\"\n");
  EXPECT_EQ(d.records, (Records{{"1"}, {"5\""}}));
}

// A .csv that looks semicolon-separated is read with commas, and says so;
// a quote left open is named with its line; a field past the paragraph cap
// is refused.
TEST(DataRead, SemicolonsOpenQuotesAndLongFields) {
  ParsedData d = read_ok("name;city\nAda;Paris\n", "people.csv");
  EXPECT_EQ(names_of(d), std::vector<std::string>{"name;city"});
  EXPECT_EQ(d.warnings,
            std::vector<std::string>{
                "The file looks semicolon-separated (its first line holds semicolons and no commas), "
                "but a .csv file is read with commas: each line became one field."});
  EXPECT_TRUE(read_ok("name;city\n", "people.csv", Delimiter::Comma).warnings.empty());
  EXPECT_TRUE(read_ok("a,b;c\n", "people.csv").warnings.empty());

  d = read_ok("a,b\n1,2\n3,\"open\n4,5\n6,7\n");
  EXPECT_EQ(d.records, (Records{{"1", "2"}, {"3", "open\n4,5\n6,7\n"}}));
  EXPECT_EQ(d.warnings,
            std::vector<std::string>{
                "The quote opened on line 3 is never closed: the rest of the file was read as one field."});

  std::string lines = "a\n\"";
  for (int i = 0; i < 199999; ++i) lines += "x\n";
  EXPECT_EQ(read_ok(lines + "\"\n").records.size(), 1u);
  EXPECT_EQ(read_error(lines + "x\n\"\n", "data.txt"),
            "the field begun on line 2 makes more than 200000 paragraphs; one import takes at most 200000");
}

TEST(DataRead, HeadersAndLimits) {
  const ParsedData d = read_ok("Name, @Photo, #Code,' Title \n");
  ASSERT_EQ(d.fields.size(), 4u);
  EXPECT_EQ(d.fields[0], (DataField{"Name", DataFieldKind::Text}));
  EXPECT_EQ(d.fields[1], (DataField{"Photo", DataFieldKind::Image}));
  EXPECT_EQ(d.fields[2], (DataField{"Code", DataFieldKind::Qr}));
  EXPECT_EQ(d.fields[3], (DataField{"Title", DataFieldKind::Text}));
  EXPECT_EQ(parse_field_header("@#x")->first, "#x");

  std::string wide;
  for (int i = 0; i < 250; ++i) wide += "c" + std::to_string(i) + ",";
  std::string rows = "a\n";
  for (int i = 0; i < 100000; ++i) rows += "1\n";
  struct Case {
    std::string text, name, error;
  };
  const Case cases[] = {
      {"", "data.txt", "the file has no header"},
      {"\n \n", "data.txt", "the file has no header"},
      {"x,@x\n", "data.txt", "duplicate field name \"x\""},
      {"a,,b\n", "data.txt", "a field name is empty"},
      {wide, "data.txt", "the file has 201 columns; the limit is 200"},
      {rows + "1\n", "data.txt", "the file has more than 100000 data rows"},
      {"caf\xE9\n", "latin.csv", "latin.csv is not UTF-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(c.text, c.name), c.error) << c.text.substr(0, 40);
  EXPECT_EQ(read_ok(rows).records.size(), 100000u);
}

TEST(DataRead, ExtensionsAndTheChoiceOfReader) {
  const std::pair<std::string, std::string> exts[] = {
      {"data.CSV", "csv"}, {"a/b.c/file", ""}, {".csv", ""}, {"dir\\x.Tab", "tab"}, {"..", ""}, {"a.", ""},
  };
  for (const auto& [name, ext] : exts) EXPECT_EQ(lowercase_extension(name), ext) << name;
  EXPECT_EQ(read_data_bytes("a\n", "book.xls", std::nullopt, std::nullopt).error().message,
            "xls workbooks are not supported");
  EXPECT_EQ(read_data_bytes("a\n", "book.XLSM", std::nullopt, std::nullopt).error().message,
            "xlsm workbooks are not supported");
}

TEST(DataRead, JsonRows) {
  auto rows = [](std::string_view text) { return json::parse(text)->as_array(); };
  ParsedData d = *read_json_rows(rows(R"([{"b": 1, "a": 2.5}])"));
  EXPECT_EQ(names_of(d), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(d.records, (Records{{"2.5", "1"}}));
  d = *read_json_rows(rows(R"([{"a": 1}, {"a": 2, "z": 3}, {"a": null}, {"a": " "}])"));
  EXPECT_EQ(d.records, (Records{{"1"}, {"2"}, {" "}}));
  EXPECT_EQ(d.warnings, std::vector<std::string>{"Row 2 has an extra field \"z\". It was ignored."});
  d = *read_json_rows(
      rows(R"([{"n": 2.0}, {"n": 1e21}, {"n": 1e-7}, {"n": -3}, {"n": true}, {"n": 0.0001}])"));
  EXPECT_EQ(d.records, (Records{{"2.0"}, {"1e21"}, {"1e-7"}, {"-3"}, {"true"}, {"0.0001"}}));
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"[]", "no records"},
      {"[1]", "each row must be an object"},
      {R"([{"a": 1}, 2])", "each row must be an object"},
      {"[{}]", "a field name is empty"},
      {R"([{"a": [1]}])", "a cell must be a string, number, bool, or null"},
      {R"([{"@x": 1, "x": 2}])", "duplicate field name \"x\""},
  };
  for (const Case& c : cases) EXPECT_EQ(read_json_rows(rows(c.text)).error().message, c.error) << c.text;
}

TEST(DataRead, SheetRowsAreNumberedFromOne) {
  const auto d = sheet_rows_to_data_source({{"a"}, {"1", "2"}, {""}, {"3"}});
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->records, (Records{{"1"}, {"3"}}));
  EXPECT_EQ(d->warnings,
            std::vector<std::string>{"Row 2 has cells past the header. Those cells were ignored."});
  EXPECT_EQ(sheet_rows_to_data_source(std::vector<std::vector<std::string>>(100002, {"a"})).error().message,
            "the file has more than 100000 data rows");
}

TEST(DataRead, FingerprintsAndStatus) {
  const auto path = std::filesystem::path(testing::TempDir()) / "pm_data_read_status.csv";
  std::ofstream(path) << "a,b\n";
  const auto taken = take_fingerprint(path);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->size, 4u);
  EXPECT_EQ(check_source_status(path, taken), SourceStatus::Ok);
  EXPECT_EQ(check_source_status(path, std::nullopt), SourceStatus::Ok);
  // Only the time moves, by a second.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
  EXPECT_EQ(check_source_status(path, taken), SourceStatus::Modified);
  // Before 1970 the time is 0.
  const std::chrono::sys_seconds in_1960{std::chrono::sys_days{std::chrono::year{1960} / 1 / 1}};
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(in_1960));
  EXPECT_EQ(take_fingerprint(path)->mtime, 0);
  std::filesystem::remove(path);
  EXPECT_EQ(check_source_status(path, taken), SourceStatus::Missing);
}

// Hostile sources give a source, a warning or a message, reading nothing
// past the limits.
TEST(DataRead, HostileSources) {
  // A quoted field never closed over 10 MB: one header cell holding it all.
  std::string open_quote = "\"" + std::string(10 << 20, 'x');
  auto r = read_data_file(open_quote, "q.csv", std::nullopt);
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->fields.size(), 1u);
  // A line of a million delimiters stops at the 201st header cell.
  EXPECT_EQ(read_data_file(std::string(1000000, ','), "d.csv", std::nullopt).error().message,
            "the file has 201 columns; the limit is 200");
  // The same after a header: the surplus cells are not kept.
  r = read_data_file("a,b\n" + std::string(1000000, ','), "d.csv", std::nullopt);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->records.empty());
  // Nested arrays in JSON rows.
  json::Value nested = json::Array{};
  for (int i = 0; i < 100; ++i) nested = json::Array{nested};
  json::Object row;
  row.emplace("a", nested);
  EXPECT_EQ(read_json_rows(json::Array{json::Value(std::move(row))}).error().message,
            "a cell must be a string, number, bool, or null");
  // Damaged CSV and workbook sources: a source whose records have one cell
  // per field, or a clear message. The workbook is stored, so the damage
  // reaches the sheet's XML too.
  auto source_or_message = [](std::string_view name) {
    return [name](std::string_view bytes, std::size_t) {
      const auto m = read_data_bytes(std::string(bytes), name, std::nullopt, std::nullopt);
      if (!m) {
        EXPECT_TRUE(test::is_clear_error(m.error().message));
        return;
      }
      for (const auto& record : m->records) EXPECT_EQ(record.size(), m->fields.size());
    };
  };
  test::for_each_mutant("Name,@Photo,#Code\n\"A, b\",x.png,1\nC,\"\"\"q\",2\n", 0xC5F,
                        source_or_message("m.csv"));
  zip::Writer book;
  const std::pair<std::string_view, std::string_view> parts[] = {
      {"xl/workbook.xml",
       "<workbook><sheets><sheet name=\"S\" r:id=\"a\" xmlns:r=\"r\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"a\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
       "t=\"inlineStr\"><is><t>@Logo</t></is></c></row><row r=\"2\"><c r=\"A2\"><v>1.5</v></c><c r=\"B2\" "
       "t=\"s\"><v>1</v></c></row><row r=\"4\"><c r=\"C4\" "
       "t=\"b\"><v>1</v></c></row></sheetData></worksheet>"},
      {"xl/sharedStrings.xml", "<sst><si><t>Name</t></si><si><t>logo.png</t></si></sst>"},
  };
  for (const auto& [part, xml] : parts) ASSERT_TRUE(book.add(part, xml, zip::Method::Store));
  const auto xlsx = book.finish();
  ASSERT_TRUE(xlsx.has_value());
  const auto sound = read_data_bytes(*xlsx, "m.xlsx", std::nullopt, std::nullopt);
  ASSERT_TRUE(sound.has_value()) << sound.error().message;
  EXPECT_EQ(names_of(*sound), (std::vector<std::string>{"Name", "Logo"}));
  test::for_each_mutant(*xlsx, 0x7151, source_or_message("m.xlsx"));
}

// Files made by other programs, when the corpus is here.
TEST(DataRead, CorpusFiles) {
  const std::filesystem::path dir = "../shared/corpus/csv";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "../shared/corpus is absent: corpus files not read";
  auto bytes = [&](const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const auto mac = read_data_file(bytes("csv-parser/mac-newlines.csv"), "mac-newlines.csv", std::nullopt);
  ASSERT_TRUE(mac.has_value()) << mac.error().message;
  EXPECT_EQ(mac->fields.size(), 3u);
  EXPECT_EQ(mac->records.size(), 2u);
  const auto strict = read_data_file(bytes("csv-parser/strict.csv"), "strict.csv", std::nullopt);
  ASSERT_TRUE(strict.has_value()) << strict.error().message;
  EXPECT_EQ(strict->warnings,
            std::vector<std::string>{"Row 4 has cells past the header. Those cells were ignored."});
  EXPECT_EQ(read_data_file(bytes("csv-parser/latin.csv"), "latin.csv", std::nullopt).error().message,
            "latin.csv is not UTF-8");

  // csv-spectrum: each file against the objects its JSON expects.
  std::vector<std::string> equal;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "csv-spectrum")) {
    if (entry.path().extension() != ".csv") continue;
    const std::string stem = entry.path().stem().string();
    const auto read = read_data_file(bytes("csv-spectrum/" + stem + ".csv"), stem + ".csv", std::nullopt);
    const auto want = json::parse(bytes("csv-spectrum/" + stem + ".json"));
    if (!read || !want || !want->is_array()) continue;
    json::Array got;
    for (const auto& record : read->records) {
      json::Object o;
      for (std::size_t i = 0; i < record.size(); ++i) o.insert_or_assign(read->fields[i].name, record[i]);
      got.push_back(json::Value(std::move(o)));
    }
    if (json::Value(std::move(got)) == *want) equal.push_back(stem);
  }
  EXPECT_GE(equal.size(), 10u) << "equal: " << ::testing::PrintToString(equal);

  // A workbook by its extension, whatever its case.
  const std::filesystem::path xlsx = "../shared/corpus/xlsx/test-columnar.xlsx";
  if (!std::filesystem::exists(xlsx)) return;
  std::ifstream in(xlsx, std::ios::binary);
  const std::string book((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto columnar = read_data_bytes(book, "TEST-COLUMNAR.XLSX", std::nullopt, std::nullopt);
  ASSERT_TRUE(columnar.has_value()) << columnar.error().message;
  EXPECT_EQ(columnar->fields.size(), 8u);
  EXPECT_EQ(columnar->records.size(), 11u);
  EXPECT_EQ(read_data_bytes("not a zip", "x.xlsx", std::nullopt, std::nullopt)
                .error()
                .message.rfind("can't read the file: ", 0),
            0u);
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// The records of a workbook show stored numbers: a percent or a price
// whose format is not applied is named, as the placed table names it.
TEST(DataRead, WorkbookNumberFormatsLeftOutAreNamed) {
  auto workbook = [](std::string_view rows) {
    zip::Writer book;
    const std::pair<std::string_view, std::string> parts[] = {
        {"xl/workbook.xml",
         "<workbook><sheets><sheet name=\"S\" r:id=\"a\" xmlns:r=\"r\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"a\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/styles.xml",
         "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"0.00\\ &quot;€&quot;\"/></numFmts>"
         "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"9\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/>"
         "</cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Share"
         "</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>Price</t></is></c></row>" +
             std::string(rows) + "</sheetData></worksheet>"},
    };
    for (const auto& [part, xml] : parts) EXPECT_TRUE(book.add(part, xml, zip::Method::Store));
    return *book.finish();
  };
  const auto d =
      read_data_bytes(workbook("<row r=\"2\"><c r=\"A2\" s=\"1\"><v>0.1</v></c><c r=\"B2\" s=\"2\">"
                               "<v>12.5</v></c></row><row r=\"3\"><c r=\"A3\" s=\"0\"><v>3</v></c>"
                               "<c r=\"B3\" s=\"3\"><v>45000</v></c></row>"),
                      "prices.xlsx", std::nullopt, std::nullopt);
  ASSERT_TRUE(d.has_value()) << d.error().message;
  EXPECT_EQ(d->records, (Records{{"0.1", "12.5"}, {"3", "2023-03-15"}}));
  EXPECT_EQ(d->warnings, std::vector<std::string>{"2 cell(s) in the workbook were imported as their stored "
                                                  "values, without their number format: A2, B2."});
  // General numbers and dates show as the workbook does: nothing to name.
  const auto plain = read_data_bytes(workbook("<row r=\"2\"><c r=\"A2\" s=\"0\"><v>0.5</v></c></row>"),
                                     "p.xlsx", std::nullopt, std::nullopt);
  ASSERT_TRUE(plain.has_value()) << plain.error().message;
  EXPECT_TRUE(plain->warnings.empty()) << ::testing::PrintToString(plain->warnings);
}

}  // namespace
}  // namespace pm
