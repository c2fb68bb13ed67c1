#include "images/eps.h"

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "images/raster.h"
#include "images/sniff.h"
#include "support/corpus.h"

namespace pm {
namespace {

using test::view;

TEST(Eps, Recognition) {
  EXPECT_TRUE(is_eps(view(std::string_view("\xC5\xD0\xD3\xC6"))));
  EXPECT_TRUE(is_eps(view(std::string_view("%!PS-Adobe-3.0 EPSF-3.0\n"))));
  EXPECT_TRUE(is_eps(view(std::string_view("%!PS-Adobe-3.0\n%%Title: EPSF later"))));
  EXPECT_FALSE(is_eps(view(std::string_view("%!PS-Adobe-3.0\n%%Pages: 1\n"))));
  EXPECT_FALSE(is_eps(view(std::string_view("%!PS-Adob"))));
}

TEST(Eps, BoundingBoxLines) {
  struct Case {
    const char* text;
    std::optional<EpsBox> box;
  };
  std::string far_trailer =
      "%%BoundingBox: (atend)\n" + std::string(70000, '%') + "\n%%BoundingBox: 10 20 110 70\n";
  const Case cases[] = {
      {"%%BoundingBox: 0 0 101 51\n%%HiResBoundingBox: 0 0 100.5 50.25\n", EpsBox{0, 0, 100.5, 50.25}},
      {"%%HiResBoundingBox: 0 0 100.5 50.25\r\n%%BoundingBox: 0 0 101 51\r\n", EpsBox{0, 0, 100.5, 50.25}},
      {"%%BoundingBox: (atend)\nx\n%%BoundingBox: 10 20 110 70", EpsBox{10, 20, 110, 70}},
      {"%%BoundingBox: 0 0 612.5 792e0\n", EpsBox{0, 0, 612.5, 792}},
      {"%%BoundingBox: +1 -2 .5e1 3.\n", EpsBox{1, -2, 5, 3}},
      {"%%BoundingBox: 0 0 612pt 792\n", std::nullopt},
      {"%%BoundingBox: 0 0 100\n", std::nullopt},
      {"%%BoundingBox: 100 0 0 50\n", std::nullopt},
      {" %%BoundingBox: 0 0 10 10\n", std::nullopt},
      {"%%BoundingBox: 0 0 1,5 10\n", std::nullopt},
      // clang-format off
      {"%%BoundingBox: 0 0 10 10\r%%HiResBoundingBox: 0 0 5 5\r", std::nullopt},  // one line: six numbers
      {"%%BoundingBox:\t0\xC2\xA0"
       "0\xE3\x80\x80"
       "7 9\n",
       EpsBox{0, 0, 7, 9}},
      // Non-finite words are not numbers: such a line carries three.
      // clang-format on
      {"%%BoundingBox: 0 0 inf 100\n", std::nullopt},
      {"%%BoundingBox: 0 0 -Infinity 100\n", std::nullopt},
      {"%%BoundingBox: 0 0 NaN 100\n%%BoundingBox: 0 0 4 5\n", EpsBox{0, 0, 4, 5}},
      {"%%BoundingBox: 0 0 1e999 100\n", std::nullopt},
      {far_trailer.c_str(), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(eps_bounding_box(view(std::string_view(c.text))), c.box) << c.text;
}

TEST(Eps, Placeholders) {
  struct Case {
    const char* box;
    std::uint32_t w, h;
    double pw, ph;
  };
  const Case cases[] = {
      {"0 0 1 1", 2, 2, 1, 1},
      {"0 0 612 792", 1224, 1584, 612, 792},
      {"0 0 5000 100", 4000, 200, 5000, 100},
      {"0 0 20 20", 40, 40, 20, 20},
  };
  for (const Case& c : cases) {
    std::string eps = std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: ") + c.box + "\n";
    auto p = eps_preview(view(eps));
    ASSERT_TRUE(p) << c.box;
    EXPECT_EQ(p->width, c.pw);
    EXPECT_EQ(p->height, c.ph);
    EXPECT_EQ(sniff_mime(view(p->bytes)), "image/png");
    auto img = decode_raster_image(view(p->bytes));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, c.w);
    EXPECT_EQ(img->height, c.h);
    auto grey = [&](std::uint32_t x, std::uint32_t y) {
      return img->pixels[(std::size_t{y} * img->width + x) * 4];
    };
    EXPECT_EQ(grey(0, 0), 150);  // frame
    EXPECT_EQ(grey(c.w / 2, c.h - 1), 150);
    if (c.w == c.h && c.w > 4) {
      EXPECT_EQ(grey(c.w / 4, c.h / 4), 150);  // diagonal
      EXPECT_EQ(grey(c.w / 4, c.h - 1 - c.h / 4), 150);
      EXPECT_EQ(grey(c.w / 4, c.h / 2), 228);  // background
    }
  }
  EXPECT_FALSE(eps_preview(view(std::string_view("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 inf 100\n"))));
  EXPECT_FALSE(eps_preview(view(std::string_view("%!PS-Adobe-3.0 EPSF-3.0\n"))));
  EXPECT_FALSE(
      eps_preview(view(std::string_view("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: -1e308 0 1e308 100\n"))));
}

TEST(Eps, DosPreviewsAndSections) {
  // A DOS EPS whose PostScript section lies past the end has no box.
  test::Buf dos = {0xC5, 0xD0, 0xD3, 0xC6};
  test::le(dos, 1000, 4);
  test::le(dos, 50, 4);
  dos.resize(32, 0);
  test::put(dos, "%%BoundingBox: 0 0 10 10\n");
  EXPECT_FALSE(eps_bounding_box(view(dos)));

  PM_REQUIRE_CORPUS(corpus);
  for (const char* f : {"images/eps/1.eps", "images/eps/illu10_preview.eps"}) {
    std::string bytes = test::read_file(corpus / f);
    auto p = eps_preview(view(bytes));
    ASSERT_TRUE(p) << f;
    EXPECT_EQ(sniff_mime(view(p->bytes)), "image/tiff") << f;
    std::uint32_t off = le32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 20);
    EXPECT_EQ(std::string(p->bytes.begin(), p->bytes.end()), bytes.substr(off, p->bytes.size())) << f;
  }
  auto zero = eps_preview(view(test::read_file(corpus / "images/eps/zero_bb.eps")));
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->width, 460);
  EXPECT_EQ(zero->height, 352);
  EXPECT_EQ(image_pixel_size(view(zero->bytes)), (PixelSize{920, 704}));
  EXPECT_TRUE(is_eps(view(test::read_file(corpus / "images/eps/pil_sample_cmyk.eps"))));
}

}  // namespace
}  // namespace pm
