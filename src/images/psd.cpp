#include "images/psd.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "color/color.h"

namespace pm {

namespace {

enum Mode : std::uint16_t {
  Bitmap = 0,
  Grey = 1,
  Indexed = 2,
  RgbMode = 3,
  CmykMode = 4,
  Duotone = 8,
  Lab = 9
};

// Colour channels of a readable mode and depth, or 0.
std::size_t colour_channels(std::uint16_t mode, std::uint16_t depth) {
  const bool deep = depth == 8 || depth == 16;
  switch (mode) {
    case Bitmap:
      return depth == 1 ? 1 : 0;
    case Grey:
    case Duotone:
      return deep ? 1 : 0;
    case Indexed:
      return depth == 8 ? 1 : 0;
    case RgbMode:
    case Lab:
      return deep ? 3 : 0;
    case CmykMode:
      return deep ? 4 : 0;
    default:
      return 0;
  }
}

// A cursor that refuses to read past its end.
struct Cursor {
  ByteView b;
  std::size_t pos = 0;
  bool has(std::uint64_t n) const { return n <= b.size() - pos; }
  std::optional<std::uint64_t> length(std::size_t width) {
    const std::optional<std::uint64_t> v = read_uint(b, pos, width, ByteOrder::Big);
    if (v) pos += width;
    return v;
  }
  // A length-prefixed section that must fit.
  std::optional<ByteView> section(std::size_t width) {
    auto n = length(width);
    if (!n || !has(*n)) return std::nullopt;
    ByteView s = b.subspan(pos, static_cast<std::size_t>(*n));
    pos += static_cast<std::size_t>(*n);
    return s;
  }
};

bool long_key_in_psb(ByteView key) {
  static constexpr std::string_view keys[] = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn",
                                              "Alph", "FMsk", "lnk2", "FEid", "FXid", "PxSD"};
  for (auto k : keys)
    if (starts_with(key, k)) return true;
  return false;
}

// A row's packed length in the table, as wide as the table's entries.
std::optional<std::uint64_t> entry(const PsdImageData& d, std::size_t i) {
  return read_uint(d.table, std::uint64_t{i} * d.entry_size, d.entry_size, ByteOrder::Big);
}

// Reads channel c row by row into `store(row index, unpacked row)`.
template <class Store>
bool read_channel(const PsdImageData& d, std::size_t c, Store&& store) {
  if (d.table.empty()) {
    std::uint64_t start = std::uint64_t{c} * d.height * d.row_bytes;
    if (start > d.data.size() || std::uint64_t{d.height} * d.row_bytes > d.data.size() - start) return false;
    for (std::uint32_t y = 0; y < d.height; ++y)
      store(y, d.data.subspan(static_cast<std::size_t>(start + std::uint64_t{y} * d.row_bytes), d.row_bytes));
    return true;
  }
  if ((std::uint64_t{c} + 1) * d.height > d.table.size() / d.entry_size) return false;
  std::uint64_t offset = 0;
  for (std::size_t i = 0; i < c * d.height; ++i) {
    const std::optional<std::uint64_t> before = entry(d, i);
    if (!before) return false;
    offset += *before;
  }
  for (std::uint32_t y = 0; y < d.height; ++y) {
    const std::optional<std::uint64_t> stated = entry(d, c * d.height + y);
    if (!stated) return false;
    const std::uint64_t len = *stated;
    if (offset > d.data.size() || len > d.data.size() - offset) return false;
    auto row = unpack_bits(d.data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(len)),
                           d.row_bytes);
    if (!row) return false;
    store(y, ByteView(*row));
    offset += len;
  }
  return true;
}

std::uint8_t sample8(ByteView row, std::uint16_t depth, std::size_t x) {
  if (depth == 1) return (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
  if (depth == 16) return static_cast<std::uint8_t>((std::uint32_t{be16(&row[x * 2])} * 255 + 32767) / 65535);
  return row[x];
}

std::uint8_t unit_to_byte(float v) {
  v = std::clamp(v, 0.0f, 1.0f) * 255.0f;
  return static_cast<std::uint8_t>(std::lround(v));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> unpack_bits(ByteView packed, std::size_t row_bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(row_bytes);
  std::size_t i = 0;
  while (i < packed.size()) {
    int h = static_cast<std::int8_t>(packed[i++]);
    if (h >= 0) {
      std::size_t n = static_cast<std::size_t>(h) + 1;
      if (n > packed.size() - i || n > row_bytes - out.size()) return std::nullopt;
      out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                 packed.begin() + static_cast<std::ptrdiff_t>(i + n));
      i += n;
    } else if (h != -128) {
      std::size_t n = static_cast<std::size_t>(1 - h);
      if (i >= packed.size() || n > row_bytes - out.size()) return std::nullopt;
      out.insert(out.end(), n, packed[i++]);
    }
  }
  if (out.size() != row_bytes) return std::nullopt;
  return out;
}

void psd_store_row(std::uint8_t* dst, std::size_t first, std::size_t step, ByteView row, std::uint16_t depth,
                   std::uint32_t width) {
  for (std::size_t x = 0; x < width; ++x) dst[first + x * step] = sample8(row, depth, x);
}

std::optional<std::int16_t> psd_merged_alpha(ByteView lm, bool psb) {
  Cursor c{lm};
  auto info_len = c.length(psb ? 8 : 4);
  if (!info_len || !c.has(*info_len)) return std::nullopt;
  if (*info_len >= 2) {
    const std::optional<std::uint16_t> count = read<std::uint16_t>(lm, c.pos);
    return count ? std::optional<std::int16_t>(static_cast<std::int16_t>(*count)) : std::nullopt;
  }
  if (*info_len == 1) return std::nullopt;
  if (!c.section(4)) return std::nullopt;  // global layer mask information
  while (lm.size() - c.pos >= 4) {
    ByteView sig = lm.subspan(c.pos, 4);
    if (!starts_with(sig, "8BIM") && !starts_with(sig, "8B64")) return std::nullopt;
    c.pos += 4;
    if (!c.has(4)) return std::nullopt;
    ByteView key = lm.subspan(c.pos, 4);
    c.pos += 4;
    auto block = c.section(psb && long_key_in_psb(key) ? 8 : 4);
    if (!block) return std::nullopt;
    if (starts_with(key, "Layr") || starts_with(key, "Lr16") || starts_with(key, "Lr32")) {
      const std::optional<std::uint16_t> count = read<std::uint16_t>(*block, 0);
      return count ? std::optional<std::int16_t>(static_cast<std::int16_t>(*count)) : std::nullopt;
    }
    while (c.pos < lm.size() && lm[c.pos] == 0) ++c.pos;
  }
  return std::nullopt;
}

bool psd_data_suffices(const PsdImageData& d, std::size_t n) {
  if (d.table.empty()) {
    std::uint64_t need = std::uint64_t{n} * d.height;
    if (d.row_bytes != 0 && need > UINT64_MAX / d.row_bytes) return false;
    return need * d.row_bytes <= d.data.size();
  }
  std::uint64_t rows = std::uint64_t{n} * d.height;
  if (rows > d.table.size() / d.entry_size) return false;
  const std::uint64_t least = 2 * ((d.row_bytes + 127) / 128);
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    const std::optional<std::uint64_t> e = entry(d, i);
    if (!e || *e < least) return false;
    sum += *e;  // at most 2^32 rows of 2^32 bytes: no overflow
  }
  return sum <= d.data.size();
}

bool psd_read_colour_channel(const PsdImageData& d, std::size_t channel, std::uint16_t depth,
                             std::uint32_t width, std::vector<std::uint8_t>& rgba, std::size_t byte) {
  return read_channel(d, channel, [&](std::uint32_t y, ByteView row) {
    psd_store_row(rgba.data() + std::size_t{y} * width * 4, byte, 4, row, depth, width);
  });
}

bool psd_read_alpha_channel(const PsdImageData& d, std::size_t channel, std::uint16_t depth,
                            std::uint32_t width, std::vector<std::uint8_t>& plane) {
  return read_channel(d, channel, [&](std::uint32_t y, ByteView row) {
    psd_store_row(plane.data() + std::size_t{y} * width, 0, 1, row, depth, width);
  });
}

bool psd_sides_drawn(std::uint16_t version, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t max_side = version == 2 ? 300000 : 30000;
  if (width < 1 || height < 1 || width > max_side || height > max_side) return false;
  return std::uint64_t{width} * height <= 134217728;
}

std::optional<DecodedImage> read_psd_composite(ByteView b) {
  if (b.size() < 26 || !starts_with(b, "8BPS")) return std::nullopt;
  const auto version_read = read<std::uint16_t>(b, 4), channels_read = read<std::uint16_t>(b, 12),
             depth_read = read<std::uint16_t>(b, 22), mode_read = read<std::uint16_t>(b, 24);
  const auto height_read = read<std::uint32_t>(b, 14), width_read = read<std::uint32_t>(b, 18);
  if (!version_read || !channels_read || !depth_read || !mode_read || !height_read || !width_read)
    return std::nullopt;
  const std::uint16_t version = *version_read;
  if (version != 1 && version != 2) return std::nullopt;
  const bool psb = version == 2;
  const std::uint16_t channels = *channels_read;
  const std::uint32_t height = *height_read, width = *width_read;
  const std::uint16_t depth = *depth_read, mode = *mode_read;
  const std::size_t colour = colour_channels(mode, depth);
  if (colour == 0 || channels < 1 || channels > 56 || channels < colour) return std::nullopt;
  if (!psd_sides_drawn(version, width, height)) return std::nullopt;

  Cursor c{b, 26};
  auto mode_data = c.section(4);
  if (!mode_data || !c.section(4)) return std::nullopt;
  auto layers = c.section(psb ? 8 : 4);
  if (!layers) return std::nullopt;
  bool merged_alpha = false;
  if (channels > colour) {
    auto count = psd_merged_alpha(*layers, psb);
    merged_alpha = count && *count < 0;
  }
  auto compression = c.length(2);
  if (!compression || *compression > 1) return std::nullopt;

  PsdImageData d;
  d.row_bytes = (std::size_t{depth} * width + 7) / 8;
  d.height = height;
  d.entry_size = psb ? 4 : 2;
  if (*compression == 1) {
    std::uint64_t table = std::uint64_t{channels} * height * d.entry_size;
    if (!c.has(table)) return std::nullopt;
    d.table = b.subspan(c.pos, static_cast<std::size_t>(table));
    c.pos += static_cast<std::size_t>(table);
  }
  d.data = b.subspan(c.pos);

  std::array<std::array<std::uint8_t, 3>, 256> palette{};
  if (mode == Indexed) {
    if (mode_data->size() < 768) return std::nullopt;
    for (std::size_t i = 0; i < 256; ++i)
      palette[i] = {(*mode_data)[i], (*mode_data)[256 + i], (*mode_data)[512 + i]};
  }
  if (!psd_data_suffices(d, colour + (merged_alpha ? 1 : 0))) return std::nullopt;

  DecodedImage img;
  img.width = width;
  img.height = height;
  img.pixels.assign(std::size_t{width} * height * 4, 0);
  for (std::size_t j = 0; j < colour; ++j)
    if (!psd_read_colour_channel(d, j, depth, width, img.pixels, j)) return std::nullopt;
  std::vector<std::uint8_t> alpha;
  if (merged_alpha) {
    alpha.assign(std::size_t{width} * height, 0);
    if (!psd_read_alpha_channel(d, colour, depth, width, alpha)) return std::nullopt;
  }

  const bool restore = mode == Grey || mode == Duotone || mode == RgbMode || mode == CmykMode || mode == Lab;
  const float matte[4] = {255.0f, mode == Lab ? 128.0f : 255.0f, mode == Lab ? 128.0f : 255.0f, 255.0f};
  const std::size_t n = std::size_t{width} * height;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t* p = &img.pixels[i * 4];
    const std::uint8_t a = merged_alpha ? alpha[i] : 255;
    if (restore && a >= 1 && a <= 254) {
      for (std::size_t k = 0; k < colour; ++k) {
        float v = (static_cast<float>(p[k]) - matte[k]) * 255.0f / static_cast<float>(a) + matte[k];
        p[k] = static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
      }
    }
    switch (mode) {
      case Bitmap:
      case Grey:
      case Duotone:
        p[1] = p[2] = p[0];
        break;
      case Indexed: {
        auto rgb = palette[p[0]];
        p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
        break;
      }
      case CmykMode: {
        float k = static_cast<float>(p[3]) / 255.0f;
        float r = static_cast<float>(p[0]) / 255.0f * k, g = static_cast<float>(p[1]) / 255.0f * k,
              bl = static_cast<float>(p[2]) / 255.0f * k;
        p[0] = unit_to_byte(r), p[1] = unit_to_byte(g), p[2] = unit_to_byte(bl);
        break;
      }
      case Lab: {
        Rgb3 rgb = lab_to_srgb(static_cast<float>(p[0]) * 100.0f / 255.0f, static_cast<float>(p[1]) - 128.0f,
                               static_cast<float>(p[2]) - 128.0f);
        p[0] = unit_to_byte(rgb[0]), p[1] = unit_to_byte(rgb[1]), p[2] = unit_to_byte(rgb[2]);
        break;
      }
      default:
        break;
    }
    p[3] = a;
  }
  return img;
}

}  // namespace pm
