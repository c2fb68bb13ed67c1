// The IDML export: the package, the parts' fixed shapes and the values the
// part writers derive from the document.

#include "idml/export/idml_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json/mapping.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "base/zip.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/hyperlink.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "geom/shapes.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"
#include "idml/import/idml_import.h"
#include "idml/xml_tree.h"
#include "support/json_support.h"
#include "support/settings_away.h"
#include "support/story_kind_samples.h"

namespace pm {
namespace {

Document export_test_document() {
  NewDocumentOptions options;
  options.title = "Test";
  options.width = 612;
  options.height = 792;
  options.pages = 3;
  options.facingPages = true;
  options.margins = {36, 36, 36, 36};
  options.columns = 2;
  options.gutter = 12;
  return document_new(options);
}

const XmlElement* first_element(const XmlElement& e, std::string_view name) {
  if (e.name == name) return &e;
  for (const XmlNode& n : e.children)
    if (const XmlElement* c = n.element())
      if (const XmlElement* found = first_element(*c, name)) return found;
  return nullptr;
}

void collect_elements(const XmlElement& e, std::string_view name, std::vector<const XmlElement*>& out) {
  if (e.name == name) out.push_back(&e);
  for (const XmlNode& n : e.children)
    if (const XmlElement* c = n.element()) collect_elements(*c, name, out);
}

std::string attr(const XmlElement* e, std::string_view name) {
  if (!e) return "<no element>";
  auto v = find_xml_attribute(*e, name);
  return v ? std::string(*v) : "<absent>";
}

TEST(IdmlExport, NewDocumentPackageHasItsPartsInOrderAndIsReproducible) {
  const Shared<Document> doc = share(export_test_document());
  auto bytes = export_idml(doc, true);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto again = export_idml(doc, true);
  ASSERT_TRUE(again);
  EXPECT_EQ(*bytes, *again);

  auto zip = zip::Reader::open(*bytes);
  ASSERT_TRUE(zip);
  const auto& names = zip->names();
  ASSERT_GE(names.size(), 9u);
  const std::vector<std::string> head{"mimetype",
                                      "META-INF/container.xml",
                                      "designmap.xml",
                                      "Resources/Graphic.xml",
                                      "Resources/Fonts.xml",
                                      "Resources/Styles.xml",
                                      "Resources/Preferences.xml"};
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7), head);
  EXPECT_TRUE(names[7].starts_with("MasterSpreads/MasterSpread_u")) << names[7];
  EXPECT_TRUE(names.back().starts_with("Spreads/Spread_u")) << names.back();  // a new document has no story
  // The mimetype is stored: its bytes stand unchanged right after the
  // 30-byte local header and the 8-byte name.
  EXPECT_EQ(bytes->substr(30, 8), "mimetype");
  EXPECT_EQ(bytes->substr(38, 43), "application/vnd.adobe.indesign-idml-package");
  EXPECT_EQ(zip->read("META-INF/container.xml")->size(), 240u);
  for (const std::string& name : names) {
    if (name == "mimetype") continue;
    auto text = zip->read(name);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with(kXmlDeclarationLine)) << name;
    EXPECT_TRUE(text->ends_with("\n")) << name;
    auto tree = parse_xml_dom(*text);
    EXPECT_TRUE(tree) << name << ": " << (tree ? "" : tree.error().message);
  }
}

TEST(IdmlExport, SpreadsAreCentredOnTheSpineAndPagesCarryTheirColumns) {
  Document doc = export_test_document();
  IdmlExportContext context = new_idml_export_context(share(doc), true);
  // The second spread holds a left page at 0 and a right page at 612.
  ASSERT_EQ(doc.spreads.size(), 2u);
  XmlElement spread = write_spread(context, *doc.spreads[1], false, 1);
  std::vector<const XmlElement*> pages;
  collect_elements(spread, "Page", pages);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(attr(pages[0], "ItemTransform"), "1 0 0 1 -612 -396");
  EXPECT_EQ(attr(pages[1], "ItemTransform"), "1 0 0 1 0 -396");
  EXPECT_EQ(attr(&spread, "BindingLocation"), "1");
  EXPECT_EQ(attr(first_element(*pages[1], "MarginPreference"), "ColumnsPositions"), "0 264 276 540");

  Page zero = doc.spreads[0]->pages[0];
  zero.columns.count = 3;
  zero.columns.gutter = 12;
  zero.width = 10;
  zero.margins = {};
  const XmlElement squeezed = write_margin_preference(zero);
  EXPECT_EQ(attr(&squeezed, "ColumnsPositions"), "0 0 12 12 24 24");
}

TEST(IdmlExport, StoriesBecomeStyleRangesWithTheirMarkers) {
  Document doc = export_test_document();
  IdmlExportContext context = new_idml_export_context(share(doc), true);
  Story story;
  story.text = "abc\n";
  story.paras = {ParaFormat{}, ParaFormat{}};
  story.chars = {CharRun{4, CharFormat{}}};
  auto nodes = write_story(context, story);
  ASSERT_EQ(nodes.size(), 2u);
  std::string out;
  for (const XmlNode& n : nodes) write_xml_dom(*n.element(), out, 0);
  EXPECT_NE(out.find("<Content>abc</Content>"), std::string::npos) << out;
  EXPECT_NE(out.find("<Br/>"), std::string::npos) << out;
  EXPECT_NE(out.find("AppliedParagraphStyle=\"ParagraphStyle/$ID/NormalParagraphStyle\""), std::string::npos);

  story.text = "Page \xEE\x80\x80 9\xEE\x80\x8F";  // a page number, then an endnote reference
  story.paras = {ParaFormat{}};
  story.chars = {CharRun{story.text.size(), CharFormat{}}};
  nodes = write_story(context, story);
  out.clear();
  write_xml_dom(*nodes.at(0).element(), out, 0);
  EXPECT_NE(out.find("<Content>Page <?ACE 18?> 9</Content>"), std::string::npos) << out;

  story.text =
      "ab\xEE\x80\x82"
      "cd";  // a column break
  story.chars = {CharRun{story.text.size(), CharFormat{}}};
  nodes = write_story(context, story);
  std::vector<const XmlElement*> ranges;
  collect_elements(*nodes.at(0).element(), "CharacterStyleRange", ranges);
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(attr(ranges[1], "ParagraphBreakType"), "NextColumn");

  // A paragraph end formatted otherwise than the text before it keeps its
  // own format, which an empty last paragraph then shows.
  story.text = "ab\n";
  story.paras = {ParaFormat{}, ParaFormat{}};
  CharFormat bold;
  bold.over.fontStyle = "Bold";
  story.chars = {CharRun{2, CharFormat{}}, CharRun{1, bold}};
  nodes = write_story(context, story);
  ranges.clear();
  collect_elements(*nodes.at(0).element(), "CharacterStyleRange", ranges);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(attr(ranges[0], "FontStyle"), "<absent>");
  EXPECT_EQ(attr(ranges[1], "FontStyle"), "Bold");
  EXPECT_EQ(ranges[1]->children.size(), 1u);
}

TEST(IdmlExport, ColoursTintsAndSwatchIds) {
  Document doc = export_test_document();
  doc.swatches.push_back(new_color_swatch("Orange", Rgb{1, 0.5f, 0}));
  doc.swatches.push_back(Swatch{"Orange 30", SwatchTint{"Orange", 0.3f}});
  doc.swatches.push_back(new_color_swatch("Black", Cmyk{0, 0, 0, 1}));
  Gradient g;
  g.stops = {GradientStop{0, Rgb{0, 0, 1}}, GradientStop{1, Rgb{0, 0, 1}}};
  doc.swatches.push_back(Swatch{"Sky Blue", SwatchGradient{g}});
  doc.swatches.push_back(Swatch{"Sky/Blue", SwatchGradient{g}});
  doc.nextId = 100;
  IdmlExportContext context = new_idml_export_context(share(doc), true);
  EXPECT_EQ(idml_swatch_id(context, "Black"), "Color/Black 2");
  EXPECT_EQ(idml_swatch_id(context, "nothing"), "Swatch/None");
  const XmlElement graphic = write_graphic_resources(context);
  std::vector<const XmlElement*> colors, tints, stops;
  collect_elements(graphic, "Color", colors);
  collect_elements(graphic, "Tint", tints);
  collect_elements(graphic, "GradientStop", stops);
  auto orange =
      std::find_if(colors.begin(), colors.end(), [](auto* c) { return attr(c, "Name") == "Orange"; });
  ASSERT_NE(orange, colors.end());
  EXPECT_EQ(attr(*orange, "ColorValue"), "255 127.5 0");
  ASSERT_EQ(tints.size(), 1u);
  EXPECT_EQ(attr(tints[0], "TintValue"), "30.000001192");
  // The gradients' one new colour took the first fresh id: nextId + 257.
  auto made = std::find_if(colors.begin(), colors.end(), [](auto* c) { return attr(c, "Name") == "$ID/"; });
  ASSERT_NE(made, colors.end());
  EXPECT_EQ(attr(*made, "Self"), "Color/u165");
  std::set<std::string> selfs;
  for (const XmlElement* s : stops) EXPECT_TRUE(selfs.insert(attr(s, "Self")).second) << attr(s, "Self");
  EXPECT_EQ(stops.size(), 4u);
}

TEST(IdmlExport, CharacterAttributesRecordFontsForTheFontsPart) {
  IdmlExportContext context = new_idml_export_context(share(export_test_document()), true);
  CharAttrs a;
  a.otfFeatures = std::vector<std::string>{"-calt", "ss01", "ss03", "tnum", "onum"};
  a.fontFamily = "Source Serif 4";
  a.fontStyle = "Bold";
  XmlElement e("CharacterStyleRange");
  std::vector<XmlNode> props;
  write_char_attributes(context, e, props, a);
  EXPECT_EQ(attr(&e, "OTFContextualAlternate"), "false");
  EXPECT_EQ(attr(&e, "OTFLocale"), "true");
  EXPECT_EQ(attr(&e, "OTFFigureStyle"), "TabularOldstyle");
  EXPECT_EQ(attr(&e, "OTFStylisticSets"), "5");
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(xml_text_content(*props[0].element()), "Source Serif 4");

  context.fonts["Source Serif 4"].insert("Regular");
  context.fonts["Source Sans 3"].insert("Regular");
  context.counter = 1000;
  const XmlElement fonts = write_fonts(context);
  EXPECT_TRUE(context.fonts.empty());
  std::vector<const XmlElement*> families, faces;
  collect_elements(fonts, "FontFamily", families);
  collect_elements(fonts, "Font", faces);
  ASSERT_EQ(families.size(), 2u);
  EXPECT_EQ(attr(families[0], "Self"), "di3e9");
  EXPECT_EQ(attr(families[1], "Name"), "Source Serif 4");
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(attr(faces[1], "Self"), "di3eaFontnSource Serif 4 Bold");
  EXPECT_EQ(attr(faces[1], "PostScriptName"), "$ID/SourceSerif4-Bold");
}

// The styles part of a new document, against a golden file that was read
// through; PM_UPDATE_GOLDEN=1 rewrites it after a deliberate change.
TEST(IdmlExport, DefaultStylesPartEqualsTheGolden) {
  IdmlExportContext context = new_idml_export_context(share(export_test_document()), true);
  const std::string styles = write_styles(context);
  const char* const golden_path = "tests/idml/golden/default_styles.xml";
  if (const char* update = std::getenv("PM_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(golden_path, std::ios::binary) << styles;
    GTEST_SKIP() << "golden rewritten";
  }
  if (!std::filesystem::exists(golden_path))
    GTEST_SKIP() << "run from the repository root to find " << golden_path;
  std::ifstream in(golden_path, std::ios::binary);
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(styles, golden);
}

// A group's style and a style whose own name holds a colon: the user's
// colon has an escape of its own, so the two ids differ.
TEST(IdmlExport, StylesWhoseNamesEscapeAlikeKeepIdsOfTheirOwn) {
  Document doc = export_test_document();
  Styles styles = *doc.styles;
  for (const char* name : {"Heads/Title", "Heads:Title"}) {
    ParagraphStyle style;
    style.name = name;
    styles.paragraph.push_back(style);
  }
  doc.styles = share(std::move(styles));
  IdmlExportContext context = new_idml_export_context(share(doc), true);
  EXPECT_EQ(context.style_id("ParagraphStyle", kIdmlParagraphStyleNames, "Heads/Title"),
            "ParagraphStyle/Heads%3aTitle");
  EXPECT_EQ(context.style_id("ParagraphStyle", kIdmlParagraphStyleNames, "Heads:Title"),
            "ParagraphStyle/Heads%253aTitle");
  auto parsed = parse_xml_dom(write_styles(context));
  ASSERT_TRUE(parsed);
  std::vector<const XmlElement*> paras;
  collect_elements(*parsed, "ParagraphStyle", paras);
  std::set<std::string> selfs;
  for (const XmlElement* p : paras) EXPECT_TRUE(selfs.insert(attr(p, "Self")).second) << attr(p, "Self");
  // The first is filed in the group Heads, the second at the root.
  const XmlElement* group = first_element(*parsed, "ParagraphStyleGroup");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(attr(group, "Self"), "ParagraphStyleGroup/Heads");
  // Groups and styles stand in the order the style list first names them,
  // so the group comes before the root style added after its member.
  std::vector<std::string> root_order;
  for (const XmlNode& n : first_element(*parsed, "RootParagraphStyleGroup")->children)
    if (const XmlElement* e = n.element()) root_order.push_back(attr(e, "Self"));
  const auto at = [&](std::string_view self) {
    return std::find(root_order.begin(), root_order.end(), self);
  };
  EXPECT_LT(at("ParagraphStyleGroup/Heads"), at("ParagraphStyle/Heads%253aTitle"));

  Story story;
  story.text = "x";
  ParaFormat format;
  format.style = "Heads:Title";
  story.paras = {format};
  story.chars = {CharRun{1, CharFormat{}}};
  auto nodes = write_story(context, story);
  EXPECT_EQ(attr(nodes.at(0).element(), "AppliedParagraphStyle"), "ParagraphStyle/Heads%253aTitle");
}

// Content the export cannot resolve still exports, with fixed stand-ins.
TEST(IdmlExport, DanglingReferencesExportWithStandIns) {
  Document doc = export_test_document();
  Item frame = new_item(doc.nextId + 1, doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 100, 100}));
  frame.fill.swatch = "No Such Swatch";
  frame.xf.a = std::numeric_limits<double>::quiet_NaN();
  Graphic graphic;
  graphic.asset = 4242;  // no such asset
  frame.content = graphic;
  Spread spread = *doc.spreads.front();
  spread.items.push_back(share(frame));
  doc.spreads.front() = share(std::move(spread));
  Story story;
  story.id = doc.nextId + 2;
  story.text = "see \xEE\x80\x8C";
  story.paras = {ParaFormat{}};
  story.chars = {CharRun{story.text.size(), CharFormat{}}};
  story.xrefs = {share(CrossRef{0, "Page Number"})};
  doc.stories.emplace(story.id, share(story));
  doc.nextId += 2;

  IdmlExportContext context = new_idml_export_context(share(doc), true);
  const XmlElement item = write_page_item(context, frame, frame.xf);
  EXPECT_EQ(attr(&item, "FillColor"), "Swatch/None");
  EXPECT_EQ(attr(&item, "ItemTransform"), "0 0 0 1 0 0");
  EXPECT_EQ(first_element(item, "Image"), nullptr);
  std::string out;
  for (const XmlNode& n : write_story(context, story)) write_xml_dom(*n.element(), out, 0);
  EXPECT_NE(out.find("<Content>?"
                     "?</Content>"),
            std::string::npos)
      << out;
  EXPECT_TRUE(export_idml(share(doc), true));
}

TEST(IdmlExport, ParagraphAttributesListNestedStylesAndSpans) {
  IdmlExportContext context = new_idml_export_context(share(export_test_document()), true);
  ParaAttrs a;
  NestedStyle nested;
  nested.style = "Run/In";
  nested.count = 2;
  a.nestedStyles = std::vector<NestedStyle>{nested};
  a.spanColumns = SpanSpan{0};
  a.hyphWeight = 0.25;
  XmlElement e("ParagraphStyleRange");
  std::vector<XmlNode> props;
  write_para_attributes(context, e, props, a);
  EXPECT_EQ(attr(&e, "SpanColumnType"), "SpanColumns");
  EXPECT_EQ(attr(&e, "HyphenWeight"), "3");  // 2.5 rounded away from zero
  ASSERT_EQ(props.size(), 2u);
  std::string out;
  for (const XmlNode& n : props) write_xml_dom(*n.element(), out, 0);
  EXPECT_NE(
      out.find("<AppliedCharacterStyle type=\"object\">CharacterStyle/Run%3aIn</AppliedCharacterStyle>"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("<Repetition type=\"long\">2</Repetition>"), std::string::npos) << out;
  EXPECT_NE(out.find("<SpanSplitColumnCount type=\"enumeration\">All</SpanSplitColumnCount>"),
            std::string::npos)
      << out;
}

TEST(IdmlExport, TextOnAnOvalBecomesAnOvalWithItsTextPath) {
  IdmlExportContext context = new_idml_export_context(share(export_test_document()), true);
  Item oval = new_item(0x1a, std::nullopt, Shape::Oval, ellipse_path({0, 0, 100, 100}));
  TextFrame text;
  text.story = 0x2f;
  text.options.path = PathType{};
  oval.content = text;
  const XmlElement e = write_page_item(context, oval, oval.xf);
  EXPECT_EQ(e.name, "Oval");
  EXPECT_EQ(attr(&e, "ContentType"), "TextType");
  EXPECT_EQ(attr(&e, "ParentStory"), "<absent>");
  ASSERT_GE(e.children.size(), 2u);
  EXPECT_EQ(e.children[0].element()->name, "Properties");
  const XmlElement* path = e.children[1].element();
  ASSERT_EQ(path->name, "TextPath");
  EXPECT_EQ(attr(path, "Self"), "u1atp");
  EXPECT_EQ(attr(path, "ParentStory"), "u2f");
  EXPECT_NEAR(std::stod(attr(path, "EndBracket")), 314.159, 0.2);  // the circle's circumference
}

TEST(IdmlExport, EmbeddedBytesWrapEvery76Characters) {
  EXPECT_EQ(base64_encode_wrapped(""), "");
  EXPECT_EQ(base64_encode_wrapped("M"), "TQ==");
  const std::string one_line = base64_encode_wrapped(std::string(57, 'x'));
  EXPECT_EQ(one_line.size(), 76u);
  EXPECT_EQ(one_line.find('\n'), std::string::npos);
  const std::string two = base64_encode_wrapped(std::string(58, 'x'));
  EXPECT_EQ(two.find('\n'), 76u);
  EXPECT_EQ(two.size(), 76u + 1 + 4);
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// The spread parts' elements of this name, in package order.
std::vector<XmlElement> spread_elements(const std::string& package, std::string_view name) {
  std::vector<XmlElement> out;
  auto zip = zip::Reader::open(package);
  EXPECT_TRUE(zip);
  if (!zip) return out;
  for (const std::string& part : zip->names()) {
    if (!part.starts_with("Spreads/")) continue;
    auto root = parse_xml_dom(*zip->read(part));
    EXPECT_TRUE(root) << part;
    std::vector<const XmlElement*> found;
    collect_elements(*root, name, found);
    for (const XmlElement* e : found) out.push_back(*e);
  }
  return out;
}

TEST(IdmlExport, StrokesWriteTheirArrowheadsAndNoWeightWhereTheWeightDrawsNothing) {
  Document doc = export_test_document();
  const struct {
    std::string swatch;
    double weight;
    Arrowhead start, end;
    std::string_view written_weight, left, right;
  } cases[] = {
      {"[Black]", 2, Arrowhead::Triangle, Arrowhead::Bar, "2", "TriangleArrowHead", "BarArrowHead"},
      {"[None]", 2, Arrowhead::SimpleWide, Arrowhead::None, "2", "SimpleWideArrowHead", "None"},
      {"[Black]", -3, Arrowhead::None, Arrowhead::Simple, "0", "None", "SimpleArrowHead"},
  };
  for (const auto& c : cases) {
    Item line =
        new_item(issue_id(doc), doc.layers.front().id, Shape::GraphicLine, line_path({0, 0}, {100, 0}));
    line.stroke.swatch = c.swatch;
    line.stroke.weight = c.weight;
    line.stroke.start = c.start;
    line.stroke.end = c.end;
    ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(line)));
  }
  auto bytes = export_idml(share(doc), true);
  ASSERT_TRUE(bytes) << bytes.error().message;
  const std::vector<XmlElement> lines = spread_elements(*bytes, "GraphicLine");
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(attr(&lines[i], "StrokeWeight"), cases[i].written_weight);
    EXPECT_EQ(attr(&lines[i], "LeftLineEnd"), cases[i].left);
    EXPECT_EQ(attr(&lines[i], "RightLineEnd"), cases[i].right);
    std::vector<std::string> order;
    for (const auto& [name, value] : lines[i].attributes)
      if (name.starts_with("Stroke") || name.ends_with("LineEnd") || name == "MiterLimit" ||
          name == "GapColor")
        order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"StrokeColor", "StrokeWeight", "StrokeTint", "StrokeType",
                                               "StrokeAlignment", "MiterLimit", "LeftLineEnd", "RightLineEnd",
                                               "GapColor"}));
  }
  auto back = import_idml(*bytes, nullptr);
  ASSERT_TRUE(back) << back.error().text();
  std::vector<std::pair<Arrowhead, Arrowhead>> ends;
  std::vector<std::pair<std::string, double>> weights;
  for (const Shared<Item>& item : back->spreads[0]->items)
    if (item->shape == Shape::GraphicLine) {
      ends.emplace_back(item->stroke.start, item->stroke.end);
      weights.emplace_back(item->stroke.swatch, item->stroke.weight);
    }
  EXPECT_EQ(ends, (std::vector<std::pair<Arrowhead, Arrowhead>>{{Arrowhead::Triangle, Arrowhead::Bar},
                                                                {Arrowhead::SimpleWide, Arrowhead::None},
                                                                {Arrowhead::None, Arrowhead::Simple}}));
  // A stroke of no colour keeps its weight; one whose weight draws nothing
  // opens as no stroke.
  EXPECT_EQ(weights,
            (std::vector<std::pair<std::string, double>>{{"[Black]", 2}, {"[None]", 2}, {"[None]", 1}}));
}

// What the open reads of a dash, the export writes.
TEST(IdmlExport, DashedStrokesWriteTheirDashAndGap) {
  Document doc = export_test_document();
  const std::vector<StrokeType> types{StrokeDashed{{5, 3, 1, 3}}, StrokeDashed{}};
  for (const StrokeType& type : types) {
    Item line =
        new_item(issue_id(doc), doc.layers.front().id, Shape::GraphicLine, line_path({0, 0}, {100, 0}));
    line.stroke.type = type;
    ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(line)));
  }
  auto bytes = export_idml(share(doc), true);
  ASSERT_TRUE(bytes) << bytes.error().message;
  const std::vector<XmlElement> lines = spread_elements(*bytes, "GraphicLine");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(attr(&lines[0], "StrokeDashAndGap"), "5 3 1 3");
  EXPECT_EQ(attr(&lines[1], "StrokeDashAndGap"), "<absent>");
  auto back = import_idml(*bytes, nullptr);
  ASSERT_TRUE(back) << back.error().text();
  std::vector<StrokeType> read;
  for (const Shared<Item>& item : back->spreads[0]->items)
    if (item->shape == Shape::GraphicLine) read.push_back(item->stroke.type);
  EXPECT_EQ(read, types);
}

TEST(IdmlExport, InvalidUtf8AndLoneSurrogatesBecomeReplacementCharacters) {
  Document doc = export_test_document();
  // "\xFF" is no UTF-8, "\xED\xA0\x80" a lone high surrogate, "\xC3" cut short;
  // "\xEF\xBF\xBD" is a replacement character already.
  const std::string text =
      "a\xFF"
      "b\xED\xA0\x80"
      "c\xEF\xBF\xBD"
      "d\xC3";
  ParaFormat format;
  ASSERT_TRUE(
      new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 300, 300}, doc.layers.front().id, text, format));
  make_mut(make_mut(doc.spreads[0]).items.back()).name = "frame\xFF";
  auto bytes = export_idml(share(doc), true);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto back = import_idml(*bytes, nullptr);
  ASSERT_TRUE(back) << back.error().text();
  const std::string fffd = "\xEF\xBF\xBD";
  std::vector<std::string> texts;
  for (const auto& [id, story] : back->stories) texts.push_back(story->text);
  EXPECT_EQ(texts, std::vector<std::string>{"a" + fffd + "b" + fffd + "c" + fffd + "d" + fffd});
  EXPECT_EQ(back->spreads[0]->items.back()->name, "frame" + fffd);
}

// Links from text wrap their text in a source; a link across two formats
// gets a source in each. Page items are sources of their own. Each link
// leads to one destination; what cannot be carried is named.
TEST(IdmlExport, HyperlinksBecomeSourcesDestinationsAndHyperlinks) {
  Document doc = export_test_document();
  const std::string text = "see caf\u00e9 or page two\nthen more";
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 300, 300}, doc.layers.front().id, text, {});
  ASSERT_TRUE(made);
  const auto [frame, story] = *made;
  CharFormat bold;
  bold.over.fontStyle = "Bold";
  make_mut(doc.stories.at(story)).chars = {CharRun{7, CharFormat{}}, CharRun{text.size() - 7, bold}};
  const auto at = [&](std::string_view word) { return static_cast<std::uint64_t>(text.find(word)); };
  doc.hyperlinks = {
      {1, "Caf\u00e9", HyperlinkSourceText{story, at("caf"), at(" or")},
       DestUrl{"https://example.org/caf\u00e9"}},
      {2, "Two", HyperlinkSourceText{story, at("page"), at("\n")}, DestPage{PageIndex{1}}},
      {3, "Frame", HyperlinkSourceItem{frame}, DestEmail{"a@b.c"}},
      {4, "Script", HyperlinkSourceText{story, at("then"), at(" more")}, DestUrl{"javascript:alert(1)"}},
      {5, "Inside", HyperlinkSourceText{story, at("two"), at("\n")}, DestUrl{"https://example.org/"}},
      {6, "Nowhere", HyperlinkSourceText{story, at("more"), at("more") + 4}, DestPage{PageIndex{40}}},
  };
  std::vector<std::string> warnings;
  auto bytes = export_idml(share(doc), true, &warnings);
  ASSERT_TRUE(bytes) << bytes.error().message;
  // A script is no address, the page is not there, and the text of the
  // fifth link is another's already.
  EXPECT_EQ(warnings, (std::vector<std::string>{"IDML export left out 2 URL hyperlink(s)",
                                                "IDML export left out 1 page hyperlink(s)"}));

  auto zip = zip::Reader::open(*bytes);
  ASSERT_TRUE(zip);
  const auto designmap = parse_xml_dom(*zip->read("designmap.xml"));
  const auto story_part = parse_xml_dom(*zip->read("Stories/Story_" + idml_uid(story) + ".xml"));
  ASSERT_TRUE(designmap && story_part);
  std::vector<const XmlElement*> sources, item_sources, urls, pages, links;
  collect_elements(*story_part, "HyperlinkTextSource", sources);
  collect_elements(*designmap, "HyperlinkPageItemSource", item_sources);
  collect_elements(*designmap, "HyperlinkURLDestination", urls);
  collect_elements(*designmap, "HyperlinkPageDestination", pages);
  collect_elements(*designmap, "Hyperlink", links);
  std::vector<std::string> source_texts;
  for (const XmlElement* e : sources) {
    std::vector<const XmlElement*> content;
    collect_elements(*e, "Content", content);
    source_texts.emplace_back();
    for (const XmlElement* c : content) source_texts.back() += xml_text_content(*c);
  }
  // "caf" is plain, "\u00e9" bold: two sources for the one link.
  EXPECT_EQ(source_texts, (std::vector<std::string>{"caf", "\u00e9", "page two"}));
  ASSERT_EQ(item_sources.size(), 1u);
  EXPECT_EQ(attr(item_sources[0], "SourcePageItem"), idml_uid(frame));
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(attr(urls[0], "DestinationURL"), "https://example.org/caf%C3%A9");
  EXPECT_EQ(attr(urls[1], "DestinationURL"), "mailto:a@b.c");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(attr(pages[0], "DestinationPage"), idml_uid(doc.spreads[1]->pages[0].id));
  ASSERT_EQ(links.size(), 4u);
  std::vector<std::string> names, targets;
  for (const XmlElement* h : links) {
    names.push_back(attr(h, "Name"));
    targets.push_back(xml_text_content(*first_element(*h, "Destination")));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Caf\u00e9", "Caf\u00e9 2", "Two", "Frame"}));
  EXPECT_EQ(attr(links[0], "Source"), attr(sources[0], "Self"));
  EXPECT_EQ(attr(links[1], "Source"), attr(sources[1], "Self"));
  EXPECT_EQ(attr(links[3], "Source"), attr(item_sources[0], "Self"));
  EXPECT_EQ(targets, (std::vector<std::string>{attr(urls[0], "Self"), attr(urls[0], "Self"),
                                               attr(pages[0], "Self"), attr(urls[1], "Self")}));

  // The open keeps the text and names the links it does not read.
  std::vector<std::string> opened;
  auto back = import_idml(*bytes, nullptr, &opened);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->stories.begin()->second->text, text);
  EXPECT_EQ(opened, (std::vector<std::string>{"IDML import left out 3 URL hyperlink(s)",
                                              "IDML import left out 1 page hyperlink(s)"}));
}

// Every kind of thing story text carries, the program's own list, is
// either written into the package or named with its count; no marker is
// written as it is, and a variable's text stands in for its marker.
TEST(IdmlExport, WritesOrNamesEveryStoryKind) {
  for (std::size_t k = 0; k < kStoryKindCount; ++k) {
    const StoryKind kind = static_cast<StoryKind>(k);
    const StoryKindRow& row = kIdmlStoryKinds[k];
    const std::string_view name = kStoryKindNames[k];
    test::StoryKindSample sample = test::story_kind_sample(kind);
    std::vector<std::string> warnings;
    auto bytes = export_idml(share(sample.doc), false, &warnings);
    ASSERT_TRUE(bytes) << name;
    if (row.out == KindOut::Named)
      EXPECT_EQ(warnings, std::vector<std::string>{cat("IDML export left out 1 ", row.what)}) << name;
    else
      EXPECT_EQ(warnings, std::vector<std::string>{}) << name;
    auto zip = zip::Reader::open(*bytes);
    ASSERT_TRUE(zip) << name;
    const auto story_part = zip->read("Stories/Story_" + idml_uid(sample.story) + ".xml");
    ASSERT_TRUE(story_part) << name;
    EXPECT_FALSE(has_variable_marker(*story_part)) << name;
    EXPECT_EQ(story_part->find("\xEE\x80\x8F") == std::string::npos &&
                  story_part->find("\xEE\x80\x90") == std::string::npos,
              true)
        << name;
    auto back = import_idml(*bytes, nullptr);
    ASSERT_TRUE(back) << name << ": " << back.error().text();
    if (kind == StoryKind::Variable) {
      ASSERT_EQ(back->stories.size(), 1u);
      EXPECT_EQ(back->stories.begin()->second->text, cat("a", test::kSampleVariableText, "b"));
    }
  }
}

// A document whose names and texts hold what the format cannot carry as it
// is (a colon of the user's, control characters, U+FFFE, U+FFFF, a
// carriage return in a cell and a note) and whose variables are every one
// changed or added; its plain twin holds ordinary characters of the same
// lengths in their places, and the default variables.
Document awkward_document(bool awkward) {
  const auto n = [&](std::string_view odd, std::string_view plain) {
    return std::string(awkward ? odd : plain);
  };
  Document doc = export_test_document();
  Styles styles = *doc.styles;
  for (const std::string& name :
       {n("Caption: Photo", "Caption- Photo"), std::string("Twin"), n("Twin\x01", "Twin2"),
        n("Heads/Odd\x1f\xEF\xBF\xBE\xEF\xBF\xBF", "Heads/Oddabc")}) {
    ParagraphStyle style;
    style.name = name;
    styles.paragraph.push_back(style);
  }
  CharacterStyle chars;
  chars.name = n("Char: \x02", "Char- x");
  styles.character.push_back(chars);
  CellStyle cell;
  cell.name = n("Cell: \x03", "Cell- x");
  styles.cell.push_back(cell);
  TableStyle table_style;
  table_style.name = n("Table: \x04", "Table- x");
  styles.table.push_back(table_style);
  ObjectStyle object;
  object.name = n("Object: \x05", "Object- x");
  styles.object.push_back(object);
  doc.styles = share(std::move(styles));
  doc.swatches.push_back(new_color_swatch(n("Sw: \x06", "Sw- x"), Rgb{1, 0.5f, 0}));
  doc.conditions.push_back(Condition{n("Cond: \x07", "Cond- x"), {1, 2, 3}, true});
  doc.layers.front().name = n("Layer\x08", "Layerx");
  if (awkward) {
    // Every kind with settings other than its default's, one never placed.
    for (TextVariable& v : doc.textVariables) {
      v.before = "(";
      v.after = ":)";
      std::visit(
          [](auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, VarCreationDate> || std::is_same_v<K, VarModificationDate> ||
                          std::is_same_v<K, VarOutputDate>)
              kind.format = "yyyy";
            else if constexpr (std::is_same_v<K, VarFileName>)
              kind.extension = true;
            else if constexpr (std::is_same_v<K, VarLastPageNumber>)
              kind.section = true;
            else if constexpr (std::is_same_v<K, VarRunningHeader>)
              kind = VarRunningHeader{"Caption: Photo", RunningHeaderUse::LastOnPage, false};
          },
          v.kind);
    }
    doc.textVariables.push_back(TextVariable{
        "Header: char", VarRunningHeader{"Char: \x02", RunningHeaderUse::FirstOnPage, true}, "", ""});
    doc.textVariables.push_back(TextVariable{"Unplaced: \x01", VarCustom{"never \x02shown"}, "", ""});
  }
  doc.created = 1'700'000'000;

  const std::string text =
      n("Body: a\xEF\xBF\xBE"
        "b\xEF\xBF\xBF"
        "c",
        "Body- a---b---c");
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 300, 300}, doc.layers.front().id, text, {});
  EXPECT_TRUE(made);
  if (!made) return doc;
  Story& story = make_mut(doc.stories.at(made->second));
  ParaFormat para = para_format_default();
  para.style = n("Caption: Photo", "Caption- Photo");
  CharFormat run = char_format_default();
  run.style = n("Char: \x02", "Char- x");
  story_insert_formatted_text(story, story.text.size(), "\n", run);
  story.paras.mut()[0] = para;
  story_insert_footnote(story, 1, n("n1\rn2", "n1 n2"), para_format_default());
  Table t = table_from_cells(doc.nextId + 10, {{n("one\rtwo", "one two")}}, 100, para_format_default(),
                             char_format_default());
  t.cells.mut()[0].style = n("Cell: \x03", "Cell- x");
  t.style = n("Table: \x04", "Table- x");
  story_insert_table(story, story.text.size(), std::move(t));
  doc.nextId += 100;
  return doc;
}

// Walks the value forms of four documents (what the record mapping makes of
// every field): the awkward one and its plain twin, each before the export
// and after the reopen. Where the twin's field opens as it was, the awkward
// one's must too; where the round trip reshapes a field (runs split at a
// note), the awkward one opens as its twin does, with the awkward values in
// place of the plain ones. Either, or as the export's warnings say: U+FFFD
// for what XML cannot carry, a carriage return made a paragraph break.
class ReopenWalk {
 public:
  ReopenWalk(const std::vector<std::string>& warnings, const json::Value& h, const json::Value& c)
      : warnings_(warnings) {
    pair_values(&h, &c);
  }

  void walk(const json::Value* h, const json::Value* c, const json::Value* h2, const json::Value* c2,
            const std::string& path) {
    if (h && h->is_object() && h2 && h2->is_object())
      if (const json::Value* text = h->find("text");
          text && text->is_string() && text->as_string().find('\r') != std::string::npos) {
        const json::Value* back = h2->find("text");
        if (!back || !back->is_string() || back->as_string() != with_line_feeds(text->as_string()) ||
            !named("IDML export wrote "))
          unexplained.push_back(path + ": carriage return");
        return;
      }
    const std::array<const json::Value*, 4> all{h, c, h2, c2};
    if (std::none_of(all.begin(), all.end(),
                     [](const json::Value* v) { return v && (v->is_object() || v->is_array()); }))
      return leaf(h, c, h2, c2, path);
    std::vector<std::string> names;
    std::array<std::map<std::string, const json::Value*>, 4> kids;
    for (std::size_t i = 0; i < 4; ++i)
      for (auto& [name, v] : children(all[i])) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        kids[i][name] = v;
      }
    const auto get = [&](std::size_t i, const std::string& name) {
      auto it = kids[i].find(name);
      return it == kids[i].end() ? nullptr : it->second;
    };
    for (const std::string& name : names)
      walk(get(0, name), get(1, name), get(2, name), get(3, name), path + "/" + name);
  }

  std::vector<std::string> unexplained;

 private:
  static bool same(const json::Value* a, const json::Value* b) { return a ? b && *a == *b : !b; }

  static std::string with_line_feeds(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s[i] != '\r' || i + 1 >= s.size() || s[i + 1] != '\n') out += s[i] == '\r' ? '\n' : s[i];
    return out;
  }

  // What XML cannot carry, as the export mends it.
  static std::string mended(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
        out += "\uFFFD";
      } else if (s.substr(i, 3) == "\xEF\xBF\xBE" || s.substr(i, 3) == "\xEF\xBF\xBF") {
        out += "\uFFFD";
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  }

  bool named(std::string_view start) const {
    return std::any_of(warnings_.begin(), warnings_.end(),
                       [&](const std::string& w) { return w.starts_with(start); });
  }

  // An object's members by key, an array's and an id-keyed map's by place.
  static std::vector<std::pair<std::string, const json::Value*>> children(const json::Value* v) {
    std::vector<std::pair<std::string, const json::Value*>> out;
    if (!v) return out;
    if (v->is_array()) {
      for (std::size_t i = 0; i < v->as_array().size(); ++i)
        out.emplace_back(cat("[", i, "]"), &v->as_array()[i]);
    } else if (v->is_object()) {
      const auto& members = v->as_object();
      const bool ids = !members.empty() && std::all_of(members.begin(), members.end(), [](const auto& m) {
        return !m.first.empty() && m.first.find_first_not_of("0123456789") == std::string::npos;
      });
      std::size_t i = 0;
      for (const auto& [key, value] : members) out.emplace_back(ids ? cat("#", i++) : key, &value);
    }
    return out;
  }

  // Each plain string of the twin with the awkward one in its place.
  void pair_values(const json::Value* h, const json::Value* c) {
    if (!h || !c) return;
    if (h->is_string() && c->is_string() && *h != *c) awkward_of_[c->as_string()] = h->as_string();
    std::map<std::string, const json::Value*> twin;
    for (auto& [name, v] : children(c)) twin[name] = v;
    for (auto& [name, v] : children(h))
      if (auto it = twin.find(name); it != twin.end()) pair_values(v, it->second);
  }

  void leaf(const json::Value* h, const json::Value* c, const json::Value* h2, const json::Value* c2,
            const std::string& path) {
    // What the awkward field should open as.
    json::Value expected;
    const json::Value* want = h;
    if (!same(c, c2)) {
      want = c2;
      if (c2 && c2->is_string())
        if (auto it = awkward_of_.find(c2->as_string()); it != awkward_of_.end()) {
          expected = json::Value(it->second);
          want = &expected;
        }
    }
    if (same(want, h2)) return;
    if (want && h2 && want->is_string() && h2->is_string() && mended(want->as_string()) == h2->as_string() &&
        named("IDML export wrote U+FFFD for "))
      return;
    unexplained.push_back(path + ": " + (want ? json::to_compact(*want) : "absent") + " -> " +
                          (h2 ? json::to_compact(*h2) : "absent"));
  }

  const std::vector<std::string>& warnings_;
  std::map<std::string, std::string> awkward_of_;
};

// What the package cannot carry as it is comes back as it was, or each
// difference is named by the export, record by record.
void expect_awkward_names_and_texts_back() {
  const Document awkward = awkward_document(true), plain = awkward_document(false);
  std::vector<std::string> warnings, plain_warnings;
  auto bytes = export_idml(share(awkward), false, &warnings);
  auto plain_bytes = export_idml(share(plain), false, &plain_warnings);
  ASSERT_TRUE(bytes && plain_bytes);
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "IDML export wrote 2 carriage return(s) as paragraph breaks",
                "IDML export wrote U+FFFD for 15 character(s) XML cannot carry (control characters, U+FFFE, "
                "U+FFFF)"}));
  EXPECT_EQ(plain_warnings, std::vector<std::string>{});
  auto back = import_idml(*bytes, nullptr);
  auto plain_back = import_idml(*plain_bytes, nullptr);
  ASSERT_TRUE(back && plain_back);
  // The package holds no creation time: each reopen takes its own.
  back->created = plain_back->created;
  const json::Value h = json::to_value(awkward), c = json::to_value(plain), h2 = json::to_value(*back),
                    c2 = json::to_value(*plain_back);
  ReopenWalk walk(warnings, h, c);
  walk.walk(&h, &c, &h2, &c2, "");
  EXPECT_EQ(walk.unexplained, std::vector<std::string>{});
  // The names the format has no form for, by kind.
  std::vector<std::string> names;
  for (const ParagraphStyle& s : back->styles->paragraph) names.push_back(s.name);
  for (const std::string_view want :
       {"Caption: Photo", "Twin", "Twin\x01", "Heads/Odd\x1f\xEF\xBF\xBE\xEF\xBF\xBF"})
    EXPECT_NE(std::find(names.begin(), names.end(), std::string(want)), names.end()) << want;

  // A control character in story text has no form there: U+FFFD, counted.
  Document doc = export_test_document();
  ASSERT_TRUE(new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 300, 300}, doc.layers.front().id,
                             "a\x01"
                             "b",
                             {}));
  std::vector<std::string> text_warnings;
  auto text_bytes = export_idml(share(doc), false, &text_warnings);
  ASSERT_TRUE(text_bytes);
  EXPECT_EQ(text_warnings, std::vector<std::string>{"IDML export wrote U+FFFD for 1 character(s) XML cannot "
                                                    "carry (control characters, U+FFFE, U+FFFF)"});
  auto text_back = import_idml(*text_bytes, nullptr);
  ASSERT_TRUE(text_back);
  EXPECT_EQ(text_back->stories.begin()->second->text,
            "a\uFFFD"
            "b");
}

// What the package writes, the program's own reader takes back: each kind
// the table calls written opens as that kind, as many as were written; a
// named one is in the export's warnings. The one exception is a link to an
// address, which peers read: the reader names it in its own warnings. And
// every name and text the format cannot carry as it is comes back, or the
// export names the difference.
TEST(IdmlExport, ItsReaderTakesBackEveryKindItWrites) {
  for (std::size_t k = 0; k < kStoryKindCount; ++k) {
    const StoryKind kind = static_cast<StoryKind>(k);
    const std::string_view name = kStoryKindNames[k];
    test::StoryKindSample sample = test::story_kind_sample(kind);
    const StoryKindCounts written = test::story_kinds_in(sample.doc);
    ASSERT_GT(written[k], 0u) << name;
    std::vector<std::string> warnings;
    auto bytes = export_idml(share(sample.doc), false, &warnings);
    ASSERT_TRUE(bytes) << name;
    std::vector<std::string> read_warnings;
    auto back = import_idml(*bytes, nullptr, &read_warnings);
    ASSERT_TRUE(back) << name << ": " << back.error().text();
    if (kind == StoryKind::Hyperlink)
      EXPECT_EQ(read_warnings, std::vector<std::string>{"IDML import left out 1 URL hyperlink(s)"});
    else if (kIdmlStoryKinds[k].out == KindOut::Written)
      EXPECT_EQ(test::story_kinds_in(*back)[k], written[k]) << name;
    else
      EXPECT_EQ(warnings, std::vector<std::string>{cat("IDML export left out 1 ", kIdmlStoryKinds[k].what)})
          << name;
  }
  expect_awkward_names_and_texts_back();
}

// Groups nested past the depth the XML reader takes (far past what a valid
// document holds, but the export is handed any) would make a spread that
// does not open again: the package is not written and the part is named;
// one level less is written.
TEST(IdmlExport, GroupsNestedPastTheReadersDepthAreNotWritten) {
  const auto nested = [](std::size_t levels) {
    Document doc = export_test_document();
    Item inner = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 10, 10}));
    for (std::size_t i = 0; i < levels; ++i) {
      Item group = new_item(issue_id(doc), doc.layers.front().id, Shape::Group, PathData{});
      group.content = Group{{share(std::move(inner))}};
      inner = std::move(group);
    }
    EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(inner)));
    return share(std::move(doc));
  };
  // The part's root, its spread, a group per level, then the rectangle and
  // its path geometry five deep.
  const std::size_t fits = kMaxXmlDepth - 2 - 6;
  auto written = export_idml(nested(fits), true);
  ASSERT_TRUE(written) << written.error().message;
  const Shared<Document> deep = nested(fits + 1);
  auto refused = export_idml(deep, true);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message.starts_with(
      cat("the IDML package was not written: its part Spreads/Spread_", idml_uid(deep->spreads[0]->id),
          ".xml would not open again (XML error at ")))
      << refused.error().message;
  // The read-back is the reader's own parse: an attribute twice and the
  // nesting are refused as the reader refuses them.
  std::string deep_part;
  for (std::size_t i = 0; i <= kMaxXmlDepth; ++i) deep_part += "<a>";
  for (std::size_t i = 0; i <= kMaxXmlDepth; ++i) deep_part += "</a>";
  for (const std::string& part : {std::string("<Story a=\"1\" a=\"2\"/>"), deep_part})
    EXPECT_FALSE(check_idml_part("Stories/Story_u5.xml", part)) << part.substr(0, 40);
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// The records of every named kind the package writes, by kind, as the
// reopened document holds them.
std::map<std::string, std::vector<std::string>> named_records(const Document& doc) {
  std::map<std::string, std::vector<std::string>> out;
  for (const Swatch& s : doc.swatches) out["swatch"].push_back(s.name);
  for (const Condition& c : doc.conditions) out["condition"].push_back(c.name);
  for (const TextVariable& v : doc.textVariables) out["text variable"].push_back(v.name);
  for (const ColorGroup& g : doc.colorGroups) out["colour group"].push_back(g.name);
  for (const NumberedList& l : doc.settings.lists) out["numbered list"].push_back(l.name);
  for (const XrefFormat& f : doc.xrefFormats) out["cross-reference format"].push_back(f.name);
  for (const Layer& l : doc.layers) out["layer"].push_back(l.name);
  for (const ParagraphStyle& s : doc.styles->paragraph) out["paragraph style"].push_back(s.name);
  for (const CharacterStyle& s : doc.styles->character) out["character style"].push_back(s.name);
  for (const CellStyle& s : doc.styles->cell) out["cell style"].push_back(s.name);
  for (const TableStyle& s : doc.styles->table) out["table style"].push_back(s.name);
  for (const ObjectStyle& s : doc.styles->object) out["object style"].push_back(s.name);
  for (const StrokeStyleDef& s : doc.strokeStyles) out["stroke style"].push_back(s.name);
  for (const auto& [id, story] : doc.stories)
    for (const Shared<IndexRef>& ref : story->indexRefs)
      for (const std::string& topic : ref->topics) out["index topic"].push_back(topic);
  return out;
}

// A record of every named kind the package writes, named `name` (the
// swatch of colour `color`); `i` keeps the layer's id its own.
void add_record_of_every_kind(Document& doc, Styles& styles, const std::string& name, std::size_t i,
                              Color color) {
  doc.swatches.push_back(new_color_swatch(name, color));
  doc.conditions.push_back(Condition{name, {1, 2, 3}, true});
  doc.textVariables.push_back(TextVariable{name, VarCustom{"v" + std::to_string(i)}, "", ""});
  doc.colorGroups.push_back(ColorGroup{name, {name}});
  doc.settings.lists.push_back(NumberedList{name, true});
  doc.xrefFormats.push_back(XrefFormat{name, "<pageNum />"});
  Layer layer = doc.layers.front();
  layer.id = doc.nextId + 50 + i;
  layer.name = name;
  doc.layers.push_back(layer);
  const auto add_style = [&](auto& list) {
    list.emplace_back();
    list.back().name = name;
  };
  add_style(styles.paragraph);
  add_style(styles.character);
  add_style(styles.cell);
  add_style(styles.table);
  add_style(styles.object);
  doc.strokeStyles.push_back(StrokeStyleDef{name, StrokeDotted{}});
}

// Names that XML mends alike ("Sw\u0001" and "Sw\uFFFD"), that hold white
// space where lists of references split, and a colon of the user's: for
// every named kind two records, each with its own name, and each rectangle
// filled with its own swatch after the reopen. Nothing is renamed, and
// every Self of the package stands once.
TEST(IdmlExport, NamesAMendWouldMakeAlikeStayTwoRecordsOfEveryKind) {
  const std::vector<std::string> names{"Sw\x01", "Sw\uFFFD", " Two  sp:aces\t", "Tab\there "};
  test::StoryKindSample sample = test::story_kind_sample(StoryKind::Index);
  Document doc = sample.doc;
  Styles styles = *doc.styles;
  for (std::size_t i = 0; i < names.size(); ++i)
    add_record_of_every_kind(doc, styles, names[i], i, Rgb{static_cast<float>(i) / 4, 1, 0});
  doc.styles = share(std::move(styles));
  // The index marker's topic and three more beside it.
  Story& story = make_mut(doc.stories.at(sample.story));
  for (std::size_t i = 1; i < names.size(); ++i)
    story_insert_formatted_text(story, 1, marker_text(story_kind_mark(StoryKind::Index)),
                                char_format_default());
  story_sync_marks(story);
  ASSERT_EQ(story.indexRefs.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    IndexRef ref = *story.indexRefs[i];
    ref.topics = {names[i]};
    story.indexRefs[i] = share(std::move(ref));
  }
  doc.nextId += 100;
  std::vector<Id> rectangles;
  for (std::size_t i = 0; i < 2; ++i) {
    Item r =
        new_item(doc.nextId + 1, doc.layers.front().id, Shape::Rectangle,
                 rect_path({10.0 + 60 * static_cast<double>(i), 10, 60.0 + 60 * static_cast<double>(i), 60}));
    r.fill.swatch = names[i];
    doc.nextId += 1;
    auto id = insert_item(doc, SpreadList::Doc, 0, std::move(r));
    ASSERT_TRUE(id);
    rectangles.push_back(*id);
  }
  std::vector<std::string> warnings;
  auto bytes = export_idml(share(doc), false, &warnings);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto back = import_idml(*bytes, nullptr);
  ASSERT_TRUE(back) << back.error().text();
  const auto before = named_records(doc), after = named_records(*back);
  for (const auto& [kind, list] : before) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(after.contains(kind));
    for (const std::string& name : names)
      EXPECT_EQ(std::count(after.at(kind).begin(), after.at(kind).end(), name),
                std::count(list.begin(), list.end(), name))
          << json::to_compact(json::Value(name));
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const Item* item = nullptr;
    for (const auto& s : back->spreads)
      for (const Shared<Item>& it : s->items)
        if (it->fill.swatch == names[i]) item = it.get();
    ASSERT_NE(item, nullptr) << i;
    const auto swatch = std::find_if(back->swatches.begin(), back->swatches.end(),
                                     [&](const Swatch& s) { return s.name == names[i]; });
    ASSERT_NE(swatch, back->swatches.end());
    EXPECT_EQ(std::get<SwatchColor>(swatch->value).color, (Color{Rgb{static_cast<float>(i) / 4, 1, 0}}));
  }
  // Each Self once; the XML layer mends the Names other readers show.
  auto zip = zip::Reader::open(*bytes);
  ASSERT_TRUE(zip);
  std::map<std::string, int> selfs;
  for (const std::string& part : zip->names()) {
    if (!part.ends_with(".xml")) continue;
    auto root = parse_xml_dom(*zip->read(part));
    ASSERT_TRUE(root) << part;
    std::vector<const XmlElement*> stack{&*root};
    while (!stack.empty()) {
      const XmlElement* e = stack.back();
      stack.pop_back();
      if (auto self = find_xml_attribute(*e, "Self")) ++selfs[std::string(*self)];
      for (const XmlNode& n : e->children)
        if (const XmlElement* c = n.element()) stack.push_back(c);
    }
  }
  for (const auto& [self, n] : selfs) EXPECT_EQ(n, 1) << self;
}

// The writer's check: a package that would give two elements one id is
// not written.
TEST(IdmlExport, APackageWithAnIdTwiceIsNotWritten) {
  IdmlExportContext context = new_idml_export_context(share(export_test_document()), false);
  XmlElement root("r");
  for (int i = 0; i < 2; ++i) {
    XmlElement e("Color");
    xml_set_attr(e, "Self", i == 0 ? "Color/a\x01" : "Color/a\uFFFD");
    root.children.emplace_back(std::move(e));
  }
  note_written_selfs(context, root);
  EXPECT_FALSE(context.repeatedSelf.empty());
}

// Every attribute that holds a list of the package's own ids is one the
// writer escapes white space in (kIdmlReferenceListAttributes).
TEST(IdmlExport, EveryListOfReferencesIsOneTheWriterEscapes) {
  test::StoryKindSample sample = test::story_kind_sample(StoryKind::Condition);
  Document doc = sample.doc;
  doc.conditions.push_back(Condition{"Two  spaces", {1, 2, 3}, true});
  doc.conditions.push_back(Condition{"Plain", {1, 2, 3}, true});
  Story& story = make_mut(doc.stories.at(sample.story));
  CharFormat f = story.chars.front().format;
  f.over.conditions = std::vector<std::string>{"Two  spaces", "Plain"};
  story.chars.mut().front().format = f;
  Page& page = make_mut(doc.spreads.front()).pages.front();
  page.overridden = {1, 2};
  auto bytes = export_idml(share(doc), false);
  ASSERT_TRUE(bytes);
  auto zip = zip::Reader::open(*bytes);
  ASSERT_TRUE(zip);
  std::vector<XmlElement> parts;
  std::set<std::string> selfs;
  for (const std::string& part : zip->names())
    if (part.ends_with(".xml")) parts.push_back(*parse_xml_dom(*zip->read(part)));
  const auto walk = [&](auto&& f) {
    std::vector<const XmlElement*> stack;
    for (const XmlElement& p : parts) stack.push_back(&p);
    while (!stack.empty()) {
      const XmlElement* e = stack.back();
      stack.pop_back();
      f(*e);
      for (const XmlNode& n : e->children)
        if (const XmlElement* c = n.element()) stack.push_back(c);
    }
  };
  walk([&](const XmlElement& e) {
    if (auto self = find_xml_attribute(e, "Self")) selfs.insert(std::string(*self));
  });
  selfs.insert({"u1", "u2"});  // the overridden items this document does not hold
  std::set<std::string> lists;
  walk([&](const XmlElement& e) {
    for (const auto& [name, value] : e.attributes) {
      if (name == "Self") continue;
      const auto tokens = idml_tokens(value);
      if (tokens.size() >= 2 && std::all_of(tokens.begin(), tokens.end(), [&](std::string_view t) {
            return selfs.contains(std::string(t));
          }))
        lists.insert(name);
    }
  });
  for (const std::string& name : lists)
    EXPECT_NE(std::find(kIdmlReferenceListAttributes.begin(), kIdmlReferenceListAttributes.end(), name),
              kIdmlReferenceListAttributes.end())
        << name;
  EXPECT_TRUE(lists.contains("AppliedConditions"));
}

// Conditions whose names hold white space, each on a word beside a hidden
// "Print" and a "Plain": every word carries its own conditions after the
// reopen, and so in a package whose ids and lists hold the white space as
// it is (as another writer may leave it).
TEST(IdmlExport, ConditionsWhoseNamesHoldWhiteSpaceStayOnTheirWords) {
  Document doc = export_test_document();
  for (const char* name : {"Print only", "Two  spaces", "Tab\there", "Print", "Plain"})
    doc.conditions.push_back(Condition{name, {1, 2, 3}, std::string_view(name) != "Print"});
  const std::vector<std::vector<std::string>> on{
      {"Print only", "Plain"}, {"Two  spaces", "Print"}, {"Tab\there"}, {"Plain", "Print"}, {}};
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 300, 300}, doc.layers.front().id,
                             "w0 w1 w2 w3 end.", {});
  ASSERT_TRUE(made);
  Story& story = make_mut(doc.stories.at(made->second));
  std::vector<CharRun> runs;
  for (std::size_t i = 0; i < on.size(); ++i) {
    CharFormat f = char_format_default();
    if (!on[i].empty()) f.over.conditions = on[i];
    runs.push_back(CharRun{i + 1 < on.size() ? 3u : 4u, f});
  }
  story.chars = runs;
  std::vector<std::string> warnings;
  auto bytes = export_idml(share(doc), false, &warnings);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(warnings, std::vector<std::string>{});
  // The same package with every escaped space and tab as it is.
  std::string spaced;
  {
    auto zip = zip::Reader::open(*bytes);
    ASSERT_TRUE(zip);
    zip::Writer out;
    for (const std::string& name : zip->names()) {
      std::string part = *zip->read(name);
      for (const auto& [from, to] : {std::pair<std::string, std::string>{"%20", " "}, {"%09", "&#x9;"}})
        for (std::size_t at; (at = part.find(from)) != std::string::npos;) part.replace(at, from.size(), to);
      ASSERT_TRUE(out.add(name, part, name == "mimetype" ? zip::Method::Store : zip::Method::Deflate, 6));
    }
    auto finished = out.finish();
    ASSERT_TRUE(finished);
    spaced = *finished;
  }
  for (const std::string* package : {&*bytes, &spaced}) {
    std::vector<std::string> read_warnings;
    auto back = import_idml(*package, nullptr, &read_warnings);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(read_warnings, std::vector<std::string>{});
    ASSERT_EQ(back->conditions.size(), doc.conditions.size());
    for (std::size_t i = 0; i < doc.conditions.size(); ++i) EXPECT_EQ(back->conditions[i], doc.conditions[i]);
    const Story* s = nullptr;
    for (const auto& [id, st] : back->stories)
      if (st->text.starts_with("w0")) s = st.get();
    ASSERT_NE(s, nullptr);
    std::size_t at = 0;
    for (const CharRun& r : s->chars) {
      const std::size_t word = std::min<std::size_t>(at / 3, on.size() - 1);
      const std::vector<std::string> got = r.format.over.conditions.value_or(std::vector<std::string>{});
      EXPECT_EQ(got, on[word]) << "word " << word << (package == &spaced ? " (spaced)" : "");
      at += r.len;
    }
  }
}

// A rectangle's alternative text and export options, the glyph fallback
// setting and a paper of CMYK 0/0/0/0 come back as they were; an outside
// package still opens with glyph fallback off and its CMYK 0/0/0/0 paper
// white.
TEST(IdmlExport, ExportOptionsGlyphFallbackAndPaperComeBack) {
  Document doc = export_test_document();
  doc.settings.glyphFallback = true;
  for (Swatch& s : doc.swatches)
    if (s.name == "[Paper]") s.value = SwatchPaper{Cmyk{0, 0, 0, 0}};
  const std::vector<std::pair<std::string, ExportOptions>> cases{
      {"Logo bleu", ExportOptions{true, false, "", false}},
      {"", ExportOptions{false, true, "center", true}},
      {"\u00abautre\u00bb", ExportOptions{false, false, "justify", false}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Item r =
        new_item(doc.nextId + 1 + i, doc.layers.front().id, Shape::Rectangle,
                 rect_path({10, 10.0 + 60 * static_cast<double>(i), 60, 60.0 + 60 * static_cast<double>(i)}));
    r.altText = cases[i].first;
    r.exportOptions = cases[i].second;
    ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(r)));
  }
  doc.nextId += 10;
  std::vector<std::string> warnings;
  auto bytes = export_idml(share(doc), false, &warnings);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(warnings, std::vector<std::string>{});
  auto back = import_idml(*bytes, nullptr);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_TRUE(back->settings.glyphFallback);
  for (const Swatch& s : back->swatches)
    if (s.name == "[Paper]") {
      EXPECT_EQ(std::get<SwatchPaper>(s.value).color, (Color{Cmyk{0, 0, 0, 0}}));
    }
  const auto& items = back->spreads.front()->items;
  ASSERT_EQ(items.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(items[i]->altText, cases[i].first) << i;
    EXPECT_EQ(items[i]->exportOptions, cases[i].second) << i;
  }
  // Without the labels only this program writes, the package is any other:
  // glyph fallback off and a CMYK 0/0/0/0 paper white, as before.
  auto zip = zip::Reader::open(*bytes);
  ASSERT_TRUE(zip);
  zip::Writer out;
  for (const std::string& name : zip->names()) {
    std::string part = *zip->read(name);
    for (const std::string_view key : {kIdmlSettingKeyPrefix, kIdmlPaperAsWrittenKey})
      for (std::size_t at; (at = part.find(key)) != std::string::npos;) part.replace(at, key.size(), "other");
    ASSERT_TRUE(out.add(name, part, name == "mimetype" ? zip::Method::Store : zip::Method::Deflate, 6));
  }
  auto outside = import_idml(*out.finish(), nullptr);
  ASSERT_TRUE(outside);
  EXPECT_FALSE(outside->settings.glyphFallback);
  for (const Swatch& s : outside->swatches)
    if (s.name == "[Paper]") {
      EXPECT_EQ(std::get<SwatchPaper>(s.value).color, (Color{Rgb{1, 1, 1}}));
    }
}

// A package whose names hold a byte that is not UTF-8 beside their twins
// (as our own would read "XA" where the first holds "X\xFF"): each record
// stays its own, the later of a pair named "X\uFFFD 2", and the open says
// what it mended and renamed.
TEST(IdmlImport, NamesNotUtf8BesideTheirTwinsStayTwoRecords) {
  Document doc = export_test_document();
  Styles styles = *doc.styles;
  for (const char* name : {"XA", "X\uFFFD"}) {
    ParagraphStyle p;
    p.name = name;
    styles.paragraph.push_back(p);
    doc.swatches.push_back(new_color_swatch(name, Rgb{0, 1, 0}));
    doc.conditions.push_back(Condition{name, {1, 2, 3}, true});
    Layer layer = doc.layers.front();
    layer.id = doc.nextId + 50 + doc.layers.size();
    layer.name = name;
    doc.layers.push_back(layer);
  }
  doc.styles = share(std::move(styles));
  doc.nextId += 100;
  auto bytes = export_idml(share(doc), false);
  ASSERT_TRUE(bytes);
  auto zip = zip::Reader::open(*bytes);
  ASSERT_TRUE(zip);
  zip::Writer out;
  for (const std::string& name : zip->names()) {
    std::string part = *zip->read(name);
    for (std::size_t at; (at = part.find("XA")) != std::string::npos;) part.replace(at, 2, "X\xFF");
    ASSERT_TRUE(out.add(name, part, name == "mimetype" ? zip::Method::Store : zip::Method::Deflate, 6));
  }
  std::vector<std::string> warnings;
  auto back = import_idml(*out.finish(), nullptr, &warnings);
  ASSERT_TRUE(back) << back.error().text();
  const auto count = [](const auto& list, std::string_view name) {
    return std::count_if(list.begin(), list.end(), [&](const auto& r) { return r.name == name; });
  };
  for (const std::string_view name : {"X\uFFFD", "X\uFFFD 2"}) {
    EXPECT_EQ(count(back->styles->paragraph, name), 1) << name;
    EXPECT_EQ(count(back->swatches, name), 1) << name;
    EXPECT_EQ(count(back->conditions, name), 1) << name;
    EXPECT_EQ(count(back->layers, name), 1) << name;
  }
  EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                      "IDML import named the paragraph style \"X\uFFFD\" \"X\uFFFD 2\": its name, not UTF-8 "
                      "in the package, is another's once mended"),
            warnings.end())
      << json::to_compact(json::to_value(warnings));
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w.ends_with("invalid UTF-8 sequence(s) were replaced by U+FFFD");
  }));
}

// Names holding a space, two spaces, a tab, a leading or a trailing space
// in every kind the text and the items refer to by name: reopened, every
// paragraph, run and item refers to its own record.
TEST(IdmlExport, ReferencesToNamesHoldingWhiteSpaceComeBack) {
  const std::vector<std::string> names{"One space", "Two  spaces", "Tab\there", " Lead", "Trail "};
  Document doc = export_test_document();
  Styles styles = *doc.styles;
  for (std::size_t i = 0; i < names.size(); ++i)
    add_record_of_every_kind(doc, styles, names[i], i, Rgb{static_cast<float>(i) / 5, 1, 0});
  doc.styles = share(std::move(styles));
  doc.nextId += 100;
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) text += cat("p", i, i + 1 < names.size() ? "\n" : "");
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 300, 300}, doc.layers.front().id, text, {});
  ASSERT_TRUE(made);
  Story& story = make_mut(doc.stories.at(made->second));
  std::vector<ParaFormat> paras;
  std::vector<CharRun> runs;
  for (std::size_t i = 0; i < names.size(); ++i) {
    ParaFormat p;
    p.style = names[i];
    p.para.listName = names[i];
    paras.push_back(p);
    CharFormat f = char_format_default();
    f.style = names[i];
    f.over.fill = names[i];
    f.over.conditions = std::vector<std::string>{names[i]};
    runs.push_back(CharRun{i + 1 < names.size() ? 3u : 2u, f});
  }
  story.paras = paras;
  story.chars = runs;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Item r = new_item(
        doc.nextId + 1, doc.layers.front().id, Shape::Rectangle,
        rect_path({320, 10.0 + 40 * static_cast<double>(i), 360, 40.0 + 40 * static_cast<double>(i)}));
    r.name = names[i];
    r.fill.swatch = names[i];
    r.stroke.swatch = "[Black]";
    r.stroke.weight = 1;
    r.stroke.type = StrokeStyle{names[i]};
    r.objectStyle = names[i];
    doc.nextId += 1;
    ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(r)));
  }
  std::vector<std::string> warnings;
  auto bytes = export_idml(share(doc), false, &warnings);
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(warnings, std::vector<std::string>{});
  std::vector<std::string> read_warnings;
  auto back = import_idml(*bytes, nullptr, &read_warnings);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(read_warnings, std::vector<std::string>{});
  const Story* s = nullptr;
  for (const auto& [id, st] : back->stories)
    if (st->text.starts_with("p0")) s = st.get();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->paras.size(), names.size());
  std::size_t at = 0;
  for (const CharRun& r : s->chars) {
    const std::size_t i = std::min(at / 3, names.size() - 1);
    SCOPED_TRACE(json::to_compact(json::Value(names[i])));
    EXPECT_EQ(s->paras[i].style, names[i]);
    EXPECT_EQ(s->paras[i].para.listName, names[i]);
    EXPECT_EQ(r.format.style, names[i]);
    EXPECT_EQ(r.format.over.fill, names[i]);
    EXPECT_EQ(r.format.over.conditions, std::vector<std::string>{names[i]});
    at += r.len;
  }
  std::size_t items = 0;
  for (const Shared<Item>& item : back->spreads.front()->items) {
    const auto i = std::find(names.begin(), names.end(), item->name);
    if (i == names.end()) continue;
    ++items;
    SCOPED_TRACE(json::to_compact(json::Value(*i)));
    EXPECT_EQ(item->fill.swatch, *i);
    EXPECT_EQ(item->stroke.type, StrokeType{StrokeStyle{*i}});
    EXPECT_EQ(item->objectStyle, *i);
  }
  EXPECT_EQ(items, names.size());
}

// An item with every field of its record mapping set away from its default
// (the walk fails for a field added later that the item leaves at its
// default): reopened, each field is as it was, or the export names it.
TEST(IdmlExport, EveryFieldOfAnItemComesBackOrIsNamed) {
  Document doc = export_test_document();
  Styles styles = *doc.styles;
  ObjectStyle object;
  object.name = "Frame: one";
  styles.object.push_back(object);
  doc.styles = share(std::move(styles));
  doc.swatches.push_back(new_color_swatch(" Fill  me\t", Rgb{0, 0.5f, 1}));
  Item r = new_item(issue_id(doc), doc.layers.front().id, Shape::Oval, rect_path({10, 10, 60, 80}));
  r.name = "Logo";
  r.xf.e = 20;
  r.fill.swatch = " Fill  me\t";
  r.fill.tint = 0.5f;
  r.stroke.swatch = "[Black]";
  r.stroke.weight = 2;
  r.corners.corners[0] = Corner{CornerShape::Rounded, 4};
  r.opacity = 0.5f;
  r.blend = BlendMode::Multiply;
  r.effects.dropShadow.on = true;
  r.wrap.mode = WrapMode::BoundingBox;
  r.locked = true;
  r.hidden = true;
  r.nonprinting = true;
  r.objectStyle = "Frame: one";
  r.overrides = 7;
  r.label = "script";
  r.altText = "Logo bleu";
  r.liquid = ObjectLiquid{true, false, true, false, false, false};
  r.exportOptions.artifact = true;
  r.formField = FormField{};
  r.liveCaption = LiveCaption{r.id, "{name}"};
  r.pdfHiddenLayers = {"Hidden"};
  r.media = MediaOptions{};
  r.button.emplace();
  r.states = {"One", "Two"};
  r.activeState = 1;
  r.xmlTag = "figure";
  r.isolate = true;
  r.knockout = true;
  // The frame's content is the one field a rectangle leaves at its
  // default: a text frame beside it sets it.
  const json::RecordDesc& desc = json::record_desc<Item>();
  for (const json::FieldDesc& f : desc.fields)
    if (f.key != "content") {
      EXPECT_FALSE(f.ops->is_default(&r)) << "the item leaves " << f.key << " at its default";
    }
  const Item original = r;
  ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(r)));
  auto frame =
      new_text_frame(doc, SpreadList::Doc, 0, {100, 100, 200, 200}, doc.layers.front().id, "text", {});
  ASSERT_TRUE(frame);
  doc.nextId += 10;
  std::vector<std::string> warnings;
  auto bytes = export_idml(share(doc), false, &warnings);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto back = import_idml(*bytes, nullptr);
  ASSERT_TRUE(back) << back.error().text();
  const auto& items = back->spreads.front()->items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(json::record_desc<Item>().fields.empty());
  // What the export names in words of its own for a field.
  const std::map<std::string_view, std::string> named{{"label", "script label(s)"},
                                                      {"button", "button action(s)"},
                                                      {"liveCaption", "live caption link(s)"},
                                                      {"xmlTag", "XML tag(s)"}};
  const json::Value before = json::to_value(original), after = json::to_value(*items.front());
  for (const json::FieldDesc& f : desc.fields) {
    const json::Value* x = before.find(f.key);
    const json::Value* y = after.find(f.key);
    // The open numbers the records it makes itself.
    if (f.key == "id" || (x && y && test::near_values(*x, *y)) || (!x && !y)) continue;
    std::string want = cat("the ", f.key, " setting of 1 item(s)");
    if (auto it = named.find(f.key); it != named.end()) want = it->second;
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [&](const std::string& w) { return w.find(want) != std::string::npos; }))
        << f.key << ": " << (x ? json::to_compact(*x) : "absent") << " -> "
        << (y ? json::to_compact(*y) : "absent");
  }
}

// The document's settings, every field of their record mapping set away
// from its default (the walk fails for a field added later that the
// document leaves at its default): reopened, each is as it was, or the
// export names it.
TEST(IdmlExport, EverySettingComesBackOrIsNamed) {
  Document doc = export_test_document();
  DocSettings& s = doc.settings;
  test::set_settings_away_from_defaults(s);
  s.baselineGrid.start = 40;
  s.baselineGrid.color = {10, 20, 30};
  s.grid.horizontal = 50;
  s.grid.color = {40, 50, 60};
  s.lists = {NumberedList{"Steps  one\t", false}};
  s.primaryStory = 1;
  s.advancedType.superscriptSize = 60;
  const json::RecordDesc& desc = json::record_desc<DocSettings>();
  for (const json::FieldDesc& f : desc.fields)
    EXPECT_FALSE(f.ops->is_default(&s)) << "the document leaves " << f.key << " at its default";
  std::vector<std::string> warnings;
  auto bytes = export_idml(share(doc), false, &warnings);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto back = import_idml(*bytes, nullptr);
  ASSERT_TRUE(back) << back.error().text();
  const json::Value before = json::to_value(doc.settings), after = json::to_value(back->settings);
  for (const json::FieldDesc& f : desc.fields) {
    const json::Value* x = before.find(f.key);
    const json::Value* y = after.find(f.key);
    if ((x && y && test::near_values(*x, *y)) || (!x && !y)) continue;
    const std::string want = cat("the document's ", f.key, " setting");
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [&](const std::string& w) { return w.find(want) != std::string::npos; }))
        << f.key << ": " << (x ? json::to_compact(*x) : "absent") << " -> "
        << (y ? json::to_compact(*y) : "absent");
  }
}

}  // namespace
}  // namespace pm
