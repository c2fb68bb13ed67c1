// RTF import: text, breaks, escapes, code pages, Unicode, formatting and the
// destinations left out.

#include <gtest/gtest.h>

#include <algorithm>

#include "doc/story_marks.h"
#include "doc/styles.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "support/corpus.h"
#include "textimport/export/text_export.h"
#include "textimport/rtf/rtf_import.h"
#include "textimport_fixtures.h"

namespace pm {
namespace {

ImportedText rtf(std::string_view text) {
  auto r = import_rtf(text);
  EXPECT_TRUE(r) << text;
  return r ? std::move(*r) : ImportedText{};
}

TEST(Rtf, Text) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"{\\rtf1 Hello\\par World}", "Hello\nWorld"},
      {"{\\rtf1 A\\par}", "A"},
      {"{\\rtf1 A\\par\\par}", "A\n"},
      {"{\\rtf1 caf\\'e9 \\'80}", "café €"},
      {"{\\rtf1 \\'81\\'9d}", "\u0081\u009D"},
      {"{\\rtf1 \\u8364?x}", "€x"},
      {"{\\rtf1 \\uc0\\u8364 x}", "€x"},
      {"{\\rtf1 \\uc2\\u8364\\'80?x}", "€x"},
      {"{\\rtf1 \\u-3999?}", "\uF061"},
      // Surrogate pairs join; a lone half gives U+FFFD.
      {"{\\rtf1 \\u-10179?\\u-8704?}", "\U0001F600"},
      {"{\\rtf1 \\u-10179?x\\u-8704?}", "\uFFFDx\uFFFD"},
      {"{\\rtf1 {\\fonttbl{\\f0 Arial;}}{\\*\\generator X;}Text}", "Text"},
      {"{\\rtf1 \\b  two}", " two"},
      {"  {\\rtf1 x}", "  x"},
      {"\r\n{\\rtf1 x}", "x"},
      {"{\\rtf1 x}after", "xafter"},
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}}", "shown"},
      {"{\\rtf1 {\\headerl left}body}", "body"},
      {"{\\rtf1 a\\line b\\page c\\tab d\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
       "a\u2028b" + marker_text(kMarkPageBreak) + "c\td\u2014\u2013\u2022\u2018\u2019\u201C\u201D"},
      {"{\\rtf1 \\\\\\{\\}\\~\\-\\_}", "\\{}\u00A0\u00AD\u2011"},
      {"{\\rtf1 a\\\nb}", "a\nb"},
      // Table cells are separated by tabs, rows end their paragraphs.
      {"{\\rtf1 c\\cell d\\cell\\row e}", "c\td\ne"},
      {"{\\rtf1 c\\cell\\row\\row e}", "c\n\ne"},
      {"{\\rtf1 \\bin3 {}}x}", "x"},
      {"{\\rtf1 }}}x", "x"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(rtf(in).story.text, want) << in;
}

// A control character or a noncharacter by number has no use in text and
// no form in the XML-based files the program writes: replaced, and said.
// A tab, a line feed and a carriage return keep their meaning.
TEST(Rtf, ControlCharactersByNumberAreReplacedAndSaid) {
  const ImportedText t = rtf("{\\rtf1 a\\u1?b\\u-2?c\\u-1?d\\u9?e\\u31?f\\u13?g}");
  EXPECT_EQ(t.story.text, "a\uFFFDb\uFFFDc\uFFFDd\te\uFFFDf\rg");
  EXPECT_EQ(t.notices,
            std::vector<std::string>{"4 control character(s) or noncharacter(s) were replaced by U+FFFD"});
}

TEST(Rtf, CodePages) {
  EXPECT_EQ(rtf("{\\rtf1\\ansi\\ansicpg1250 za\\'bf\\'f3\\'b3\\'e6}").story.text, "zażółć");
  // The font's character set wins over the document's code page.
  EXPECT_EQ(rtf("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 X;}{\\f1\\fcharset0 Y;}}"
                "\\f0 \\'e4\\'e0 \\f1 \\'e4}")
                .story.text,
            "да ä");
  // Double-byte code pages: the trail byte as an escape or as itself.
  EXPECT_EQ(rtf("{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96{\\'7b}}").story.text, "日本");
  EXPECT_EQ(rtf("{\\rtf1\\ansi\\ansicpg932 \\'83h}").story.text, "ド");
  EXPECT_EQ(rtf("{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0}").story.text, "中");
  EXPECT_EQ(rtf("{\\rtf1\\ansi\\ansicpg949 \\'c7\\'d1}").story.text, "한");
  EXPECT_EQ(rtf("{\\rtf1\\ansi\\ansicpg950 \\'a4\\'a4}").story.text, "中");
}

TEST(Rtf, Formatting) {
  const ImportedText a = rtf("{\\rtf1 {\\b bold} plain}");
  ASSERT_EQ(a.story.chars.size(), 2u);
  EXPECT_EQ(a.story.chars[0].format.over.fontStyle, "Bold");
  EXPECT_FALSE(a.story.chars[1].format.over.fontStyle);
  const ImportedText b = rtf("{\\rtf1 \\b\\i x\\b0 y\\ul\\strike z\\ulnone\\plain w}");
  ASSERT_EQ(b.story.chars.size(), 4u);
  EXPECT_EQ(b.story.chars[0].format.over.fontStyle, "Bold Italic");
  EXPECT_EQ(b.story.chars[1].format.over.fontStyle, "Italic");
  EXPECT_EQ(b.story.chars[2].format.over.underline, true);
  EXPECT_EQ(b.story.chars[2].format.over.strikethrough, true);
  EXPECT_EQ(b.story.chars[3].format, char_format_default());
  const ImportedText c = rtf("{\\rtf1 \\fs24 x\\fs y}");
  EXPECT_EQ(c.story.chars[0].format.over.size, 12);
  EXPECT_FALSE(c.story.chars[1].format.over.size);
}

TEST(Rtf, PicturesNoticeAndFailures) {
  const ImportedText p = rtf("{\\rtf1 {\\pict 00}{\\*\\shppict{\\pict 11}}x}");
  EXPECT_EQ(p.notices, std::vector<std::string>{"Pictures in the RTF file were not imported."});
  EXPECT_EQ(p.story.text, "x");
  auto not_rtf = import_rtf("{\\RTF1 x}");
  ASSERT_FALSE(not_rtf);
  EXPECT_EQ(not_rtf.error().text(), "can't read the file: not an RTF file");
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 10000; ++i) deep += '{';
  auto too_deep = import_rtf(deep);
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error().text(), "can't read the file: groups nest deeper than 256 levels");
}

// Headers and footers of every kind stay out of the body; they, footnotes
// and styles are named in the notices with their counts.
TEST(Rtf, LeftOutPartsAreNamed) {
  const ImportedText a = rtf(
      "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1 Heading 1;}{\\*\\cs10 Strong;}}"
      "{\\header head}{\\headerl hl}{\\headerr hr}{\\headerf hf}{\\footer foot}{\\footerl fl}{\\footerr fr}"
      "{\\footerf ff}\\headery720\\footery720 "
      "\\pard\\s1 Title\\par\\pard\\s0 Body{\\super\\chftn}{\\footnote\\pard note one}"
      " and{\\footnote two}\\par\\pard {\\cs10 strong} word\\par\\pard plain}");
  EXPECT_EQ(test::paragraphs_of(a.story),
            (std::vector<std::string>{"Title", "Body and", "strong word", "plain"}));
  EXPECT_EQ(a.notices,
            (std::vector<std::string>{"Headers and footers in the RTF file were not imported.",
                                      "2 footnote(s) in the RTF file were not imported.",
                                      "The styles of 2 paragraph(s) in the RTF file were not imported."}));
  EXPECT_TRUE(rtf("{\\rtf1\\pard\\s0 a\\par b}").notices.empty());
}

// Tracked deletions are left out; the cells after a deleted one keep their
// places.
TEST(Rtf, TrackedDeletionsAreLeftOut) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"{\\rtf1\\ansi kept {\\deleted\\revauthdel1 goneword }end.\\par}", "kept end."},
      {"{\\rtf1 a\\deleted b\\u8364?\\'e9\\deleted0 c}", "ac"},
      {"{\\rtf1 a\\deleted b\\plain c}", "ac"},
      {"{\\rtf1 {\\deleted x\\cell}y\\cell\\row}", "\ty"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(rtf(in).story.text, want) << in;
}

// A table nested in a cell, as Word writes it, comes as one tab-separated
// line per nested row, counted; what is kept for readers without nested
// tables is not read twice. Tracked deletions and line spacing other than
// single are named.
TEST(Rtf, NestedTablesDeletionsAndLineSpacingNamed) {
  const ImportedText a =
      rtf("{\\rtf1\\ansi\\trowd\\cellx3000\\cellx6000\\pard\\intbl\\itap1 outer1\\cell\n"
          "\\pard\\intbl\\itap2 innerA1word\\nestcell innerA2word\\nestcell"
          "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}\n"
          "\\pard\\intbl\\itap2 {innerB1\\nestcell}{innerB2\\nestcell}"
          "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}\n"
          "\\pard\\intbl\\itap1 after\\cell\\row\n"
          "\\pard\\sl360\\slmult1 kept {\\deleted gone }text\\par\n"
          "\\pard\\sl240\\slmult1 single\\par\\pard\\sl-320\\slmult0 exact {\\deleted x}\\par"
          "\\pard{\\header\\pard\\intbl\\itap2 h\\nestcell{\\*\\nesttableprops\\nestrow}} end}");
  EXPECT_EQ(test::paragraphs_of(a.story),
            (std::vector<std::string>{"outer1\tinnerA1word\tinnerA2word", "innerB1\tinnerB2", "after",
                                      "kept text", "single", "exact ", " end"}));
  EXPECT_EQ(a.notices, (std::vector<std::string>{
                           "Headers and footers in the RTF file were not imported.",
                           "1 table(s) in the RTF file were imported as tab-separated paragraphs.",
                           "1 table(s) nested in table cells of the RTF file were imported as tab-separated "
                           "lines of their cell.",
                           "2 tracked deletion(s) in the RTF file were left out.",
                           "The line spacing of 2 paragraph(s) in the RTF file was not imported."}));
}

Position position_at(const Story& story, std::size_t at) {
  std::size_t start = 0;
  for (const CharRun& run : story.chars) {
    if (at < start + run.len) return run.format.over.position.value_or(Position::Normal);
    start += run.len;
  }
  return Position::Normal;
}

// Superscript and subscript come across; link addresses, table structure
// and text boxes are named with their counts.
TEST(Rtf, ShiftsCarriedLinksTablesAndTextBoxesNamed) {
  const ImportedText a =
      rtf("{\\rtf1\\ansi {\\field{\\*\\fldinst{ HYPERLINK \"https://example.org/\" }}{\\fldrslt{link}}}"
          " x{\\super 2} H{\\sub 2}O\\nosupersub\\super 3\\nosupersub 4\\par\n"
          "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\n"
          "\\trowd\\cellx1000\\cellx2000\\pard\\intbl c\\cell\\pard\\intbl d\\par e\\cell\\row\n"
          "\\pard after\\par\n"
          "\\trowd\\cellx1000\\pard\\intbl f\\cell\\row\\pard\n"
          "{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn fFilled}{\\sv 0}}{\\shptxt \\pard boxed\\par}}}"
          "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}}}"
          "{\\field{\\*\\fldinst PAGE }{\\fldrslt 1}}{\\header {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt "
          "h}}}}");
  EXPECT_EQ(test::paragraphs_of(a.story),
            (std::vector<std::string>{"link x2 H2O34", "a\tb", "c\td", "e", "after", "f", "1"}));
  const std::string_view text = a.story.text;
  EXPECT_EQ(position_at(a.story, text.find('2')), Position::Superscript);
  EXPECT_EQ(position_at(a.story, text.rfind('2')), Position::Subscript);
  EXPECT_EQ(position_at(a.story, text.find('O')), Position::Normal);
  EXPECT_EQ(position_at(a.story, text.find('3')), Position::Superscript);
  EXPECT_EQ(position_at(a.story, text.find('4')), Position::Normal);
  EXPECT_EQ(a.notices,
            (std::vector<std::string>{
                "Headers and footers in the RTF file were not imported.",
                "1 hyperlink(s) in the RTF file were imported as plain text, without their address.",
                "2 table(s) in the RTF file were imported as tab-separated paragraphs.",
                "1 text box(es) in the RTF file were not imported."}));
}

const CharFormat& format_at(const Story& story, std::size_t at) {
  std::size_t start = 0;
  for (const CharRun& run : story.chars) {
    if (at < start + run.len) return run.format;
    start += run.len;
  }
  return story.chars.back().format;
}

// Alignment, indents and spacing hold until \pard and come as the
// paragraphs' own attributes; \f gives the font table's family (a name in
// another code page than Windows-1252 or spelt with \u is not read, nor \f
// of no entry).
TEST(Rtf, ParagraphFormattingAndFontsCarried) {
  const ImportedText t =
      rtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial{\\*\\falt Helvetica};}"
          "{\\f1\\froman Times New Roman;}{\\f2\\fnil\\fcharset0 Caf\\'e9 Sans;}{\\f3\\fcharset204 "
          "\\'c0\\'c1;}{\\f9 \\u1041?x;}}"
          "\\pard\\qc\\li720\\ri360\\fi-360\\sb240\\sa120\\f1 centred\\par second\\par"
          "\\pard plain {\\f2 cafe} {\\f3 ru} {\\f9 nine} {\\f7 seven} \\f0 arial \\plain reset\\par"
          "\\pard\\qj\\sb0 last}");
  ASSERT_EQ(test::paragraphs_of(t.story),
            (std::vector<std::string>{"centred", "second", "plain cafe ru nine seven arial reset", "last"}));
  ParaAttrs centred;
  centred.align = Align::Center;
  centred.leftIndent = 36;
  centred.rightIndent = 18;
  centred.firstLineIndent = -18;
  centred.spaceBefore = 12;
  centred.spaceAfter = 6;
  ASSERT_EQ(t.story.paras.size(), 4u);
  EXPECT_EQ(t.story.paras[0].para, centred);
  EXPECT_EQ(t.story.paras[1].para, centred);
  EXPECT_EQ(t.story.paras[2].para, ParaAttrs{});
  ParaAttrs last;
  last.align = Align::LeftJustified;
  last.spaceBefore = 0;
  EXPECT_EQ(t.story.paras[3].para, last);
  const std::string_view text = t.story.text;
  const std::pair<std::string_view, std::optional<std::string>> families[] = {
      {"centred", "Times New Roman"},
      {"plain", "Times New Roman"},
      {"cafe", "Caf\u00e9 Sans"},
      {"ru", std::nullopt},
      {"nine", std::nullopt},
      {"seven", std::nullopt},
      {"arial", "Arial"},
      {"reset", std::nullopt},
  };
  for (const auto& [word, family] : families)
    EXPECT_EQ(format_at(t.story, text.find(word)).over.fontFamily, family) << word;
  EXPECT_TRUE(t.notices.empty()) << ::testing::PrintToString(t.notices);
}

// What the RTF export writes of a paragraph and its font comes back.
TEST(Rtf, OurExportReadsBack) {
  Document doc;
  doc.styles = share(Styles{});
  Story s = test::story_of("");
  s.paras.mut()[0].para.align = Align::Right;
  s.paras.mut()[0].para.leftIndent = 18;
  s.paras.mut()[0].para.firstLineIndent = -9;
  s.paras.mut()[0].para.spaceAfter = 4.5;
  CharFormat f = char_format_default();
  f.over.fontFamily = "Inter";
  story_insert_formatted_text(s, 0, "x", f);
  const ImportedText back = rtf(*export_rtf(doc, s));
  ASSERT_EQ(back.story.paras.size(), 1u);
  const ParaAttrs& p = back.story.paras[0].para;
  EXPECT_EQ(p.align, Align::Right);
  EXPECT_EQ(p.leftIndent, 18);
  EXPECT_EQ(p.firstLineIndent, -9);
  EXPECT_EQ(p.spaceAfter, 4.5);
  EXPECT_EQ(p.spaceBefore, 0);
  EXPECT_EQ(back.story.chars[0].format.over.fontFamily, "Inter");
}

TEST(Rtf, CorpusHyperlinksAreNamed) {
  PM_REQUIRE_CORPUS(corpus);
  const ImportedText a = rtf(test::read_file(corpus / "rtf" / "testRTFHyperlink.rtf"));
  EXPECT_NE(std::find(a.notices.begin(), a.notices.end(),
                      "14 hyperlink(s) in the RTF file were imported as plain text, without their address."),
            a.notices.end())
      << testing::PrintToString(a.notices);
}

// The paragraph cap of every import: a break past it fails the import.
TEST(Rtf, ParagraphCap) {
  std::string many = "{\\rtf1 ";
  for (int i = 0; i < 200000; ++i) many += "\\par ";
  auto over = import_rtf(many + "}");
  ASSERT_FALSE(over);
  EXPECT_EQ(
      over.error().text(),
      "can't read the file: the file makes more than 200000 paragraphs; one import takes at most 200000");
  EXPECT_TRUE(import_rtf(many.substr(0, many.size() - 5) + "x}"));
}

// Direct formatting the model does not carry is named by kind and count: text
// colour and highlighting by run, shading, borders and tab stops by
// paragraph; the automatic colour is not named.
TEST(Rtf, LeftOutFormattingIsNamed) {
  const std::string head = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}";
  const std::pair<std::string, std::string> cases[] = {
      {head + "\\cf1 red\\cf0  plain {\\cf1 more}\\par}",
       "The text colour of 2 run(s) in the RTF file was not imported."},
      {head + "{\\highlight1 lit} and {\\cb1 lit}\\par}",
       "The highlighting of 2 run(s) in the RTF file was not imported."},
      // Word writes highlighting as a character's background pattern.
      {head + "{\\chshdng0\\chcfpat0\\chcbpat1 lit} {\\chcbpat0 plain}\\par}",
       "The highlighting of 1 run(s) in the RTF file was not imported."},
      {head + "\\pard\\cbpat1 a\\par\\pard b\\par}",
       "The shading of 1 paragraph(s) in the RTF file was not imported."},
      {head + "\\pard\\brdrb\\brdrs\\brdrw10 a\\par}",
       "The borders of 1 paragraph(s) in the RTF file were not imported."},
      {head + "\\pard\\tx720\\tx1440 a\\tab b\\par}",
       "The tab stops of 1 paragraph(s) in the RTF file were not imported."},
      {head + "\\cf0 plain\\par}", ""},
  };
  for (const auto& [in, notice] : cases)
    EXPECT_EQ(rtf(in).notices, notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{notice})
        << in;
}

}  // namespace
}  // namespace pm
