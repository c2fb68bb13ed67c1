// Hostile input: entity bombs, external entities, odd entry names, false
// size claims, deep nesting and thousands of damaged files. Each gives a
// story or a typed error, fast and in bounded memory.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "base/strings.h"
#include "doc/text/outside_text.h"
#include "support/mutate.h"
#include "support/peak_meter.h"
#include "support/zip_headers.h"
#include "textimport/dispatch.h"
#include "textimport/docx/docx_import.h"
#include "textimport_fixtures.h"

namespace pm {
namespace {

constexpr std::int64_t kMemoryBound = std::int64_t{512} << 20;

std::string document_xml(std::string_view prolog, std::string_view body) {
  return std::string("<?xml version=\"1.0\"?>") + std::string(prolog) + "<w:document " +
         std::string(test::kW) + "><w:body>" + std::string(body) + "</w:body></w:document>";
}

std::string word_with_document(std::string_view xml, zip::Method method = zip::Method::Deflate) {
  zip::Writer w;
  (void)w.add("word/document.xml", xml, method);
  return *w.finish();
}

TEST(Hostile, EntitiesExpandAndFetchNothing) {
  std::string bomb = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  std::string prev = "lol";
  for (int i = 1; i <= 9; ++i) {
    std::string refs;
    for (int k = 0; k < 10; ++k) refs += "&" + prev + ";";
    bomb += "<!ENTITY lol" + std::to_string(i) + " \"" + refs + "\">";
    prev = "lol" + std::to_string(i);
  }
  bomb += "]>";
  const std::string external = "<!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>";
  for (const std::string& prolog : {bomb, external}) {
    test::PeakMeter meter;
    auto r =
        import_docx(word_with_document(document_xml(prolog, "<w:p><w:r><w:t>a&lol9;&x;b</w:t></w:r></w:p>")));
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->story.text, "ab");
    EXPECT_LT(meter.peak(), kMemoryBound);
  }
}

TEST(Hostile, EntryNamesAreOnlyLookedUp) {
  const std::string pkg = test::zip_of({{"../../x", "up"},
                                        {"/x", "root"},
                                        {"C:\\x", "drive"},
                                        {"word/document.xml", document_xml("", test::para("fine"))}});
  auto r = open_text_file("a.docx", pkg);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->story.text, "fine");
  EXPECT_FALSE(std::filesystem::exists("../../x"));
}

// A package of one entry of `count` MiB of zeros with honest headers, made
// without a buffer of that size: after a full flush the compressor starts
// afresh, so every further MiB packs to the same bytes, and the checksums of
// the pieces combine.
std::string zeros_package(std::string_view name, std::uint64_t count) {
  const std::uint64_t size = count << 20;
  const std::string chunk(1 << 20, '\0');
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  auto pack = [&](const std::string& in, int flush) {
    std::string out(1 << 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  const std::string first = pack(chunk, Z_FULL_FLUSH);
  const std::string again = pack(chunk, Z_FULL_FLUSH);
  std::string packed = first;
  for (std::uint64_t i = 1; i < count; ++i) packed += again;
  packed += pack(std::string(), Z_FINISH);
  deflateEnd(&z);
  const uLong piece = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
  uLong crc = piece;
  for (std::uint64_t i = 1; i < count; ++i)
    crc = crc32_combine(crc, piece, static_cast<z_off_t>(chunk.size()));
  auto le = [](std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string zip;
  le(zip, 0x04034b50, 4), le(zip, 20, 2), le(zip, 0, 2), le(zip, 8, 2), le(zip, 0, 4), le(zip, crc, 4);
  le(zip, packed.size(), 4), le(zip, size, 4), le(zip, name.size(), 2), le(zip, 0, 2);
  zip += name;
  zip += packed;
  const std::size_t central = zip.size();
  le(zip, 0x02014b50, 4), le(zip, 20, 2), le(zip, 20, 2), le(zip, 0, 2), le(zip, 8, 2), le(zip, 0, 4);
  le(zip, crc, 4), le(zip, packed.size(), 4), le(zip, size, 4), le(zip, name.size(), 2), le(zip, 0, 2);
  le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 4), le(zip, 0, 4);
  zip += name;
  const std::size_t central_size = zip.size() - central;
  le(zip, 0x06054b50, 4), le(zip, 0, 2), le(zip, 0, 2), le(zip, 1, 2), le(zip, 1, 2);
  le(zip, central_size, 4), le(zip, central, 4), le(zip, 0, 2);
  return zip;
}

TEST(Hostile, OversizedPartsAreRefused) {
  const std::string too_large = "can't read the file: word/document.xml is larger than 64 MiB uncompressed";
  const std::string claim = test::claiming(word_with_document(document_xml("", test::para("x"))),
                                           "word/document.xml", 2'000'000'000u);
  const std::string zeros = zeros_package("word/document.xml", 1024);
  // The same making at a readable size is a sound package.
  const std::string small = zeros_package("z", 3);
  EXPECT_EQ(zip::Reader::borrow(small)->read("z").value_or(""), std::string(3 << 20, '\0'));
  for (const std::string* pkg : {&claim, &zeros}) {
    test::PeakMeter meter;
    auto r = open_text_file("big.docx", *pkg);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), too_large);
    EXPECT_LT(meter.peak(), kMemoryBound);
  }
}

TEST(Hostile, DeepNestingIsRefused) {
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<w:sdt><w:sdtContent>";
  auto docx = import_docx(word_with_document(document_xml("", deep)));
  ASSERT_FALSE(docx);
  EXPECT_EQ(docx.error().text(), "can't read the file: elements nest deeper than 256 levels");
  auto rtf =
      open_text_file("deep.rtf", "{\\rtf1 " + std::string(10000, '{') + "x" + std::string(10000, '}') + "}");
  ASSERT_FALSE(rtf);
  EXPECT_EQ(rtf.error().text(), "can't read the file: groups nest deeper than 256 levels");
}

// A story or a typed error for every mutant; the story keeps its
// invariants (one format per paragraph).
template <class Wrap>
void expect_story_or_error(std::string_view name, std::string_view valid, std::uint64_t seed, Wrap&& wrap) {
  test::for_each_mutant(valid, seed, [&](std::string_view m, std::size_t) {
    auto r = open_text_file(name, wrap(m));
    if (!r) {
      EXPECT_FALSE(r.error().message.empty());
      return;
    }
    EXPECT_EQ(r->story.paras.size(),
              1 + static_cast<std::size_t>(std::count(r->story.text.begin(), r->story.text.end(), '\n')));
  });
}

void expect_story_or_error(std::string_view name, std::string_view valid, std::uint64_t seed) {
  expect_story_or_error(name, valid, seed, [](std::string_view m) { return std::string(m); });
}

TEST(Hostile, MutantsGiveAStoryOrAnError) {
  const std::string notes = "<w:footnote w:id=\"1\">" + test::para("note") + "</w:footnote>";
  const std::string body =
      "<w:p><w:pPr><w:pStyle w:val=\"H\"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val=\"30\"/></w:rPr>"
      "<w:t>Head</w:t><w:br/><w:tab/></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
      "<w:tbl><w:tr><w:tc>" +
      test::para("a") + "</w:tc><w:tc>" + test::para("b") + "</w:tc></w:tr></w:tbl>";
  const std::string styles =
      "<w:style w:styleId=\"H\"><w:name w:val=\"Heading\"/><w:basedOn w:val=\"N\"/></w:style>";
  const std::string styles_xml =
      std::string("<w:styles ") + std::string(test::kW) + ">" + styles + "</w:styles>";
  const std::string notes_xml =
      std::string("<w:footnotes ") + std::string(test::kW) + ">" + notes + "</w:footnotes>";
  auto word = [&](std::string_view document) {
    return test::zip_of({{"word/document.xml", std::string(document)},
                         {"word/styles.xml", styles_xml},
                         {"word/footnotes.xml", notes_xml}});
  };
  // Damaged package bytes (stored, so that the damage reaches the XML too),
  // and a damaged document part in a sound package.
  zip::Writer stored;
  (void)stored.add("word/document.xml", document_xml("", body), zip::Method::Store);
  (void)stored.add("word/styles.xml", styles_xml, zip::Method::Store);
  (void)stored.add("word/footnotes.xml", notes_xml, zip::Method::Store);
  expect_story_or_error("m.docx", *stored.finish(), 0xD0C5);
  expect_story_or_error("m.docx", document_xml("", body), 0xD0C6, word);

  const std::string sheet =
      "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1.5</v></c></row>"
      "<row><c t=\"b\"><v>1</v></c><c r=\"C2\" "
      "t=\"inlineStr\"><is><t>i</t></is></c></row></sheetData></worksheet>";
  auto book = [](std::string_view worksheet) {
    return test::zip_of(
        {{"xl/workbook.xml",
          "<workbook><sheets><sheet name=\"S\" r:id=\"a\" xmlns:r=\"r\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><R Id=\"a\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml", std::string(worksheet)},
         {"xl/sharedStrings.xml", "<sst><si><t>shared</t></si></sst>"}});
  };
  expect_story_or_error("m.xlsx", sheet, 0x7151, book);

  expect_story_or_error(
      "m.rtf",
      "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset204 A;}}{\\*\\generator g;}\\f0\\fs24 "
      "{\\b za\\'bf\\'f3\\'b3}\\par\\u-10179?\\u-8704? {\\pict 00}\\uc2\\u8364\\'80?x\\cell y\\row "
      "\\ansicpg932 \\'93\\'fa\\bin2 {}\\line}",
      0x47F);
  // Nested tables, tracked deletions and line spacing.
  expect_story_or_error("n.rtf",
                        "{\\rtf1\\trowd\\cellx9\\pard\\intbl\\itap2\\sl360\\slmult1 a\\nestcell{b\\nestcell}"
                        "{\\*\\nesttableprops\\trowd\\nestrow}{\\nonesttables\\par}{\\deleted c\\nestcell}"
                        "\\pard\\intbl\\itap1 d\\cell\\row\\nestrow\\nestcell}",
                        0x4E57);
  expect_story_or_error(
      "m.txt",
      "<ASCII-WIN>\r\n<Version:7>\r\n<ParaStyle:Body><CharStyle:Em><cSize:12>a\\<b<0x00E9><0xD83D>"
      "<0xDE00><CharStyle:>\r\n<DefineParaStyle:X=<cSize:3>><unknown:1>tail",
      0x7A6);
}

// A paragraph costs its composition some 300 bytes a byte, so every format
// takes one up to the shared bound and refuses a longer one by its length.
TEST(Hostile, EveryFormatRefusesAParagraphPastTheBound) {
  const auto file_of = [](std::string_view format, std::size_t n) {
    const std::string text(n, 'a');
    if (format == "txt") return text;
    if (format == "rtf") return "{\\rtf1\\ansi " + text + "}";
    if (format == "tagged") return "<ASCII-WIN>\r\n<Version:7>\r\n" + text;
    if (format == "docx") return test::docx_of(test::para(text));
    return test::xlsx_of("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", {text});
  };
  const std::string refused = cat("can't read the file: the file holds a paragraph of ",
                                  kMaxOutsideParagraphBytes + 1, " bytes; one paragraph may hold at most ",
                                  kMaxOutsideParagraphBytes, ": break it into shorter paragraphs");
  for (const std::string_view format : {"txt", "rtf", "tagged", "docx", "xlsx"}) {
    SCOPED_TRACE(format);
    const std::string name = cat("file.", format == "tagged" ? "txt" : format);
    auto at_bound = open_text_file(name, file_of(format, kMaxOutsideParagraphBytes));
    ASSERT_TRUE(at_bound) << at_bound.error().text();
    EXPECT_EQ(longest_paragraph_bytes(at_bound->story), kMaxOutsideParagraphBytes);
    auto past = open_text_file(name, file_of(format, kMaxOutsideParagraphBytes + 1));
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().text(), refused);
  }
  // A Word file of some 40 KB holding a paragraph of 16 MiB is refused
  // within the memory bound.
  const std::string long_word = file_of("docx", std::size_t{16} << 20);
  EXPECT_LT(long_word.size(), 100'000u);
  test::PeakMeter meter;
  auto r = open_text_file("long.docx", long_word);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), cat("can't read the file: the file holds a paragraph of ", 16 << 20,
                                  " bytes; one paragraph may hold at most ", kMaxOutsideParagraphBytes,
                                  ": break it into shorter paragraphs"));
  EXPECT_LT(meter.peak(), kMemoryBound);
}

}  // namespace
}  // namespace pm
