#include "idml/lib/image_sniff.h"

namespace pm {

namespace {

std::uint32_t sniff_be32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
std::uint32_t sniff_be16(std::string_view b, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(b[at])} << 8) | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t sniff_le16(std::string_view b, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 8) | static_cast<unsigned char>(b[at]);
}

bool is_frame_marker(unsigned char m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

}  // namespace

SniffedImage sniff_image_bytes(std::string_view b) {
  const std::size_t n = b.size();
  if (n >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
    if (n >= 24) return {"image/png", std::pair{sniff_be32(b, 16), sniff_be32(b, 20)}};
    return {"image/png", std::nullopt};
  }
  if (n >= 2 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) {
    if (n >= 12) {
      // pos only grows, so the scan ends; every FF starts a marker.
      for (std::size_t pos = 2; pos + 9 < n;) {
        if (static_cast<unsigned char>(b[pos]) != 0xFF) {
          ++pos;
          continue;
        }
        if (is_frame_marker(static_cast<unsigned char>(b[pos + 1])))
          return {"image/jpeg", std::pair{sniff_be16(b, pos + 7), sniff_be16(b, pos + 5)}};
        pos += 2 + sniff_be16(b, pos + 2);
      }
    }
    return {"image/jpeg", std::nullopt};
  }
  if (n < 4) return {};
  if (n >= 10 && b.substr(0, 4) == "GIF8")
    return {"image/gif", std::pair{sniff_le16(b, 6), sniff_le16(b, 8)}};
  if (n >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return {"image/webp", std::nullopt};
  if (b.substr(0, 4) == std::string_view("II*\0", 4) || b.substr(0, 4) == std::string_view("MM\0*", 4))
    return {"image/tiff", std::nullopt};
  if (b.substr(0, 4) == "%PDF") return {"application/pdf", std::nullopt};
  return {};
}

}  // namespace pm
