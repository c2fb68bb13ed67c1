#pragma once
// The type and, where the leading bytes tell it, the pixel size of a placed
// image met in an IDML package. Looks only at the first bytes; decodes
// nothing.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace pm {

struct SniffedImage {
  std::optional<std::string_view> mime;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pixels;
};

// A kind of the picture table (images/picture_kinds.h), with the pixel size
// of a PNG, JPEG or GIF; nothing for anything else.
SniffedImage sniff_image_bytes(std::string_view bytes);

}  // namespace pm
