#include "idml/lib/image_sniff.h"

#include "images/picture_kinds.h"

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
  const PictureKind* kind =
      picture_kind_of(ByteView(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()));
  if (!kind) return {};
  const std::string_view mime = kind->mime;
  if (mime == "image/png") {
    if (n >= 24) return {mime, std::pair{sniff_be32(b, 16), sniff_be32(b, 20)}};
    return {mime, std::nullopt};
  }
  if (mime == "image/jpeg") {
    if (n >= 12) {
      // pos only grows, so the scan ends; every FF starts a marker.
      for (std::size_t pos = 2; pos + 9 < n;) {
        if (static_cast<unsigned char>(b[pos]) != 0xFF) {
          ++pos;
          continue;
        }
        if (is_frame_marker(static_cast<unsigned char>(b[pos + 1])))
          return {mime, std::pair{sniff_be16(b, pos + 7), sniff_be16(b, pos + 5)}};
        pos += 2 + sniff_be16(b, pos + 2);
      }
    }
    return {mime, std::nullopt};
  }
  // A GIF names its size in its first ten bytes; fewer are none.
  if (mime == "image/gif") {
    if (n < 10) return {};
    return {mime, std::pair{sniff_le16(b, 6), sniff_le16(b, 8)}};
  }
  return {mime, std::nullopt};
}

}  // namespace pm
