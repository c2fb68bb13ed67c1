#pragma once
// Placed raster files decoded to one pixel type. Every refusal (unknown
// format, damaged data, a buffer over the allocation limit) is an empty
// answer; nothing is logged.

#include <cstdint>
#include <optional>
#include <vector>

#include "images/bytes.h"
#include "images/decoded.h"

namespace pm {

// PSD/PSB by their merged image; PNG, JPEG, GIF (first frame), WebP, TIFF
// (first image) and BMP through the codecs. No orientation tag and no
// embedded profile is applied.
std::optional<DecodedImage> decode_raster_image(ByteView bytes);

// Device CMYK samples of a TIFF (0 no ink, 255 full ink).
struct CmykImage {
  std::vector<std::uint8_t> cmyk;                  // width × height × 4
  std::optional<std::vector<std::uint8_t>> alpha;  // width × height; none when all 255
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// True when the bytes open as a TIFF whose first image is CMYK (with or
// without alpha), at any depth.
bool tiff_is_cmyk(ByteView bytes);
// 8- or 16-bit chunky CMYK (or CMYK with unassociated alpha) of the first
// image; none for anything else or data over the TIFF limits.
std::optional<CmykImage> decode_cmyk_tiff(ByteView bytes);

}  // namespace pm
