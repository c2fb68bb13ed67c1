#pragma once
// The merged (flattened) image of PSD and PSB files, with its transparency
// when the file stores one. Layers are never read. Every problem gives none.

#include <cstdint>
#include <optional>
#include <vector>

#include "images/bytes.h"
#include "images/decoded.h"

namespace pm {

std::optional<DecodedImage> read_psd_composite(ByteView bytes);

// Whether a header's version and sides are ones the reader draws (PSD up
// to 30,000 a side, PSB 300,000, and at most the pixels the decoders hold).
bool psd_sides_drawn(std::uint16_t version, std::uint32_t width, std::uint32_t height);

// The layer count found in the layer and mask information (without its
// length field), or none.
std::optional<std::int16_t> psd_merged_alpha(ByteView layer_and_mask, bool psb);

// The merged image data after its compression field.
struct PsdImageData {
  ByteView table;              // PackBits row lengths; empty for raw data
  ByteView data;               // what follows the table
  std::size_t entry_size = 2;  // bytes of one table entry: 2 (PSD) or 4 (PSB)
  std::size_t row_bytes = 0;
  std::uint32_t height = 0;
};

bool psd_data_suffices(const PsdImageData& d, std::size_t channels);
// Channel c into byte `channel` of every RGBA pixel of `rgba` (width × 4 a row).
bool psd_read_colour_channel(const PsdImageData& d, std::size_t channel, std::uint16_t depth,
                             std::uint32_t width, std::vector<std::uint8_t>& rgba, std::size_t byte);
// Channel c into a one-byte plane of width × height.
bool psd_read_alpha_channel(const PsdImageData& d, std::size_t channel, std::uint16_t depth,
                            std::uint32_t width, std::vector<std::uint8_t>& plane);

// PackBits: exactly row_bytes of output, or none.
std::optional<std::vector<std::uint8_t>> unpack_bits(ByteView packed, std::size_t row_bytes);

// Writes one row's samples (depth 1, 8 or 16) to dst[first], dst[first +
// step], ... for `width` pixels.
void psd_store_row(std::uint8_t* dst, std::size_t first, std::size_t step, ByteView row, std::uint16_t depth,
                   std::uint32_t width);

}  // namespace pm
