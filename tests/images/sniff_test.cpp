#include "images/sniff.h"

#include <gtest/gtest.h>

#include "image_fixtures.h"

namespace pm {
namespace {

using test::view;

std::string svg_after(std::size_t filler) {
  return "\xEF\xBB\xBF\n<?xml version=\"1.0\"?><!--" + std::string(filler, 'x') + "--><svg/>";
}

TEST(SniffMime, FirstMatchingTestDecides) {
  struct Case {
    std::string bytes;
    std::string_view mime;
  };
  const Case cases[] = {
      {"%PD", "application/octet-stream"},
      {"%PDF", "application/pdf"},
      {" %PDF-1.7", "application/octet-stream"},
      {"%PDF-1.4 <svg", "application/pdf"},
      {"8BPS", "image/vnd.adobe.photoshop"},
      {"8BP", "application/octet-stream"},
      {svg_after(10), "image/svg+xml"},
      {svg_after(5000), "application/octet-stream"},
      {"<SVG></SVG>", "application/octet-stream"},
      {"<!DOCTYPE html><html><body><svg></svg>", "image/svg+xml"},
      {" \t\r\n<svg>", "image/svg+xml"},
      // clang-format off
      {"\xC2\xA0\xE3\x80\x80<svg>", "image/svg+xml"},                         // U+00A0, U+3000
      {"\n\xEF\xBB\xBF<svg>", "application/octet-stream"},                    // a BOM after white space stays
      {std::string("\xFF\xFE<\0s\0v\0g\0", 10), "application/octet-stream"},  // UTF-16
      {"\x89PNG\r\n\x1A\n", "image/png"},
      {"\x89PNG\r\n\x1A", "application/octet-stream"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"GIF89a", "image/gif"},
      {"GIF87a", "image/gif"},
      {"GIF88a", "application/octet-stream"},
      {"RIFF\1\2\3\4WEBP", "image/webp"},
      {"RIFF\1\2\3\4WAVE", "application/octet-stream"},
      {std::string("MM\0*", 4), "image/tiff"},
      {std::string("II*\0", 4), "image/tiff"},
      {std::string("II+\0", 4), "application/octet-stream"},  // BigTIFF is not in the table
      {"BM", "image/bmp"},
      {"%!PS-Adobe-3.0 EPSF-3.0", "application/octet-stream"},
      {"qoif", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(sniff_mime(view(c.bytes)), c.mime) << c.bytes;
}

// What a linked file must be before its bytes are read for an asset.
TEST(SniffMime, BytesOfTheAssetsOwnKind) {
  struct Case {
    std::string bytes;
    std::string_view mime;
    bool match;
  };
  const Case cases[] = {
      {std::string("\0\0\0\x18"
                   "ftypisom",
                   12),
       "video/mp4", true},
      {std::string("\0\0\0\x08wide", 8), "video/quicktime", true},
      {std::string("\0\0\0\x18"
                   "ftypM4A ",
                   12),
       "audio/mp4", true},
      {"-----BEGIN OPENSSH PRIVATE KEY-----", "video/mp4", false},
      {"\x1A\x45\xDF\xA3", "video/webm", true},
      {"OggS", "audio/ogg", true},
      {"OggS", "video/mp4", false},
      {"ID3\x04", "audio/mpeg", true},
      {"\xFF\xFB\x90", "audio/mpeg", true},
      {"\xFF\xF1\x50", "audio/aac", true},
      {"RIFF\1\2\3\4WAVE", "audio/wav", true},
      {"RIFF\1\2\3\4WEBP", "audio/wav", false},
      {"\x89PNG\r\n\x1A\n", "image/png", true},
      {"\x89PNG\r\n\x1A\n", "image/jpeg", false},
      {"%PDF-1.7", "application/pdf", true},
      {"ssh-ed25519 AAAA", "application/octet-stream", false},
      {"", "image/png", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bytes_of_kind(view(c.bytes), c.mime), c.match) << c.bytes << " " << c.mime;
}

TEST(SniffMime, SvgWithinFirst4096BytesOnly) {
  std::string edge = "<" + std::string(4091, ' ') + "<svg";  // "<svg" ends at byte 4096
  EXPECT_TRUE(looks_like_svg(view(edge)));
  EXPECT_FALSE(looks_like_svg(view(" " + edge)));
  // A two-byte character cut at byte 4096 reads as U+FFFD and hides nothing.
  std::string cut = "<svg" + std::string(4091, ' ') + "\xC3\xA9";
  EXPECT_TRUE(looks_like_svg(view(cut)));
}

TEST(ImagePixelSize, HeadersOnly) {
  test::Buf psd26 = {'8', 'B', 'P', 'S'};
  psd26.resize(26, 0);
  psd26[14 + 2] = 0x01;  // height 256
  psd26[18 + 3] = 0x07;  // width 7
  test::Buf psd25(psd26.begin(), psd26.end() - 1);
  EXPECT_EQ(image_pixel_size(view(psd26)), (PixelSize{7, 256}));
  EXPECT_EQ(image_pixel_size(view(psd25)), std::nullopt);

  // A PNG whose image data is damaged still has its header's size.
  test::Buf png = test::make_png(3, 2, 8, 0, test::Buf(6, 0x80));
  png[png.size() - 20] ^= 0xFF;
  EXPECT_EQ(image_pixel_size(view(png)), (PixelSize{3, 2}));
  // Sizes far past what could be decoded are still reported.
  EXPECT_EQ(image_pixel_size(view(test::make_bmp24(30000, -30000, 0, 0, 0, false))),
            (PixelSize{30000, 30000}));
  EXPECT_EQ(image_pixel_size(view(std::string_view("%PDF-1.4"))), std::nullopt);
  EXPECT_EQ(image_pixel_size(view(std::string_view("<svg width='3' height='4'/>"))), std::nullopt);
  EXPECT_EQ(image_pixel_size(view(std::string_view("GIF89a\x05\0\x06\0", 10))), (PixelSize{5, 6}));
}

}  // namespace
}  // namespace pm
