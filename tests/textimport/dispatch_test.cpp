// Plain text, the error texts and the choice of reader.

#include "textimport/dispatch.h"

#include <gtest/gtest.h>

#include "textimport/imported_text.h"
#include "textimport_fixtures.h"

namespace pm {
namespace {

TEST(PlainText, LinesBecomeParagraphs) {
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {"", {""}},         {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},     {"a\r\r\nb", {"a", "", "b"}},
      {"a\n", {"a", ""}}, {"\xEF\xBB\xBF\xEF\xBB\xBFx\ty", {"x\ty"}},
  };
  for (const auto& [text, want] : cases) {
    const ImportedText in = import_plain_text(text);
    EXPECT_EQ(test::paragraphs_of(in.story), want) << text;
    EXPECT_EQ(in.story.paras.size(), want.size());
    EXPECT_TRUE(in.notices.empty());
    EXPECT_TRUE(in.paragraphStyles.empty());
  }
}

TEST(TextImportError, DisplayText) {
  EXPECT_EQ(
      (TextImportError{TextImportError::Kind::Unsupported, "legacy Word .doc (save it as .docx)"}.text()),
      "unsupported text file: legacy Word .doc (save it as .docx)");
  EXPECT_EQ(TextImportError::unreadable("not an RTF file").text(), "can't read the file: not an RTF file");
}

TEST(Dispatch, ChoosesTheReaderByNameThenBytes) {
  const std::string docx = test::docx_of(test::para("word"));
  const std::string xlsx = test::xlsx_of("<row><c r=\"A1\" t=\"inlineStr\"><is><t>cell</t></is></c></row>");
  // Report.DOCX is Word whatever the case of its ending.
  EXPECT_EQ(open_text_file("Report.DOCX", docx)->story.text, "word");
  EXPECT_EQ(open_text_file("Table.XLSX", xlsx)->story.tables.size(), 1u);
  // A ZIP under an .rtf name is read as Word.
  EXPECT_EQ(open_text_file("x.rtf", docx)->story.text, "word");
  EXPECT_EQ(open_text_file("x.doc", "{\\rtf1 hi}")->story.text, "hi");
  EXPECT_EQ(open_text_file("x.doc", "<ASCII-WIN>\r\n<ParaStyle:Body>t")->paragraphStyles.size(), 1u);
  // White space before "{\rtf" is no RTF signature; plain text it is.
  EXPECT_EQ(open_text_file("x.txt", " {\\rtf1 x}")->story.text, " {\\rtf1 x}");
  EXPECT_EQ(open_text_file("notes.md", "# Title\n\n*x*")->story.text, "# Title\n\n*x*");
  EXPECT_EQ(open_text_file("", "")->story.text, "");
  EXPECT_EQ(open_text_file("a.txt", "caf\xE9")->story.text, "caf\uFFFD");

  const std::string word97 = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(512, '\0');
  auto doc = open_text_file("old.doc", word97);
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().text(), "unsupported text file: legacy Word .doc (save it as .docx)");
  auto rtf = open_text_file("x.rtf", "plain words");
  ASSERT_FALSE(rtf);
  EXPECT_EQ(rtf.error().text(), "can't read the file: not an RTF file");
}

TEST(Dispatch, ImportableNames) {
  for (std::string_view yes : {"A.MD", "x.text", ".md", ".rtf", "b.docx", "c.Xlsx", "d.txt"})
    EXPECT_TRUE(is_importable_text_name(yes)) << yes;
  for (std::string_view no : {"a.doc", "md", ""}) EXPECT_FALSE(is_importable_text_name(no)) << no;
}

}  // namespace
}  // namespace pm
