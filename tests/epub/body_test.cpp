#include <gtest/gtest.h>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "epub/content_body.h"
#include "epub/epub_fixtures.h"
#include "epub/html_page.h"
#include "epub/reading_order.h"
#include "epub/story_markup.h"
#include "epub/stylesheet.h"
#include "support/story_kind_samples.h"

namespace pm {
namespace {

using test::add_asset;
using test::add_graphic;
using test::add_story;
using test::blank_document;

std::string path_resolver(std::string_view path, std::string_view, const Bytes&) { return std::string(path); }

Story& story_of(Document& doc, Id id) { return *story_by_id_mut(doc, id); }

TEST(EpubReadingOrder, PagesThenTopsThenLefts) {
  Document doc = blank_document();
  const Id lower = add_story(doc, {10, 300, 100, 400}, "lower");
  const Id right = add_story(doc, {200, 100.02, 300, 200}, "right");
  const Id left = add_story(doc, {50, 100.08, 150, 200}, "left");  // same tenth as 100.02
  const Id below = add_story(doc, {0, 100.11, 40, 200}, "below");  // the next tenth
  add_story(doc, {0, 0, 10, 10}, "  \n ");                         // blank: left out
  const Id asset = add_asset(doc, "image/png", "p.png", "x");
  const Id picture = add_graphic(doc, {0, 50, 10, 60}, asset);
  add_graphic(doc, {0, 20, 10, 30}, asset, [](Item& i) { i.hidden = true; });
  const std::vector<ReadingEntry> expected = {{ReadingKind::Graphic, picture},
                                              {ReadingKind::Story, left},
                                              {ReadingKind::Story, right},
                                              {ReadingKind::Story, below},
                                              {ReadingKind::Story, lower}};
  EXPECT_EQ(reading_order(doc), expected);

  // Exported articles are the order, as listed.
  doc.articles.push_back({"Skipped", {picture}, false});
  const Id frame_of_lower = story_of(doc, lower).frames.front();
  doc.articles.push_back({"Main", {frame_of_lower, picture, frame_of_lower, 999}, true});
  EXPECT_EQ(reading_order(doc),
            (std::vector<ReadingEntry>{{ReadingKind::Story, lower}, {ReadingKind::Graphic, picture}}));
}

TEST(EpubReadingOrder, ItemsCountForThePageUnderTheirCentre) {
  NewDocumentOptions options = new_document_options_default();
  options.pages = 3;
  options.facingPages = true;  // spreads [1] and [2 3]
  Document doc = document_new(options);
  ASSERT_EQ(doc.spreads.size(), 2u);
  const Spread& spread = *doc.spreads[1];
  ASSERT_EQ(spread.pages.size(), 2u);
  const double boundary = spread.pages[1].x;
  const Id asset = add_asset(doc, "image/png", "p.png", "x");
  const auto on_spread = [&](double x0, double x1, double y) {
    Item item = new_item(issue_id(doc), std::nullopt, Shape::Rectangle, rect_path({x0, y, x1, y + 10}));
    Graphic g;
    g.asset = asset;
    item.content = g;
    return insert_item(doc, SpreadList::Doc, 1, std::move(item)).value();
  };
  const Id on_boundary = on_spread(boundary - 10, boundary + 10, 10);  // centre on the boundary: right page
  const Id left_of_all = on_spread(-300, -200, 20);                    // pasteboard left: leftmost page
  const Id right_of_all = on_spread(boundary * 3, boundary * 3 + 10, 5);  // pasteboard right: rightmost page
  const Id above = on_spread(10, 20, -50);                                // above the page: sorts first
  const Id on_first = add_graphic(doc, {10, 500, 20, 510}, asset);        // spread 0, page 1
  EXPECT_EQ(reading_order(doc), (std::vector<ReadingEntry>{{ReadingKind::Graphic, on_first},
                                                           {ReadingKind::Graphic, above},
                                                           {ReadingKind::Graphic, left_of_all},
                                                           {ReadingKind::Graphic, right_of_all},
                                                           {ReadingKind::Graphic, on_boundary}}));
}

TEST(EpubStoryMarkup, ParagraphsRunsAndTags) {
  Document doc = blank_document();
  test::add_paragraph_style(doc, "Body");
  const Id hello = add_story(doc, {0, 0, 100, 100}, "Hello\nWorld\n\n  ", "Body");
  EXPECT_EQ(story_markup(doc, hello),
            "<p class=\"body\">Hello</p>\n<p class=\"body\">World</p>\n<p class=\"body\">&#160;</p>\n"
            "<p class=\"body\">&#160;  </p>\n");
  EXPECT_EQ(story_markup(doc, 4242), "");

  // Export tags: an element from the list, a class written escaped.
  styles_mut(doc).exportTags["p:Body"] = {"h1", "a\" onload=\"x"};
  EXPECT_EQ(story_markup(doc, hello).substr(0, 49), "<h1 class=\"a&quot; onload=&quot;x\">Hello</h1>\n<h1");
  styles_mut(doc).exportTags["p:Body"] = {"section", ""};
  EXPECT_TRUE(story_markup(doc, hello).starts_with("<p class=\"body\">Hello</p>"));

  // A run's own overrides; hidden conditions and deleted text leave it out.
  Story& s = story_of(doc, hello);
  s.text = "ab<c";
  s.paras.resize(1);
  s.chars.clear();
  CharRun a{1, {}}, b{1, {}}, c{2, {}};
  a.format.over.fontStyle = "Bold Italic";
  a.format.over.underline = true;
  b.format.over.conditions = std::vector<std::string>{"Print", "Web"};
  c.format.style = "Emphasis";
  s.chars = {a, b, c};
  CharacterStyle emphasis;
  emphasis.name = "Emphasis";
  styles_mut(doc).character.push_back(emphasis);
  doc.conditions = {{"Print", {}, false}, {"Web", {}, false}};
  const std::string both_hidden = story_markup(doc, hello);
  EXPECT_EQ(both_hidden,
            "<p class=\"body\"><span style=\"font-weight: bold; font-style: italic; text-decoration: "
            "underline;\">a</span><span class=\"emphasis\">&lt;c</span></p>\n");
  doc.conditions[1].visible = true;
  EXPECT_NE(story_markup(doc, hello).find("</span>b<span"), std::string::npos);
  s.chars.mut()[1].format.over.change = ChangeMark::Deleted;
  EXPECT_EQ(story_markup(doc, hello), both_hidden);
  styles_mut(doc).exportTags["c:Emphasis"] = {"em", ""};
  EXPECT_NE(story_markup(doc, hello).find("<em class=\"emphasis\">&lt;c</em>"), std::string::npos);
}

// Tables, notes, links, superscript and strike reach the markup; what it
// cannot hold is counted.
TEST(EpubStoryMarkup, TablesNotesLinksAndShifts) {
  Document doc = blank_document();
  const Id id = add_story(doc, {0, 0, 100, 100}, "Cite here x2 gone");
  Story& s = story_of(doc, id);
  ASSERT_NE(story_insert_footnote(s, 4, "Note <1>", ParaFormat{}), 0u);  // "Cite" marker " here x2 gone"
  for (const std::size_t at : {14, 15}) story_split_run_at(s, at);
  s.chars.mut()[1].format.over.position = Position::Superscript;  // "2"
  s.chars.mut()[2].format.over.strikethrough = true;              // " gone"
  doc.hyperlinks.push_back({1, "a", HyperlinkSourceText{id, 8, 12}, DestUrl{"http://example.org/a b"}});
  doc.hyperlinks.push_back({2, "b", HyperlinkSourceText{id, 16, 20}, DestUrl{"javascript:alert(1)"}});
  doc.hyperlinks.push_back({3, "c", HyperlinkSourceText{id, 0, 4}, DestPage{{0}}});
  Table table = table_from_cells(issue_id(doc), {{"H1", "H2"}, {"a", "b"}, {"c", "d"}}, 100, {}, {});
  table.rows[0].kind = RowKind::Header;
  table.cells.mut()[4].colSpan = 2;
  table.cells.mut()[4].text.chars.mut()[0].format.over.position = Position::Subscript;
  story_insert_table(s, s.text.size(), std::move(table));

  for (const NoteMarkup notes : {NoteMarkup::Epub, NoteMarkup::Html}) {
    const ContentBody body = build_content_body(doc, path_resolver, notes);
    const std::string_view m = body.markup;
    const bool epub = notes == NoteMarkup::Epub;
    EXPECT_TRUE(m.starts_with("<div id=\"page1\"></div>\n<section id=\"s0\">\n")) << m;
    const std::string noteref = cat("<sup><a", epub ? " epub:type=\"noteref\"" : " role=\"doc-noteref\"",
                                    " href=\"#fn1\" id=\"fn1-ref\">1</a></sup>");
    EXPECT_NE(m.find(cat("<p class=\"basic-paragraph\"><a href=\"#page1\">Cite</a>", noteref,
                         " <a href=\"http://example.org/a%20b\">here</a> x<sup>2</sup><s> gone</s></p>\n")),
              std::string::npos)
        << m;
    EXPECT_NE(
        m.find("<table class=\"table\">\n<thead>\n<tr><th><p class=\"basic-paragraph\">H1</p>\n</th><th>"
               "<p class=\"basic-paragraph\">H2</p>\n</th></tr>\n</thead>\n<tbody>\n"),
        std::string::npos)
        << m;
    EXPECT_NE(m.find("<tr><td colspan=\"2\"><p class=\"basic-paragraph\"><sub>c</sub></p>\n</td></tr>\n"),
              std::string::npos)
        << m;
    const std::string note_text = "<p class=\"basic-paragraph\">Note &lt;1&gt;</p>\n";
    if (epub)
      EXPECT_NE(m.find(cat("</table>\n<p class=\"basic-paragraph\">&#160;</p>\n<aside epub:type=\"footnote\" "
                           "id=\"fn1\" class=\"note\">\n<a "
                           "class=\"note-back\" href=\"#fn1-ref\">1</a>\n",
                           note_text, "</aside>\n</section>\n")),
                std::string::npos)
          << m;
    else
      EXPECT_TRUE(
          m.ends_with(cat("<section class=\"notes\" role=\"doc-endnotes\">\n<hr/>\n<div id=\"fn1\" "
                          "class=\"note\"><a class=\"note-back\" role=\"doc-backlink\" "
                          "href=\"#fn1-ref\">1</a>\n",
                          note_text, "</div>\n</section>\n")))
          << m;
    EXPECT_EQ(body.warnings, (std::vector<std::string>{"1 link(s) written as plain text: only http, https, "
                                                       "mailto and page links are kept"}));
  }

  // An anchored frame, a cross-reference and text on a path cannot be
  // written: they are named.
  story_insert_anchored_object(s, 0, anchored_object_default());
  story_insert_xref(s, 0, CrossRef{});
  std::get<TextFrame>(item_by_id_mut(doc, s.frames.front())->content).options.path = PathType{};
  const ContentBody body = build_content_body(doc, path_resolver);
  EXPECT_EQ(body.warnings[0], "1 anchored frame(s) left out");
  EXPECT_EQ(body.warnings[1], "1 cross-reference(s) left out");
  EXPECT_EQ(body.warnings[2], "1 text path(s) written as plain paragraphs, without their path");
}

TEST(EpubStylesheet, RulesInEmOfTheBaseSize) {
  Document doc = blank_document();
  EXPECT_TRUE(build_stylesheet(doc).starts_with(
      "body { margin: 0 5%; font-size: 1em; }\nfigure { margin: 1em 0; text-align: center; }\n"
      "figure img { max-width: 100%; }\nh1, h2, h3 { font-size: inherit; margin: 0; }\np.basic-paragraph "
      "{ "));
  ParagraphStyle& big = test::add_paragraph_style(doc, "Big");
  big.chars.size = 18;
  big.chars.fontStyle = "SemiBold Italic";
  big.chars.fontFamily = "x</style><script>alert(1)</script>";
  big.chars.leading = LeadingPoints{21.6};
  big.chars.tracking = 50;
  big.para.spaceBefore = 6;
  test::add_paragraph_style(doc, "big");
  CharacterStyle plain;
  plain.name = "Plain";
  plain.basedOn = "Strong";
  styles_mut(doc).character.push_back(plain);
  const std::string css = build_stylesheet(doc);
  const std::size_t rule = css.find("p.big { ");
  ASSERT_NE(rule, std::string::npos);
  const std::string big_rule = css.substr(rule, css.find('\n', rule) - rule);
  for (std::string_view part :
       {"margin: 0.500em 0.000em 0.000em 0.000em; ", "line-height: 1.200; ",
        "font-weight: 600; font-style: italic; ", "font-size: 1.500em; ", "letter-spacing: 0.050em; "})
    EXPECT_NE(big_rule.find(part), std::string::npos) << part << " in " << big_rule;
  EXPECT_EQ(css.find("<"), std::string::npos);
  EXPECT_NE(css.find("p.big-2 { "), std::string::npos);
  EXPECT_NE(css.find("span.plain { }\n"), std::string::npos);
  EXPECT_EQ(css_number(-0.0001), "0.000");
}

TEST(EpubContentBody, SectionsFiguresAndFiles) {
  Document doc = blank_document();
  const Id first = add_story(doc, {0, 0, 100, 10}, "   \nIntro");
  const Id jpeg = add_asset(doc, "IMAGE/JPG", "a.jpg", "\xff\xd8\xff");
  const Id empty = add_asset(doc, "image/png", "e.png", "");
  const Id figure = add_graphic(doc, {0, 20, 10, 30}, jpeg, [](Item& i) {
    i.altText = "A & B";
    i.exportOptions.align = "center";
    i.exportOptions.pageBreakBefore = true;
  });
  add_graphic(doc, {0, 30, 10, 40}, empty);
  add_graphic(doc, {0, 40, 10, 50}, jpeg, [](Item& i) { i.exportOptions.align = "justify"; });
  const Id clip = add_asset(doc, "video/mp4", "clip.mp4", "....ftyp");
  add_graphic(doc, {0, 50, 10, 60}, clip, [&](Item& i) { i.media = MediaOptions{false, true, true, jpeg}; });
  const Id tiff = add_asset(doc, "image/tiff", "t.tif", test::tiny_tiff());
  add_graphic(doc, {0, 60, 10, 70}, tiff);
  const Id heading = add_story(doc, {0, 80, 100, 90}, std::string(80, 'h'));

  const ContentBody body = build_content_body(doc, path_resolver);
  const std::string jpg_path = "images/" + std::to_string(jpeg) + ".jpg";
  EXPECT_EQ(
      body.markup,
      "<section id=\"s0\">\n" + story_markup(doc, first) + "</section>\n" +
          "<figure style=\"text-align:center;page-break-before:always;break-before:page;\"><img src=\"" +
          jpg_path + "\" alt=\"A &amp; B\"/></figure>\n" + "<figure><img src=\"" + jpg_path +
          "\" alt=\"a.jpg\"/></figure>\n" + "<figure><video src=\"media/" + std::to_string(clip) +
          ".mp4\" controls=\"controls\" loop=\"loop\" poster=\"" + jpg_path +
          "\">clip.mp4</video></figure>\n" + "<figure><img src=\"images/" + std::to_string(tiff) +
          ".png\" alt=\"t.tif\"/></figure>\n" + "<section id=\"s6\">\n" + story_markup(doc, heading) +
          "</section>\n");
  ASSERT_EQ(body.files.size(), 3u);
  EXPECT_EQ(body.files.at(jpg_path).mediaType, "image/jpeg");
  const MediaFile& png = body.files.at("images/" + std::to_string(tiff) + ".png");
  EXPECT_EQ(png.mediaType, "image/png");
  EXPECT_EQ(std::string(png.data->begin(), png.data->begin() + 4), "\x89PNG");
  ASSERT_EQ(body.headings.size(), 1u);
  EXPECT_EQ(body.headings[0].id, "s6");  // the empty picture counts as s2
  EXPECT_EQ(body.headings[0].text, std::string(60, 'h'));
  (void)figure;
}

TEST(EpubContentBody, SvgWithoutDoctypeOrOutsideReferences) {
  const std::string doctype =
      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">";
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><use href=\"#a\" fill=\"url(#g)\"/></svg>";
  EXPECT_EQ(self_contained_svg("<?xml version=\"1.0\"?>\n" + doctype + "\n" + svg),
            "<?xml version=\"1.0\"?>\n\n" + svg);
  EXPECT_EQ(self_contained_svg(svg), svg);
  for (const std::string bad :
       {"<!DOCTYPE svg [<!ENTITY ns \"http://www.w3.org/2000/svg\">]><svg xmlns=\"&ns;\"/>",
        "<svg><image xlink:href=\"pic.png\"/></svg>", "<svg><rect fill=\"url(http://x/p#g)\"/></svg>",
        "<svg><script>alert(1)</script></svg>", "<svg><text>&nbsp;</text></svg>"})
    EXPECT_EQ(self_contained_svg(bad), std::nullopt) << bad;
}

// Illustration programs write `enable-background` on every path, and
// `overflow` where it does nothing; the EPUB's schema takes them only on
// containers (and `overflow` on images). Comments and text stay as written.
TEST(EpubContentBody, SvgKeepsOnlyAttributesItsElementsTake) {
  const std::string in =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" enable-background=\"new 0 0 9 9\" overflow=\"visible\">"
      "<!-- <path enable-background=\"new\"/> --><g enable-background='new'>"
      "<path enable-background=\"new    \" fill=\"#6CB783\"\n\t  d=\"M0 0L1 1\"/>"
      "<svg:rect overflow=\"hidden\" clip=\"auto\" width=\"2\"/></g>"
      "<image overflow=\"hidden\" width=\"1\"/><text x=\"1\">a &gt; b<tspan "
      "enable-background=\"new\">c</tspan>"
      "</text><![CDATA[<line enable-background=\"new\"/>]]></svg>";
  EXPECT_EQ(
      self_contained_svg(in),
      "<svg xmlns=\"http://www.w3.org/2000/svg\" enable-background=\"new 0 0 9 9\" overflow=\"visible\">"
      "<!-- <path enable-background=\"new\"/> --><g enable-background='new'>"
      "<path fill=\"#6CB783\"\n\t  d=\"M0 0L1 1\"/>"
      "<svg:rect width=\"2\"/></g>"
      "<image overflow=\"hidden\" width=\"1\"/><text x=\"1\">a &gt; b<tspan>c</tspan>"
      "</text><![CDATA[<line enable-background=\"new\"/>]]></svg>");
  // A tag it cannot read is left for the reading system to judge.
  EXPECT_EQ(self_contained_svg("<svg><path enable-background=\"new/></svg>"),
            "<svg><path enable-background=\"new/></svg>");
}

// Shapes that hold no text or picture have no place in the markup: those
// that paint something are counted, in groups too; hidden ones and empty
// frames lose nothing.
TEST(EpubContentBody, DrawnShapesAreCounted) {
  Document doc = blank_document();
  add_story(doc, {0, 0, 100, 100}, "Hello");
  const auto add = [&](Shape shape, PathData path, auto edit) {
    Item item = new_item(issue_id(doc), std::nullopt, shape, std::move(path));
    edit(item);
    return insert_item(doc, SpreadList::Doc, 0, std::move(item)).value();
  };
  const auto filled = [](Item& i) { i.fill = fill_with_swatch("[Black]"); };
  add(Shape::Rectangle, rect_path({0, 200, 50, 250}), filled);
  add(Shape::Oval, ellipse_path({0, 300, 50, 350}), [](Item& i) { i.stroke = default_stroke(); });
  add(Shape::Polygon, polygon_in_box({0, 400, 50, 450}, 6, 0), filled);
  add(Shape::GraphicLine, line_path({0, 500}, {50, 500}), [](Item& i) { i.stroke = default_stroke(); });
  add(Shape::Rectangle, rect_path({0, 550, 50, 560}), [](Item&) {});  // paints nothing
  add(Shape::Rectangle, rect_path({0, 560, 50, 570}), [&](Item& i) {
    filled(i);
    i.hidden = true;
  });
  add(Shape::Group, PathData{}, [&](Item& i) {
    Item member = new_item(issue_id(doc), std::nullopt, Shape::Oval, ellipse_path({60, 60, 70, 70}));
    filled(member);
    i.content = Group{{share(std::move(member))}};
  });
  for (const NoteMarkup notes : {NoteMarkup::Epub, NoteMarkup::Html})
    EXPECT_EQ(build_content_body(doc, path_resolver, notes).warnings,
              std::vector<std::string>{"5 drawn shape(s) left out"});
  // Exported articles hold only what they list, once each.
  const Id shape = add(Shape::Rectangle, rect_path({0, 600, 50, 650}), filled);
  doc.articles.push_back({"Main", {shape, shape}, true});
  EXPECT_EQ(build_content_body(doc, path_resolver).warnings,
            std::vector<std::string>{"1 drawn shape(s) left out"});
}

// Markup writes or names every kind of thing story text and the document
// carry, the program's own list, by its row: a named kind gives its warning
// with its count; no marker reaches the page, and a variable's text stands
// in for its marker.
TEST(ContentBody, WritesOrNamesEveryStoryKind) {
  const auto named_text = [](const StoryKindRow& row) {
    const std::size_t at = row.what.find("{}");
    return cat(row.what.substr(0, at), 1, row.what.substr(at + 2));
  };
  for (std::size_t k = 0; k < kStoryKindCount; ++k) {
    const StoryKind kind = static_cast<StoryKind>(k);
    const StoryKindRow& row = kEpubStoryKinds[k];
    const test::StoryKindSample sample = test::story_kind_sample(kind);
    std::vector<std::string> warnings;
    const std::string page = export_html(sample.doc, {}, &warnings);
    const auto has = [&](const std::string& w) {
      return std::find(warnings.begin(), warnings.end(), w) != warnings.end();
    };
    if (row.out == KindOut::Named) {
      EXPECT_TRUE(has(named_text(row))) << kStoryKindNames[k] << ": " << ::testing::PrintToString(warnings);
    } else {
      for (const StoryKindRow& other : kEpubStoryKinds)
        if (other.out == KindOut::Named) {
          EXPECT_FALSE(has(named_text(other))) << kStoryKindNames[k];
        }
    }
    EXPECT_FALSE(has_variable_marker(page)) << kStoryKindNames[k];
    EXPECT_EQ(page.find("\xEE\x80"), std::string::npos) << kStoryKindNames[k];
    if (kind == StoryKind::Variable) {
      EXPECT_NE(page.find(test::kSampleVariableText), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace pm
