// BMP, our own reader: core and info headers (V2 to V5), 1/2/4/8-bit
// palettes, RLE4 and RLE8, 16/24/32-bit with or without bit-field masks.
// Everything the header claims is checked against the file before use.
#include <array>
#include <bit>

#include "images/codecs_p.h"

namespace pm::codec {

namespace {

enum : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

struct BmpHeader {
  std::uint32_t data_offset = 0;
  std::uint32_t header_size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows top to bottom
  std::uint16_t bpp = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colors_used = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  std::size_t palette_offset = 0;
  std::size_t palette_entry = 4;
};

// The little-endian number of T's size at `at`, or nothing past the end.
template <class T>
std::optional<T> le(ByteView b, std::size_t at) {
  return read<T>(b, at, ByteOrder::Little);
}

std::optional<BmpHeader> read_header(ByteView b) {
  if (b.size() < 26 || !starts_with(b, "BM")) return std::nullopt;
  BmpHeader h;
  const auto data_offset = le<std::uint32_t>(b, 10), header_size = le<std::uint32_t>(b, 14);
  if (!data_offset || !header_size) return std::nullopt;
  h.data_offset = *data_offset;
  h.header_size = *header_size;
  if (h.header_size == 12) {
    const auto w = le<std::uint16_t>(b, 18), ht = le<std::uint16_t>(b, 20), bpp = le<std::uint16_t>(b, 24);
    if (!w || !ht || !bpp) return std::nullopt;
    h.width = *w;
    h.height = *ht;
    h.bpp = *bpp;
    h.palette_entry = 3;
    h.palette_offset = 26;
    return h;
  }
  if (h.header_size < 40 || b.size() < 14 + std::size_t{40}) return std::nullopt;
  const auto w = le<std::uint32_t>(b, 18), ht = le<std::uint32_t>(b, 22),
             compression = le<std::uint32_t>(b, 30), colors = le<std::uint32_t>(b, 46);
  const auto bpp = le<std::uint16_t>(b, 28);
  if (!w || !ht || !compression || !colors || !bpp) return std::nullopt;
  h.width = static_cast<std::int32_t>(*w);
  h.height = static_cast<std::int32_t>(*ht);
  h.bpp = *bpp;
  h.compression = *compression;
  h.colors_used = *colors;
  std::size_t after = 14 + std::size_t{h.header_size};
  if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
    std::size_t count = h.compression == kAlphaBitfields ? 4 : 3;
    std::size_t at = 54;
    if (h.header_size == 40) after += count * 4;  // the masks follow a plain info header
    for (std::size_t i = 0; i < count; ++i) {
      const auto mask = le<std::uint32_t>(b, at + i * 4);
      if (!mask) return std::nullopt;
      h.masks[i] = *mask;
    }
    if (const auto alpha = le<std::uint32_t>(b, 66); h.header_size >= 56 && alpha) h.masks[3] = *alpha;
  } else if (h.header_size >= 56 && b.size() >= 70 && h.bpp == 32) {
    h.masks[3] = 0;  // plain 32-bit: the fourth byte is padding
  }
  h.palette_offset = after;
  return h;
}

struct Channel {
  std::uint32_t shift = 0;
  std::uint32_t max = 0;  // the mask shifted down; 0 for an absent channel
  std::uint8_t get(std::uint32_t v, std::uint8_t absent) const {
    if (max == 0) return absent;
    std::uint64_t c = (v >> shift) & max;
    return static_cast<std::uint8_t>((c * 255 + max / 2) / max);
  }
};

Channel channel(std::uint32_t mask) {
  if (mask == 0) return {};
  std::uint32_t shift = static_cast<std::uint32_t>(std::countr_zero(mask));
  std::uint32_t m = mask >> shift;
  if ((m & (m + 1)) != 0) return {};  // not contiguous
  return {shift, m};
}

// Walks an RLE8 or RLE4 stream to its end-of-image mark, handing each
// pixel it sets to `put(x, file row, palette index)`. Pixels a run skips are
// left alone; false for a stream that runs past the image or the data.
template <class Put>
bool walk_rle(ByteView data, std::uint64_t w, std::uint64_t ht, bool four, Put&& put) {
  std::uint64_t x = 0, row = 0;
  std::size_t i = 0;
  for (;;) {
    if (i + 2 > data.size()) return false;
    std::uint8_t n = data[i], v = data[i + 1];
    i += 2;
    if (n > 0) {
      if (row >= ht || x + n > w) return false;
      for (unsigned k = 0; k < n; ++k) put(x++, row, four ? ((k & 1) ? (v & 15) : (v >> 4)) : v);
      continue;
    }
    if (v == 0) {
      x = 0;
      ++row;
    } else if (v == 1) {
      return true;
    } else if (v == 2) {
      if (i + 2 > data.size()) return false;
      x += data[i];
      row += data[i + 1];
      i += 2;
      if (x > w || row > ht) return false;
    } else {
      std::size_t bytes = four ? (v + 1u) / 2 : v;
      if (i + bytes > data.size() || row >= ht || x + v > w) return false;
      for (unsigned k = 0; k < v; ++k) {
        std::uint8_t byte = data[i + (four ? k / 2 : k)];
        put(x++, row, static_cast<std::uint8_t>(four ? ((k & 1) ? (byte & 15) : (byte >> 4)) : byte));
      }
      i += (bytes + 1) & ~std::size_t{1};
    }
  }
}

}  // namespace

std::optional<PixelSize> bmp_size(ByteView b) {
  auto h = read_header(b);
  if (!h || h->width <= 0 || h->height == 0) return std::nullopt;
  std::uint64_t height = static_cast<std::uint64_t>(h->height < 0 ? -h->height : h->height);
  return PixelSize{static_cast<std::uint32_t>(h->width), static_cast<std::uint32_t>(height)};
}

std::optional<DecodedImage> bmp_decode(ByteView b) {
  auto hdr = read_header(b);
  if (!hdr || hdr->width <= 0 || hdr->height == 0) return std::nullopt;
  const BmpHeader& h = *hdr;
  const bool top_down = h.height < 0;
  const std::uint64_t w = static_cast<std::uint64_t>(h.width);
  const std::uint64_t ht = static_cast<std::uint64_t>(top_down ? -h.height : h.height);
  if (!within_limit(w, ht)) return std::nullopt;
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  if (rle && (top_down || h.bpp != (h.compression == kRle8 ? 8 : 4))) return std::nullopt;
  if (!rle && h.compression != kRgb && h.compression != kBitfields && h.compression != kAlphaBitfields)
    return std::nullopt;

  // Palette.
  std::vector<std::array<std::uint8_t, 3>> palette;
  if (h.bpp <= 8) {
    if (h.bpp != 1 && h.bpp != 2 && h.bpp != 4 && h.bpp != 8) return std::nullopt;
    std::size_t count = std::size_t{1} << h.bpp;
    if (h.colors_used != 0 && h.colors_used < count) count = h.colors_used;
    if (h.palette_offset > b.size() || (b.size() - h.palette_offset) / h.palette_entry < count)
      return std::nullopt;
    palette.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* p = &b[h.palette_offset + i * h.palette_entry];
      palette[i] = {p[2], p[1], p[0]};
    }
  } else if (h.bpp != 16 && h.bpp != 24 && h.bpp != 32) {
    return std::nullopt;
  }
  if (h.data_offset >= b.size()) return std::nullopt;
  ByteView data = b.subspan(h.data_offset);

  DecodedImage img;
  img.width = static_cast<std::uint32_t>(w);
  img.height = static_cast<std::uint32_t>(ht);
  auto px = [&](std::uint64_t x, std::uint64_t file_row) {
    std::uint64_t y = top_down ? file_row : ht - 1 - file_row;
    return &img.pixels[static_cast<std::size_t>((y * w + x) * 4)];
  };
  auto put_index = [&](std::uint8_t* p, std::size_t idx) {
    if (idx < palette.size()) {
      p[0] = palette[idx][0];
      p[1] = palette[idx][1];
      p[2] = palette[idx][2];
    }
    p[3] = 255;
  };

  if (rle) {
    // The stream is walked once without pixels: a damaged one is refused
    // before the image is allocated, at a cost bounded by the file's size.
    const bool four = h.compression == kRle4;
    if (!walk_rle(data, w, ht, four, [](std::uint64_t, std::uint64_t, std::uint8_t) {})) return std::nullopt;
    img.pixels.assign(static_cast<std::size_t>(w * ht * 4), 0);
    walk_rle(data, w, ht, four,
             [&](std::uint64_t x, std::uint64_t row, std::uint8_t idx) { put_index(px(x, row), idx); });
    return img;
  }

  const std::uint64_t stride = (w * h.bpp + 31) / 32 * 4;
  if (stride * ht > data.size()) return std::nullopt;
  img.pixels.assign(static_cast<std::size_t>(w * ht * 4), 0);
  Channel ch[4];
  if (h.bpp == 16 || h.bpp == 32) {
    std::uint32_t m[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    if (h.compression == kRgb) {
      if (h.bpp == 16)
        m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F;
      else
        m[0] = 0xFF0000, m[1] = 0xFF00, m[2] = 0xFF;
      m[3] = 0;
    }
    for (int k = 0; k < 4; ++k) ch[k] = channel(m[k]);
  }
  for (std::uint64_t row = 0; row < ht; ++row) {
    const std::uint8_t* src = &data[static_cast<std::size_t>(row * stride)];
    for (std::uint64_t x = 0; x < w; ++x) {
      std::uint8_t* p = px(x, row);
      if (h.bpp <= 8) {
        std::uint64_t bit = x * h.bpp;
        std::uint8_t byte = src[bit / 8];
        unsigned idx = (byte >> (8 - h.bpp - bit % 8)) & ((1u << h.bpp) - 1);
        put_index(p, idx);
      } else if (h.bpp == 24) {
        const std::uint8_t* s = src + x * 3;
        p[0] = s[2], p[1] = s[1], p[2] = s[0], p[3] = 255;
      } else {
        std::uint32_t v = h.bpp == 16 ? le16(src + x * 2) : le32(src + x * 4);
        p[0] = ch[0].get(v, 0), p[1] = ch[1].get(v, 0), p[2] = ch[2].get(v, 0), p[3] = ch[3].get(v, 255);
      }
    }
  }
  return img;
}

}  // namespace pm::codec
