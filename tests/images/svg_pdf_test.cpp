#include <gtest/gtest.h>

#include <string>

#include "images/pdf.h"
#include "images/svg.h"

namespace pm {
namespace {

ByteView view(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

TEST(SvgToPdf, OnePageAtFourTimesTheNaturalSize) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
      "<rect width='40' height='20' fill='#0a0'/><text x='2' y='15' font-size='12'>Hi</text></svg>";
  const auto tree = parse_svg(view(svg));
  ASSERT_TRUE(tree);
  const auto pdf = svg_to_pdf(*tree);
  ASSERT_TRUE(pdf);
  EXPECT_TRUE(pdf->complete);
  const auto size = pdf_page_size(pdf->bytes, 0);
  ASSERT_TRUE(size);
  // 40 × 20 CSS pixels are 30 × 15 points.
  EXPECT_NEAR(size->first, 120, 0.01);
  EXPECT_NEAR(size->second, 60, 0.01);
  const std::string bytes(pdf->bytes.begin(), pdf->bytes.end());
  EXPECT_NE(bytes.find("/FontFile"), std::string::npos);  // the text stays text
}

}  // namespace
}  // namespace pm
