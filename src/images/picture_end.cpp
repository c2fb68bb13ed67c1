// Where a picture file ends, so that bytes appended after it are not kept.

#include "images/picture_end.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "images/bytes.h"
#include "images/codecs_p.h"
#include "images/picture_end_p.h"
#include "images/picture_kinds.h"
#include "images/psd.h"
#include "images/sniff.h"

namespace pm {

namespace {

using Kind = PictureExtent::Kind;
using Refusal = PictureExtent::Refusal;

constexpr std::size_t kNoBound = std::numeric_limits<std::size_t>::max();
// Room beside a PNG's pixels for its profiles, texts and previews, which
// have no size the header tells.
constexpr std::uint64_t kPngMetadataRoom = std::uint64_t{16} << 20;
// Room after a JPEG's frame header for its tables and the scans' headers;
// what comes before it (profiles, previews) is walked segment by segment.
constexpr std::uint64_t kJpegTableRoom = std::uint64_t{1} << 20;
// Room for a GIF's extension blocks (comments, application data) and for
// the codes beyond one per pixel that an encoder may spend.
constexpr std::uint64_t kGifBlockRoom = std::uint64_t{1} << 20;
// Padding a BMP's stated size may hold after its content.
constexpr std::uint64_t kBmpPadding = std::uint64_t{1} << 16;
// TIFF directories walked at most (pages, sub-images, EXIF and GPS), their
// entries, the directory offsets their arrays name and the strip or tile
// values read, over the whole walk: directories may share their arrays and
// overlap, so each bound counts the work, not the file's bytes.
constexpr std::size_t kMostTiffDirectories = 4096;
constexpr std::uint64_t kMostTiffEntries = std::uint64_t{1} << 22;
constexpr std::uint64_t kMostTiffDirectoryOffsets = std::uint64_t{1} << 16;
constexpr std::uint64_t kMostTiffPieceValues = std::uint64_t{1} << 24;

// The most pixels the program draws (the decoders' allocation limit at four
// bytes a pixel), for a JPEG frame whose height comes later.
constexpr std::uint64_t kMostPixels = kDecodeAllocationLimit / 4;

PictureExtent marked(std::size_t end) { return {Kind::Marked, end, end}; }
PictureExtent cut(std::size_t end) { return {Kind::Cut, end, end}; }
PictureExtent short_of(std::uint64_t need, std::size_t most) {
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(need, most));
  return {Kind::Short, most, n};
}
PictureExtent refused(Refusal why) { return {Kind::Refused, 0, 0, why}; }
// Where the bytes stop being the format's: the end there once its pixels
// have begun, no picture before.
PictureExtent cut_unless_empty(std::size_t end, bool pixels) {
  return pixels ? cut(end) : refused(Refusal::NoPicture);
}
PictureExtent marked_unless_empty(std::size_t end, bool pixels) {
  return pixels ? marked(end) : refused(Refusal::NoPicture);
}

// Sums and products of sizes a header states, saturating rather than
// wrapping.
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}
std::uint64_t mul(std::uint64_t a, std::uint64_t b) {
  return a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a
             ? std::numeric_limits<std::uint64_t>::max()
             : a * b;
}
std::uint64_t samples(std::uint64_t w, std::uint64_t h, std::uint64_t per) { return mul(mul(w, h), per); }
std::size_t bound(std::uint64_t v) { return v >= kNoBound ? kNoBound : static_cast<std::size_t>(v); }

// Every number below is taken through `read` (images/bytes.h), which checks
// the bytes it returns: a check that is wrong costs an answer, never a read
// past the bytes.
constexpr ByteOrder kLittle = ByteOrder::Little;
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

bool chunk_letters(ByteView name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const int c = read_byte(name, i);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// PNG: chunk by chunk, each a length of at most 2^31 - 1 and a name of four
// letters, the header first; the pixels bound the whole (twice their
// unfiltered size, each animation frame counted, and room for the rest).
PictureExtent png_extent(ByteView b) {
  const std::optional<u32> header_length = read<u32>(b, 8);
  const std::optional<ByteView> header_name = read_bytes(b, 12, 4);
  if (!header_length || !header_name) return short_of(16, kNoBound);
  if (*header_length != 13 || as_chars(*header_name) != "IHDR") return refused(Refusal::NoPicture);
  const std::optional<u32> width = read<u32>(b, 16), height = read<u32>(b, 20);
  if (!width || !height) return short_of(24, kNoBound);
  const std::uint64_t w = *width, h = *height;
  if (w == 0 || h == 0) return refused(Refusal::NoPicture);
  if (!codec::within_limit(w, h)) return refused(Refusal::TooManyPixels);
  std::size_t most = kNoBound;
  std::uint64_t raw = 0, frames = 1;
  bool pixels = false;
  const auto more = [&](std::uint64_t need) {
    PictureExtent e = short_of(need, most);
    e.pixels = pixels;
    return e;
  };
  std::size_t at = 8;
  for (;;) {
    // A chunk's length and name, and its check after the data.
    const std::optional<u32> length = read<u32>(b, at);
    const std::optional<ByteView> name = read_bytes(b, at + 4, 4);
    if (!length || !name || b.size() - at < 12) return more(at + 12);
    if (*length > 0x7FFFFFFFu || !chunk_letters(*name)) return cut_unless_empty(at, pixels);
    const std::uint64_t next = std::uint64_t{at} + 12 + *length;
    if (next > most) return cut_unless_empty(at, pixels);
    const std::string_view type = as_chars(*name);
    const bool first_pixels = type == "IDAT" && !pixels && *length >= 2;
    const std::optional<u8> cmf = first_pixels ? read<u8>(b, at + 8) : std::nullopt;
    const std::optional<u8> flg = first_pixels ? read<u8>(b, at + 9) : std::nullopt;
    if (first_pixels && cmf && flg) {
      // The pixel data opens a zlib stream (deflate, a header that checks):
      // zeros or other bytes in its place are no pixels, however long the
      // chunk says it is.
      if ((*cmf & 0x0F) != 8 || (*cmf >> 4) > 7 || (*cmf * 256 + *flg) % 31 != 0)
        return refused(Refusal::NoPicture);
      // So does a first deflate block that cannot be one: the reserved
      // type, or stored bytes whose length and its complement disagree
      // (zeros after the header are both).
      const std::optional<u8> block = read<u8>(b, at + 10);
      const std::optional<u16> stored = read<u16>(b, at + 11, kLittle),
                               check = read<u16>(b, at + 13, kLittle);
      if (!(*flg & 0x20) && *length >= 7 && block && stored && check) {
        const std::uint32_t kind = (*block >> 1) & 3;
        if (kind == 3 || (kind == 0 && (*stored ^ *check) != 0xFFFF)) return refused(Refusal::NoPicture);
      }
    }
    if (next > b.size()) return more(next);
    if (type == "IEND") return marked_unless_empty(static_cast<std::size_t>(next), pixels);
    if (type == "IHDR" && at == 8) {
      const std::optional<u8> depth = read<u8>(b, at + 16), colour = read<u8>(b, at + 17);
      if (!depth || !colour) return more(next);
      const std::uint64_t channels = *colour == 2 ? 3 : *colour == 4 ? 2 : *colour == 6 ? 4 : 1;
      // A filter byte per row, and per row of each interlace pass.
      raw = samples(h, w * std::max<std::uint64_t>(*depth, 1) * channels / 8 + 16, 1);
    } else if (type == "acTL" && *length >= 8) {
      const std::optional<u32> count = read<u32>(b, at + 8);
      if (!count) return more(next);
      frames = std::clamp<std::uint64_t>(*count, 1, 1 << 16);
    }
    pixels = pixels || type == "IDAT" || type == "fdAT";
    if (raw) most = bound(add(8 + kPngMetadataRoom, mul(2, mul(raw, frames))));
    at = static_cast<std::size_t>(next);
  }
}

bool jpeg_standalone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }
bool jpeg_frame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The first 0xFF in [from, to), or `to` when there is none.
std::size_t next_ff(ByteView b, std::size_t from, std::size_t to) {
  const std::size_t end = std::min(to, b.size());  // the bytes there are
  if (from >= end) return to;
  const void* ff = std::memchr(b.data() + from, 0xFF, end - from);
  return ff ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - b.data()) : to;
}

// JPEG: segments by their lengths, a frame header before the first scan;
// the entropy-coded data, which marks no length, bound by twice the frame's
// samples (its pixels counted as at most the most the program draws).
PictureExtent jpeg_extent(ByteView b) {
  std::size_t most = kNoBound;
  std::size_t at = 2;
  bool frame = false, scan = false;
  const auto more = [&](std::uint64_t need) {
    PictureExtent e = short_of(need, most);
    e.pixels = scan;
    return e;
  };
  for (;;) {
    const std::optional<u8> lead = read<u8>(b, at);
    if (!lead || !read<u8>(b, at + 1)) return more(at + 2);
    if (*lead != 0xFF) return cut_unless_empty(at, scan);
    while (read_byte(b, at + 1) == 0xFF) ++at;  // fill bytes
    const std::optional<u8> code = read<u8>(b, at + 1);
    if (!code) return more(at + 2);
    const std::uint8_t marker = *code;
    if (marker == 0xD9) return marked_unless_empty(at + 2, scan);
    if (marker == 0x00) return cut_unless_empty(at, scan);
    if (jpeg_standalone(marker)) {
      at += 2;
      continue;
    }
    if (marker == 0xDA && !frame) return refused(Refusal::NoPicture);
    const std::optional<u16> stated = read<u16>(b, at + 2);
    if (!stated) return more(at + 4);
    const std::size_t length = *stated;
    if (length < 2) return cut_unless_empty(at, scan);
    const std::size_t next = at + 2 + length;
    if (next > most) return cut_unless_empty(at, scan);
    if (next > b.size()) return more(next);
    if (jpeg_frame(marker) && length >= 8) {
      const std::optional<u16> height = read<u16>(b, at + 5), width = read<u16>(b, at + 7);
      const std::optional<u8> components = read<u8>(b, at + 9);
      if (!height || !width || !components) return more(next);
      const std::uint64_t h = *height, w = *width;
      if (w == 0) return refused(Refusal::NoPicture);
      // A height of zero is given later (DNL): the largest one drawn then.
      if (h != 0 && !codec::within_limit(w, h)) return refused(Refusal::TooManyPixels);
      const std::uint64_t pixels = std::min(kMostPixels, samples(w, h ? h : 0xFFFF, 1));
      const std::uint64_t frame_samples = samples(pixels, std::clamp<std::uint64_t>(*components, 1, 4), 1);
      most = std::min(most, bound(add(at + kJpegTableRoom, mul(2, frame_samples))));
      frame = true;
    }
    at = next;
    if (marker != 0xDA) continue;
    scan = true;
    // Entropy-coded data runs to the next marker that is neither a stuffed
    // zero nor a restart; only a 0xFF may start one, so the bytes between
    // are skipped whole.
    const std::size_t stop = std::min(b.size(), most);
    for (;;) {
      const int x = read_byte(b, at), y = read_byte(b, at + 1);
      if (at + 1 >= stop || x < 0 || y < 0) break;
      if (x == 0xFF && y != 0 && !jpeg_standalone(static_cast<std::uint8_t>(y))) break;
      const std::size_t ff = next_ff(b, at + 1, stop);
      at = ff < stop ? ff : stop - 1;
    }
    if (at + 1 >= stop) return b.size() >= most ? cut(most) : more(b.size() + 1);
  }
}

// Skips GIF sub-blocks from `at`: the offset after the terminating zero;
// Short when the bytes stop first, Cut at `start` past `room` bytes.
PictureExtent gif_sub_blocks(ByteView b, std::size_t at, std::size_t start, std::uint64_t room) {
  const std::uint64_t most = add(at, room);
  for (int n = read_byte(b, at); n >= 0; n = read_byte(b, at)) {
    if (n == 0) return marked(at + 1);
    at += 1 + static_cast<std::size_t>(n);
    if (at > most) return cut(start);
  }
  return short_of(at + 1, kNoBound);
}

// GIF: block by block to the trailer, at least one image before it; an
// image's data bound by its pixels.
PictureExtent gif_extent(ByteView b) {
  const std::optional<u16> width = read<u16>(b, 6, kLittle), height = read<u16>(b, 8, kLittle);
  const std::optional<u8> flags = read<u8>(b, 10);
  if (b.size() < 13 || !width || !height || !flags) return short_of(13, kNoBound);
  if (!codec::within_limit(*width, *height))
    return refused(*width == 0 || *height == 0 ? Refusal::NoPicture : Refusal::TooManyPixels);
  std::size_t at = 13;
  if (*flags & 0x80) at += std::size_t{3} << ((*flags & 7) + 1);
  bool image = false;
  const auto more = [&](std::uint64_t need) {
    PictureExtent e = short_of(need, kNoBound);
    e.pixels = image;
    return e;
  };
  for (;;) {
    const std::optional<u8> kind = read<u8>(b, at);
    if (!kind) return more(at + 1);
    const bool before = image;
    PictureExtent next;
    if (*kind == 0x3B) return marked_unless_empty(at + 1, image);
    if (*kind == 0x21) {
      if (!read<u8>(b, at + 1)) return more(at + 2);  // the extension's label
      next = gif_sub_blocks(b, at + 2, at, kGifBlockRoom);
    } else if (*kind == 0x2C) {
      const std::optional<u16> w = read<u16>(b, at + 5, kLittle), h = read<u16>(b, at + 7, kLittle);
      const std::optional<u8> local = read<u8>(b, at + 9);
      if (!w || !h || !local) return more(at + 10);
      std::size_t data = at + 10;
      if (*local & 0x80) data += std::size_t{3} << ((*local & 7) + 1);
      const std::optional<u8> code_size = read<u8>(b, data);
      if (!code_size) return more(data + 1);
      if (*code_size == 0 || *code_size > 12) return cut_unless_empty(at, image);  // the LZW code size
      // Codes of at most 12 bits, one pixel or more each.
      const std::uint64_t pixels = samples(*w, *h, 1);
      next = gif_sub_blocks(b, data + 1, at, add(mul(pixels, 2), kGifBlockRoom));
      image = true;
    } else {
      return cut_unless_empty(at, image);
    }
    if (next.kind == Kind::Cut) return cut_unless_empty(next.end, before);
    next.pixels = image;
    if (next.kind != Kind::Marked) return next;
    at = next.end;
  }
}

// BMP: the header's stated size when the content (the pixels, and a
// profile stored after them) fits in it; that content's end otherwise. Only
// what the reader draws is kept: no sides, sides past the most it draws, or
// a JPEG or PNG inside are no picture.
PictureExtent bmp_extent(ByteView b) {
  const std::optional<u32> header_size = read<u32>(b, 14, kLittle);
  if (b.size() < 18 || !header_size) return short_of(18, kNoBound);
  const std::uint32_t header = *header_size;
  const std::size_t headers = header == 12 ? 26 : 54;
  if (b.size() < headers) return short_of(headers, kNoBound);
  std::int64_t width = 0, height = 0;
  std::uint64_t bits = 0, compression = 0, image_size = 0;
  if (header == 12) {
    const std::optional<u16> w = read<u16>(b, 18, kLittle), h = read<u16>(b, 20, kLittle),
                             depth = read<u16>(b, 24, kLittle);
    if (!w || !h || !depth) return short_of(headers, kNoBound);
    width = *w, height = *h, bits = *depth;
  } else {
    const std::optional<u32> w = read<u32>(b, 18, kLittle), h = read<u32>(b, 22, kLittle),
                             packing = read<u32>(b, 30, kLittle), size = read<u32>(b, 34, kLittle);
    const std::optional<u16> depth = read<u16>(b, 28, kLittle);
    if (!w || !h || !packing || !size || !depth) return short_of(headers, kNoBound);
    width = static_cast<std::int32_t>(*w);
    height = static_cast<std::int32_t>(*h);
    bits = *depth, compression = *packing, image_size = *size;
  }
  if (width <= 0 || height == 0) return refused(Refusal::NoPicture);
  const std::uint64_t w = static_cast<std::uint64_t>(width);
  const std::uint64_t h = static_cast<std::uint64_t>(height < 0 ? -height : height);
  if (!codec::within_limit(w, h)) return refused(Refusal::TooManyPixels);
  const bool rle = compression == 1 || compression == 2;
  if (!rle && compression != 0 && compression != 3 && compression != 6) return refused(Refusal::NoPicture);
  const std::optional<u32> pixels_offset = read<u32>(b, 10, kLittle), stated_size = read<u32>(b, 2, kLittle);
  if (!pixels_offset || !stated_size) return short_of(headers, kNoBound);
  const std::uint64_t pixels_at = *pixels_offset;
  const std::uint64_t stride = add(samples(w, bits, 1), 31) / 32 * 4;
  // The least and the most the content may take.
  std::uint64_t least = 14 + std::uint64_t{header}, most = least;
  if (!rle) {
    least = most = std::max(least, add(pixels_at, samples(stride, h, 1)));
  } else {
    // Run lengths: at most two bytes a pixel (a run of one) and a code at
    // each row's end; a stated image size is taken only below that.
    const std::uint64_t runs = add(samples(w, h, 2), 4 * h + 4);
    least = std::max(least, pixels_at + 2);
    most = std::max(least, add(pixels_at, image_size != 0 && image_size < runs ? image_size : runs));
  }
  if (header >= 124) {
    if (b.size() < 14 + 124) return short_of(14 + 124, kNoBound);
    const std::optional<u32> profile_kind = read<u32>(b, 14 + 56, kLittle),
                             profile_at = read<u32>(b, 14 + 112, kLittle),
                             profile_size = read<u32>(b, 14 + 116, kLittle);
    if (!profile_kind || !profile_at || !profile_size) return short_of(14 + 124, kNoBound);
    if (*profile_kind == 0x4D424544) {  // an embedded profile
      const std::uint64_t profile = add(14 + std::uint64_t{*profile_at}, *profile_size);
      least = std::max(least, profile);
      most = std::max(most, profile);
    }
  }
  const std::uint64_t stated = *stated_size;
  const bool honest = stated >= least && stated <= add(most, kBmpPadding);
  const std::size_t end = bound(honest ? stated : most);
  if (end > b.size()) {
    PictureExtent more = short_of(end, end);
    more.pixels = b.size() > pixels_at;
    return more;
  }
  return honest || end == b.size() ? marked(end) : cut(end);
}

bool fourcc(ByteView name) {
  bool letter = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const int c = read_byte(name, i);
    if (c < 0x20 || c > 0x7E) return false;
    letter = letter || c != ' ';
  }
  return letter;
}

// WebP: the RIFF size, with its chunks walked up to it, so that a size
// stating more than the chunks hold ends where they stop; an image chunk
// (a still one or an animation frame) among them.
PictureExtent webp_extent(ByteView b) {
  const std::optional<u32> riff_size = read<u32>(b, 4, kLittle);
  if (b.size() < 12 || !riff_size) return short_of(12, kNoBound);
  const std::size_t stated = bound(std::uint64_t{*riff_size} + 8);
  if (stated < 12) return refused(Refusal::NoPicture);
  std::size_t at = 12;
  bool image = false;
  for (;;) {
    if (at >= stated || stated - at < 8) {
      if (stated > b.size()) {
        PictureExtent more = short_of(stated, stated);
        more.pixels = image;
        return more;
      }
      return marked_unless_empty(stated, image);
    }
    const std::optional<ByteView> name = read_bytes(b, at, 4);
    const std::optional<u32> length = read<u32>(b, at + 4, kLittle);
    if (!name || !length) {
      PictureExtent more = short_of(at + 8, stated);
      more.pixels = image;
      return more;
    }
    if (!fourcc(*name)) return cut_unless_empty(at, image);
    const std::string_view type = as_chars(*name);
    // A still image opens with its codec's signature: other bytes in its
    // place are no pixels, however long the chunk says it is.
    const std::optional<u8> lossless = read<u8>(b, at + 8);
    if (type == "VP8L" && lossless && *lossless != 0x2F) return refused(Refusal::NoPicture);
    const std::optional<ByteView> start_code = read_bytes(b, at + 11, 3);
    if (type == "VP8 " && start_code && as_chars(*start_code) != "\x9D\x01\x2A")
      return refused(Refusal::NoPicture);
    image = image || type == "VP8 " || type == "VP8L" || type == "ANMF";
    at = bound(at + 8 + std::uint64_t{*length} + (*length & 1));
  }
}

}  // namespace

// The size of a value of each TIFF type (BYTE 1 to IFD8 18), 0 for a type
// the walk does not know and skips.
std::uint64_t tiff_type_size(std::uint64_t type) {
  static constexpr std::array<std::uint8_t, 19> kSizes{0, 1, 1, 2, 4, 8, 1, 1, 2, 4,
                                                       8, 4, 8, 4, 0, 0, 8, 8, 8};
  return type < kSizes.size() ? kSizes[type] : 0;
}

std::span<const std::uint16_t> tiff_walked_tags() {
  static constexpr std::array<std::uint16_t, 12> kTags{
      kTiffWidth,       kTiffHeight,         kTiffStripOffsets, kTiffStripByteCounts,
      kTiffTileOffsets, kTiffTileByteCounts, kTiffJpegOffset,   kTiffJpegLength,
      kTiffSubIfds,     kTiffExifIfd,        kTiffGpsIfd,       kTiffInteroperabilityIfd};
  return kTags;
}

namespace {

// TIFF: the furthest byte its directories, their values and their strips
// or tiles point to, directories and arrays read where they lie; the first
// directory names its image's strips or tiles.
class TiffWalk {
 public:
  explicit TiffWalk(ByteView b) : b_(b) {}

  PictureExtent run() {
    const std::optional<u8> order = read<u8>(b_, 0);
    if (b_.size() < 16 || !order) return short_of(16, kNoBound);
    order_ = *order == 'I' ? kLittle : ByteOrder::Big;
    const std::optional<std::uint64_t> version = number(2, 2);
    if (!version) return short_of(16, kNoBound);
    big_ = *version == 43;
    end_ = big_ ? 16 : 8;
    const std::optional<std::uint64_t> first = big_ ? number(8, 8) : number(4, 4);
    if (!first) return short_of(16, kNoBound);
    if (*first < end_) return refused(Refusal::NoPicture);
    queue(*first);
    std::size_t walked = 0;
    while (!todo_.empty() && walked < kMostTiffDirectories && entries_ < kMostTiffEntries) {
      const std::uint64_t at = todo_.back();
      todo_.pop_back();
      ++walked;
      if (auto need = directory(at)) {
        if (refusal_ != Refusal::None) return refused(refusal_);
        PictureExtent more = short_of(*need, kNoBound);
        more.pixels = walked > 1 || pieces_;
        return more;
      }
      if (refusal_ != Refusal::None) return refused(refusal_);
    }
    if (end_ <= b_.size()) return marked(bound(end_));
    PictureExtent more = short_of(end_, bound(end_));
    more.pixels = pieces_;
    return more;
  }

 private:
  PM_READ_INLINE std::optional<std::uint64_t> number(std::uint64_t at, std::uint64_t size) const {
    return read_uint(b_, at, size, order_);
  }
  // A value is as wide as its type says; a type of no known size gives none.
  std::optional<std::uint64_t> value(std::uint64_t type, std::uint64_t at) const {
    return number(at, tiff_type_size(type));
  }
  // Each directory is walked once, however many arrays name it.
  void queue(std::uint64_t at) {
    if (at != 0 && queued_.insert(at).second) todo_.push_back(at);
  }

  struct Entry {
    std::uint64_t type = 0, count = 0, at = 0;  // where the values lie
    std::uint64_t size() const { return tiff_type_size(type); }
    // The byte after the last value, as far as the counts go.
    std::uint64_t end() const { return add(at, count * size()); }
  };

  // Where the k-th value of an entry lies (past every byte when the sum
  // overflows).
  static std::uint64_t value_at(const Entry& e, std::uint64_t k) { return add(e.at, k * e.size()); }
  // Whether an entry's first `n` values lie within the bytes: the last of
  // them reads.
  bool array_within(const Entry& e, std::uint64_t n) const {
    return n == 0 || value(e.type, value_at(e, n - 1)).has_value();
  }

  // Walks one directory; the bytes it needs when they have not come yet.
  std::optional<std::uint64_t> directory(std::uint64_t at) {
    const std::uint64_t count_size = big_ ? 8 : 2, entry_size = big_ ? 20 : 12, inline_size = big_ ? 8 : 4;
    const std::optional<std::uint64_t> count = number(at, count_size);
    if (!count) return add(at, count_size);
    const std::uint64_t n = *count;
    if (n > (std::uint64_t{1} << 20)) {
      if (!walked_) refusal_ = Refusal::NoPicture;
      return std::nullopt;
    }
    const std::uint64_t length = count_size + n * entry_size + inline_size;
    // The directory lies within when its last field, the next one's
    // offset, reads.
    const std::optional<std::uint64_t> next = number(add(at, length - inline_size), inline_size);
    if (!next) return add(at, length);
    end_ = std::max(end_, at + length);
    Entry offsets, counts, tile_offsets, tile_counts, old_jpeg, old_jpeg_length;
    std::uint64_t width = 0, height = 0;
    const bool first = !walked_;
    walked_ = true;
    entries_ += n;
    for (std::uint64_t i = 0; i < n; ++i) {
      const std::uint64_t e = at + count_size + i * entry_size;
      const std::optional<std::uint64_t> tag = number(e, 2), type = number(e + 2, 2),
                                         values = number(e + 4, inline_size),
                                         field = number(e + 4 + inline_size, inline_size);
      if (!tag || !type || !values || !field) return add(at, length);
      const std::uint64_t size = tiff_type_size(*type);
      if (size == 0 || *values > (std::uint64_t{1} << 40)) continue;
      Entry entry{*type, *values, e + 4 + inline_size};
      if (*values * size > inline_size) {
        entry.at = *field;
        end_ = std::max(end_, entry.end());
      }
      // A side that does not fit inline (LONG8, DOUBLE) lies where the
      // entry points, which may be past the bytes.
      if ((*tag == kTiffWidth || *tag == kTiffHeight) && *values == 1) {
        const std::optional<std::uint64_t> side = value(*type, entry.at);
        if (!side) return entry.end();
        (*tag == kTiffWidth ? width : height) = *side;
      }
      if (*tag == kTiffStripOffsets) offsets = entry;
      if (*tag == kTiffStripByteCounts) counts = entry;
      if (*tag == kTiffTileOffsets) tile_offsets = entry;
      if (*tag == kTiffTileByteCounts) tile_counts = entry;
      if (*tag == kTiffJpegOffset) old_jpeg = entry;
      if (*tag == kTiffJpegLength) old_jpeg_length = entry;
      if (*tag == kTiffSubIfds || *tag == kTiffExifIfd || *tag == kTiffGpsIfd ||
          *tag == kTiffInteroperabilityIfd) {
        if (!array_within(entry, *values)) return entry.end();
        const std::uint64_t read = std::min(*values, kMostTiffDirectoryOffsets - offsets_);
        offsets_ += read;
        for (std::uint64_t k = 0; k < read; ++k) {
          const std::optional<std::uint64_t> offset = value(*type, value_at(entry, k));
          if (!offset) return entry.end();
          queue(*offset);
        }
      }
    }
    if (first) {
      const bool named = std::min(offsets.count, counts.count) > 0 ||
                         std::min(tile_offsets.count, tile_counts.count) > 0 || old_jpeg.count > 0;
      if (!named || width == 0 || height == 0) {
        refusal_ = Refusal::NoPicture;
        return std::nullopt;
      }
      if (!codec::within_limit(width, height)) {
        refusal_ = Refusal::TooManyPixels;
        return std::nullopt;
      }
      pieces_ = true;
    }
    if (auto need = pieces(offsets, counts)) return need;
    if (auto need = pieces(tile_offsets, tile_counts)) return need;
    if (auto need = pieces(old_jpeg, old_jpeg_length)) return need;
    queue(*next);
    return std::nullopt;
  }

  // Strips or tiles: each offset with its byte count.
  std::optional<std::uint64_t> pieces(const Entry& offsets, const Entry& counts) {
    const std::uint64_t n = std::min(offsets.count, counts.count);
    if (n == 0) return std::nullopt;
    const std::uint64_t os = offsets.size(), cs = counts.size();
    if (!array_within(offsets, n)) return add(offsets.at, n * os);
    if (!array_within(counts, n)) return add(counts.at, n * cs);
    const std::uint64_t read = std::min(n, kMostTiffPieceValues - piece_values_);
    piece_values_ += read;
    // Within the arrays (their last values read): no sum below overflows.
    std::uint64_t furthest = end_, offset = 0, length = 0;
    for (std::uint64_t k = 0, o = offsets.at, c = counts.at; k < read; ++k, o += os, c += cs) {
      if (!read_uint_into(b_, o, os, order_, offset)) return add(offsets.at, n * os);
      if (!read_uint_into(b_, c, cs, order_, length)) return add(counts.at, n * cs);
      furthest = std::max(furthest, add(offset, length));
    }
    end_ = furthest;
    return std::nullopt;
  }

  ByteView b_;
  ByteOrder order_ = ByteOrder::Little;
  bool big_ = false;
  bool walked_ = false, pieces_ = false;
  Refusal refusal_ = Refusal::None;
  std::uint64_t end_ = 0;
  std::vector<std::uint64_t> todo_;
  std::unordered_set<std::uint64_t> queued_;
  std::uint64_t entries_ = 0, offsets_ = 0, piece_values_ = 0;
};
}  // namespace

namespace extent {

PictureExtent png(ByteView b) { return png_extent(b); }
PictureExtent jpeg(ByteView b) { return jpeg_extent(b); }
PictureExtent gif(ByteView b) { return gif_extent(b); }
PictureExtent webp(ByteView b) { return webp_extent(b); }
PictureExtent bmp(ByteView b) { return bmp_extent(b); }
PictureExtent tiff(ByteView b) { return TiffWalk(b).run(); }

PictureExtent psd(ByteView b) {
  const std::optional<u16> version = read<u16>(b, 4);
  const std::optional<u32> h = read<u32>(b, 14), w = read<u32>(b, 18);
  if (b.size() < 26 || !version || !h || !w) return {Kind::Unmarked, b.size(), b.size()};
  if (*w == 0 || *h == 0) return refused(Refusal::NoPicture);
  if (!psd_sides_drawn(*version, *w, *h)) return refused(Refusal::TooManyPixels);
  return {Kind::Unmarked, b.size(), b.size()};
}

std::size_t pdf_end(ByteView b) {
  const std::string_view text = as_chars(b);
  const std::size_t mark = text.rfind("%%EOF");
  if (mark == std::string_view::npos) return b.size();
  std::size_t end = mark + 5;
  if (end < text.size() && text[end] == '\r') ++end;
  if (end < text.size() && text[end] == '\n') ++end;
  return end;
}

std::size_t svg_end(ByteView b) {
  const std::string_view text = as_chars(b);
  const std::size_t close = text.rfind("</svg");
  if (close == std::string_view::npos) return b.size();
  const std::size_t gt = text.find('>', close);
  return gt == std::string_view::npos ? b.size() : gt + 1;
}

}  // namespace extent

PictureExtent picture_extent(ByteView bytes) {
  const PictureKind* kind = picture_kind_of(bytes);
  if (!kind || !kind->extent) return {Kind::Unmarked, bytes.size(), bytes.size()};
  PictureExtent e = kind->extent(bytes);
  // No header raises the kind's ceiling: a picture that needs more is
  // refused before more is read.
  const std::size_t ceiling = bound(kind->ceiling);
  if (e.kind == Kind::Refused) return e;
  if (e.kind == Kind::Short ? e.need > ceiling : e.end > ceiling) return refused(Refusal::PastCeiling);
  e.end = std::min(e.end, ceiling);
  return e;
}

std::optional<std::size_t> marked_picture_end(ByteView bytes) {
  const PictureExtent extent = picture_extent(bytes);
  if (extent.kind == Kind::Marked) return extent.end;
  return std::nullopt;
}

std::size_t picture_length(ByteView bytes) {
  const std::string_view mime = sniff_mime(bytes);
  if (mime == "application/pdf") return extent::pdf_end(bytes);
  if (mime == "image/svg+xml") return extent::svg_end(bytes);
  const PictureExtent extent = picture_extent(bytes);
  if (extent.kind == Kind::Marked || extent.kind == Kind::Cut) return std::min(extent.end, bytes.size());
  return bytes.size();
}

}  // namespace pm
