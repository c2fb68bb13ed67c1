// The EPUB and HTML export commands: answers, files, rendering of covers
// and pages, and the books judged by epubcheck and xmllint.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/base64.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "base/zip.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/style_ops.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/cmd/file/sample_doc.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "epub/epub_fixtures.h"
#include "output_docs.h"
#include "output_fixtures.h"
#include "support/corpus.h"
#include "support/epubcheck.h"
#include "textimport/textimport_fixtures.h"

namespace pm {
namespace {

using json::Value;

std::string epub_entry(const std::string& zip, std::string_view name) {
  auto bytes = zip::Reader::borrow(zip).value().read(name);
  EXPECT_TRUE(bytes.has_value()) << name;
  return bytes ? *bytes : std::string();
}

Engine epub_engine_over(Document doc) {
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  return engine;
}

Document epub_magazine() {
  auto built = build_sample_document();
  EXPECT_TRUE(built.has_value());
  return built ? std::move(*built) : Document{};
}

// The book a command answers in Base64.
std::string epub_book(Engine& engine, std::string_view id, Value args = Value(json::Object{})) {
  auto r = run_command(engine, id, std::move(args));
  EXPECT_TRUE(r.has_value()) << (r ? "" : fmt_command_error(r.error()));
  if (!r) return {};
  EXPECT_EQ(r->find("path"), nullptr);
  std::string bytes = base64_decode(r->find("base64")->as_string());
  EXPECT_EQ(bytes.size(), r->find("bytes")->as_u64());
  return bytes;
}

// A story over 50 small pages with a 6 × 4 table, 20 footnotes, an endnote,
// a web link, a page link, a superscript and, on page 1, an SVG that names
// its DOCTYPE.
Document story_book() {
  NewDocumentOptions options;
  options.title = "Story";
  options.width = 200;
  options.height = 280;
  options.pages = 50;
  Document doc = document_new(options);
  std::string text;
  for (int i = 1; i <= 50; ++i)
    text += cat(i > 1 ? "\n" : "", "Paragraph ", i,
                " of the story, long enough to wrap over lines of its frame.");
  const Rect rect{20, 20, 180, 260};
  auto [frame, id] = new_text_frame(doc, SpreadList::Doc, 0, rect, std::nullopt, text, ParaFormat{}).value();
  for (std::size_t page = 1; page < 50; ++page) {
    const Id next =
        new_text_frame(doc, SpreadList::Doc, page, rect, std::nullopt, "", ParaFormat{}).value().first;
    EXPECT_TRUE(thread_frames(doc, frame, next).has_value());
    frame = next;
  }
  Story& story = *story_by_id_mut(doc, id);
  std::vector<std::vector<std::string>> cells(6);
  for (std::size_t r = 0; r < 6; ++r)
    for (std::size_t c = 0; c < 4; ++c) cells[r].push_back(cat("r", r + 1, "c", c + 1));
  story_insert_table(story, story_paragraph_ranges(story)[10].second,
                     table_from_cells(issue_id(doc), cells, 160, ParaFormat{}, CharFormat{}));
  for (int k = 20; k >= 1; --k)  // from the end, so earlier offsets hold
    story_insert_footnote(story, story_paragraph_ranges(story)[2 * k].second,
                          cat("Note ", k, " of the story."), ParaFormat{});
  story_insert_endnote(story, story.text.find(" of the story", story.text.find("Paragraph 50")),
                       "The end note.", ParaFormat{});
  const std::size_t sup = story.text.find("Paragraph 3") + 10;
  story_split_run_at(story, sup);
  story_split_run_at(story, sup + 1);
  for (std::size_t r = 0, at = 0; r < story.chars.size(); at += story.chars[r].len, ++r)
    if (at == sup) story.chars.mut()[r].format.over.position = Position::Superscript;
  const std::size_t link = story.text.find("story");
  doc.hyperlinks.push_back(
      {issue_id(doc), "site", HyperlinkSourceText{id, link, link + 5}, DestUrl{"http://example.org/story"}});
  // An address with what a URI cannot hold, as hyperlink.create takes it.
  const std::size_t quoted = story.text.find("Paragraph 4");
  doc.hyperlinks.push_back({issue_id(doc), "quoted", HyperlinkSourceText{id, quoted, quoted + 9},
                            DestUrl{"http://example.org/q?say=\"hi\"&tag=<b>|%41%zz"}});
  // Page 30 has no entry of its own: the link goes where the last written page begins.
  const std::size_t to_page = story.text.find("Paragraph 2");
  doc.hyperlinks.push_back(
      {issue_id(doc), "page", HyperlinkSourceText{id, to_page, to_page + 9}, DestPage{{29}}});
  const std::string svg =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "version=\"1.1\" width=\"20\" height=\"20\"><rect width=\"20\" height=\"10\" fill=\"#c00\"/></svg>\n";
  const Id asset = test::add_asset(doc, "mark.svg", svg);
  make_mut(doc.assets.at(asset)).mime = "image/svg+xml";
  test::place_image(doc, asset, 20, {150, 0});
  return doc;
}

// A blank page with nothing but a placed workbook of 3 × 3 cells.
Engine workbook_engine() {
  Engine engine = epub_engine_over(test::sample_document(1, 0));
  std::string rows;
  for (int r = 1; r <= 3; ++r) {
    rows += cat("<row r=\"", r, "\">");
    for (char c : std::string("ABC"))
      rows += cat("<c r=\"", c, r, "\" t=\"inlineStr\"><is><t>", c, r, "</t></is></c>");
    rows += "</row>";
  }
  auto placed = run_command(
      engine, "file.place",
      test::obj({{"base64", Value(base64_encode(test::xlsx_of(rows)))}, {"name", Value("book.xlsx")}}));
  EXPECT_TRUE(placed.has_value()) << (placed ? "" : fmt_command_error(placed.error()));
  return engine;
}

// What an XPath expression gives over the markup, white space folded.
std::string xpath(const std::string& markup, const std::string& expression) {
  return test::html_xpath("normalize-space(" + expression + ")", markup).value_or("?");
}

TEST(EpubExportCommands, AnswersFilesAndErrors) {
  test::TempFolder folder;
  Engine engine = epub_engine_over(test::sample_document(3));
  const std::string plain = epub_book(engine, "file.exportEpub");
  EXPECT_EQ(epub_book(engine, "file.exportEpub"), plain);
  EXPECT_EQ(epub_entry(plain, "mimetype"), "application/epub+zip");
  const std::string covered = epub_book(engine, "file.exportEpub", test::obj({{"cover", Value(true)}}));
  EXPECT_NE(epub_entry(covered, "OEBPS/content.opf")
                .find("<spine>\n<itemref idref=\"cover\"/>\n<itemref idref=\"content\"/>"),
            std::string::npos);
  EXPECT_TRUE(epub_entry(covered, "OEBPS/images/cover.png").starts_with("\x89PNG"));

  const std::string fixed = epub_book(engine, "file.exportFixedEpub", test::obj({{"title", Value("T")}}));
  EXPECT_EQ(
      epub_book(engine, "file.exportEpub", test::obj({{"fixedLayout", Value(true)}, {"title", Value("T")}})),
      fixed);
  EXPECT_TRUE(zip::Reader::borrow(fixed).value().contains("OEBPS/pages/p3.png"));
  // 600 × 800 points at two pixels a point.
  const std::string png = epub_entry(fixed, "OEBPS/pages/p1.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x04\xb0\0\0\x06\x40", 8));

  const std::string path = (folder / "book.epub").string();
  auto written = run_command(engine, "file.exportEpub", test::obj({{"path", Value(path)}}));
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->find("path")->as_string(), path);
  EXPECT_EQ(test::read_text_file(path), plain);
  const std::string nowhere = (folder / "missing" / "book.epub").string();
  for (const char* id : {"file.exportEpub", "file.exportFixedEpub", "file.exportHtml"}) {
    auto unwritable = run_command(engine, id, test::obj({{"path", Value(nowhere)}}));
    EXPECT_EQ(fmt_command_error(unwritable.error()), cat(nowhere, ": No such file or directory")) << id;
    auto bad_language =
        run_command(engine, id, test::obj({{"path", Value(path)}, {"language", Value("en\"><script>")}}));
    EXPECT_EQ(fmt_command_error(bad_language.error()),
              cat("invalid parameters for `", id,
                  "`: `language` must be a language tag such as \"en\" or \"fr-CA\""));
  }
  EXPECT_EQ(test::read_text_file(path), plain);

  auto page = run_command(engine, "file.exportHtml", test::obj({{"language", Value("fr")}}));
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->find("text")->as_string().starts_with("<!DOCTYPE html>\n<html lang=\"fr\">"));
  EXPECT_EQ(page->find("bytes")->as_u64(), page->find("text")->as_string().size());
  const std::string html_path = (folder / "page.html").string();
  auto html_file = run_command(engine, "file.exportHtml", test::obj({{"path", Value(html_path)}}));
  ASSERT_TRUE(html_file.has_value());
  EXPECT_EQ(html_file->find("path")->as_string(), html_path);
  EXPECT_EQ(test::read_text_file(html_path).size(), html_file->find("bytes")->as_u64());

  // A book of no pages is refused; nothing is written.
  Document pageless = test::sample_document(1, 0);
  pageless.spreads.clear();
  Engine empty = epub_engine_over(std::move(pageless));
  const std::string none = (folder / "none.epub").string();
  auto refused = run_command(empty, "file.exportFixedEpub", test::obj({{"path", Value(none)}}));
  EXPECT_EQ(fmt_command_error(refused.error()), "there are no pages to export");
  EXPECT_FALSE(std::filesystem::exists(none));
}

TEST(EpubExportCommands, FixedLayoutPagesCarryTheirText) {
  Document doc = test::sample_document(2, 0);
  test::add_text(doc, 1, {50, 50, 400, 300}, "First <line>\n\nSecond\uE00A line");
  Engine engine = epub_engine_over(std::move(doc));
  const std::string fixed = epub_book(engine, "file.exportFixedEpub");
  EXPECT_NE(epub_entry(fixed, "OEBPS/page2.xhtml")
                .find("<div class=\"t\">First &lt;line&gt;<br/>Second line<br/></div>"),
            std::string::npos);
  EXPECT_NE(epub_entry(fixed, "OEBPS/page1.xhtml").find("<div class=\"t\"></div>"), std::string::npos);
}

// A fixed-layout page is a picture: its hidden text holds the table's cells
// and the notes shown on it, and the links it cannot keep are named.
TEST(EpubExportCommands, FixedLayoutTextHoldsTablesAndNotesAndNamesLinks) {
  Engine engine = epub_engine_over(story_book());
  auto r = run_command(engine, "file.exportFixedEpub", Value(json::Object{}));
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  const std::string book = base64_decode(r->find("base64")->as_string());
  std::string all;
  for (int page = 1; page <= 50; ++page) all += epub_entry(book, cat("OEBPS/page", page, ".xhtml"));
  for (const char* shown : {"r1c1", "r6c4", "Note 1 of the story.", "Note 20 of the story."})
    EXPECT_NE(all.find(shown), std::string::npos) << shown;
  const json::Array& warnings = r->find("warnings")->as_array();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].as_string(),
            "3 hyperlink(s) are plain text in the fixed-layout book: its pages are pictures");
}

// Every book the export makes from the sample magazine and from hostile
// input, judged by epubcheck in one run, and their markup by xmllint.
TEST(EpubExportCommands, BooksPassEpubcheckAndMarkupParses) {
  if (!test::have_epubcheck()) GTEST_SKIP() << "java or epubcheck not installed; skipping";
  test::TempFolder folder;
  std::vector<std::string> files;
  std::vector<std::string> contents;  // content.xhtml of each reflowable book
  std::vector<std::string> pages;     // the HTML pages
  const auto keep = [&](const std::string& name, const std::string& epub) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << epub;
    files.push_back(path);
    if (zip::Reader::borrow(epub).value().contains("OEBPS/content.xhtml"))
      contents.push_back(epub_entry(epub, "OEBPS/content.xhtml"));
  };
  const auto html_of = [&](Engine& engine) {
    auto r = run_command(engine, "file.exportHtml", Value(json::Object{}));
    EXPECT_TRUE(r.has_value());
    if (r) pages.push_back(r->find("text")->as_string());
  };

  Engine blank = epub_engine_over(test::sample_document(1, 0));
  keep("blank.epub", epub_book(blank, "file.exportEpub", test::obj({{"title", Value("a\x01\u2028<&\"")}})));
  keep("fixed-1.epub", epub_book(blank, "file.exportFixedEpub"));
  html_of(blank);
  Engine three = epub_engine_over(test::sample_document(3, 3));
  keep("fixed-3.epub", epub_book(three, "file.exportFixedEpub"));

  Document sample = epub_magazine();
  Engine plain = epub_engine_over(sample);
  keep("sample.epub", epub_book(plain, "file.exportEpub"));
  html_of(plain);

  // With a cover, a video, and pictures no reading system shows as they are.
  Document media = sample;
  const auto place = [&](std::string name, std::string mime, std::string bytes,
                         std::pair<double, double> at) {
    const Id asset = test::add_asset(media, std::move(name), std::move(bytes));
    make_mut(media.assets.at(asset)).mime = std::move(mime);
    test::place_image(media, asset, 100, at);
  };
  place("clip.mp4", "video/mp4",
        std::string("\0\0\0\x18"
                    "ftypmp42",
                    12),
        {50, 50});
  place("t.tif", "image/tiff", test::tiny_tiff(), {200, 200});
  if (auto corpus = test::corpus_dir())
    place("h.webp", "IMAGE/WEBP", test::read_file(*corpus / "images/webp/hopper.webp"), {200, 400});
  Engine with_media = epub_engine_over(std::move(media));
  const std::string media_book =
      epub_book(with_media, "file.exportEpub", test::obj({{"cover", Value(true)}}));
  const std::string manifest = epub_entry(media_book, "OEBPS/content.opf");
  EXPECT_NE(manifest.find("media-type=\"video/mp4\""), std::string::npos);
  EXPECT_EQ(manifest.find("tiff"), std::string::npos);
  EXPECT_EQ(manifest.find("webp"), std::string::npos);
  keep("sample-media.epub", media_book);

  // A script family, a class that tries to add an attribute.
  Document hostile = epub_magazine();
  Styles& styles = styles_mut(hostile);
  for (ParagraphStyle& s : styles.paragraph) s.chars.fontFamily = "x</style><script>alert(1)</script>";
  for (const ParagraphStyle& s : styles.paragraph) styles.exportTags["p:" + s.name] = {"p", "a\" onload=\"x"};
  Engine bad = epub_engine_over(std::move(hostile));
  keep("hostile.epub", epub_book(bad, "file.exportEpub"));
  html_of(bad);

  // The long story, a placed workbook: reflowable and fixed, with no warning
  // but the links a fixed-layout book cannot keep.
  const auto quiet_book = [&](Engine& engine, std::string_view id, std::string_view warned = "[]") {
    auto r = run_command(engine, id, Value(json::Object{}));
    EXPECT_TRUE(r.has_value());
    if (!r) return std::string();
    EXPECT_EQ(json::to_compact(*r->find("warnings")), warned) << id;
    return base64_decode(r->find("base64")->as_string());
  };
  Engine story = epub_engine_over(story_book());
  const std::string story_epub = quiet_book(story, "file.exportEpub");
  keep("story.epub", story_epub);
  keep("story-fixed.epub",
       quiet_book(story, "file.exportFixedEpub",
                  R"(["3 hyperlink(s) are plain text in the fixed-layout book: its pages are pictures"])"));
  keep("sample-fixed.epub", quiet_book(plain, "file.exportFixedEpub"));
  html_of(story);
  Engine workbook = workbook_engine();
  const std::string workbook_epub = quiet_book(workbook, "file.exportEpub");
  keep("workbook.epub", workbook_epub);
  keep("workbook-fixed.epub", quiet_book(workbook, "file.exportFixedEpub"));
  html_of(workbook);

  const auto run = test::run_epubcheck(files);
  ASSERT_TRUE(run.has_value());
  for (const std::string& f : files) {
    ASSERT_TRUE(run->errors.contains(f)) << f << "\n" << run->output;
    EXPECT_EQ(run->errors.at(f), 0) << f << "\n" << run->output;
    EXPECT_EQ(run->warnings.at(f), 0) << f << "\n" << run->output;
  }

  // What the story holds is in the book and the page, read by a parser.
  const std::string content = epub_entry(story_epub, "OEBPS/content.xhtml");
  const std::string& page = pages[pages.size() - 2];
  for (const std::string* markup : {&content, &page}) {
    if (xpath(*markup, "'x'") == "?") GTEST_SKIP() << "xmllint not installed; skipping";
    EXPECT_EQ(xpath(*markup, "count(//table//td)"), "24");
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(xpath(*markup, cat("//table//tr[", r, "]/td[", c, "]")), cat("r", r, "c", c));
    const std::string note =
        markup == &content ? "//aside[starts-with(@id, 'fn')]" : "//div[starts-with(@id, 'fn')]";
    EXPECT_EQ(xpath(*markup, cat("count(", note, ")")), "20");
    for (int k = 1; k <= 20; ++k) {
      EXPECT_EQ(xpath(*markup, cat(note, "[", k, "]")), cat(k, " Note ", k, " of the story."));
      EXPECT_EQ(xpath(*markup, cat("//sup/a[@href='#fn", k, "']")), std::to_string(k));
    }
    EXPECT_EQ(xpath(*markup, "//*[@id='en1']"), "1 The end note.");
    EXPECT_EQ(xpath(*markup, "//sup/a[@href='#en1']"), "1");
    EXPECT_EQ(xpath(*markup, "//a[@href='http://example.org/story']"), "story");
    EXPECT_EQ(xpath(*markup, "//a[@href='http://example.org/q?say=%22hi%22&tag=%3Cb%3E%7C%41%25zz']"),
              "Paragraph");
    EXPECT_EQ(xpath(*markup, "//a[@href='#page1']"), "Paragraph");
    EXPECT_EQ(xpath(*markup, "count(//div[@id='page1'])"), "1");
    EXPECT_EQ(xpath(*markup, "//sup[not(a)]"), "3");
  }
  const std::string sheet = epub_entry(workbook_epub, "OEBPS/content.xhtml");
  EXPECT_EQ(xpath(sheet, "count(//table//td)"), "9");
  EXPECT_EQ(xpath(sheet, "//table//tr[3]/td[2]"), "B3");
  // The SVG is stored without its DOCTYPE.
  const std::string opf = epub_entry(story_epub, "OEBPS/content.opf");
  const std::size_t svg_at = opf.find("media-type=\"image/svg+xml\"");
  ASSERT_NE(svg_at, std::string::npos);
  const std::size_t href = opf.rfind("href=\"", svg_at) + 6;
  const std::string svg = epub_entry(story_epub, "OEBPS/" + opf.substr(href, opf.find('"', href) - href));
  EXPECT_EQ(svg.find("DOCTYPE"), std::string::npos);
  EXPECT_NE(svg.find("<rect"), std::string::npos);

  for (const std::string& content : contents) {
    const auto xml = test::run_xmllint("--noout", content);
    if (!xml) GTEST_SKIP() << "xmllint not installed; skipping";
    EXPECT_EQ(*xml, "");
    EXPECT_EQ(*test::html_xpath("count(//script)", content), "0");
  }
  for (const std::string& page : pages) {
    // libxml2 2.9 knows no HTML5 element names; that is all it may say.
    std::istringstream lines(*test::run_xmllint("--html --noout", page));
    for (std::string line; std::getline(lines, line);) {
      const bool fault = line.find("error") != std::string::npos;
      EXPECT_TRUE(!fault || line.find("invalid") != std::string::npos) << line;
    }
    EXPECT_EQ(*test::html_xpath("count(//script)", page), "0");
  }
}

}  // namespace
}  // namespace pm
