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

namespace {

// ISO base media (MP4, QuickTime, M4A): a box size, then a box type.
bool iso_media(ByteView b) {
  if (b.size() < 8) return false;
  const std::string_view type = as_chars(b.subspan(4, 4));
  for (std::string_view known : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"})
    if (type == known) return true;
  return false;
}

bool mpeg_audio(ByteView b) {
  return starts_with(b, "ID3") || (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0);
}

bool aac_audio(ByteView b) {
  return starts_with(b, "ADIF") || (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xF6) == 0xF0);
}

}  // namespace

bool bytes_of_kind(ByteView bytes, std::string_view mime) {
  if (mime == "video/mp4" || mime == "video/quicktime" || mime == "audio/mp4") return iso_media(bytes);
  if (mime == "video/webm") return starts_with(bytes, "\x1A\x45\xDF\xA3");
  if (mime == "video/ogg" || mime == "audio/ogg") return starts_with(bytes, "OggS");
  if (mime == "audio/mpeg") return mpeg_audio(bytes);
  if (mime == "audio/aac") return aac_audio(bytes);
  if (mime == "audio/wav")
    return bytes.size() >= 12 && starts_with(bytes, "RIFF") && starts_with(bytes.subspan(8), "WAVE");
  const std::string_view sniffed = sniff_mime(bytes);
  return sniffed != "application/octet-stream" && sniffed == mime;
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
