#pragma once
// Private to images/: the per-format decoders behind decode_raster_image and
// image_pixel_size.

#include <cstdint>
#include <optional>

#include "images/bytes.h"
#include "images/decoded.h"

namespace pm::codec {

enum class Format { Png, Jpeg, Gif, WebP, Tiff, Bmp, Unknown };

// The raster signature table, rows in order.
Format guess_format(ByteView b);

// True when a buffer of w × h × bytes_per_pixel bytes stays within the
// allocation limit.
inline bool within_limit(std::uint64_t w, std::uint64_t h, std::uint64_t bytes_per_pixel = 4) {
  if (w == 0 || h == 0) return false;
  if (w > kDecodeAllocationLimit || h > kDecodeAllocationLimit) return false;
  return w * h <= kDecodeAllocationLimit / bytes_per_pixel;
}

std::optional<PixelSize> png_size(ByteView b);
std::optional<DecodedImage> png_decode(ByteView b);
std::optional<PixelSize> jpeg_size(ByteView b);
std::optional<DecodedImage> jpeg_decode(ByteView b);
std::optional<PixelSize> gif_size(ByteView b);
std::optional<DecodedImage> gif_decode(ByteView b);
std::optional<PixelSize> webp_size(ByteView b);
std::optional<DecodedImage> webp_decode(ByteView b);
std::optional<PixelSize> tiff_size(ByteView b);
std::optional<DecodedImage> tiff_decode(ByteView b);
std::optional<PixelSize> bmp_size(ByteView b);
std::optional<DecodedImage> bmp_decode(ByteView b);

}  // namespace pm::codec
