#include <gtest/gtest.h>

#include "pdf/finish.h"
#include "pdf_file_fixture.h"

namespace pm::pdf {
namespace {

using test::TestPdf;
using test::text_of;

constexpr std::string_view kIsolated = "/Group<</Type/Group/S/Transparency/I true/CS/DeviceRGB>>";
constexpr std::string_view kPlain = "/Group<</Type/Group/S/Transparency/CS/DeviceRGB>>";

// A page carrying `group` in its dictionary, and a form XObject carrying the
// isolated group, whose content repeats both group texts.
TestPdf group_pdf(std::string_view group) {
  TestPdf pdf;
  pdf.add("<</Type/Catalog/Pages 2 0 R>>");
  pdf.add("<</Type/Pages/Kids[3 0 R]/Count 1>>");
  pdf.add("<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]" + std::string(group) +
          "/Resources<</XObject<</F 5 0 R>>>>/Contents 4 0 R>>");
  pdf.add(test::stream_body("", "/F Do % " + std::string(kIsolated) + std::string(kPlain)));
  pdf.add(test::stream_body("/Type/XObject/Subtype/Form/BBox[0 0 10 10]" + std::string(kIsolated), "0 g"));
  return pdf;
}

TEST(BlendSpace, RewritesBothFormsToTheSameLengthOutsideStreams) {
  struct Case {
    std::string_view group;
    std::size_t count;
    std::string_view written;  // in the page dictionary
  };
  const Case cases[] = {
      {kIsolated, 2, "/Group<</S/Transparency/I true/CS/DeviceCMYK>>          /Resources"},
      {kPlain, 2, "/Group<</S/Transparency/CS/DeviceCMYK>>          /Resources"},
      // Other spellings are not the writer's and stay as they are.
      {"/Group<</Type/Group/S/Transparency/CS/DeviceRGB /I true>>", 1,
       "/Group<</Type/Group/S/Transparency/CS/DeviceRGB /I true>>/Resources"},
      {"/Group<< /Type/Group/S/Transparency/CS/DeviceRGB>>", 1,
       "/Group<< /Type/Group/S/Transparency/CS/DeviceRGB>>/Resources"},
      {"", 1, "[0 0 10 10]/Resources"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    Bytes before = group_pdf(c.group).bytes();
    Bytes after = before;
    EXPECT_EQ(make_page_groups_cmyk(after), c.count);
    ASSERT_EQ(after.size(), before.size());
    std::string text = text_of(after);
    EXPECT_NE(text.find(c.written), std::string::npos);
    // The form's group is rewritten; the content stream keeps its bytes.
    EXPECT_NE(text.find("/BBox[0 0 10 10]/Group<</S/Transparency/I true/CS/DeviceCMYK>>          /Length"),
              std::string::npos);
    std::string content = "/F Do % " + std::string(kIsolated) + std::string(kPlain);
    EXPECT_NE(text.find(content), std::string::npos);
    // Everything else, the cross-reference table included, is untouched.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i];
    EXPECT_LE(differing, c.count * kIsolated.size());
    EXPECT_EQ(text.substr(text.find("xref")), text_of(before).substr(text_of(before).find("xref")));
    test::expect_qpdf_check_passes(after);

    // A second run finds nothing more.
    Bytes again = after;
    EXPECT_EQ(make_page_groups_cmyk(again), 0u);
    EXPECT_EQ(again, after);
  }
}

TEST(BlendSpace, LeavesOtherProducersSpellingAlone) {
  Bytes cairo = test::cairo_group_pdf();
  ASSERT_NE(text_of(cairo).find("/Group <<"), std::string::npos) << "cairo's layout changed";
  Bytes copy = cairo;
  EXPECT_EQ(make_page_groups_cmyk(copy), 0u);
  EXPECT_EQ(copy, cairo);
}

TEST(BlendSpace, LeavesFilesItCannotReadUnchanged) {
  std::string good = group_pdf(kIsolated).build();
  std::size_t xref = good.find("\nxref\n") + 1;
  std::size_t startxref = good.rfind("startxref\n") + 10;
  auto replace = [&](std::string_view from, std::string_view to) {
    std::string s = good;
    std::size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  std::string bad_offset = good;
  bad_offset[good.find(" 00000 n") - 1] = 'x';
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"no startxref", replace("startxref", "startxrof")},
      {"no number after startxref", good.substr(0, startxref) + "x\n%%EOF\n"},
      // A cross-reference stream in place of a table: no "xref" keyword there.
      {"startxref at an object",
       good.substr(0, startxref) + std::to_string(good.find("1 0 obj")) + "\n%%EOF\n"},
      {"startxref beyond the file", good.substr(0, startxref) + "999999\n%%EOF\n"},
      {"no trailer", replace("trailer", "trailor")},
      {"count not a number", replace("xref\n0 6", "xref\n0 six")},
      {"sign standing alone", replace("xref\n0 6", "xref\n0 +")},
      {"offset not a number", bad_offset},
      {"entry cut short",
       good.substr(0, good.find("trailer") - 12) + "\n" + good.substr(good.find("trailer"))},
      {"object without endobj",
       good.substr(0, xref).replace(good.rfind("endobj", xref), 6, "endobx") + good.substr(xref)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.file, good);
    Bytes bytes(c.file.begin(), c.file.end());
    Bytes copy = bytes;
    EXPECT_EQ(make_page_groups_cmyk(copy), 0u);
    EXPECT_EQ(copy, bytes);
  }
  // A leading "+" on a count is allowed.
  std::string plus = replace("xref\n0 6", "xref\n0 +6");
  Bytes bytes(plus.begin(), plus.end());
  EXPECT_EQ(make_page_groups_cmyk(bytes), 2u);
}

}  // namespace
}  // namespace pm::pdf
