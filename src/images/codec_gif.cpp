// GIF through giflib, first frame only, read record by record so that no
// later frame is decoded and every frame size is checked before allocation.
#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "images/codecs_p.h"

namespace pm::codec {

namespace {

struct GifSource {
  ByteView data;
  std::size_t pos = 0;
};

int read_bytes(GifFileType* gif, GifByteType* out, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  std::size_t want = n < 0 ? 0 : static_cast<std::size_t>(n);
  std::size_t take = std::min(want, src->data.size() - src->pos);
  std::memcpy(out, src->data.data() + src->pos, take);
  src->pos += take;
  return static_cast<int>(take);
}

struct GifCloser {
  void operator()(GifFileType* g) const {
    int err = 0;
    DGifCloseFile(g, &err);
  }
};

}  // namespace

std::optional<PixelSize> gif_size(ByteView b) {
  const auto w = read<std::uint16_t>(b, 6, ByteOrder::Little),
             h = read<std::uint16_t>(b, 8, ByteOrder::Little);
  if (!w || !h) return std::nullopt;
  PixelSize s{*w, *h};
  if (s.width == 0 || s.height == 0) return std::nullopt;
  return s;
}

std::optional<DecodedImage> gif_decode(ByteView b) {
  GifSource src{b, 0};
  int err = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, read_bytes, &err));
  if (!gif) return std::nullopt;
  const std::uint32_t sw = static_cast<std::uint32_t>(gif->SWidth),
                      sh = static_cast<std::uint32_t>(gif->SHeight);
  if (!within_limit(sw, sh)) return std::nullopt;
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return std::nullopt;
    if (type == TERMINATE_RECORD_TYPE) return std::nullopt;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return std::nullopt;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparent = (ext[1] & 1) ? ext[4] : -1;
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return std::nullopt;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return std::nullopt;
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0 || !within_limit(static_cast<std::uint64_t>(d.Width), 1))
      return std::nullopt;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    DecodedImage img;
    img.width = sw;
    img.height = sh;
    img.pixels.assign(std::size_t{sw} * sh * 4, 0);
    std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
    auto put_row = [&](int row) {
      long long y = static_cast<long long>(d.Top) + row;
      if (y < 0 || y >= sh) return;
      for (int i = 0; i < d.Width; ++i) {
        long long x = static_cast<long long>(d.Left) + i;
        if (x < 0 || x >= sw) continue;
        int idx = line[static_cast<std::size_t>(i)];
        if (idx == transparent) continue;
        std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * sw + static_cast<std::size_t>(x)) * 4];
        if (map && idx < map->ColorCount) {
          p[0] = map->Colors[idx].Red;
          p[1] = map->Colors[idx].Green;
          p[2] = map->Colors[idx].Blue;
        }
        p[3] = 255;
      }
    };
    if (d.Interlace) {
      static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int row = start[pass]; row < d.Height; row += step[pass]) {
          if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) return std::nullopt;
          put_row(row);
        }
    } else {
      for (int row = 0; row < d.Height; ++row) {
        if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) return std::nullopt;
        put_row(row);
      }
    }
    return img;
  }
}

}  // namespace pm::codec
