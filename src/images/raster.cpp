#include "images/raster.h"

#include "images/codecs_p.h"
#include "images/psd.h"

namespace pm {

std::optional<DecodedImage> decode_raster_image(ByteView bytes) {
  if (bytes.size() >= 4 && starts_with(bytes, "8BPS")) return read_psd_composite(bytes);
  switch (codec::guess_format(bytes)) {
    case codec::Format::Png:
      return codec::png_decode(bytes);
    case codec::Format::Jpeg:
      return codec::jpeg_decode(bytes);
    case codec::Format::Gif:
      return codec::gif_decode(bytes);
    case codec::Format::WebP:
      return codec::webp_decode(bytes);
    case codec::Format::Tiff:
      return codec::tiff_decode(bytes);
    case codec::Format::Bmp:
      return codec::bmp_decode(bytes);
    case codec::Format::Unknown:
      break;
  }
  return std::nullopt;
}

}  // namespace pm
