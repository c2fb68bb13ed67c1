// Data merge against other programs: LibreOffice Calc's workbooks made from
// our CSV sources read as the same sources, and the merged pages exported to
// PDF read back in pdftotext and zbarimg. Each test skips when its peer is
// not installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "engine/args.h"
#include "engine/cmd/datamerge/data_read.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "geom/shapes.h"
#include "support/corpus.h"

namespace pm {
namespace {

namespace fs = std::filesystem;
using test::obj;

std::optional<std::string> peer_output_of(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

bool have_tool(const char* name) {
  return std::system(cat("command -v ", name, " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder of its own, removed at the end of the test.
struct PeerDir {
  fs::path path;
  PeerDir() {
    char tmpl[] = "/tmp/pm_merge_peer_XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~PeerDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A cell read from the workbook equals the CSV's, or both are the same number.
bool same_cell(const std::string& csv, const std::string& book) {
  if (csv == book) return true;
  char* end_a = nullptr;
  char* end_b = nullptr;
  const double a = std::strtod(csv.c_str(), &end_a);
  const double b = std::strtod(book.c_str(), &end_b);
  return !csv.empty() && !book.empty() && *end_a == '\0' && *end_b == '\0' && a == b;
}

TEST(DataMergePeer, CalcWorkbooksOfOurCsvReadAsTheSameSources) {
  if (!have_tool("soffice")) GTEST_SKIP() << "soffice (LibreOffice Calc) not found; skipping";
  PeerDir dir;
  std::ofstream(dir.path / "made.csv", std::ios::binary)
      << "Name,Note,Amount\n\"Zo\xC3\xAB \xC3\x86r\xC3\xB8sk\xC3\xB8\x62ing\",\"He said \"\"hi\"\"\",1.5\n"
         "\"\xC3\x87\x61 va\",\"two\nlines\",-3\nplain,\"a,b\",1e3\n";
  std::vector<std::string> names = {"made"};
  if (const auto corpus = test::corpus_dir()) {
    fs::copy_file(*corpus / "csv/tika/test-columnar.csv", dir.path / "test-columnar.csv");
    names.push_back("test-columnar");
  }
  // Plain numbers become numbers; dates, times and percentages stay text.
  std::string command = cat("cd '", dir.path.string(), "' && soffice -env:UserInstallation=file://",
                            (dir.path / "profile").string(),
                            " --headless --infilter=CSV:44,34,76,1,,0,false,false,false --convert-to xlsx"
                            " --outdir out");
  for (const std::string& n : names) command += " " + n + ".csv";
  ASSERT_TRUE(peer_output_of(command + " 2>&1").has_value());
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    const auto csv =
        read_data_bytes(read_bytes(dir.path / (n + ".csv")), n + ".csv", std::nullopt, std::nullopt);
    const auto book = read_data_bytes(read_bytes(dir.path / "out" / (n + ".xlsx")), n + ".xlsx", std::nullopt,
                                      std::nullopt);
    ASSERT_TRUE(csv.has_value()) << csv.error().message;
    ASSERT_TRUE(book.has_value()) << book.error().message;
    EXPECT_EQ(book->fields, csv->fields);
    ASSERT_EQ(book->records.size(), csv->records.size());
    for (std::size_t r = 0; r < csv->records.size(); ++r)
      for (std::size_t c = 0; c < csv->fields.size(); ++c)
        EXPECT_TRUE(same_cell(csv->records[r][c], book->records[r][c]))
            << "record " << r + 1 << ", " << csv->fields[c].name << ": " << csv->records[r][c] << " / "
            << book->records[r][c];
  }
}

TEST(DataMergePeer, MergedPagesReadInPdftotextAndZbarimg) {
  if (!have_tool("pdftotext") || !have_tool("pdftoppm")) GTEST_SKIP() << "poppler-utils not found; skipping";
  if (!have_tool("zbarimg")) GTEST_SKIP() << "zbarimg (zbar-tools) not found; skipping";
  PeerDir dir;
  const std::vector<std::array<std::string, 3>> records = {
      {"Ada", "Paris", "https://example.org/ada"},
      {"Bj\xC3\xB6rn", "Malm\xC3\xB6", "card 2: Bj\xC3\xB6rn"},
      {"Chlo\xC3\xA9", "Lyon", "1234567890"},
  };
  std::string csv = "Name,City,#Code\n";
  for (const auto& r : records) csv += cat(r[0], ",", r[1], ",\"", r[2], "\"\n");

  NewDocumentOptions options;
  options.title = "Cards";
  options.width = 612;
  options.height = 792;
  Document doc = document_new(options);
  const Id layer = doc.layers.front().id;
  (void)new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 436, 136}, layer, "Dear <<Name>> of <<City>>",
                       ParaFormat{});
  const Id code =
      *insert_item(doc, SpreadList::Doc, 0,
                   new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({36, 200, 236, 400})));
  Engine engine = test::engine_with(command_registry(), std::move(doc));
  ASSERT_TRUE(run_command(engine, "data.source.select",
                          obj({{"bytes", json::Value(base64_encode(csv))}, {"name", "cards.csv"}})));
  ASSERT_TRUE(run_command(engine, "data.placeholder.add", obj({{"field", "Code"}, {"item", code}})));
  auto merged = run_command(engine, "data.merge", json::Object{});
  ASSERT_TRUE(merged.has_value()) << fmt_command_error(merged.error());
  ASSERT_EQ(merged->find("pages")->as_u64(), 3u);
  const fs::path pdf = dir.path / "cards.pdf";
  auto exported = run_command(engine, "file.exportPdf", obj({{"path", pdf.string()}}));
  ASSERT_TRUE(exported.has_value()) << fmt_command_error(exported.error());

  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(records[i][0]);
    const std::string page = std::to_string(i + 1);
    const auto text = peer_output_of(cat("pdftotext -f ", page, " -l ", page, " '", pdf.string(), "' -"));
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find(cat("Dear ", records[i][0], " of ", records[i][1])), std::string::npos) << *text;
    const fs::path png = dir.path / ("page" + page);
    ASSERT_TRUE(peer_output_of(cat("pdftoppm -f ", page, " -l ", page, " -r 100 -png -singlefile '",
                                   pdf.string(), "' '", png.string(), "'"))
                    .has_value());
    const auto decoded = peer_output_of(cat("zbarimg -q --raw -Sbinary '", png.string(), ".png'"));
    ASSERT_TRUE(decoded.has_value()) << "no code read on page " << page;
    EXPECT_EQ(*decoded, records[i][2]);
  }
}

}  // namespace
}  // namespace pm
