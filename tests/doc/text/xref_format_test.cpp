#include "doc/text/xref_format.h"

#include <gtest/gtest.h>

#include "base/utf8.h"
#include "doc/document.h"

namespace pm {
namespace {

XrefTexts texts(std::string para_text, std::string para_num = "", std::string page = "12") {
  XrefTexts t;
  t.para_text = std::move(para_text);
  t.para_num = std::move(para_num);
  t.page_num = std::move(page);
  t.anchor_name = "Intro";
  t.chapter_num = "4";
  t.file_name = "Book";
  return t;
}

std::string def(std::size_t n) { return default_xref_formats()[n - 1].definition; }

TEST(XrefFormats, ElevenDefaults) {
  auto f = default_xref_formats();
  ASSERT_EQ(f.size(), 11u);
  EXPECT_EQ(f[0].name, "Full Paragraph & Page Number");
  EXPECT_EQ(f[0].definition, "\"<fullPara />\" on page <pageNum />");
  EXPECT_EQ(f[9].definition, "\"<partialPara delim=\":\" includeDelim=\"false\" />\" on page <pageNum />");
  EXPECT_EQ(f[10].name, "Partial Paragraph");
}

TEST(XrefFormats, RenderedTexts) {
  struct Case {
    std::string definition;
    XrefTexts t;
    const char* out;
  };
  const Case cases[] = {
      {def(1), texts("Introduction"), "\u201CIntroduction\u201D on page 12"},
      {def(5), texts("Introduction", "3."), "3. on page 12"},
      {def(2), texts("Introduction", "3."), "\u201C3. Introduction\u201D"},
      {def(9), texts("x", "", "?"), "page ?"},
      {def(8), texts("x"), "\u201CIntro\u201D"},
      {"<fullPara />", texts("Introduction"), "Introduction"},
      {def(11), texts("Chapter 2: Methods"),
       "\u201C"
       "Chapter 2\u201D"},
      // clang-format off
      {"\"<partialPara delim=\":\" includeDelim=\"true\" />\"", texts("Chapter 2: Methods"),
       "\u201C" "Chapter 2:\u201D"},
      {def(11), texts("No colon"), "\u201CNo colon\u201D"},
      {"<partialPara includeDelim=\"true\"/>", texts("a:b"), "a:b"},
      {"<PageNum /> </fullPara> <b>", texts("x"), "<PageNum /> </fullPara> <b>"},
      {"a < b <pageNum />", texts("x"), "a < b <pageNum />"},
      {"\"see <pageNum", texts("x"), "\"see <pageNum"},
      {"<pageNum/><pageNum><pageNum / >< pageNum>", texts("x"), "12121212"},
      {"<chapNum /> <fileName /> <paraNum /> <paraText /> <txtAnchrName />", texts("P", "1."), "4 Book 1. P Intro"},
      {"<>", texts("x"), "<>"},
      {"x \"a\" (\"b\") [\"c\"]\"\"", texts("x"), "x \u201Ca\u201D (\u201Cb\u201D) [\u201Cc\u201D]\u201D\u201D"},
      {"<paraText />", texts("say \"hi\""), "say \u201Chi\u201D"},
      {"", texts("x"), ""},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(render_xref_format(c.definition, c.t), c.out) << c.definition;
}

TEST(XrefFormats, AFormatRepeatingABlockMakesATextOfBoundedLength) {
  std::string definition;
  for (int i = 0; i < 100000; ++i) definition += "<fullPara />";
  const std::string shown = render_xref_format(definition, texts("Caf\xC3\xA9 au lait"));
  EXPECT_LE(shown.size(), kMaxXrefTextBytes);
  EXPECT_GT(shown.size(), kMaxXrefTextBytes - 16);
  EXPECT_TRUE(utf8::is_valid(shown));
  EXPECT_TRUE(shown.starts_with("Caf\xC3\xA9 au laitCaf\xC3\xA9 au lait"));
}

TEST(XrefFormats, Attributes) {
  EXPECT_EQ(xref_attribute("partialPara delim=\":\" includeDelim=\"x\"", "delim"),
            std::optional<std::string_view>(":"));
  EXPECT_EQ(xref_attribute("partialPara includeDelim=\"true\"", "delim"), std::nullopt);
  EXPECT_EQ(xref_attribute("partialPara mydelim=\";\"", "delim"), std::optional<std::string_view>(";"));
  EXPECT_EQ(xref_attribute("partialPara delim=\"open", "delim"), std::nullopt);
  EXPECT_EQ(xref_attribute("partialPara delim = \":\"", "delim"), std::nullopt);
}

TEST(MarkerText, DropsMarkersAndTrims) {
  EXPECT_EQ(clean_marker_text("\tTitle \uE00B\u2028next "), "Title  next");
  EXPECT_EQ(clean_marker_text("a\nb"), "a\nb");
  EXPECT_EQ(clean_marker_text("\uE000\uE010\uE100\uE1FFx\uE200"), "x\uE200");
  std::string out = "[";
  push_text_without_markers("a\tb\uE00C\n", out);
  EXPECT_EQ(out, "[a b\n");
}

Shared<Story> story_with(Id id, std::string text, std::vector<TextAnchor> anchors,
                         std::vector<ParaFormat> paras) {
  Story s;
  s.id = id;
  s.text = std::move(text);
  s.paras = std::move(paras);
  for (auto& a : anchors) s.anchors.push_back(share(std::move(a)));
  return share(std::move(s));
}

TEST(XrefCompose, TextsOfTheTargetThroughTheDocument) {
  Document doc;
  doc.title = "Guide";
  doc.settings.chapterNumber = 0;
  doc.xrefFormats = default_xref_formats();
  ParaFormat numbered;
  numbered.para.listType = ListType::Numbers;
  numbered.para.numberStyle = NumberStyle::UpperRoman;
  Id anchor = (Id{7} << 24) + 1;
  // The anchor sits in story 9, not in story 7 its id points at.
  doc.stories[9] =
      story_with(9, "Intro\nSecond \uE00Bpara\tend", {TextAnchor{anchor, "Here"}}, {numbered, numbered});
  doc.stories[7] = story_with(7, "nothing", {}, {ParaFormat{}});

  auto t = cross_reference_text(doc, CrossRef{anchor, "x"});
  ASSERT_TRUE(t);
  EXPECT_EQ(t->para_text, "Second para end");
  EXPECT_EQ(t->para_num, "II.");
  EXPECT_EQ(t->anchor_name, "Here");
  EXPECT_EQ(t->chapter_num, "0");
  EXPECT_EQ(t->file_name, "Guide");
  EXPECT_EQ(t->page_num, "");

  XrefPageLookup pages = [](Id story, std::size_t offset) -> std::optional<std::string> {
    if (story == 9 && offset == 13) return "iv";
    return std::nullopt;
  };
  EXPECT_EQ(compose_xref_text(doc, CrossRef{anchor, "Paragraph Number & Page Number"}, &pages),
            "II. on page iv");
  EXPECT_EQ(compose_xref_text(doc, CrossRef{anchor, "Page Number"}, nullptr), "page ?");
  EXPECT_EQ(compose_xref_text(doc, CrossRef{anchor, "no such format"}, nullptr), "II. Second para end");
  EXPECT_EQ(compose_xref_text(doc, CrossRef{anchor + 1, "Page Number"}, nullptr), "??");
  EXPECT_EQ(compose_xref_text(doc, CrossRef{0, "Page Number"}, nullptr), "??");
}

}  // namespace
}  // namespace pm
