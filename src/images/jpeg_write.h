#pragma once
// Baseline JPEG encoding of decoded pixels, for exports that ask for smaller
// images.

#include <cstdint>
#include <optional>
#include <vector>

#include "images/decoded.h"

namespace pm {

// The colour channels of the image as a baseline JPEG at `quality` (1..100);
// alpha is ignored. None for an empty image or when the encoder fails.
std::optional<std::vector<std::uint8_t>> encode_jpeg(const DecodedImage& image, int quality);

}  // namespace pm
