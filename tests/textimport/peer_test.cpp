// LibreOffice as the peer: files it makes from our text come back through
// our import, our RTF export reads in it as our plain export does, and the
// corpus reads as it reads there. Every conversion runs once, together, in
// one temporary folder; the tests skip when soffice is not installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/styles.h"
#include "support/corpus.h"
#include "textimport/dispatch.h"
#include "textimport/export/text_export.h"
#include "textimport/xlsx/xlsx.h"
#include "textimport_fixtures.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

// 300 paragraphs in several scripts, with tabs, an emoji and empty lines.
std::vector<std::string> peer_paragraphs() {
  const char* lines[] = {
      "Zażółć gęślą jaźń\tpo polsku",
      "Съешь же ещё этих мягких французских булок",
      "",
      "日本語の文章と中文句子\t한국어 문장",
      "An emoji 😀 in the middle",
      "Plain ASCII words, and \"quotes\" & ampersands <here>",
  };
  std::vector<std::string> out;
  for (int i = 0; i < 300; ++i) out.push_back(i % 6 == 2 ? std::string() : cat(lines[i % 6], " ", i));
  return out;
}

std::string join_lines(const std::vector<std::string>& lines, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += sep;
    out += lines[i];
  }
  return out;
}

// Lines of a text LibreOffice wrote: without its byte-order mark and line
// end characters, and without the empty line its last line end makes.
std::vector<std::string> text_lines(std::string text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '\n')
      out.emplace_back();
    else if (c != '\r')
      out.back() += c;
  }
  if (out.size() > 1 && out.back().empty()) out.pop_back();
  return out;
}

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row(1);
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        row.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        row.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.emplace_back();
    } else if (c == '\n') {
      rows.push_back(std::move(row));
      row.assign(1, "");
    } else if (c != '\r') {
      row.back() += c;
    }
  }
  if (row.size() > 1 || !row[0].empty()) rows.push_back(std::move(row));
  return rows;
}

std::string csv_field(std::string_view s) {
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::vector<std::vector<std::string>> table_rows(const ImportedText& in) {
  std::vector<std::vector<std::string>> out;
  if (in.story.tables.empty()) return out;
  const Table& t = *in.story.tables.begin()->second;
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    auto& row = out.emplace_back();
    for (std::size_t c = 0; c < t.columns.size(); ++c)
      row.push_back(t.cells[r * t.columns.size() + c].text.text);
  }
  return out;
}

struct PeerRun {
  bool have_soffice = false;
  std::optional<fs::path> corpus;
  fs::path dir;
  std::vector<std::string> paragraphs;
  std::string plain;  // our plain export of the text

  fs::path out(std::string_view sub, std::string_view name) const { return dir / sub / name; }
};

std::string shell_quote(const fs::path& p) {
  std::string out = "'";
  for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Removes the conversions' folder when the tests end.
struct PeerFolderGuard {
  fs::path dir;
  ~PeerFolderGuard() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

const PeerRun& peer() {
  static const PeerRun run = [] {
    PeerRun r;
    r.have_soffice = std::system("command -v soffice >/dev/null 2>&1") == 0;
    r.paragraphs = peer_paragraphs();
    const ImportedText in = import_plain_text(join_lines(r.paragraphs, "\n"));
    r.plain = *export_plain_text(Document{}, in.story);
    if (!r.have_soffice) return r;
    r.corpus = test::corpus_dir();
    char tmpl[] = "/tmp/pm_peer_XXXXXX";
    r.dir = ::mkdtemp(tmpl);
    Document doc;
    doc.styles = share(Styles{});
    std::ofstream(r.dir / "notes.txt", std::ios::binary) << join_lines(r.paragraphs, "\n") << "\n";
    std::ofstream(r.dir / "ours.rtf", std::ios::binary) << *export_rtf(doc, in.story);
    std::string csv;
    for (const std::string& p : r.paragraphs) {
      std::vector<std::string> cells(1);
      for (char c : p) {
        if (c == '\t')
          cells.emplace_back();
        else
          cells.back() += c;
      }
      for (std::size_t k = 0; k < cells.size(); ++k) csv += (k ? "," : "") + csv_field(cells[k]);
      csv += "\n";
    }
    std::ofstream(r.dir / "data.csv", std::ios::binary) << csv;

    // Each conversion with a profile of its own, so that they run at once.
    // A loaded machine sometimes has an instance give up on its first start
    // with nothing written: a conversion that left a file out runs again.
    std::string script = "cd " + shell_quote(r.dir) + " && (";
    int n = 0;
    auto job = [&](std::string_view sub, std::string_view ext, std::string_view args,
                   const std::vector<fs::path>& files) {
      std::string convert =
          cat("soffice -env:UserInstallation=file://", (r.dir / cat("profile", n++)).string(), " --headless ",
              args, " --outdir ", sub);
      std::string written = "true";
      for (const fs::path& f : files) {
        convert += " " + shell_quote(f);
        written += " && test -s " + shell_quote(fs::path(sub) / cat(f.stem().string(), ".", ext));
      }
      script += cat("(", convert, "; ", written, " || ", convert, ") >/dev/null 2>&1 & ");
    };
    job("docx", "docx", "--infilter='Text (encoded):UTF8' --convert-to docx", {"notes.txt"});
    job("rtf", "rtf", "--infilter='Text (encoded):UTF8' --convert-to rtf", {"notes.txt"});
    job("xlsx", "xlsx", "--infilter=CSV:44,34,76,1 --convert-to xlsx", {"data.csv"});
    std::vector<fs::path> words;
    std::vector<fs::path> rtfs = {r.dir / "ours.rtf"};
    std::vector<fs::path> books;
    if (r.corpus) {
      for (const auto& e : fs::directory_iterator(*r.corpus / "docx")) words.push_back(e.path());
      for (const auto& e : fs::directory_iterator(*r.corpus / "rtf")) rtfs.push_back(e.path());
      for (const auto& e : fs::directory_iterator(*r.corpus / "xlsx")) books.push_back(e.path());
    }
    job("rtftext", "txt", "--convert-to 'txt:Text (encoded):UTF8'", rtfs);
    if (!words.empty()) job("wordtext", "txt", "--convert-to 'txt:Text (encoded):UTF8'", words);
    if (!books.empty()) job("csv", "csv", "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1'", books);
    script += "wait)";
    EXPECT_EQ(std::system(script.c_str()), 0);
    return r;
  }();
  static const PeerFolderGuard guard{run.dir};
  return run;
}

// clang-format off
#define PM_REQUIRE_SOFFICE(var)                                                     \
  const PeerRun& var = peer();                                                      \
  if (!var.have_soffice) GTEST_SKIP() << "soffice (LibreOffice) not found; skipping"
// clang-format on

ImportedText import_file(const fs::path& path) {
  auto r = open_text_file(path.filename().string(), test::read_file(path));
  EXPECT_TRUE(r) << path << ": " << (r ? "" : r.error().text());
  return r ? std::move(*r) : ImportedText{};
}

// Our plain export's paragraphs: CR LF between them, none after the last.
std::vector<std::string> plain_lines(std::string_view text) {
  std::vector<std::string> out;
  for (;;) {
    const std::size_t end = text.find("\r\n");
    out.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    text.remove_prefix(end + 2);
  }
}

// Lines as LibreOffice's text has them: forced line breaks end lines too.
std::vector<std::string> our_lines(const ImportedText& in) {
  std::vector<std::string> out;
  for (const std::string& p : plain_lines(*export_plain_text(Document{}, in.story))) {
    out.emplace_back();
    for (char c : p) {
      if (c == '\n')
        out.emplace_back();
      else
        out.back() += c;
    }
  }
  return out;
}

// Names the first line that differs, which a comparison of 300 lines would
// hide.
void expect_same_lines(const std::vector<std::string>& ours, const std::vector<std::string>& want) {
  for (std::size_t i = 0; i < std::min(ours.size(), want.size()); ++i)
    if (ours[i] != want[i]) {
      ADD_FAILURE() << "line " << i << ": \"" << ours[i] << "\" instead of \"" << want[i] << "\"";
      return;
    }
  EXPECT_EQ(ours.size(), want.size());
}

TEST(Peer, TextThroughWordRtfAndExcel) {
  PM_REQUIRE_SOFFICE(run);
  expect_same_lines(our_lines(import_file(run.out("docx", "notes.docx"))), run.paragraphs);
  expect_same_lines(our_lines(import_file(run.out("rtf", "notes.rtf"))), run.paragraphs);

  const auto rows = table_rows(import_file(run.out("xlsx", "data.xlsx")));
  std::size_t width = 0;
  for (const std::string& p : run.paragraphs)
    width = std::max<std::size_t>(width, 1 + std::count(p.begin(), p.end(), '\t'));
  std::vector<std::vector<std::string>> want;
  for (const std::string& p : run.paragraphs) {
    auto& row = want.emplace_back(1);
    for (char c : p) {
      if (c == '\t')
        row.emplace_back();
      else
        row.back() += c;
    }
    row.resize(width);
  }
  // The empty last rows of the CSV are no cells of the sheet.
  while (!want.empty() &&
         std::all_of(want.back().begin(), want.back().end(), [](auto& s) { return s.empty(); }))
    want.pop_back();
  EXPECT_EQ(rows, want);
}

TEST(Peer, OurRtfReadsAsOurPlainText) {
  PM_REQUIRE_SOFFICE(run);
  expect_same_lines(text_lines(test::read_file(run.out("rtftext", "ours.txt"))), plain_lines(run.plain));
}

// The share of LibreOffice's paragraphs that ours has, in any order.
double share_equal(const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
  std::map<std::string, int> have;
  for (const std::string& s : ours) ++have[s];
  std::size_t same = 0;
  for (const std::string& s : theirs)
    if (have[s]-- > 0) ++same;
  return theirs.empty() ? 1.0 : static_cast<double>(same) / static_cast<double>(theirs.size());
}

TEST(Peer, CorpusReadsAsInLibreOffice) {
  PM_REQUIRE_SOFFICE(run);
  if (!run.corpus) GTEST_SKIP() << "../shared/corpus not found; skipping";
  for (const auto& [folder, sub] : {std::pair{"docx", "wordtext"}, std::pair{"rtf", "rtftext"}})
    for (const auto& e : fs::directory_iterator(*run.corpus / folder)) {
      const auto ours = our_lines(import_file(e.path()));
      const auto theirs = text_lines(test::read_file(run.out(sub, e.path().stem().string() + ".txt")));
      const double share = share_equal(ours, theirs);
      std::cout << "  " << folder << "/" << e.path().filename().string() << ": "
                << static_cast<int>(share * 100 + 0.5) << "% of LibreOffice's " << theirs.size()
                << " paragraphs\n";
      const std::string name = e.path().filename().string();
      if (name == "testRTFWithCurlyBraces.rtf" || name == "testRTFUnicodeGothic.rtf" ||
          name == "testRTFWindowsCodepage1250.rtf") {
        EXPECT_EQ(share, 1.0) << name;
      }
    }
  for (const auto& e : fs::directory_iterator(*run.corpus / "xlsx")) {
    const auto ours = table_rows(import_file(e.path()));
    const auto theirs = csv_rows(test::read_file(run.out("csv", e.path().stem().string() + ".csv")));
    std::size_t same = 0;
    for (std::size_t r = 0; r < std::min(ours.size(), theirs.size()); ++r) same += ours[r] == theirs[r];
    std::cout << "  xlsx/" << e.path().filename().string() << ": " << same << " of LibreOffice's "
              << theirs.size() << " rows equal\n";
    const std::string name = e.path().filename().string();
    if (name == "testEXCEL.xlsx" || name == "testEXCEL.strict.xlsx") {
      EXPECT_EQ(ours, theirs) << name;
    }
  }
}

TEST(Corpus, FilesTheIssueNames) {
  PM_REQUIRE_CORPUS(corpus);
  EXPECT_EQ(test::paragraphs_of(import_file(corpus / "rtf" / "testRTFWindowsCodepage1250.rtf").story),
            (std::vector<std::string>{"zażółć gęślą jaźń", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ", ""}));
  EXPECT_EQ(import_file(corpus / "rtf" / "testRTFUnicodeGothic.rtf").story.text, "𐌲𐌿𐍄𐌹𐍃𐌺");
  EXPECT_NE(import_file(corpus / "docx" / "testWORD_phonetic.docx").story.text.find("東京"),
            std::string::npos);
  for (const char* folder : {"docx", "rtf", "xlsx"})
    for (const auto& e : fs::directory_iterator(corpus / folder)) (void)import_file(e.path());
}

}  // namespace
}  // namespace pm
