#include "pdf/pdf_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pdf/finish.h"
#include "pdf/forms.h"
#include "pdf_file_fixture.h"

namespace pm::pdf {
namespace {

TEST(PdfBytes, NumberAfterKey) {
  struct Case {
    std::string_view text;
    std::string_view key;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"<</Size 12/Root 1 0 R>>", "/Size", 12},
      {"<</Size\r\n 7>>", "/Size", 7},
      {"startxref\n000123\n%%EOF", "startxref", 123},
      {"/Size 3 /Size 4", "/Size", 3},  // the first occurrence
      {"<</Root 1 0 R>>", "/Size", std::nullopt},
      {"<</Size/X>>", "/Size", std::nullopt},
      {"<</Size -3>>", "/Size", std::nullopt},
      {"/Size 18446744073709551615", "/Size", 18446744073709551615ull},
      {"/Size 18446744073709551616", "/Size", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(number_after_key(c.text, c.key), c.expected) << c.text;
}

TEST(PdfBytes, FindObjectBodyTakesTheNewestVersion) {
  std::string file =
      "%PDF-1.6\n1 0 obj\n<</A 1>>\nendobj\n11 0 obj\n<</B 11>>\nendobj\n1 0 obj\n<</A 2>>\nendobj\n"
      "21 0 obj\n<</C 21>>";
  auto body = [&](std::uint32_t n) -> std::optional<std::string_view> { return object_body(file, n); };
  EXPECT_EQ(body(1), "\n<</A 2>>\n");
  EXPECT_EQ(body(11), "\n<</B 11>>\n");
  EXPECT_EQ(body(2), std::nullopt);
  EXPECT_EQ(body(21), std::nullopt);  // no endobj after it
  auto range = find_object_body(file, 11);
  ASSERT_TRUE(range);
  EXPECT_EQ(file.substr(range->first, range->second - range->first), "\n<</B 11>>\n");
}

TEST(PdfBytes, ReadsTheLastTrailer) {
  test::TestPdf pdf;
  pdf.add("<</Type/Catalog>>");
  pdf.trailerExtra = "/Info 1 0 R/ID [<AB> <CD>] ";
  std::string text = pdf.build();
  auto t = read_last_trailer(text);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->size, 2u);
  EXPECT_EQ(t->root, 1u);
  EXPECT_EQ(t->info, 1u);
  EXPECT_EQ(t->id, "/ID [<AB> <CD>]");
  EXPECT_EQ(t->prev, text.find("xref\n0 2"));
  EXPECT_FALSE(read_last_trailer("%PDF").has_value());
  EXPECT_FALSE(read_last_trailer("%PDF-1.6\ntrailer\n<</Size 3>>\nstartxref\n9\n").has_value());
}

TEST(PdfBytes, AnUpdateAddsObjectsAndAChainedSection) {
  test::TestPdf pdf;
  pdf.add("<</Type/Catalog/Pages 2 0 R>>");
  pdf.add("<</Type/Pages/Kids[]/Count 0>>");
  std::string old = pdf.build();
  PdfUpdate update(old);
  std::size_t stream_at = update.size();
  update.add_stream(4, "/Type/EmbeddedFile", "abc");
  std::size_t catalog_at = update.size();
  update.add_object(1, "<</Type/Catalog/Pages 2 0 R/Names 3 0 R>>");
  std::size_t names_at = update.size();
  update.add_object(3, "<<>>");
  Bytes out = std::move(update).finish("/Size 5/Root 1 0 R", 99);
  std::string text = test::text_of(out);
  EXPECT_EQ(text.substr(0, old.size()), old);
  EXPECT_EQ(text.substr(stream_at, names_at - stream_at),
            "4 0 obj\n<</Type/EmbeddedFile/Length 3>>\nstream\nabc\nendstream\nendobj\n"
            "1 0 obj\n<</Type/Catalog/Pages 2 0 R/Names 3 0 R>>\nendobj\n");
  char lines[128];
  std::snprintf(lines, sizeof lines,
                "xref\n1 1\n%010zu 00000 n\r\n3 1\n%010zu 00000 n\r\n4 1\n%010zu 00000 n\r\n", catalog_at,
                names_at, stream_at);
  std::size_t xref = text.find("xref\n1 1");
  EXPECT_EQ(text.substr(xref), std::string(lines) + "trailer\n<</Size 5/Root 1 0 R/Prev 99>>\nstartxref\n" +
                                   std::to_string(xref) + "\n%%EOF\n");
}

// Every step on finished bytes meets cut-off files without harm: either a
// clear refusal or a file the judge accepts.
TEST(PdfBytes, EveryStepSurvivesCutOffFiles) {
  std::vector<test::TestPage> pages{
      {"1 0 0 rg /F Do", "<</XObject<</F 5 0 R>>>>", "/Group<</Type/Group/S/Transparency/CS/DeviceRGB>>"}};
  std::string file =
      test::pages_pdf(pages, 4, {test::stream_body("/Type/XObject/Subtype/Form/BBox[0 0 1 1]", "0 g")})
          .build();
  FormField f;
  f.name = "a";
  std::vector<PdfFormField> fields{{0, {0, 0, 10, 10}, f}};
  for (std::size_t n = 0; n <= file.size(); n += 7) {
    Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    Bytes groups = cut;
    make_page_groups_cmyk(groups);
    EXPECT_EQ(groups.size(), cut.size());
    (void)check_pdfx4(cut);
    auto keeps_old = [&](const Result<Bytes>& out) {
      return !out || (out->size() > n && std::equal(cut.begin(), cut.end(), out->begin()));
    };
    EXPECT_TRUE(keeps_old(add_pdfx_output_intent(cut, "t"))) << n;
    EXPECT_TRUE(keeps_old(add_form_fields(cut, fields, {}))) << n;
  }
}

}  // namespace
}  // namespace pm::pdf
