#include "images/sniff.h"

#include <string>

#include "base/utf8.h"
#include "doc/text/text_unicode.h"
#include "images/codecs_p.h"

namespace pm {

namespace codec {

Format guess_format(ByteView b) {
  static constexpr std::uint8_t png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 8 && std::equal(std::begin(png), std::end(png), b.begin())) return Format::Png;
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::Jpeg;
  if (starts_with(b, "GIF89a") || starts_with(b, "GIF87a")) return Format::Gif;
  if (b.size() >= 12 && starts_with(b, "RIFF") && starts_with(b.subspan(8), "WEBP")) return Format::WebP;
  if (starts_with(b, std::string_view("MM\0*", 4)) || starts_with(b, std::string_view("II*\0", 4)))
    return Format::Tiff;
  if (starts_with(b, "BM")) return Format::Bmp;
  return Format::Unknown;
}

}  // namespace codec

bool looks_like_svg(ByteView bytes) {
  std::string text = utf8::sanitize(as_chars(bytes.first(std::min<std::size_t>(bytes.size(), 4096))));
  std::size_t o = 0;
  while (o < text.size()) {
    utf8::Decoded d = utf8::decode(text, o);
    if (d.cp != 0xFEFF) break;
    o += d.size;
  }
  while (o < text.size()) {
    utf8::Decoded d = utf8::decode(text, o);
    if (!is_unicode_white_space(d.cp)) break;
    o += d.size;
  }
  std::string_view rest = std::string_view(text).substr(o);
  return !rest.empty() && rest.front() == '<' && rest.find("<svg") != std::string_view::npos;
}

std::string_view sniff_mime(ByteView bytes) {
  if (bytes.size() >= 4 && starts_with(bytes, "%PDF")) return "application/pdf";
  if (bytes.size() >= 4 && starts_with(bytes, "8BPS")) return "image/vnd.adobe.photoshop";
  if (looks_like_svg(bytes)) return "image/svg+xml";
  switch (codec::guess_format(bytes)) {
    case codec::Format::Png:
      return "image/png";
    case codec::Format::Jpeg:
      return "image/jpeg";
    case codec::Format::Gif:
      return "image/gif";
    case codec::Format::WebP:
      return "image/webp";
    case codec::Format::Tiff:
      return "image/tiff";
    case codec::Format::Bmp:
      return "image/bmp";
    case codec::Format::Unknown:
      break;
  }
  return "application/octet-stream";
}

std::optional<PixelSize> image_pixel_size(ByteView bytes) {
  if (bytes.size() >= 26 && starts_with(bytes, "8BPS")) return PixelSize{be32(&bytes[18]), be32(&bytes[14])};
  switch (codec::guess_format(bytes)) {
    case codec::Format::Png:
      return codec::png_size(bytes);
    case codec::Format::Jpeg:
      return codec::jpeg_size(bytes);
    case codec::Format::Gif:
      return codec::gif_size(bytes);
    case codec::Format::WebP:
      return codec::webp_size(bytes);
    case codec::Format::Tiff:
      return codec::tiff_size(bytes);
    case codec::Format::Bmp:
      return codec::bmp_size(bytes);
    case codec::Format::Unknown:
      break;
  }
  return std::nullopt;
}

}  // namespace pm
