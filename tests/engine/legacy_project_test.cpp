// Opening the older edition's single-file projects.

#include "engine/legacy_project/legacy_project.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "base/base64.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "engine/args.h"
#include "engine/legacy_project/legacy_html.h"
#include "images/pixmap.h"
#include "kestrova_fixtures.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

std::string legacy_png() {
  Pixmap p;
  p.width = 4;
  p.height = 2;
  p.pixels.resize(4 * 2 * 4);
  const auto bytes = encode_png(p);
  return std::string(bytes.begin(), bytes.end());
}

class LegacyProject : public test::KestrovaTest {};

TEST_F(LegacyProject, OpensThroughBothFileCommands) {
  const std::string project = R"({"format":"kvbe-1","pages":["p1","p2","p3"]})";
  write("my.book.kvbe", project);
  Value opened = ok("file.open", obj({{"path", Value(path("my.book.kvbe"))}}));
  EXPECT_EQ(opened["warnings"], Value(json::Array{}));
  EXPECT_EQ(doc().title, "my.book");
  EXPECT_EQ(document_page_count(doc()), 3u);
  EXPECT_EQ(doc().spreads[0]->pages[0].width, 595);
  EXPECT_EQ(doc().spreads[0]->pages[0].height, 842);
  EXPECT_EQ(doc().spreads[0]->pages[0].margins.top, 42.5);
  EXPECT_FALSE(doc().spreads[2]->pages[0].parent.has_value());
  EXPECT_EQ(engine_.active_slot()->path, dir_ / "my.book.kvbe");
  ok("file.openBytes", obj({{"base64", Value(base64_encode(project))}}));
  EXPECT_EQ(doc().title, "Kestrova Dive Ridider 0.2");
  EXPECT_EQ(engine_.docs.size(), 2u);

  std::string pages = R"({"format":"kvbe-1","pages":[)";
  for (int i = 0; i < 5001; ++i) pages += (i ? ",\"p" : "\"p") + std::to_string(i) + "\"";
  pages += "]}";
  struct Case {
    std::string bytes;
    std::string message;
  } refused[] = {
      {"\xEF\xBB\xBF" + project, "not a Kestrova Dive Ridider 0.2 project: "},
      {pages, "the project has no pages"},
      {R"({"format":"kvbe-2","x":"kvbe-1","pages":["a"]})", "not a Kestrova Dive Ridider 0.2 project"},
      // A key named twice in a record, which used to take the last silently.
      {R"({"format":"kvbe-1","pages":["a"],"stories":[{"id":"s","html":"<p>x</p>"}],"stories":[]})",
       "not a Kestrova Dive Ridider 0.2 project: duplicate field `stories`"},
      {R"({"format":"kvbe-1","pages":["a"],"margins":{"top":1,"top":2}})",
       "not a Kestrova Dive Ridider 0.2 project: duplicate field `top`"},
      {R"({"format":"kvbe-1","pages":["a"],"stories":[{"id":"s","html":"a","html":"b"}]})",
       "not a Kestrova Dive Ridider 0.2 project: duplicate field `html`"},
      {R"({"format":"kvbe-1","pages":["a"],"frames":[{"page":"a","kind":"text","kind":"image"}]})",
       "not a Kestrova Dive Ridider 0.2 project: duplicate field `kind`"},
  };
  for (const Case& c : refused) {
    auto read = read_legacy_project(c.bytes, std::nullopt, true);
    ASSERT_FALSE(read.has_value()) << c.message;
    EXPECT_EQ(read.error().message.substr(0, c.message.size()), c.message);
  }
  // Page titles are keyed by page: there the last repeat holds.
  auto titled = read_legacy_project(
      R"({"format":"kvbe-1","pages":["a"],"page_titles":{"a":"One","a":"Two"}})", std::nullopt, true);
  ASSERT_TRUE(titled.has_value()) << titled.error().message;
  EXPECT_FALSE(is_legacy_project(std::string(400, ' ') + project));
  const std::string fifo = path("pipe.kvbe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_NE(error("file.open", obj({{"path", Value(fifo)}})).find(fifo + ": "), std::string::npos);
}

TEST_F(LegacyProject, FramesStoriesAndTitles) {
  const std::string project = R"({"format":"kvbe-1","pages":["p1","p2"],"facing":true,
    "folio":{"enabled":true},
    "stories":[{"id":"s1","html":"<p style=\"font-size: 18pt; font-weight: 700\">Title</p><p>Body <b>text</b></p>"}],
    "frames":[
      {"page":"p2","kind":"text","story":"s1","x":10,"y":20,"w":100,"h":50},
      {"page":"p1","kind":"text","story":"s1","w":100,"h":50},
      {"page":"p1","fill":"#ff0000","stroke":"black","stroke_w":-2,"fill_opacity":150,"w":0.1,"h":0,
       "x":1e308,"radius":4,"wrap":"jump","wrap_offset":3},
      {"page":"p1","kind":"Text","fill":" red "},
      {"page":"nowhere"}],
    "page_titles":{"p1":"  Cover ","p2":"   "}})";
  auto read = read_legacy_project(project, std::nullopt, false);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  const Document& d = read->document;
  EXPECT_TRUE(read->warnings.empty());
  const auto& p1 = d.spreads[0]->items;
  ASSERT_EQ(p1.size(), 4u);  // the text frame, two rectangles, the title
  const Rect text_frame = item_bounds(*d.spreads[1]->items[0]);
  EXPECT_EQ(text_frame.x0, d.spreads[1]->pages[0].x + 10);
  const Item& rect = *p1[1];
  const Rect r = item_bounds(rect);
  EXPECT_TRUE(std::isfinite(r.x0) && std::isfinite(r.x1));
  EXPECT_EQ(r.x1 - r.x0, 0.5);
  EXPECT_NEAR(r.y1 - r.y0, 0.01, 1e-9);
  EXPECT_EQ(rect.fill.swatch, "#FF0000");
  EXPECT_EQ(rect.stroke.weight, 0);
  EXPECT_EQ(rect.opacity, 1.0f);
  EXPECT_EQ(rect.wrap.mode, WrapMode::JumpObject);
  EXPECT_EQ(p1[2]->fill.swatch, "RED");
  EXPECT_TRUE(std::holds_alternative<Unassigned>(p1[2]->content));
  EXPECT_TRUE(p1[3]->nonprinting);
  EXPECT_EQ(story_by_id(d, std::get<TextFrame>(p1[3]->content).story)->text, "  Cover ");
  // The order of "frames" decides the thread: from the frame on p2 to p1.
  const auto story = story_by_id(d, std::get<TextFrame>(d.spreads[1]->items[0]->content).story);
  ASSERT_EQ(story->frames.size(), 2u);
  EXPECT_EQ(story->frames[1], p1[0]->id);
  EXPECT_EQ(story->text, "Title\nBody text");
  EXPECT_EQ(story->paras[0].style, "Heading 1");
  EXPECT_EQ(story->paras[1].style, "Body Text");
  EXPECT_EQ(story->chars[0].format.over.size, 18.0);
  EXPECT_FALSE(d.spreads[0]->pages[0].parent.has_value());
  EXPECT_TRUE(d.spreads[1]->pages[0].parent.has_value());
}

TEST_F(LegacyProject, ImagesAreSoughtInTheProjectFolder) {
  std::filesystem::create_directories(dir_ / "a/b/c/d/e");
  write("a/b/c/d/four.png", legacy_png());
  write("a/b/c/d/e/five.png", legacy_png());
  write("notes.txt", "not an image");
  std::string frames = R"({"page":"p","kind":"image","image":"C:\\old\\four.png","w":100,"h":100},
    {"page":"p","kind":"image","image":"five.png"},
    {"page":"p","kind":"image","image":"notes.txt"},
    {"page":"p","kind":"image","image":"/dev/zero"},
    {"page":"p","kind":"image","image":"asset:encre-noire.svg"})";
  for (int i = 0; i < 50000 - 5; ++i) frames += R"(,{"page":"p","kind":"image","image":"gone.png"})";
  write("book.kvbe", R"({"format":"kvbe-1","pages":["p"],"frames":[)" + frames + "]}");
  Value opened = ok("file.open", obj({{"path", Value(path("book.kvbe"))}}));
  const auto& warnings = opened["warnings"].as_array();
  ASSERT_EQ(warnings.size(), 50000u - 2);
  EXPECT_EQ(warnings[0].as_string(), "image not found: five.png");
  EXPECT_EQ(warnings[1].as_string(), "notes.txt: unsupported image");
  EXPECT_EQ(warnings[2].as_string(), "image not found: /dev/zero");
  const auto& items = doc().spreads[0]->items;
  const auto& found = std::get<Graphic>(items[0]->content);
  EXPECT_EQ(doc().assets.at(found.asset)->link, utf8_from_path(dir_ / "a/b/c/d/four.png"));
  EXPECT_EQ(found.xf.a, 50);  // a 4 × 2 picture filling 100 × 100
  EXPECT_EQ(doc().assets.at(std::get<Graphic>(items[4]->content).asset)->name, "encre-noire.png");
}

// One import takes as many paragraphs as the other readers do: all of them
// up to the cap, none past it, and the count says how many there were.
TEST(LegacyProjectLength, OpensWholeOrIsRefusedWhole) {
  auto project = [](std::size_t paragraphs, bool tagged) {
    std::string html;
    html.reserve(paragraphs * 8);
    for (std::size_t i = 0; i < paragraphs; ++i) html += tagged ? "<p>a</p>" : "a\\n";
    return cat(R"({"format":"kvbe-1","pages":["p1"],"stories":[{"id":"s1","html":")", html,
               R"("}],"frames":[{"page":"p1","kind":"text","story":"s1","w":100,"h":50}],)",
               R"("page_titles":{"p1":"Cover"}})");
  };
  auto opened = read_legacy_project(project(150'000, true), std::nullopt, false);
  ASSERT_TRUE(opened) << opened.error().message;
  std::size_t longest = 0;
  for (const auto& [id, story] : opened->document.stories) longest = std::max(longest, story->paras.size());
  EXPECT_EQ(longest, 150'000u);
  for (const auto& [paragraphs, tagged, count] :
       {std::tuple{std::size_t{200'000}, true, "200001"}, std::tuple{std::size_t{400'000}, true, "400001"},
        std::tuple{std::size_t{200'000}, false, "200001"}}) {
    auto refused = read_legacy_project(project(paragraphs, tagged), std::nullopt, false);
    ASSERT_FALSE(refused) << paragraphs;
    EXPECT_EQ(refused.error().message,
              cat("the project makes ", count, " paragraphs; one import takes at most 200000"));
  }
}

TEST(LegacyHtml, Paragraphs) {
  struct Case {
    std::string html;
    std::vector<std::string> texts;
  } cases[] = {
      {"<p>Hello</p><p>World</p>", {"Hello", "World"}},
      {"<p>A</p><p></p><p>B</p>", {"A", "", "B"}},
      {"<html><body><p>A</p></body></html>", {"A"}},
      {"<P>A</P>", {"A"}},
      {"<p>one<BR/>two</p>", {"one\u2028two"}},
      {"<p>a\r\n  b</p>", {"a    b"}},
      {"<p>&amp;lt;</p>", {"&lt;"}},
      {"<p>&amp;amp;&lt;&gt;&quot;&#39;&apos;&nbsp;&bogus; & &amp</p>", {"&amp;<>\"''\u00A0&bogus; & &amp"}},
      {"&lt;b&gt;x", {"x"}},
      {"<p class=x", {}},
      {"abc <p", {"abc"}},
      {"<p>x", {"x"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const LegacyParagraph& p : legacy_html_to_paragraphs(c.html)) got.push_back(p.text);
    EXPECT_EQ(got, c.texts) << c.html;
  }
  const auto styled = legacy_html_to_paragraphs(
      "<p align=\"justify\" style=\"color: red; font-family: 'Times New Roman', serif\"><span style=\"color: "
      "blue\">x</span> <strong class=\"k\">y</strong> <b class=\"k\">z</b></p><p style=\"font-weight: +900; "
      "font-size:12px\">w</p>");
  ASSERT_EQ(styled.size(), 2u);
  EXPECT_EQ(styled[0].color, "red");
  EXPECT_EQ(styled[0].family, "Times New Roman");
  EXPECT_EQ(styled[0].align, Align::LeftJustified);
  EXPECT_TRUE(styled[0].bold);
  EXPECT_TRUE(styled[1].bold);
  EXPECT_EQ(styled[1].size, 12.0);
  EXPECT_FALSE(legacy_html_to_paragraphs("<p style=\"font-weight: bolder\">w</p>")[0].bold);
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

TEST_F(LegacyProject, PicturesOutsideTheFolderAreNamedAndRelativeOnesStayInside) {
  std::filesystem::create_directories(dir_ / "project");
  std::filesystem::create_directories(dir_ / "elsewhere");
  write("elsewhere/far.png", legacy_png());
  write("up.png", legacy_png());  // beside the project's folder, not in it
  write("project/near.png", legacy_png());
  const std::string far = utf8_from_path(dir_ / "elsewhere" / "far.png");
  write("project/book.kvbe", R"({"format":"kvbe-1","pages":["p"],"frames":[)"
                             R"({"page":"p","kind":"image","image":")" +
                                 far +
                                 R"("},)"
                                 R"({"page":"p","kind":"image","image":"../up.png"},)"
                                 R"({"page":"p","kind":"image","image":"near.png"}]})");
  Value opened = ok("file.open", obj({{"path", Value(path("project/book.kvbe"))}}));
  std::vector<std::string> warnings;
  for (const Value& w : opened["warnings"].as_array()) warnings.push_back(w.as_string());
  EXPECT_EQ(warnings, (std::vector<std::string>{"linked file outside the document's folder: " + far,
                                                "image not found: ../up.png"}));
  EXPECT_EQ(engine_.active_slot()->outside_links, std::vector<std::string>{far});
  std::size_t placed = 0;
  for (const auto& item : doc().spreads[0]->items) placed += std::holds_alternative<Graphic>(item->content);
  EXPECT_EQ(placed, 2u);

  // Opened from bytes there is no folder: a relative name finds nothing,
  // not even in the working folder.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_ / "project");
  const std::string bytes =
      R"({"format":"kvbe-1","pages":["p"],"frames":[{"page":"p","kind":"image","image":"near.png"}]})";
  Value from_bytes =
      ok("file.openBytes", obj({{"base64", Value(base64_encode(bytes))}, {"name", Value("b.kvbe")}}));
  std::filesystem::current_path(cwd);
  ASSERT_EQ(from_bytes["warnings"].as_array().size(), 1u);
  EXPECT_EQ(from_bytes["warnings"].as_array()[0].as_string(), "image not found: near.png");
}

}  // namespace
}  // namespace pm
