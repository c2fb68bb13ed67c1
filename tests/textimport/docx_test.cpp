// Word documents: paragraphs, runs, breaks, tables, footnotes, styles and
// the direct formatting that comes across.

#include <gtest/gtest.h>

#include "doc/edit/validate.h"
#include "doc/story_marks.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_ops.h"
#include "support/corpus.h"
#include "textimport/docx/docx_import.h"
#include "textimport/docx/docx_styles.h"
#include "textimport/docx/ooxml.h"
#include "textimport_fixtures.h"

namespace pm {
namespace {

using test::docx_of;
using test::para;

ImportedText docx(std::string_view body, std::string_view styles = {}, std::string_view notes = {}) {
  auto r = import_docx(docx_of(body, styles, notes));
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return r ? std::move(*r) : ImportedText{};
}

std::string docx_error(const std::string& bytes) {
  auto r = import_docx(bytes);
  return r ? std::string("no error") : r.error().text();
}

TEST(Ooxml, TreeByLocalNameWithReferencesAsNodes) {
  auto root = parse_ooxml_tree(
      "<?xml version=\"1.0\"?>\n<a:root xmlns:a=\"u\" a:id=\"7\" v=\"x&amp;&#65;\" bad=\"&nbsp;\">"
      "one &amp; two &#x41;&#66;<a:x:y/><![CDATA[gone]]>&unknown;</a:root>  ");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "root");
  EXPECT_EQ(ooxml_attr(*root, "id"), "7");
  EXPECT_EQ(ooxml_attr(*root, "a"), "u");  // a namespace declaration, by its prefix
  EXPECT_EQ(ooxml_attr(*root, "v"), "x&A");
  EXPECT_EQ(ooxml_attr(*root, "bad"), "");
  EXPECT_EQ(ooxml_text(*root), "one & two AB");
  EXPECT_NE(ooxml_child(*root, "y"), nullptr);  // after the last colon
  EXPECT_EQ(root->children.size(), 7u);

  EXPECT_EQ(parse_ooxml_tree("  ")->name, "");
  EXPECT_FALSE(parse_ooxml_tree("<a><b></a>"));
  // A part cut off inside open elements is refused, not half read.
  auto cut = parse_ooxml_tree("<a><b>text");
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().kind, TextImportError::Kind::Unreadable);
}

TEST(Ooxml, PartCapAndDamage) {
  const std::string exact(kOoxmlPartCap, 'a');
  const std::string pkg = test::zip_of({{"big", exact}, {"over", exact + "a"}});
  auto archive = open_ooxml_archive(pkg);
  ASSERT_TRUE(archive);
  auto big = read_ooxml_part(*archive, "big");
  ASSERT_TRUE(big);
  EXPECT_EQ((*big)->size(), kOoxmlPartCap);
  auto over = read_ooxml_part(*archive, "over");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "over is larger than 64 MiB uncompressed");
  EXPECT_FALSE(read_ooxml_part(*archive, "missing")->has_value());
  EXPECT_FALSE(read_ooxml_part(*archive, "/big")->has_value());
  EXPECT_FALSE(open_ooxml_archive("not a zip"));
}

TEST(Docx, ParagraphsBreaksAndTables) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {para("A") + para("B"), "A\nB"},
      {para("A") + "<w:p/>" + para("B"), "A\n\nB"},
      {"<w:sdt><w:sdtContent>" + para("A") + "</w:sdtContent></w:sdt>" + para("B"), "A\nB"},
      {"<w:p><w:r><w:t>a</w:t><w:tab/><w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:br/>"
       "<w:softHyphen/><w:noBreakHyphen/><w:delText>gone</w:delText><w:instrText>PAGE</w:instrText></w:r></"
       "w:p>",
       "a\t" + marker_text(kMarkPageBreak) + marker_text(kMarkColumnBreak) + "\u2028\u00AD\u2011"},
      {"<w:p><w:ins><w:r><w:t>i</w:t></w:r></w:ins><w:del><w:r><w:delText>d</w:delText></w:r></w:del>"
       "<w:hyperlink><w:r><w:t>h</w:t></w:r></w:hyperlink><w:fldSimple><w:r><w:t>f</w:t></w:r></"
       "w:fldSimple></w:p>",
       "ihf"},
      // Ruby keeps its base text; an inline content control its content.
      {"<w:p><w:r><w:ruby><w:rt><w:r><w:t>かん</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>漢字</w:t></w:r></"
       "w:rubyBase>"
       "</w:ruby></w:r><w:sdt><w:sdtContent><w:r><w:t>!</w:t></w:r></w:sdtContent></w:sdt></w:p>",
       "漢字!"},
  };
  for (const auto& [body, text] : cases) EXPECT_EQ(docx(body).story.text, text) << body;

  const std::string row2 = "<w:tr><w:tc>" + para("a") + "</w:tc><w:tc>" + para("b") + "</w:tc></w:tr>";
  const std::string row3 =
      "<w:tr><w:tc>" + para("x") + para("y") +
      "</w:tc><w:tc><w:p><w:r><w:t>c</w:t>"
      "<w:br w:type=\"page\"/><w:instrText>F</w:instrText></w:r></w:p></w:tc><w:tc/></w:tr>";
  const ImportedText t = docx(para("A") + "<w:tbl>" + row2 + row3 + "</w:tbl><w:tbl/>" + para("B") +
                              "<w:tbl><w:tr><w:tc/></w:tr></w:tbl>");
  EXPECT_EQ(t.story.text, "A\n" + marker_text(kMarkTable) + "\n\nB\n" + marker_text(kMarkTable) + "\n");
  ASSERT_EQ(t.story.tables.size(), 2u);
  const Table& table = *t.story.tables.at(1);
  ASSERT_EQ(table.columns.size(), 3u);
  EXPECT_EQ(table.rows.size(), 2u);
  EXPECT_DOUBLE_EQ(table.columns[0].width, 100);
  EXPECT_EQ(table.cells[2].text.text, "");
  EXPECT_EQ(table.cells[3].text.text, "x\ny");
  EXPECT_EQ(table.cells[4].text.text, "cF");
  EXPECT_TRUE(t.story.tables.count(2));
}

// A cell: its properties (inside tcPr) and its text.
std::string tc(std::string_view props, std::string_view text) {
  return "<w:tc><w:tcPr>" + std::string(props) + "</w:tcPr>" + para(text) + "</w:tc>";
}

constexpr std::string_view kGrid3 = "<w:tblGrid><w:gridCol/><w:gridCol/><w:gridCol/></w:tblGrid>";
constexpr std::string_view kSpan2 = "<w:gridSpan w:val=\"2\"/>";
constexpr std::string_view kRestart = "<w:vMerge w:val=\"restart\"/>";
constexpr std::string_view kContinue = "<w:vMerge/>";

// Cells land in the columns their spans leave them, and the merges become
// the table's own.
TEST(Docx, MergedCellsKeepTheirSpans) {
  const std::string body =
      "<w:tbl>" + std::string(kGrid3) + "<w:tr>" + tc(kSpan2, "AB") + tc("", "C1") + "</w:tr><w:tr>" +
      tc(kRestart, "A2") + tc("", "B2") + tc("", "C2") + "</w:tr><w:tr>" + tc(kContinue, "") + tc("", "B3") +
      tc(kContinue, "C3") + "</w:tr><w:tr><w:trPr><w:gridBefore w:val=\"1\"/></w:trPr>" +
      tc("<w:hMerge w:val=\"restart\"/>", "x") + tc("<w:hMerge/>", "y") + "</w:tr></w:tbl>";
  const ImportedText t = docx(body);
  ASSERT_EQ(t.story.tables.size(), 1u);
  const Table& table = *t.story.tables.at(1);
  ASSERT_EQ(table.columns.size(), 3u);
  ASSERT_EQ(table.rows.size(), 4u);
  EXPECT_TRUE(validate_table(table));
  std::vector<std::string> texts;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  for (const Cell& cell : table.cells) {
    texts.push_back(cell.text.text);
    spans.emplace_back(cell.rowSpan, cell.colSpan);
  }
  // C3 continues no merge (C2 above starts none): it stays its own cell.
  EXPECT_EQ(texts,
            (std::vector<std::string>{"AB", "", "C1", "A2", "B2", "C2", "", "B3", "C3", "", "x\ny", ""}));
  using S = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(
      spans,
      (std::vector<S>{
          {1, 2}, {1, 1}, {1, 1}, {2, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 2}, {1, 1}}));
  EXPECT_TRUE(t.notices.empty()) << ::testing::PrintToString(t.notices);

  // A continuation under a wider cell cannot join it, nor can a span pass
  // the widest grid: both stay separate cells, and the place says so. The
  // text of a joined continuation is kept in the merged cell.
  const std::string odd = "<w:tbl><w:tr>" + tc(std::string(kSpan2) + std::string(kRestart), "wide") +
                          tc(kRestart, "r") + "</w:tr><w:tr>" + tc(kContinue, "under") + tc("", "b") +
                          tc(kContinue, "more") + "</w:tr><w:tr>" +
                          tc("<w:gridSpan w:val=\"99999999999\"/>", "huge") + "</w:tr></w:tbl>";
  const ImportedText u = docx(odd);
  const Table& cut = *u.story.tables.at(1);
  EXPECT_TRUE(validate_table(cut));
  ASSERT_EQ(cut.columns.size(), 63u);
  EXPECT_EQ(cut.cells[0].colSpan, 2u);
  EXPECT_EQ(cut.cells[0].rowSpan, 1u);
  EXPECT_EQ(cut.cells[63].text.text, "under");
  EXPECT_EQ(cut.cells[2].rowSpan, 2u);
  EXPECT_EQ(cut.cells[2].text.text, "r\nmore");
  EXPECT_EQ(cut.cells[126].colSpan, 63u);
  EXPECT_EQ(u.notices, std::vector<std::string>{
                           "2 merged cell(s) in the Word file's tables were imported as separate cells."});
}

// One wide row over many empty ones would make millions of cells: the
// import refuses it with the paragraph cap, before making them.
TEST(Docx, ATableOfTooManyCellsIsRefused) {
  std::string rows;
  for (int i = 0; i < 4000; ++i) rows += "<w:tr/>";
  const std::string body =
      "<w:tbl><w:tr>" + tc("<w:gridSpan w:val=\"63\"/>", "wide") + "</w:tr>" + rows + "</w:tbl>";
  EXPECT_EQ(
      docx_error(docx_of(body, {}, {})),
      "can't read the file: a table of the file makes 252063 paragraphs; one import takes at most 200000");
}

// The model keeps no notes in table cells: the ones there are named.
TEST(Docx, FootnotesInTableCellsAreNamed) {
  std::string notes;
  for (int i = 1; i <= 10; ++i)
    notes +=
        "<w:footnote w:id=\"" + std::to_string(i) + "\">" + para("n" + std::to_string(i)) + "</w:footnote>";
  auto noted = [](int id) {
    return "<w:p><w:r><w:t>c</w:t></w:r><w:r><w:footnoteReference w:id=\"" + std::to_string(id) +
           "\"/></w:r></w:p>";
  };
  std::string body = "<w:tbl>";
  for (int r = 0; r < 3; ++r) {
    body += "<w:tr>";
    for (int c = 0; c < 3; ++c) body += "<w:tc>" + noted(r * 3 + c + 1) + "</w:tc>";
    body += "</w:tr>";
  }
  // A reference to a footnote the file lacks made nothing either way.
  body += "<w:tr><w:tc>" + noted(77) + "</w:tc></w:tr></w:tbl>" + noted(10);
  const ImportedText t = docx(body, {}, notes);
  EXPECT_EQ(t.story.notes.size(), 1u);
  EXPECT_EQ(t.notices,
            std::vector<std::string>{"9 footnote(s) in table cells of the Word file were not imported."});
}

// A cell's content controls and nested tables keep their text; a nested
// table's rows become tab-separated lines of the cell, which the import
// names, and its footnotes are counted with the other cells' ones.
TEST(Docx, CellsKeepContentControlsAndNestedTables) {
  const std::string notes = "<w:footnote w:id=\"1\">" + para("n1") + "</w:footnote>";
  const std::string noted = "<w:p><w:r><w:t>q</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>";
  const std::string sdt = "<w:sdt><w:sdtPr/><w:sdtContent>" + para("in control") + "</w:sdtContent></w:sdt>";
  const std::string nested = "<w:tbl><w:tr><w:tc>" + para("a") + para("b") + "</w:tc><w:tc>" + noted +
                             "</w:tc></w:tr><w:tr><w:tc>" + para("c") + "</w:tc><w:tc/></w:tr></w:tbl>";
  // Row- and cell-level content controls wrap whole cells and rows.
  const std::string body =
      "<w:tbl><w:tr><w:tc>" + para("before") + sdt + "</w:tc><w:tc>" + para("x") + nested + para("after") +
      "</w:tc></w:tr><w:sdt><w:sdtContent><w:tr><w:sdt><w:sdtContent><w:tc>" + para("wrapped") +
      "</w:tc></w:sdtContent></w:sdt></w:tr></w:sdtContent></w:sdt></w:tbl>";
  const ImportedText t = docx(body, {}, notes);
  ASSERT_EQ(t.story.tables.size(), 1u);
  const Table& table = *t.story.tables.at(1);
  ASSERT_EQ(table.cells.size(), 4u);
  EXPECT_EQ(table.cells[0].text.text, "before\nin control");
  EXPECT_EQ(table.cells[1].text.text, "x\na b\tq\nc\t\nafter");
  EXPECT_EQ(table.cells[2].text.text, "wrapped");
  EXPECT_EQ(t.notices,
            (std::vector<std::string>{
                "1 footnote(s) in table cells of the Word file were not imported.",
                "1 table(s) nested in table cells of the Word file were imported as tab-separated lines of "
                "their cell."}));
}

// A hyperlink in a cell, of the table or of one nested in it, keeps its
// text and is counted with those of the body.
TEST(Docx, HyperlinksInCellsAreCounted) {
  const std::string link = "<w:p><w:hyperlink><w:r><w:t>l</w:t></w:r></w:hyperlink></w:p>";
  const std::string nested = "<w:tbl><w:tr><w:tc>" + link + "</w:tc></w:tr></w:tbl>";
  const ImportedText t =
      docx(link + "<w:tbl><w:tr><w:tc>" + link + "</w:tc><w:tc>" + nested + "</w:tc></w:tr></w:tbl>");
  ASSERT_EQ(t.story.tables.size(), 1u);
  EXPECT_EQ(t.story.tables.at(1)->cells[1].text.text, "l");
  EXPECT_EQ(t.notices,
            (std::vector<std::string>{
                "1 table(s) nested in table cells of the Word file were imported as tab-separated lines of "
                "their cell.",
                "3 hyperlink(s) in the Word file were imported as plain text, without their address."}));
}

TEST(Docx, PicturesGiveOneNotice) {
  const std::string pic = "<w:p><w:r><w:drawing/></w:r></w:p>";
  const std::string wrapped =
      "<w:p><w:r><mc:AlternateContent "
      "xmlns:mc=\"m\"><mc:Choice><w:drawing/></mc:Choice></mc:AlternateContent>"
      "</w:r></w:p>";
  EXPECT_EQ(docx(pic + pic).notices,
            std::vector<std::string>{
                "Images and drawings in the Word file were not imported (place them separately)."});
  EXPECT_EQ(docx(wrapped).notices.size(), 1u);
  EXPECT_TRUE(docx(para("x")).notices.empty());
}

TEST(Docx, Footnotes) {
  const std::string notes = "<w:footnote w:id=\"-1\">" + para("sep") +
                            "</w:footnote><w:footnote w:id=\"0\">" + para("cont") +
                            "</w:footnote><w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t "
                            "xml:space=\"preserve\"> note"
                            "</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p></w:footnote>";
  auto ref = [](std::string_view id) {
    return "<w:r><w:footnoteReference w:id=\"" + std::string(id) + "\"/></w:r>";
  };
  const ImportedText t =
      docx("<w:p><w:r><w:t>x</w:t></w:r>" + ref("1") + ref("7") + ref("01") + ref("1") + "</w:p>", {}, notes);
  EXPECT_EQ(t.story.text, "x" + marker_text(kMarkFootnote) + marker_text(kMarkFootnote));
  ASSERT_EQ(t.story.notes.size(), 2u);
  EXPECT_EQ(t.story.notes[0]->text.text, " note");
}

constexpr std::string_view kStyles =
    "<w:style w:type=\"paragraph\" w:styleId=\"N\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"N\"/>"
    "<w:pPr><w:spacing w:before=\"240\" w:after=\"120\"/><w:jc w:val=\"center\"/></w:pPr>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Sub\"><w:name w:val=\"Subtitle\"/><w:basedOn "
    "w:val=\"H1\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Unused\"><w:name w:val=\"Unused\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"InNote\"><w:name w:val=\"InNote\"/></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"D\"><w:name w:val=\"Default Paragraph Font\"/></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Em\"><w:name w:val=\"Emphasis\"/><w:basedOn w:val=\"D\"/>"
    "<w:rPr><w:i/></w:rPr></w:style>"
    "<w:style w:type=\"table\" w:styleId=\"T\"><w:name w:val=\"Grid\"/></w:style>";

TEST(Docx, StylesUsedWithTheirParents) {
  const std::string body =
      "<w:p><w:pPr><w:pStyle w:val=\"Sub\"/><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>"
      "<w:r><w:rPr><w:rStyle w:val=\"Em\"/><w:u w:val=\"none\"/></w:rPr><w:t>a</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"N\"/></w:pPr><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"T\"/></w:pPr></w:p>";
  const std::string notes =
      "<w:footnote w:id=\"1\"><w:p><w:pPr><w:pStyle w:val=\"InNote\"/></w:pPr></w:p></w:footnote>";
  const ImportedText t = docx(body, kStyles, notes);
  ASSERT_EQ(t.paragraphStyles.size(), 2u);
  EXPECT_EQ(t.paragraphStyles[0].name, "heading 1");
  EXPECT_EQ(t.paragraphStyles[0].basedOn, "[Basic Paragraph]");
  EXPECT_EQ(t.paragraphStyles[0].para.spaceBefore, 12);
  EXPECT_EQ(t.paragraphStyles[0].para.spaceAfter, 6);
  EXPECT_EQ(t.paragraphStyles[0].para.align, Align::Center);
  EXPECT_EQ(t.paragraphStyles[0].chars.fontStyle, "Bold");
  EXPECT_EQ(t.paragraphStyles[0].chars.size, 16);
  EXPECT_EQ(t.paragraphStyles[1].name, "Subtitle");
  ASSERT_EQ(t.characterStyles.size(), 1u);
  EXPECT_EQ(t.characterStyles[0].basedOn, "Default Paragraph Font");
  EXPECT_EQ(t.characterStyles[0].chars.fontStyle, "Italic");

  ASSERT_EQ(t.story.paras.size(), 3u);
  EXPECT_EQ(t.story.paras[0].style, "Subtitle");
  EXPECT_EQ(t.story.paras[0].para.leftIndent, 36);
  EXPECT_EQ(t.story.paras[0].para.firstLineIndent, -18);
  EXPECT_EQ(t.story.paras[1].style, "[Basic Paragraph]");
  EXPECT_EQ(t.story.paras[2].style, "[Basic Paragraph]");
  EXPECT_EQ(t.story.chars[0].format.style, "Emphasis");
  EXPECT_EQ(t.story.chars[0].format.over.underline, false);
}

// A style's name is outside text as the file's text is: the reader gives it
// as the file does, and where it makes a style a character of the story's
// marks in it is replaced, the paragraph keeps naming its style, and the
// notice counts it.
TEST(Docx, AStyleNameHoldingAMarkIsMendedAndCounted) {
  const std::string styles =
      "<w:style w:type=\"paragraph\" w:styleId=\"H\"><w:name w:val=\"Qq\uE00AHead\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"S\"><w:name w:val=\"Sub\"/>"
      "<w:basedOn w:val=\"H\"/></w:style>";
  ImportedText t = docx("<w:p><w:pPr><w:pStyle w:val=\"S\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>", styles);
  ASSERT_EQ(t.paragraphStyles.size(), 2u);
  EXPECT_EQ(t.paragraphStyles[0].name, "Qq\uE00AHead");
  EXPECT_TRUE(t.notices.empty());
  const auto none = [](std::string_view) { return false; };
  mend_imported_names(t, none, none);
  EXPECT_EQ(t.paragraphStyles[0].name, "Qq\uFFFDHead");
  EXPECT_EQ(t.paragraphStyles[1].basedOn, "Qq\uFFFDHead");
  EXPECT_EQ(t.story.paras[0].style, "Sub");
  EXPECT_EQ(t.notices, std::vector<std::string>{reserved_marks_warning(1)});
}

TEST(Docx, RunAndParagraphProperties) {
  auto run = [](std::string_view rpr) {
    auto root = parse_ooxml_tree("<rPr>" + std::string(rpr) + "</rPr>");
    return docx_run_attrs(&*root);
  };
  EXPECT_EQ(run("<b/>").fontStyle, "Bold");
  EXPECT_EQ(run("<b val=\"0\"/><i/>").fontStyle, "Italic");
  EXPECT_EQ(run("<i val=\"false\"/>").fontStyle, "Regular");
  EXPECT_EQ(run("<b/><i/>").fontStyle, "Bold Italic");
  EXPECT_FALSE(run("").fontStyle);
  EXPECT_EQ(run("<sz val=\"21\"/>").size, 10.5);
  EXPECT_FALSE(run("<sz val=\"big\"/>").size);
  EXPECT_EQ(run("<u val=\"double\"/>").underline, true);
  EXPECT_EQ(run("<strike/>").strikethrough, true);
  EXPECT_FALSE(run("<caps val=\"0\"/>").capitalization);
  EXPECT_EQ(run("<caps/>").capitalization, Capitalization::AllCaps);
  EXPECT_EQ(run("<vertAlign val=\"baseline\"/>").position, Position::Normal);
  EXPECT_EQ(run("<vertAlign val=\"superscript\"/>").position, Position::Superscript);
  EXPECT_FALSE(run("<rFonts asciiTheme=\"minorHAnsi\"/>").fontFamily);
  EXPECT_EQ(run("<rFonts ascii=\"\" hAnsi=\"B\"/>").fontFamily, "");
  EXPECT_EQ(run("<rFonts hAnsi=\"B\"/>").fontFamily, "B");

  auto ppr = [](std::string_view inner) {
    auto root = parse_ooxml_tree("<pPr>" + std::string(inner) + "</pPr>");
    return docx_paragraph_attrs(&*root);
  };
  EXPECT_EQ(ppr("<ind firstLine=\"0\" hanging=\"360\"/>").firstLineIndent, 0);
  EXPECT_EQ(ppr("<ind start=\"360\"/>").leftIndent, 18);
  EXPECT_EQ(ppr("<jc val=\"both\"/>").align, Align::LeftJustified);
  EXPECT_EQ(ppr("<jc val=\"distribute\"/>").align, Align::LeftJustified);
  EXPECT_EQ(ppr("<jc val=\"start\"/>").align, Align::Left);
  EXPECT_EQ(ppr("<jc val=\"end\"/>").align, Align::Right);
}

TEST(Docx, Failures) {
  EXPECT_EQ(docx_error(test::zip_of({{"other.xml", "<a/>"}})),
            "can't read the file: no word/document.xml (not a Word document)");
  EXPECT_EQ(docx_error(test::zip_of({{"word/document.xml", "<w:document/>"}})),
            "can't read the file: no document body");
  const std::string broken_styles = docx_of(para("fine"), "<w:style>");
  EXPECT_EQ(docx_error(broken_styles).rfind("can't read the file: ", 0), 0u);
  EXPECT_NE(docx_error(broken_styles), "no error");
  EXPECT_EQ(docx_error("PK\x03\x04 not really").rfind("can't read the file: ", 0), 0u);
  // Past the paragraph cap (table cells count), before any story is made.
  std::string many;
  for (int i = 0; i < 199999; ++i) many += "<w:p/>";
  EXPECT_EQ(docx_error(docx_of(many + "<w:tbl><w:tr><w:tc><w:p/><w:p/></w:tc></w:tr></w:tbl>")),
            "can't read the file: the file makes 200001 paragraphs; one import takes at most 200000");
  EXPECT_EQ(docx_error(docx_of(many + "<w:p/>")), "no error");
}

// List numbers and bullets are not imported; the paragraphs that showed
// them are counted, numbering given directly or by a style.
TEST(Docx, ListParagraphsAreCounted) {
  auto listed = [](std::string_view num_id, std::string_view level, std::string_view text) {
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::string(level) + "\"/><w:numId w:val=\"" +
           std::string(num_id) + "\"/></w:numPr></w:pPr><w:r><w:t>" + std::string(text) +
           "</w:t></w:r></w:p>";
  };
  const std::string numbering =
      std::string("<w:numbering ") + std::string(test::kW) +
      "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"decimal\"/></w:lvl></w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"none\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num></w:numbering>";
  const std::string styles =
      std::string("<w:styles ") + std::string(test::kW) +
      "><w:style w:type=\"paragraph\" w:styleId=\"L\"><w:name w:val=\"List\"/><w:pPr><w:numPr><w:numId "
      "w:val=\"2\"/></w:numPr></w:pPr></w:style><w:style w:type=\"paragraph\" w:styleId=\"L2\"><w:name "
      "w:val=\"List 2\"/><w:basedOn w:val=\"L\"/></w:style></w:styles>";
  const std::string body =
      listed("1", "0", "dot") + listed("1", "0", "dot") + listed("1", "1", "one") + listed("2", "0", "two") +
      listed("2", "1", "unnumbered") + listed("0", "0", "out") + listed("9", "0", "undefined") +
      "<w:p><w:pPr><w:pStyle w:val=\"L2\"/></w:pPr><w:r><w:t>styled</w:t></w:r></w:p>" + para("plain");
  std::string doc =
      std::string("<w:document ") + std::string(test::kW) + "><w:body>" + body + "</w:body></w:document>";
  auto r = import_docx(test::zip_of(
      {{"word/document.xml", doc}, {"word/numbering.xml", numbering}, {"word/styles.xml", styles}}));
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->notices,
            (std::vector<std::string>{"List numbers of 3 paragraph(s) in the Word file were not imported.",
                                      "Bullets of 2 paragraph(s) in the Word file were not imported."}));
  EXPECT_TRUE(docx(listed("1", "0", "no numbering part")).notices.empty());
}

// Headers and footers (parts with text) and endnotes are not imported either.
TEST(Docx, HeadersFootersAndEndnotesAreNamed) {
  const std::string w = std::string(test::kW);
  const std::string doc = "<w:document " + w + "><w:body>" + para("body") +
                          "<w:p><w:r><w:endnoteReference w:id=\"2\"/></w:r></w:p></w:body></w:document>";
  auto r = import_docx(test::zip_of({{"word/document.xml", doc},
                                     {"word/header1.xml", "<w:hdr " + w + "><w:p/></w:hdr>"},
                                     {"word/footer2.xml", "<w:ftr " + w + ">" + para("page") + "</w:ftr>"}}));
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->notices, (std::vector<std::string>{"Headers and footers in the Word file were not imported.",
                                                  "1 endnote(s) in the Word file were not imported."}));
  auto empty_header = import_docx(test::zip_of(
      {{"word/document.xml", "<w:document " + w + "><w:body>" + para("x") + "</w:body></w:document>"},
       {"word/header1.xml", "<w:hdr " + w + "><w:p/></w:hdr>"}}));
  EXPECT_TRUE(empty_header->notices.empty());
}

TEST(Docx, CorpusListsAreNamed) {
  PM_REQUIRE_CORPUS(corpus);
  auto r = import_docx(test::read_file(corpus / "docx" / "testWORD_various.docx"));
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_NE(std::find(r->notices.begin(), r->notices.end(),
                      "Headers and footers in the Word file were not imported."),
            r->notices.end());
  bool named = false;
  for (const std::string& n : r->notices)
    named = named || n.starts_with("Bullets of ") || n.starts_with("List numbers of ");
  EXPECT_TRUE(named) << ::testing::PrintToString(r->notices);
  // Its hyperlink keeps its text but not its address: the notice says so.
  bool links = false;
  for (const std::string& n : r->notices)
    links = links ||
            n.ends_with("hyperlink(s) in the Word file were imported as plain text, without their address.");
  EXPECT_TRUE(links) << ::testing::PrintToString(r->notices);
}

// What the model does not carry is named by kind and count: an endnote in a
// table cell, tracked deletions (their text left out, in cells too), and
// direct formatting (text colour, highlighting, paragraph shading, borders,
// tab stops, line spacing). What shows nothing (the automatic colour,
// single spacing) is not named.
TEST(Docx, LeftOutFormattingDeletionsAndCellEndnotesAreNamed) {
  const auto run = [](std::string_view rpr, std::string_view text) {
    return "<w:r><w:rPr>" + std::string(rpr) + "</w:rPr><w:t>" + std::string(text) + "</w:t></w:r>";
  };
  const auto styled = [](std::string_view ppr) {
    return "<w:p><w:pPr>" + std::string(ppr) + "</w:pPr><w:r><w:t>p</w:t></w:r></w:p>";
  };
  const auto cell = [](std::string_view content) {
    return "<w:tbl><w:tr><w:tc><w:p>" + std::string(content) + "</w:p></w:tc></w:tr></w:tbl>";
  };
  const std::string del = "<w:del w:id=\"1\"><w:r><w:delText>gone</w:delText></w:r></w:del>";
  const struct {
    std::string body;
    std::string notice;  // empty: none
    std::string text;
  } cases[] = {
      {cell("<w:r><w:endnoteReference w:id=\"2\"/></w:r>"),
       "1 endnote(s) in the Word file were not imported.", "\xEE\x80\x89\n"},
      {"<w:p>" + del + "<w:r><w:t>kept</w:t></w:r></w:p>",
       "1 tracked deletion(s) in the Word file were left out.", "kept"},
      {cell(del + "<w:r><w:t>kept</w:t></w:r>"), "1 tracked deletion(s) in the Word file were left out.",
       "\xEE\x80\x89\n"},
      {"<w:p>" + run("<w:color w:val=\"FF0000\"/>", "a") + run("<w:color w:val=\"00FF00\"/>", "b") + "</w:p>",
       "The text colour of 2 run(s) in the Word file was not imported.", "ab"},
      {"<w:p>" + run("<w:highlight w:val=\"yellow\"/>", "a") + "</w:p>",
       "The highlighting of 1 run(s) in the Word file was not imported.", "a"},
      {styled("<w:shd w:val=\"clear\" w:fill=\"FFFF00\"/>"),
       "The shading of 1 paragraph(s) in the Word file was not imported.", "p"},
      {styled("<w:pBdr><w:top w:val=\"single\" w:sz=\"4\"/></w:pBdr>"),
       "The borders of 1 paragraph(s) in the Word file were not imported.", "p"},
      {styled("<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs>"),
       "The tab stops of 1 paragraph(s) in the Word file were not imported.", "p"},
      {styled("<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>"),
       "The line spacing of 1 paragraph(s) in the Word file was not imported.", "p"},
      {"<w:p>" + run("<w:color w:val=\"auto\"/>", "a") + run("<w:color w:val=\"000000\"/>", "b") + "</w:p>" +
           styled("<w:spacing w:line=\"240\"/>"),
       "", "ab\np"},
  };
  for (const auto& c : cases) {
    auto r = import_docx(test::docx_of(c.body));
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->notices, c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice})
        << c.body;
    EXPECT_EQ(r->story.text, c.text) << c.body;
    if (!r->story.tables.empty()) {
      const std::string want = c.body.find("kept") != std::string::npos ? "kept" : "";
      EXPECT_EQ(r->story.tables.begin()->second->cells[0].text.text, want) << c.body;
    }
  }
}

// Text moved into place is live text, its old place the deleted side; and a
// paragraph says the same in a table cell as in the body: what its runs and
// paragraph format leave out is named alike.
TEST(Docx, MovesAndLooksReadAlikeInTheBodyAndInCells) {
  const auto run = [](std::string_view rpr, std::string_view text) {
    return "<w:r><w:rPr>" + std::string(rpr) + "</w:rPr><w:t>" + std::string(text) + "</w:t></w:r>";
  };
  const auto para = [](std::string_view ppr, std::string_view runs) {
    return "<w:p><w:pPr>" + std::string(ppr) + "</w:pPr>" + std::string(runs) + "</w:p>";
  };
  const std::string plain = "<w:r><w:t>p</w:t></w:r>";
  const struct {
    std::string paragraph;
    std::string notice;  // empty: none
    std::string text;
  } cases[] = {
      {para("",
            "<w:moveFrom w:id=\"1\"><w:r><w:t>old</w:t></w:r></w:moveFrom><w:r><w:t>a</w:t></w:r>"
            "<w:moveTo w:id=\"2\"><w:r><w:t>moved</w:t></w:r></w:moveTo>"),
       "1 tracked deletion(s) in the Word file were left out.", "amoved"},
      {para("", run("<w:color w:val=\"FF0000\"/>", "p")),
       "The text colour of 1 run(s) in the Word file was not imported.", "p"},
      {para("", run("<w:highlight w:val=\"yellow\"/>", "p")),
       "The highlighting of 1 run(s) in the Word file was not imported.", "p"},
      {para("", run("<w:shd w:val=\"clear\" w:fill=\"FFFF00\"/>", "p")),
       "The highlighting of 1 run(s) in the Word file was not imported.", "p"},
      {para("<w:shd w:val=\"clear\" w:fill=\"FFFF00\"/>", plain),
       "The shading of 1 paragraph(s) in the Word file was not imported.", "p"},
      {para("<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>", plain),
       "The line spacing of 1 paragraph(s) in the Word file was not imported.", "p"},
      {para("<w:spacing w:line=\"240\"/>", run("<w:color w:val=\"auto\"/>", "p")), "", "p"},
  };
  for (const auto& c : cases)
    for (const bool in_cell : {false, true}) {
      const std::string body =
          in_cell ? "<w:tbl><w:tr><w:tc>" + c.paragraph + "</w:tc></w:tr></w:tbl>" : c.paragraph;
      auto r = import_docx(test::docx_of(body));
      ASSERT_TRUE(r) << r.error().text();
      EXPECT_EQ(r->notices,
                c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice})
          << body;
      const std::string& text = in_cell && !r->story.tables.empty()
                                    ? r->story.tables.begin()->second->cells[0].text.text
                                    : r->story.text;
      EXPECT_EQ(text, c.text) << body;
    }
}

}  // namespace
}  // namespace pm
