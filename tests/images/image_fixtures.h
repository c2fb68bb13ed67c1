#pragma once
// Small image files built in memory for the image tests: PNG (stored
// deflate), BMP, TIFF (classic little-endian, one strip) and PSD/PSB.

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "images/bytes.h"

namespace pm::test {

using Buf = std::vector<std::uint8_t>;

inline ByteView view(const Buf& b) { return ByteView(b.data(), b.size()); }
inline ByteView view(std::string_view s) {
  return ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

inline void put(Buf& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }
inline void be(Buf& b, std::uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void le(Buf& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// A PNG of the given colour type and depth; `raw` holds the unfiltered rows
// (without filter bytes).
inline Buf make_png(std::uint32_t w, std::uint32_t h, int depth, int color_type, const Buf& raw) {
  Buf out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto chunk = [&](std::string_view type, const Buf& data) {
    be(out, data.size(), 4);
    std::size_t start = out.size();
    put(out, type);
    out.insert(out.end(), data.begin(), data.end());
    be(out, crc32(&out[start], out.size() - start), 4);
  };
  Buf ihdr;
  be(ihdr, w, 4);
  be(ihdr, h, 4);
  ihdr.push_back(static_cast<std::uint8_t>(depth));
  ihdr.push_back(static_cast<std::uint8_t>(color_type));
  ihdr.push_back(0), ihdr.push_back(0), ihdr.push_back(0);
  chunk("IHDR", ihdr);
  std::size_t row = raw.size() / h;
  Buf filtered;
  for (std::uint32_t y = 0; y < h; ++y) {
    filtered.push_back(0);
    filtered.insert(filtered.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * row),
                    raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
  }
  Buf z = {0x78, 0x01};
  std::size_t pos = 0;
  do {
    std::size_t n = std::min<std::size_t>(65535, filtered.size() - pos);
    z.push_back(pos + n == filtered.size() ? 1 : 0);
    le(z, n, 2);
    le(z, ~n & 0xFFFF, 2);
    z.insert(z.end(), filtered.begin() + static_cast<std::ptrdiff_t>(pos),
             filtered.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < filtered.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : filtered) a = (a + v) % 65521, b = (b + a) % 65521;
  be(z, (b << 16) | a, 4);
  chunk("IDAT", z);
  chunk("IEND", {});
  return out;
}

// A 24-bit bottom-up BMP of the given size whose pixels all have one colour.
// Without pixels only the headers are written.
inline Buf make_bmp24(std::int32_t w, std::int32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      bool pixels = true) {
  std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) / 4 * 4;
  std::uint32_t height = static_cast<std::uint32_t>(h < 0 ? -h : h);
  Buf out;
  put(out, "BM");
  le(out, 54 + stride * height, 4);
  le(out, 0, 4);
  le(out, 54, 4);
  le(out, 40, 4);
  le(out, static_cast<std::uint32_t>(w), 4);
  le(out, static_cast<std::uint32_t>(h), 4);
  le(out, 1, 2);
  le(out, 24, 2);
  for (int i = 0; i < 6; ++i) le(out, 0, 4);
  for (std::uint32_t y = 0; pixels && y < height; ++y)
    for (std::uint32_t x = 0; x < stride; ++x)
      out.push_back(x < static_cast<std::uint32_t>(w) * 3 ? (x % 3 == 0 ? b : x % 3 == 1 ? g : r) : 0);
  return out;
}

struct TiffTag {
  std::uint16_t tag;
  std::uint16_t type;  // 3 SHORT, 4 LONG
  std::vector<std::uint32_t> values;
};

// A classic little-endian TIFF with one strip holding `data`, stored last in
// the file; tags 273 (strip offset) and 279 (strip byte count) are added here.
inline Buf make_tiff(std::vector<TiffTag> tags, const Buf& data) {
  tags.push_back({273, 4, {0}});
  tags.push_back({279, 4, {static_cast<std::uint32_t>(data.size())}});
  std::sort(tags.begin(), tags.end(), [](const TiffTag& a, const TiffTag& b) { return a.tag < b.tag; });
  auto size_of = [](const TiffTag& t) { return t.values.size() * (t.type == 3 ? 2u : 4u); };
  std::size_t tail_size = 0;
  for (const TiffTag& t : tags)
    if (size_of(t) > 4) tail_size += size_of(t);
  const std::size_t extra = 8 + 2 + tags.size() * 12 + 4;
  const std::size_t data_at = extra + tail_size;
  for (TiffTag& t : tags)
    if (t.tag == 273) t.values = {static_cast<std::uint32_t>(data_at)};
  Buf out = {'I', 'I', 42, 0};
  le(out, 8, 4);
  Buf tail;
  le(out, tags.size(), 2);
  for (const TiffTag& t : tags) {
    le(out, t.tag, 2);
    le(out, t.type, 2);
    le(out, t.values.size(), 4);
    int size = t.type == 3 ? 2 : 4;
    if (size_of(t) <= 4) {
      Buf v;
      for (auto x : t.values) le(v, x, size);
      v.resize(4, 0);
      out.insert(out.end(), v.begin(), v.end());
    } else {
      le(out, extra + tail.size(), 4);
      for (auto x : t.values) le(tail, x, size);
    }
  }
  le(out, 0, 4);
  out.insert(out.end(), tail.begin(), tail.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The common tags of an uncompressed chunky image.
inline std::vector<TiffTag> tiff_tags(std::uint32_t w, std::uint32_t h, std::uint16_t bps, std::uint16_t spp,
                                      std::uint16_t photometric) {
  return {{256, 4, {w}},
          {257, 4, {h}},
          {258, 3, std::vector<std::uint32_t>(spp, bps)},
          {259, 3, {1}},
          {262, 3, {photometric}},
          {277, 3, {spp}},
          {278, 4, {h}},
          {284, 3, {1}}};
}

struct PsdSpec {
  std::uint16_t version = 1;
  std::uint16_t channels = 3;
  std::uint32_t width = 1, height = 1;
  std::uint16_t depth = 8, mode = 3;
  Buf mode_data;
  Buf layers;  // layer and mask information, without its length
  std::uint16_t compression = 0;
  Buf image;  // after the compression field
};

inline Buf make_psd(const PsdSpec& s) {
  Buf out;
  put(out, "8BPS");
  be(out, s.version, 2);
  out.insert(out.end(), 6, 0);
  be(out, s.channels, 2);
  be(out, s.height, 4);
  be(out, s.width, 4);
  be(out, s.depth, 2);
  be(out, s.mode, 2);
  be(out, s.mode_data.size(), 4);
  out.insert(out.end(), s.mode_data.begin(), s.mode_data.end());
  be(out, 0, 4);
  be(out, s.layers.size(), s.version == 2 ? 8 : 4);
  out.insert(out.end(), s.layers.begin(), s.layers.end());
  be(out, s.compression, 2);
  out.insert(out.end(), s.image.begin(), s.image.end());
  return out;
}

// Layer information whose layer count is `count` (length 2, then the count).
inline Buf psd_layer_count(std::int16_t count, bool psb = false) {
  Buf b;
  be(b, 2, psb ? 8 : 4);
  be(b, static_cast<std::uint16_t>(count), 2);
  return b;
}

// The peak resident memory of this process so far, in KiB.
inline long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace pm::test
