// Tagged text read and written.

#include <gtest/gtest.h>

#include "base/strings.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/story_marks.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "textimport/tagged/tagged_text.h"
#include "textimport_fixtures.h"

namespace pm {
namespace {

constexpr std::string_view kHead = "<ASCII-WIN>\r\n<Version:7>\r\n";

ImportedText tagged(std::string_view bytes) {
  auto r = import_tagged_text(bytes);
  EXPECT_TRUE(r) << r.error().text();
  return r ? std::move(*r) : ImportedText{};
}

std::vector<std::string> names(const std::vector<ImportedStyle>& styles) {
  std::vector<std::string> out;
  for (const ImportedStyle& s : styles) out.push_back(s.name);
  return out;
}

TEST(TaggedImport, StylesTextAndTags) {
  const ImportedText one = tagged(std::string(kHead) + "<ParaStyle:Body>Hello");
  EXPECT_EQ(one.story.text, "Hello");
  EXPECT_EQ(one.story.paras[0].style, "Body");
  EXPECT_EQ(names(one.paragraphStyles), std::vector<std::string>{"Body"});
  EXPECT_TRUE(one.notices.empty());

  const ImportedText three =
      tagged(std::string(kHead) + "<ParaStyle:Title>T\r\n<ParaStyle:Body>B\r\nC\r\n<ParaStyle:>D\r\n");
  EXPECT_EQ(test::paragraphs_of(three.story), (std::vector<std::string>{"T", "B", "C", "D", ""}));
  std::vector<std::string> styles;
  for (const ParaFormat& p : three.story.paras) styles.push_back(p.style);
  EXPECT_EQ(styles, (std::vector<std::string>{"Title", "Body", "Body", "Body", "Body"}));
  EXPECT_EQ(names(three.paragraphStyles), (std::vector<std::string>{"Title", "Body"}));

  const ImportedText chars = tagged(
      std::string(kHead) +
      "\\<a\\>\\\\<0x00E9><0xD800>x<0xD83D><0xDE00><CharStyle:Em><cFont:Garamond><cTypeface:Bold><cSize:12>y"
      "<cSize:big><cFont:><CharStyle:>z<DefineCharStyle:Strong=<cTypeface:Bold>><foo><bar:1><>");
  EXPECT_EQ(chars.story.text, "<a>\\é\uFFFDx\U0001F600yz");
  EXPECT_EQ(names(chars.characterStyles), (std::vector<std::string>{"Em", "Strong"}));
  EXPECT_EQ(chars.notices, std::vector<std::string>{"3 formatting tag(s) not kept"});
  const CharRun& y = chars.story.chars[1];
  EXPECT_EQ(y.format.style, "Em");
  EXPECT_EQ(y.format.over.fontFamily, "Garamond");
  EXPECT_EQ(y.format.over.fontStyle, "Bold");
  EXPECT_EQ(y.format.over.size, 12);
  const CharRun& z = chars.story.chars.back();
  EXPECT_EQ(z.format.style, "[None]");
  EXPECT_FALSE(z.format.over.size);
  EXPECT_FALSE(z.format.over.fontFamily);

  // A style's name is outside text as the file's text is: given as the file
  // does, and where it makes a style a mark in it is replaced wherever the
  // name stands, and counted.
  ImportedText marked = tagged(std::string(kHead) + "<ParaStyle:Qq\uE00AHead>a<CharStyle:Qq\uE00AEm>b");
  EXPECT_EQ(marked.story.paras[0].style, "Qq\uE00AHead");
  const auto none = [](std::string_view) { return false; };
  mend_imported_names(marked, none, none);
  EXPECT_EQ(marked.story.paras[0].style, "Qq\uFFFDHead");
  EXPECT_EQ(names(marked.paragraphStyles), std::vector<std::string>{"Qq\uFFFDHead"});
  EXPECT_EQ(names(marked.characterStyles), std::vector<std::string>{"Qq\uFFFDEm"});
  EXPECT_EQ(marked.notices, std::vector<std::string>{reserved_marks_warning(2)});
}

TEST(TaggedImport, EncodingAndRecognition) {
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string_view("<UNICODE-WIN>\r\n\xE9")) {
    utf16 += c;  // the low byte of each unit, Latin-1 text
    utf16 += '\0';
  }
  EXPECT_TRUE(is_tagged_text(utf16));
  EXPECT_EQ(tagged(utf16).story.text, "é");
  EXPECT_EQ(tagged("<ANSI-WIN>\r\ncaf\xE9").story.text, "caf\uFFFD");
  EXPECT_TRUE(is_tagged_text(" \r\n<ASCII-WIN>"));
  // A paragraph past the cap fails the import; the cap itself passes.
  std::string lines(kHead);
  for (int i = 0; i < 200000; ++i) lines += "x\r\n";
  EXPECT_TRUE(import_tagged_text(lines.substr(0, lines.size() - 2)));
  auto over = import_tagged_text(lines + "y");
  ASSERT_FALSE(over);
  EXPECT_EQ(
      over.error().text(),
      "can't read the file: the file makes more than 200000 paragraphs; one import takes at most 200000");
  EXPECT_FALSE(is_tagged_text("<Version:7>"));
  EXPECT_FALSE(is_tagged_text(std::string(64, ' ') + "<ASCII-WIN>"));
}

TEST(TaggedExport, Writes) {
  Document doc;
  EXPECT_EQ(*export_tagged_text(doc, story_new(0)), std::string(kHead) + "<ParaStyle:[Basic Paragraph]>");

  Story s = test::story_of("Title\na<b é\U0001F600\u2028");
  s.paras.mut()[0].style = "Ti<t:l>e";
  CharFormat em = char_format_default();
  em.style = "Emphasis";
  em.over.size = 12;
  em.over.fontFamily = "Garamond";
  story_insert_formatted_text(s, 2, "Z", em);
  EXPECT_EQ(*export_tagged_text(doc, s),
            std::string(kHead) +
                "<ParaStyle:Title>Ti<CharStyle:Emphasis><cFont:Garamond><cSize:12.000000>Z"
                "<cSize:><cFont:><CharStyle:>tle\r\n<ParaStyle:[Basic Paragraph]>"
                "a\\<b <0x00E9><0xD83D><0xDE00><0x2028>");
}

TEST(TaggedExport, LeavesOutDeletedAndHiddenRuns) {
  Document doc;
  doc.conditions.push_back(Condition{"Hidden", {}, false});
  Story s = test::story_of("");
  auto add = [&](std::string_view text, auto&& set) {
    CharFormat f = char_format_default();
    set(f.over);
    story_insert_formatted_text(s, s.text.size(), text, f);
  };
  add("a", [](CharAttrs& a) { a.change = ChangeMark::Deleted; });
  add("b", [](CharAttrs& a) { a.conditions = std::vector<std::string>{"Hidden"}; });
  add("c", [](CharAttrs& a) { a.conditions = std::vector<std::string>{"Other"}; });
  EXPECT_EQ(*export_tagged_text(doc, s), std::string(kHead) + "<ParaStyle:[Basic Paragraph]>c");
}

// Font names lose the characters that would end or split a tag, as style
// names do; what tagged text cannot hold is named.
TEST(TaggedExport, FontNamesAndLosses) {
  Document doc;
  Story s = test::story_of("ab");
  CharFormat f = char_format_default();
  f.over.fontFamily = "A>B:C<D";
  f.over.fontStyle = "x<y>";
  f.over.underline = true;
  story_insert_formatted_text(s, 1, "Z", f);
  story_insert_footnote(s, 3, "note", para_format_default());
  story_insert_table(s, s.text.size(),
                     table_from_cells(7, {{"c"}}, 100, para_format_default(), char_format_default()));
  std::vector<std::string> warnings;
  const std::string text = *export_tagged_text(doc, s, &warnings);
  EXPECT_NE(text.find("<cFont:ABCD><cTypeface:xy>Z"), std::string::npos) << text;
  const ImportedText back = tagged(text);
  ASSERT_GE(back.story.chars.size(), 2u);
  EXPECT_EQ(back.story.chars[1].format.over.fontFamily, "ABCD");
  EXPECT_EQ(back.story.chars[1].format.over.fontStyle, "xy");
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "1 table(s) were left out: tagged text holds no tables.",
                          "The markers and text of 1 footnote(s) and endnote(s) were left out.",
                          "Underline on 1 run(s) was left out: tagged text holds no underline."}));
  // Their markers go with them: read back, none is a character from outside.
  EXPECT_EQ(text.find("<0xE0"), std::string::npos) << text;
  EXPECT_EQ(back.notices, std::vector<std::string>{});
  warnings.clear();
  (void)*export_tagged_text(doc, test::story_of("plain"), &warnings);
  EXPECT_TRUE(warnings.empty());
}

// The marks that stand alone come back from the writer's own character
// codes; a mark with a record behind it, a variable's, and any mark written
// as the character itself are characters from outside: U+FFFD, counted.
TEST(TaggedImport, TakesBackOnlyTheMarksItsWriterWrites) {
  std::string own;
  for (char32_t c = kMarkPageNumber; c <= kMarkPreviousPageNumber; ++c)
    own += cat("<0xE00", int(c - kMarkPageNumber), ">");  // 0 to 8
  const ImportedText kept = tagged("<ASCII-WIN>\r\n<ParaStyle:Body>pn[" + own + "] x");
  std::string marks;
  for (char32_t c = kMarkPageNumber; c <= kMarkPreviousPageNumber; ++c) marks += marker_text(c);
  EXPECT_EQ(kept.story.text, "pn[" + marks + "] x");
  EXPECT_EQ(kept.notices, std::vector<std::string>{});
  const ImportedText replaced =
      tagged("<ASCII-WIN>\r\n<0xE009><0xE00A><0xE00F><0xE010><0xE100>\xEE\x80\x80\\\xEE\x80\x81<0xE0FF>");
  const std::string fffd = "\uFFFD";
  EXPECT_EQ(replaced.story.text, fffd + fffd + fffd + fffd + fffd + fffd + fffd + "\uE0FF");
  EXPECT_EQ(replaced.notices, std::vector<std::string>{reserved_marks_warning(7)});
}

// Each kind of attribute tagged text cannot hold is named with its count;
// a run or paragraph that sets only what it holds is not.
TEST(TaggedExport, NamesEachKindItLeavesOut) {
  Document doc;
  Story s = test::story_of("kept\nspaced");
  s.paras.mut()[1].para.spaceBefore = 6;
  auto add = [&](std::string_view text, auto&& set) {
    CharFormat f = char_format_default();
    set(f.over);
    story_insert_formatted_text(s, s.text.size(), text, f);
  };
  add("x", [](CharAttrs& a) { a.strikethrough = true; });
  add("y", [](CharAttrs& a) { a.position = Position::Superscript; });
  add("z", [](CharAttrs& a) { a.position = Position::Subscript; });
  add("w", [](CharAttrs& a) { a.tracking = 50; });
  add("v", [](CharAttrs& a) {
    a.fontFamily = "Inter";
    a.size = 9;
    a.underline = false;
  });
  std::vector<std::string> warnings;
  (void)*export_tagged_text(doc, s, &warnings);
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "Strikethrough on 1 run(s) was left out: tagged text holds no strikethrough.",
                "Superscript and subscript on 2 run(s) were left out: tagged text holds no superscript or "
                "subscript.",
                "Other character attributes on 1 run(s) were left out: tagged text keeps only their font, "
                "typeface and size.",
                "The paragraph attributes of 1 paragraph(s) were left out: tagged text keeps only their "
                "paragraph style."}));
}

TEST(TaggedExport, ReadsBackWhatItWrites) {
  Document doc;
  Story s = test::story_of("Head\nbody 😀 text");
  s.paras.mut()[0].style = "Heading";
  CharFormat f = char_format_default();
  f.style = "Strong";
  f.over.fontFamily = "Inter";
  f.over.fontStyle = "SemiBold";
  f.over.size = 10.5;
  story_insert_formatted_text(s, s.text.size(), "!", f);
  const ImportedText back = tagged(*export_tagged_text(doc, s));
  EXPECT_EQ(back.story.text, s.text);
  EXPECT_EQ(back.story.paras[0].style, "Heading");
  EXPECT_EQ(back.story.paras[1].style, "[Basic Paragraph]");
  ASSERT_EQ(back.story.chars.size(), 2u);
  EXPECT_EQ(back.story.chars[1].format, f);
}

}  // namespace
}  // namespace pm
