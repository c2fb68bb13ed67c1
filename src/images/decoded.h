#pragma once
// What the decoders hand back: a pixel size, decoded pixels and the
// allocation limit they keep to. Shared by the codecs and the readers that
// dispatch to them.

#include <cstdint>
#include <vector>

namespace pm {

// Decoded buffers may take at most this many bytes (512 MiB).
inline constexpr std::uint64_t kDecodeAllocationLimit = 536870912;

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Straight RGBA, 8 bits a channel, rows top to bottom; colours taken as sRGB.
struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width × height × 4
};

}  // namespace pm
