// WebP through libwebp; an animation gives its first composed frame.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "images/codecs_p.h"

namespace pm::codec {

std::optional<PixelSize> webp_size(ByteView b) {
  int w = 0, h = 0;
  if (!WebPGetInfo(b.data(), b.size(), &w, &h) || w <= 0 || h <= 0) return std::nullopt;
  return PixelSize{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

std::optional<DecodedImage> webp_decode(ByteView b) {
  WebPBitstreamFeatures f;
  if (WebPGetFeatures(b.data(), b.size(), &f) != VP8_STATUS_OK) return std::nullopt;
  if (f.width <= 0 || f.height <= 0) return std::nullopt;
  DecodedImage img;
  if (!f.has_animation) {
    if (!within_limit(static_cast<std::uint64_t>(f.width), static_cast<std::uint64_t>(f.height)))
      return std::nullopt;
    img.width = static_cast<std::uint32_t>(f.width);
    img.height = static_cast<std::uint32_t>(f.height);
    img.pixels.resize(std::size_t{img.width} * img.height * 4);
    if (!WebPDecodeRGBAInto(b.data(), b.size(), img.pixels.data(), img.pixels.size(),
                            static_cast<int>(img.width * 4)))
      return std::nullopt;
    return img;
  }
  WebPData data{b.data(), b.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  if (!demux) return std::nullopt;
  std::uint32_t cw = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH),
                ch = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
  WebPDemuxDelete(demux);
  if (!within_limit(cw, ch)) return std::nullopt;
  WebPAnimDecoderOptions opt;
  if (!WebPAnimDecoderOptionsInit(&opt)) return std::nullopt;
  opt.color_mode = MODE_RGBA;
  opt.use_threads = 0;
  WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &opt);
  if (!dec) return std::nullopt;
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  bool ok = WebPAnimDecoderGetNext(dec, &frame, &timestamp) && frame;
  if (ok) {
    img.width = cw;
    img.height = ch;
    img.pixels.assign(frame, frame + std::size_t{cw} * ch * 4);
  }
  WebPAnimDecoderDelete(dec);
  if (!ok) return std::nullopt;
  return img;
}

}  // namespace pm::codec
