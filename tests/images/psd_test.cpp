#include "images/psd.h"

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "support/corpus.h"

namespace pm {
namespace {

using test::Buf;
using test::view;

std::vector<std::uint8_t> first_pixel(const std::optional<DecodedImage>& img) {
  if (!img) return {};
  return {img->pixels.begin(), img->pixels.begin() + 4};
}

TEST(PsdComposite, PixelCases) {
  struct Case {
    const char* what;
    test::PsdSpec spec;
    std::vector<std::uint8_t> pixel;  // empty: refused
  };
  auto spec = [](std::uint16_t mode, std::uint16_t channels, Buf image, Buf layers = {}) {
    test::PsdSpec s;
    s.mode = mode;
    s.channels = channels;
    s.image = std::move(image);
    s.layers = std::move(layers);
    return s;
  };
  Buf lr16_negative;  // empty layer info, no global mask, an "Lr16" block with count -1
  test::be(lr16_negative, 0, 4);
  test::be(lr16_negative, 0, 4);
  test::put(lr16_negative, "8BIMLr16");
  test::be(lr16_negative, 2, 4);
  test::be(lr16_negative, 0xFFFF, 2);
  test::PsdSpec indexed = spec(2, 1, {5});
  indexed.mode_data.resize(768);
  indexed.mode_data[5] = 10, indexed.mode_data[256 + 5] = 20, indexed.mode_data[512 + 5] = 30;
  test::PsdSpec short_palette = indexed;
  short_palette.mode_data.resize(767);
  test::PsdSpec deflate = spec(3, 3, {1, 2, 3});
  deflate.compression = 2;
  test::PsdSpec multichannel = spec(7, 3, {1, 2, 3});
  test::PsdSpec grey16 = spec(1, 1, {0xFF, 0xFF});
  grey16.depth = 16;
  const Case cases[] = {
      // clang-format off
      {"half-transparent RGB loses its white matte",
       spec(3, 4, {255, 128, 128, 128}, test::psd_layer_count(-1)),
       {255, 2, 2, 128}},
      {"fully transparent keeps its colour",
       spec(3, 4, {9, 8, 7, 0}, test::psd_layer_count(-1)),
       {9, 8, 7, 0}},
      {"positive layer count: opaque",
       spec(3, 4, {255, 128, 128, 128}, test::psd_layer_count(1)),
       {255, 128, 128, 255}},
      {"grey with transparency", spec(1, 2, {100, 255}, test::psd_layer_count(-1)), {100, 100, 100, 255}},
      {"grey, second channel ignored", spec(1, 2, {100, 7}, test::psd_layer_count(1)), {100, 100, 100, 255}},
      {"Lr16 block with a negative count", spec(3, 4, {1, 2, 3, 0}, lr16_negative), {1, 2, 3, 0}},
      {"CMYK white", spec(4, 4, {255, 255, 255, 255}), {255, 255, 255, 255}},
      {"CMYK cyan", spec(4, 4, {0, 255, 255, 255}), {0, 255, 255, 255}},
      {"indexed", indexed, {10, 20, 30, 255}},
      {"16-bit grey", grey16, {255, 255, 255, 255}},
      {"Lab white", spec(9, 3, {255, 128, 128}), {255, 255, 255, 255}},
      {"short palette", short_palette, {}},
      {"deflate", deflate, {}},
      {"multichannel", multichannel, {}},
      {"too few channels", spec(3, 2, {1, 2}), {}},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(first_pixel(read_psd_composite(view(test::make_psd(c.spec)))), c.pixel) << c.what;
}

TEST(PsdComposite, SizesAndLimits) {
  test::PsdSpec psb;
  psb.version = 2;
  psb.mode = 1;
  psb.channels = 1;
  psb.width = 300000;
  psb.height = 1;
  psb.image.assign(300000, 77);
  auto wide = read_psd_composite(view(test::make_psd(psb)));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->width, 300000u);
  EXPECT_EQ(wide->pixels[299999 * 4], 77);
  test::PsdSpec psd = psb;
  psd.version = 1;
  psd.width = 30001;
  psd.image.resize(30001);
  EXPECT_FALSE(read_psd_composite(view(test::make_psd(psd))));
  psd.width = 30000;
  psd.image.resize(30000);
  EXPECT_TRUE(read_psd_composite(view(test::make_psd(psd))));
  // Bitmap: 10 pixels in 2 bytes, set bits black, the last 6 bits ignored.
  test::PsdSpec bits;
  bits.mode = 0, bits.depth = 1, bits.channels = 1, bits.width = 10;
  bits.image = {0b10000000, 0b01111111};
  auto bw = read_psd_composite(view(test::make_psd(bits)));
  ASSERT_TRUE(bw);
  EXPECT_EQ(bw->pixels[0], 0);
  EXPECT_EQ(bw->pixels[4], 255);
  EXPECT_EQ(bw->pixels[9 * 4], 0);
}

TEST(PsdComposite, PackBits) {
  EXPECT_EQ(unpack_bits(view(Buf{0x02, 1, 2, 3, 0xFE, 9, 0x80}), 6),
            (std::vector<std::uint8_t>{1, 2, 3, 9, 9, 9}));
  EXPECT_FALSE(unpack_bits(view(Buf{0x02, 1, 2}), 3));  // ends inside a run
  EXPECT_FALSE(unpack_bits(view(Buf{0xFD, 7}), 3));     // four bytes for a row of three
  EXPECT_FALSE(unpack_bits(view(Buf{0x00, 7}), 2));     // one byte short
  // A 100-byte row packs into at least 2 bytes; a table entry of 1 is refused.
  test::PsdSpec packed;
  packed.mode = 1, packed.channels = 1, packed.width = 100, packed.compression = 1;
  packed.image = {0x00, 0x02, 0x9D, 42};  // table: one row of 2 bytes, then -99 → 100 × 42
  auto img = read_psd_composite(view(test::make_psd(packed)));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->pixels[99 * 4], 42);
  packed.image = {0x00, 0x01, 0x9D, 42};
  EXPECT_FALSE(read_psd_composite(view(test::make_psd(packed))));
}

TEST(PsdComposite, CorpusAlphaAndTruncation) {
  PM_REQUIRE_CORPUS(corpus);
  std::string rgba = test::read_file(corpus / "images/psd/rgba.psd");
  auto img = read_psd_composite(view(rgba));
  ASSERT_TRUE(img);
  std::size_t clear = 0;
  for (std::size_t i = 3; i < img->pixels.size(); i += 4) clear += img->pixels[i] == 0;
  EXPECT_GT(clear, 0u);
  for (std::size_t cut = 26; cut < rgba.size(); cut += 97)
    EXPECT_FALSE(read_psd_composite(view(std::string_view(rgba).substr(0, cut)))) << cut;
}

}  // namespace
}  // namespace pm
