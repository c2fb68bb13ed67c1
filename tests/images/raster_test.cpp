#include "images/raster.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "image_fixtures.h"
#include "images/sniff.h"
#include "support/corpus.h"

namespace pm {
namespace {

using test::Buf;
using test::view;

Buf read_corpus(const std::filesystem::path& p) {
  std::string s = test::read_file(p);
  return Buf(s.begin(), s.end());
}

const std::uint8_t* px(const DecodedImage& img, std::uint32_t x, std::uint32_t y) {
  return &img.pixels[(std::size_t{y} * img.width + x) * 4];
}

TEST(DecodeRaster, EveryCorpusImageDecodesToItsSize) {
  PM_REQUIRE_CORPUS(corpus);
  struct Case {
    const char* file;
    std::uint32_t w, h;
  };
  const Case cases[] = {
      {"images/bmp/pal4rle.bmp", 127, 64},
      {"images/bmp/pal8rle.bmp", 127, 64},
      {"images/bmp/pal8topdown.bmp", 127, 64},
      {"images/bmp/rgb16-565.bmp", 127, 64},
      {"images/bmp/rgb24.bmp", 127, 64},
      {"images/bmp/rgba32.bmp", 127, 64},
      {"images/gif/dispose_bgnd.gif", 100, 100},
      {"images/gif/hopper.gif", 128, 128},
      {"images/gif/transparent.gif", 200, 150},
      {"images/psd/five_channels.psd", 1, 1},
      {"images/psd/hopper.psd", 128, 128},
      {"images/psd/rgba.psd", 100, 100},
      {"images/tiff/hopper.iccprofile.tif", 128, 128},
      {"images/tiff/hopper_g4.tif", 128, 128},
      {"images/tiff/hopper_lzw.tif", 128, 128},
      {"images/tiff/multipage.tiff", 10, 10},
      {"images/tiff/tiff_16bit_RGBa.tiff", 100, 40},
      {"images/tiff/tiff_strip_cmyk_jpeg.tif", 100, 100},
      {"images/webp/hopper.webp", 128, 128},
      {"images/webp/hopper_orientation_6.webp", 128, 128},
      {"images/webp/testWebp_Alpha_Lossless.webp", 400, 301},
      {"images/webp/transparent.webp", 200, 150},
      {"idml/package-test/Links/JPEG_example_flower.jpeg", 500, 477},
      {"idml/package-test/Links/Tchaik5mov3waltz3.tiff", 709, 68},
      {"idml/package-test/Links/Tolokiwa_Papua_New_Guinea_Landsat.png", 411, 341},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Buf bytes = read_corpus(corpus / c.file);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(image_pixel_size(view(bytes)), (PixelSize{c.w, c.h}));
    auto img = decode_raster_image(view(bytes));
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, c.w);
    EXPECT_EQ(img->height, c.h);
    EXPECT_EQ(img->pixels.size(), std::size_t{c.w} * c.h * 4);
  }
}

TEST(DecodeRaster, CorpusPixelsAgreeAcrossEncodings) {
  PM_REQUIRE_CORPUS(corpus);
  // The same 8-bit picture stored top-down and run-length encoded.
  auto rle = decode_raster_image(view(read_corpus(corpus / "images/bmp/pal8rle.bmp")));
  auto top = decode_raster_image(view(read_corpus(corpus / "images/bmp/pal8topdown.bmp")));
  ASSERT_TRUE(rle && top);
  EXPECT_EQ(rle->pixels, top->pixels);
  // Transparency survives: the GIF's transparent index, the BMP's and
  // WebP's alpha.
  for (const char* f : {"images/gif/transparent.gif", "images/bmp/rgba32.bmp", "images/webp/transparent.webp",
                        "images/psd/rgba.psd", "images/tiff/tiff_16bit_RGBa.tiff"}) {
    auto img = decode_raster_image(view(read_corpus(corpus / f)));
    ASSERT_TRUE(img) << f;
    bool clear = false;
    for (std::size_t i = 3; i < img->pixels.size(); i += 4) clear = clear || img->pixels[i] < 255;
    EXPECT_TRUE(clear) << f;
  }
}

TEST(DecodeRaster, DamagedFilesGiveNone) {
  PM_REQUIRE_CORPUS(corpus);
  EXPECT_FALSE(decode_raster_image(view(read_corpus(corpus / "images/bmp/badrle.bmp"))));
  for (const char* f : {"images/psd/hopper.psd", "images/psd/rgba.psd", "images/tiff/hopper_lzw.tif",
                        "images/tiff/hopper.iccprofile.tif", "images/bmp/rgb24.bmp", "images/gif/hopper.gif",
                        "images/webp/hopper.webp", "idml/package-test/Links/JPEG_example_flower.jpeg",
                        "idml/package-test/Links/Tolokiwa_Papua_New_Guinea_Landsat.png"}) {
    Buf bytes = read_corpus(corpus / f);
    // Photoshop's TIFF ends in metadata that the image does not need.
    std::size_t near_end = std::string_view(f).ends_with("lzw.tif") ? bytes.size() / 3 : bytes.size() - 7;
    for (std::size_t cut : {bytes.size() / 2, near_end, std::size_t{30}}) {
      Buf part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_FALSE(decode_raster_image(view(part))) << f << " cut at " << cut;
    }
  }
}

TEST(DecodeRaster, HugeHeadersAreRefusedWithoutAllocating) {
  Buf png = test::make_png(1, 1, 8, 0, Buf{0});
  png[16 + 2] = 0x75, png[16 + 3] = 0x30;  // width 30000 (0x7530)
  png[20 + 2] = 0x75, png[20 + 3] = 0x30;
  Buf gif = {'G', 'I', 'F', '8', '9', 'a', 0x30, 0x75, 0x30, 0x75, 0, 0,
             // clang-format off
             0,   ',', 0,   0,   0,   0,   0x30, 0x75, 0x30, 0x75, 0};
  // clang-format on
  Buf webp;
  test::put(webp, "RIFF");
  test::le(webp, 4 + 8 + 6, 4);
  test::put(webp, "WEBPVP8L");
  test::le(webp, 6, 4);
  webp.push_back(0x2f);
  test::le(webp, 16383u | (16383u << 14), 4);  // 16384 × 16384
  webp.push_back(0);
  Buf tiff = test::make_tiff(test::tiff_tags(30000, 30000, 8, 3, 2), Buf(16, 0));
  test::PsdSpec psd;
  psd.width = psd.height = 30000;
  Buf psd_bytes = test::make_psd(psd);
  const Buf files[] = {png, gif, webp, tiff, psd_bytes, test::make_bmp24(30000, 30000, 0, 0, 0, false)};
  long before = test::peak_rss_kb();
  for (const Buf& f : files) {
    EXPECT_NE(sniff_mime(view(f)), "application/octet-stream");
    EXPECT_FALSE(decode_raster_image(view(f))) << sniff_mime(view(f));
  }
  EXPECT_LT(test::peak_rss_kb() - before, 200 * 1024) << "a refused header still allocated";
}

TEST(DecodeRaster, Conversions) {
  // 16-bit grey: R = G = B, scaled; alpha 255.
  auto grey16 = decode_raster_image(view(test::make_png(2, 1, 16, 0, Buf{0xFF, 0xFF, 0x01, 0x01})));
  ASSERT_TRUE(grey16);
  EXPECT_EQ(std::vector<std::uint8_t>(grey16->pixels.begin(), grey16->pixels.end()),
            (std::vector<std::uint8_t>{255, 255, 255, 255, 1, 1, 1, 255}));
  // A BMP of one colour, bottom-up and top-down alike.
  for (std::int32_t h : {3, -3}) {
    auto bmp = decode_raster_image(view(test::make_bmp24(5, h, 10, 20, 30)));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->width, 5u);
    EXPECT_EQ(std::vector<std::uint8_t>(px(*bmp, 4, 2), px(*bmp, 4, 2) + 4),
              (std::vector<std::uint8_t>{10, 20, 30, 255}));
  }
  // Recognised signatures without a decoder, and unknown bytes.
  for (std::string_view s : {"qoif\0\0\0\1\0\0\0\1\4\0", "P6\n1 1\n255\n\1\2\3", "\0\0\1\0\1\0", "hello"})
    EXPECT_FALSE(decode_raster_image(view(s))) << s;
}

TEST(CmykTiff, SamplesAlphaAndRefusals) {
  auto tags = [](std::uint16_t bps, std::uint16_t spp) { return test::tiff_tags(2, 1, bps, spp, 5); };
  // 16-bit samples 65535, 257, 128, 129 → 255, 1, 0, 1.
  Buf s16;
  for (std::uint16_t v : {65535, 257, 128, 129, 0, 0, 0, 65535}) test::le(s16, v, 2);
  auto img = decode_cmyk_tiff(view(test::make_tiff(tags(16, 4), s16)));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->cmyk, (std::vector<std::uint8_t>{255, 1, 0, 1, 0, 0, 0, 255}));
  EXPECT_FALSE(img->alpha);

  Buf s8 = {1, 2, 3, 4, 255, 5, 6, 7, 8, 255};
  auto with_extra = [&](std::vector<std::uint32_t> extra) {
    auto t = tags(8, 5);
    if (!extra.empty()) t.push_back({338, 3, extra});
    return t;
  };
  auto opaque = decode_cmyk_tiff(view(test::make_tiff(with_extra({2}), s8)));
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->cmyk, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(opaque->alpha);
  Buf half = s8;
  half[9] = 128;
  auto alpha = decode_cmyk_tiff(view(test::make_tiff(with_extra({2}), half)));
  ASSERT_TRUE(alpha && alpha->alpha);
  EXPECT_EQ(*alpha->alpha, (std::vector<std::uint8_t>{255, 128}));

  struct Refusal {
    const char* what;
    Buf file;
    bool cmyk;
  };
  auto inkset2 = tags(8, 4);
  inkset2.push_back({332, 3, {2}});
  const Refusal refusals[] = {
      {"associated alpha", test::make_tiff(with_extra({1}), s8), true},
      {"no extra samples tag", test::make_tiff(with_extra({}), s8), true},
      {"ink set 2", test::make_tiff(inkset2, Buf(8, 0)), true},
      {"too few samples", test::make_tiff(tags(8, 4), Buf(5, 0)), true},
      {"RGB", test::make_tiff(test::tiff_tags(2, 1, 8, 3, 2), Buf(6, 0)), false},
      {"8-bit 10000 x 8000", test::make_tiff(test::tiff_tags(10000, 8000, 8, 4, 5), Buf(8, 0)), true},
      {"16-bit 8000 x 5000", test::make_tiff(test::tiff_tags(8000, 5000, 16, 4, 5), Buf(8, 0)), true},
  };
  for (const Refusal& r : refusals) {
    EXPECT_FALSE(decode_cmyk_tiff(view(r.file))) << r.what;
    EXPECT_EQ(tiff_is_cmyk(view(r.file)), r.cmyk) << r.what;
  }
}

TEST(CmykTiff, CorpusCmykFile) {
  PM_REQUIRE_CORPUS(corpus);
  Buf bytes = read_corpus(corpus / "images/tiff/tiff_strip_cmyk_jpeg.tif");
  EXPECT_TRUE(tiff_is_cmyk(view(bytes)));
  auto img = decode_cmyk_tiff(view(bytes));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->cmyk.size(), 100u * 100 * 4);
  EXPECT_FALSE(tiff_is_cmyk(view(read_corpus(corpus / "images/tiff/hopper_lzw.tif"))));
}

}  // namespace
}  // namespace pm
