#include "images/sniff.h"

#include <string>

#include "base/utf8.h"
#include "doc/text/text_unicode.h"
#include "images/codecs_p.h"
#include "images/picture_kinds.h"

namespace pm {

namespace codec {

// The raster rows of the picture table.
Format guess_format(ByteView b) {
  const PictureKind* kind = picture_kind_of(b);
  if (!kind || kind->pages) return Format::Unknown;
  const std::string_view mime = kind->mime;
  if (mime == "image/png") return Format::Png;
  if (mime == "image/jpeg") return Format::Jpeg;
  if (mime == "image/gif") return Format::Gif;
  if (mime == "image/webp") return Format::WebP;
  if (mime == "image/tiff") return Format::Tiff;
  if (mime == "image/bmp") return Format::Bmp;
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
  const PictureKind* kind = picture_kind_of(bytes);
  return kind ? kind->mime : "application/octet-stream";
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
  const PictureKind* kind = picture_kind_of(bytes);
  if (!kind || !kind->pixels) return std::nullopt;
  return kind->pixels(bytes);
}

}  // namespace pm
