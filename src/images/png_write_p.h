#pragma once
// Private to images/: 8-bit RGBA (straight) to PNG through libpng, holding
// only IHDR, IDAT and IEND, not interlaced, adaptive filters.

#include <cstdint>
#include <string>
#include <vector>

namespace pm::codec {

enum class PngSpeed { Fast, Default };

// False with the encoder's message in `error` when it fails.
bool write_png_rgba(const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h, PngSpeed speed,
                    std::vector<std::uint8_t>& out, std::string& error);

}  // namespace pm::codec
