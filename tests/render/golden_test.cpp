// An A4 page of text and an image, against a golden PNG kept in the tree.
// PM_UPDATE_GOLDEN=1 rewrites the golden after a deliberate change; look at
// the new picture before committing it.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "compose/story_doc_fixtures.h"
#include "doc/edit/doc_items.h"
#include "images/pixmap.h"
#include "images/raster.h"
#include "render/fixtures_a4.h"
#include "render/render_fixtures.h"
#include "support/corpus.h"
#include "support/test_output.h"

namespace pm::test {
namespace {

const char* const kGolden = "tests/render/golden/a4_text_image.png";

TEST(Golden, A4PageOfTextAndImage) {
  const Document doc = a4_text_image_doc();
  const Pixmap pm = render(doc, 0, 1.0, {}, 0);
  ASSERT_EQ(pm.width, 595u);
  ASSERT_EQ(pm.height, 842u);
  const std::vector<std::uint8_t> png = encode_png(pm);
  ASSERT_FALSE(png.empty());
  {
    std::ofstream out(test::kept_output_file("render", "a4_text_image.png"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  if (const char* update = std::getenv("PM_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream out(kGolden, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    GTEST_SKIP() << "golden rewritten";
  }
  if (!std::filesystem::exists(kGolden)) GTEST_SKIP() << "run from the repository root to find " << kGolden;
  const std::string bytes = read_file(kGolden);
  const auto golden =
      decode_raster_image(ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(golden.has_value());
  ASSERT_EQ(golden->width, pm.width);
  ASSERT_EQ(golden->height, pm.height);
  // Anti-aliasing may move a little between library versions: allow small
  // differences and a few stray pixels, nothing a reader would notice.
  std::size_t off = 0;
  for (std::size_t i = 0; i < std::size_t{pm.width} * pm.height; ++i) {
    int worst = 0;
    for (int c = 0; c < 4; ++c)
      worst = std::max(worst, std::abs(int{pm.pixels[i * 4 + c]} - int{golden->pixels[i * 4 + c]}));
    off += worst > 24;
  }
  EXPECT_LT(off, std::size_t{pm.width} * pm.height / 500) << off << " pixels differ";
}

TEST(Golden, PageHasTextAndImageWhereExpected) {
  const Document doc = a4_text_image_doc();
  PageRenderer r = page_renderer_new();
  const Pixmap pm = render(doc, 0, 1.0, {}, 0, &r);
  EXPECT_GT(r.glyphsDrawn, 500u);
  EXPECT_EQ(r.itemsDrawn, 2u);
  // The image's corners: red top left, blue bottom right of its ramp.
  const Rgba top_left = pixel(pm, 320, 80);
  const Rgba bottom_right = pixel(pm, 535, 275);
  EXPECT_GT(top_left[0], 200);
  EXPECT_GT(bottom_right[2], 200);
  // Text is dark on white somewhere in the first lines of the frame.
  int dark = 0;
  for (std::uint32_t y = 72; y < 120; ++y)
    for (std::uint32_t x = 72; x < 280; ++x) dark += pixel(pm, x, y)[0] < 100;
  EXPECT_GT(dark, 200);
}

}  // namespace
}  // namespace pm::test
