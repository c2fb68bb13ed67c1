#include "images/jpeg_write.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "images/raster.h"

namespace pm {
namespace {

TEST(EncodeJpeg, RoundTripsThroughTheDecoder) {
  DecodedImage image;
  image.width = 16;
  image.height = 8;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      image.pixels.insert(image.pixels.end(),
                          {std::uint8_t(x * 16), std::uint8_t(y * 32), 128, std::uint8_t(x)});
  const auto jpeg = encode_jpeg(image, 90);
  ASSERT_TRUE(jpeg);
  ASSERT_GE(jpeg->size(), 3u);
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);
  const auto back = decode_raster_image(*jpeg);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width, 16u);
  ASSERT_EQ(back->height, 8u);
  int worst = 0;
  for (std::size_t i = 0; i < back->pixels.size(); ++i) {
    // Alpha is not encoded: every pixel comes back opaque.
    const int expected = i % 4 == 3 ? 255 : image.pixels[i];
    worst = std::max(worst, std::abs(back->pixels[i] - expected));
  }
  EXPECT_LE(worst, 24);
}

TEST(EncodeJpeg, RefusesWhatItCannotEncode) {
  DecodedImage empty;
  EXPECT_FALSE(encode_jpeg(empty, 90));
  DecodedImage short_buffer;
  short_buffer.width = 4;
  short_buffer.height = 4;
  short_buffer.pixels.assign(4, 0);
  EXPECT_FALSE(encode_jpeg(short_buffer, 90));
}

}  // namespace
}  // namespace pm
