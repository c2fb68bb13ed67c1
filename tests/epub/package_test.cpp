#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/zip.h"
#include "epub/epub_fixtures.h"
#include "epub/epub_writer.h"
#include "epub/html_page.h"
#include "support/epubcheck.h"
#include "support/story_kind_samples.h"
#include "support/zip_headers.h"

namespace pm {
namespace {

using test::add_asset;
using test::add_graphic;
using test::add_story;
using test::blank_document;

std::uint16_t le16_at(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1])
                                                                            << 8);
}

std::string entry(const std::string& zip, std::string_view name) {
  auto reader = zip::Reader::borrow(zip);
  EXPECT_TRUE(reader.has_value());
  auto bytes = reader->read(name);
  EXPECT_TRUE(bytes.has_value()) << name;
  return bytes ? *bytes : std::string();
}

std::vector<std::string> names(const std::string& zip) { return zip::Reader::borrow(zip).value().names(); }

TEST(EpubPackage, ReflowableEntriesMethodsAndDates) {
  Document doc = blank_document();
  add_story(doc, {0, 0, 100, 100}, "Hello");
  const Id png = add_asset(doc, "image/png", "p.png", "\x89PNG....");
  add_graphic(doc, {0, 200, 10, 210}, png);
  EpubOptions options;
  options.coverPng = Bytes{0x89, 'P', 'N', 'G'};
  const std::string epub = export_epub_reflowable(doc, options).value();
  EXPECT_EQ(export_epub_reflowable(doc, options).value(), epub);  // no clock time anywhere

  const std::string image = "OEBPS/images/" + std::to_string(png) + ".png";
  EXPECT_EQ(names(epub),
            (std::vector<std::string>{"mimetype", "META-INF/container.xml", "OEBPS/content.opf",
                                      "OEBPS/nav.xhtml", "OEBPS/style.css", "OEBPS/content.xhtml", image,
                                      "OEBPS/images/cover.png", "OEBPS/cover.xhtml"}));
  EXPECT_EQ(epub.compare(30, 8, "mimetype"), 0);  // the first local header
  EXPECT_EQ(epub.substr(test::entry_data(epub, "mimetype"), 20), "application/epub+zip");
  EXPECT_EQ(entry(epub, "META-INF/container.xml").size(), 240u);
  for (const std::string& name : names(epub)) {
    const std::size_t local = test::local_header(epub, name);
    const bool stored = name == "mimetype" || name.ends_with(".png");
    EXPECT_EQ(le16_at(epub, local + 8), stored ? 0 : 8) << name;
    EXPECT_EQ(le16_at(epub, local + 10), 0) << name;       // 00:00:00
    EXPECT_EQ(le16_at(epub, local + 12), 0x0021) << name;  // 1980-01-01
  }
  const std::string opf = entry(epub, "OEBPS/content.opf");
  EXPECT_NE(
      opf.find("<dc:identifier id=\"bookid\">urn:pressmere:zine</dc:identifier>\n<dc:title>Zine</dc:title>\n"
               "<dc:language>en</dc:language>\n"),
      std::string::npos);
  EXPECT_NE(opf.find("<spine>\n<itemref idref=\"cover\"/>\n<itemref idref=\"content\"/>\n</spine>"),
            std::string::npos);
  EXPECT_NE(opf.find("<item id=\"img0\" href=\"" + image.substr(6) + "\" media-type=\"image/png\"/>"),
            std::string::npos);
  EXPECT_NE(entry(epub, "OEBPS/nav.xhtml").find("<li><a href=\"content.xhtml#s0\">Hello</a></li>"),
            std::string::npos);
}

// A drawing as illustration programs export it, with `enable-background`
// on its paths, and drawn shapes beside the text: the book passes
// epubcheck and the shapes are named.
TEST(EpubPackage, IllustrationSvgAndDrawnShapesPassEpubcheck) {
  Document doc = blank_document();
  add_story(doc, {0, 0, 100, 100}, "Hello");
  const Id svg =
      add_asset(doc, "image/svg+xml", "drawing.svg",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" "
                "viewBox=\"0 0 20 20\" overflow=\"visible\" enable-background=\"new 0 0 20 20\" "
                "xml:space=\"preserve\">\n"
                "<g><path enable-background=\"new    \" fill=\"#6CB783\" d=\"M0 0L20 20L0 20Z\"/>"
                "<line enable-background=\"new\" overflow=\"visible\" x1=\"0\" y1=\"0\" x2=\"20\" y2=\"0\" "
                "stroke=\"#000\"/>"
                "</g></svg>\n");
  add_graphic(doc, {0, 200, 20, 220}, svg);
  for (const Rect& r : {Rect{0, 300, 50, 350}, Rect{60, 300, 110, 350}}) {
    Item shape = new_item(issue_id(doc), std::nullopt, Shape::Rectangle, rect_path(r));
    shape.fill = fill_with_swatch("[Black]");
    insert_item(doc, SpreadList::Doc, 0, std::move(shape)).value();
  }
  std::vector<std::string> warnings;
  const std::string epub = export_epub_reflowable(doc, {}, &warnings).value();
  EXPECT_EQ(warnings, std::vector<std::string>{"2 drawn shape(s) left out"});
  EXPECT_EQ(entry(epub, "OEBPS/images/" + std::to_string(svg) + ".svg").find("<path enable-background"),
            std::string::npos);

  if (!test::have_epubcheck()) GTEST_SKIP() << "java or epubcheck not installed; skipping";
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("pm-epub-svg-" + std::to_string(getpid()) + ".epub");
  std::ofstream(path, std::ios::binary) << epub;
  const auto run = test::run_epubcheck({path.string()});
  std::filesystem::remove(path);
  ASSERT_TRUE(run.has_value());
  ASSERT_TRUE(run->errors.contains(path.string())) << run->output;
  EXPECT_EQ(run->errors.at(path.string()), 0) << run->output;
  EXPECT_EQ(run->warnings.at(path.string()), 0) << run->output;
}

TEST(EpubPackage, TitlesAreEscapedAndNeverEmpty) {
  Document doc = blank_document();
  EpubOptions options;
  options.title = std::string("a\x01\u2028<&\"");
  options.author = "A & B";
  const std::string epub = export_epub_reflowable(doc, options).value();
  const std::string opf = entry(epub, "OEBPS/content.opf");
  EXPECT_NE(opf.find("<dc:title>a &lt;&amp;&quot;</dc:title>"), std::string::npos) << opf;
  EXPECT_NE(opf.find("</dc:language><dc:creator>A &amp; B</dc:creator>\n"), std::string::npos);
  EXPECT_NE(entry(epub, "OEBPS/nav.xhtml").find("<li><a href=\"content.xhtml\">a &lt;&amp;&quot;</a></li>"),
            std::string::npos);
  options.title = "\x01 ";
  EXPECT_NE(entry(export_epub_reflowable(doc, options).value(), "OEBPS/content.opf")
                .find("<dc:identifier "
                      "id=\"bookid\">urn:pressmere:basic</dc:identifier>\n<dc:title>Untitled</dc:title>"),
            std::string::npos);
}

TEST(EpubPackage, FixedLayoutPages) {
  Document doc = blank_document();
  EXPECT_EQ(export_epub_fixed_layout(doc, {}, {}).error().message, "there are no pages to export");
  const std::vector<FixedLayoutPage> pages = {{Bytes{1, 2}, "a < b\nc\n", 595.3, 841.9},
                                              {Bytes{3}, "", 0.2, -5}};
  const std::string epub = export_epub_fixed_layout(doc, pages, {}).value();
  EXPECT_EQ(names(epub),
            (std::vector<std::string>{"mimetype", "META-INF/container.xml", "OEBPS/content.opf",
                                      "OEBPS/nav.xhtml", "OEBPS/page1.xhtml", "OEBPS/pages/p1.png",
                                      "OEBPS/page2.xhtml", "OEBPS/pages/p2.png"}));
  const std::string page1 = entry(epub, "OEBPS/page1.xhtml");
  EXPECT_NE(
      page1.find("<meta name=\"viewport\" content=\"width=595, height=842\"/><title>Zine \u2014 1</title>"),
      std::string::npos);
  EXPECT_NE(page1.find("body{margin:0;width:595px;height:842px;position:relative}"), std::string::npos);
  EXPECT_NE(page1.find("<div class=\"t\">a &lt; b<br/>c<br/></div>"), std::string::npos);
  EXPECT_NE(entry(epub, "OEBPS/page2.xhtml").find("content=\"width=1, height=1\""), std::string::npos);
  const std::string opf = entry(epub, "OEBPS/content.opf");
  EXPECT_NE(opf.find("<meta name=\"original-resolution\" content=\"595x842\"/>"), std::string::npos);
  EXPECT_NE(opf.find("href=\"pages/p1.png\" media-type=\"image/png\" properties=\"cover-image\"/>"),
            std::string::npos);
  EXPECT_NE(opf.find("href=\"pages/p2.png\" media-type=\"image/png\"/>"), std::string::npos);
  const std::string nav = entry(epub, "OEBPS/nav.xhtml");
  const std::string items =
      "<ol><li><a href=\"page1.xhtml\">1</a></li><li><a href=\"page2.xhtml\">2</a></li></ol>";
  EXPECT_NE(nav.find("<nav epub:type=\"toc\" id=\"toc\"><h1>Contents</h1>" + items + "</nav>"),
            std::string::npos);
  EXPECT_NE(nav.find("<nav epub:type=\"page-list\" id=\"page-list\"><h1>Pages</h1>" + items + "</nav>"),
            std::string::npos);
  EXPECT_EQ(le16_at(epub, test::local_header(epub, "OEBPS/pages/p1.png") + 8), 0);
}

// The fixed-layout book's pages are pictures: of the kinds of story_kinds.h,
// what shows is drawn there, and what acts or leads instead (hyperlinks,
// bookmarks, button actions) is named, each kind alone in its sample.
TEST(EpubPackage, FixedLayoutNamesWhatItsPicturesCannotHold) {
  for (std::size_t k = 0; k < kStoryKindCount; ++k) {
    const StoryKind kind = static_cast<StoryKind>(k);
    const test::StoryKindSample sample = test::story_kind_sample(kind);
    std::vector<std::string> expected;
    if (kind == StoryKind::Hyperlink)
      expected = {"1 hyperlink(s) are plain text in the fixed-layout book: its pages are pictures"};
    if (kind == StoryKind::Bookmark) expected = {"1 bookmark(s) left out"};
    if (kind == StoryKind::Button) expected = {"1 button action(s) left out"};
    EXPECT_EQ(fixed_layout_warnings(sample.doc), expected) << kStoryKindNames[k];
  }
}

TEST(HtmlPage, OneSelfContainedPage) {
  Document doc = blank_document();
  const std::string empty = export_html(doc, {});
  EXPECT_TRUE(empty.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"));
  EXPECT_TRUE(empty.ends_with("</style>\n</head>\n<body>\n</body>\n</html>\n"));
  EXPECT_NE(empty.find("<title>Zine</title>"), std::string::npos);
  const Id jpeg = add_asset(doc, "image/jpeg", "a.jpg", "abc");
  add_graphic(doc, {0, 0, 10, 10}, jpeg);
  add_graphic(doc, {0, 20, 10, 30}, jpeg);
  const std::string page = export_html(doc, {"T", "fr"});
  EXPECT_NE(page.find("<html lang=\"fr\">"), std::string::npos);
  const std::string img = "<figure><img src=\"data:image/jpeg;base64,YWJj\" alt=\"a.jpg\"/></figure>\n";
  EXPECT_NE(page.find("<body>\n" + img + img + "</body>"), std::string::npos);
  EXPECT_EQ(resource_data_url("x", "image/png", {}), "data:image/png;base64,");
}

}  // namespace
}  // namespace pm
