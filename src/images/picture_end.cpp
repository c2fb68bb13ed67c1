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

bool chunk_letters(ByteView b, std::size_t at) {
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint8_t c = b[at + i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// PNG: chunk by chunk, each a length of at most 2^31 - 1 and a name of four
// letters, the header first; the pixels bound the whole (twice their
// unfiltered size, each animation frame counted, and room for the rest).
PictureExtent png_extent(ByteView b) {
  if (b.size() < 16) return short_of(16, kNoBound);
  if (be32(&b[8]) != 13 || as_chars(b.subspan(12, 4)) != "IHDR") return refused(Refusal::NoPicture);
  if (b.size() < 24) return short_of(24, kNoBound);
  const std::uint64_t w = be32(&b[16]), h = be32(&b[20]);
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
    if (b.size() - at < 12) return more(at + 12);
    const std::uint32_t length = be32(&b[at]);
    if (length > 0x7FFFFFFFu || !chunk_letters(b, at + 4)) return cut_unless_empty(at, pixels);
    const std::uint64_t next = std::uint64_t{at} + 12 + length;
    if (next > most) return cut_unless_empty(at, pixels);
    const std::string_view type = as_chars(b.subspan(at + 4, 4));
    if (type == "IDAT" && !pixels && length >= 2 && b.size() - at >= 10) {
      // The pixel data opens a zlib stream (deflate, a header that checks):
      // zeros or other bytes in its place are no pixels, however long the
      // chunk says it is.
      const std::uint32_t cmf = b[at + 8], flg = b[at + 9];
      if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0)
        return refused(Refusal::NoPicture);
      // So does a first deflate block that cannot be one: the reserved
      // type, or stored bytes whose length and its complement disagree
      // (zeros after the header are both).
      if (!(flg & 0x20) && length >= 7 && b.size() - at >= 15) {
        const std::uint32_t type = (b[at + 10] >> 1) & 3;
        if (type == 3 || (type == 0 && (le16(&b[at + 11]) ^ le16(&b[at + 13])) != 0xFFFF))
          return refused(Refusal::NoPicture);
      }
    }
    if (next > b.size()) return more(next);
    if (type == "IEND") return marked_unless_empty(static_cast<std::size_t>(next), pixels);
    if (type == "IHDR" && at == 8) {
      const std::uint8_t depth = b[at + 16], colour = b[at + 17];
      const std::uint64_t channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
      // A filter byte per row, and per row of each interlace pass.
      raw = samples(h, w * std::max<std::uint64_t>(depth, 1) * channels / 8 + 16, 1);
    } else if (type == "acTL" && length >= 8) {
      frames = std::clamp<std::uint64_t>(be32(&b[at + 8]), 1, 1 << 16);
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
    if (at + 2 > b.size()) return more(at + 2);
    if (b[at] != 0xFF) return cut_unless_empty(at, scan);
    while (at + 1 < b.size() && b[at + 1] == 0xFF) ++at;  // fill bytes
    if (at + 2 > b.size()) return more(at + 2);
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xD9) return marked_unless_empty(at + 2, scan);
    if (marker == 0x00) return cut_unless_empty(at, scan);
    if (jpeg_standalone(marker)) {
      at += 2;
      continue;
    }
    if (marker == 0xDA && !frame) return refused(Refusal::NoPicture);
    if (at + 4 > b.size()) return more(at + 4);
    const std::size_t length = be16(&b[at + 2]);
    if (length < 2) return cut_unless_empty(at, scan);
    const std::size_t next = at + 2 + length;
    if (next > most) return cut_unless_empty(at, scan);
    if (next > b.size()) return more(next);
    if (jpeg_frame(marker) && length >= 8) {
      const std::uint64_t h = be16(&b[at + 5]), w = be16(&b[at + 7]), components = b[at + 9];
      if (w == 0) return refused(Refusal::NoPicture);
      // A height of zero is given later (DNL): the largest one drawn then.
      if (h != 0 && !codec::within_limit(w, h)) return refused(Refusal::TooManyPixels);
      const std::uint64_t pixels = std::min(kMostPixels, samples(w, h ? h : 0xFFFF, 1));
      const std::uint64_t frame_samples = samples(pixels, std::clamp<std::uint64_t>(components, 1, 4), 1);
      most = std::min(most, bound(add(at + kJpegTableRoom, mul(2, frame_samples))));
      frame = true;
    }
    at = next;
    if (marker != 0xDA) continue;
    scan = true;
    // Entropy-coded data runs to the next marker that is neither a stuffed
    // zero nor a restart.
    const std::size_t stop = std::min(b.size(), most);
    while (at + 1 < stop && !(b[at] == 0xFF && b[at + 1] != 0 && !jpeg_standalone(b[at + 1]))) {
      // Only a 0xFF may start a marker: the bytes between are skipped whole.
      const void* ff = std::memchr(&b[at + 1], 0xFF, stop - at - 1);
      at = ff ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - b.data()) : stop - 1;
    }
    if (at + 1 >= stop) return b.size() >= most ? cut(most) : more(b.size() + 1);
  }
}

// Skips GIF sub-blocks from `at`: the offset after the terminating zero;
// Short when the bytes stop first, Cut at `start` past `room` bytes.
PictureExtent gif_sub_blocks(ByteView b, std::size_t at, std::size_t start, std::uint64_t room) {
  const std::uint64_t most = add(at, room);
  while (at < b.size()) {
    const std::size_t n = b[at];
    if (n == 0) return marked(at + 1);
    at += 1 + n;
    if (at > most) return cut(start);
  }
  return short_of(at + 1, kNoBound);
}

// GIF: block by block to the trailer, at least one image before it; an
// image's data bound by its pixels.
PictureExtent gif_extent(ByteView b) {
  if (b.size() < 13) return short_of(13, kNoBound);
  if (!codec::within_limit(le16(&b[6]), le16(&b[8])))
    return refused(le16(&b[6]) == 0 || le16(&b[8]) == 0 ? Refusal::NoPicture : Refusal::TooManyPixels);
  std::size_t at = 13;
  if (b[10] & 0x80) at += std::size_t{3} << ((b[10] & 7) + 1);
  bool image = false;
  const auto more = [&](std::uint64_t need) {
    PictureExtent e = short_of(need, kNoBound);
    e.pixels = image;
    return e;
  };
  for (;;) {
    if (at >= b.size()) return more(at + 1);
    const std::uint8_t kind = b[at];
    const bool before = image;
    PictureExtent next;
    if (kind == 0x3B) return marked_unless_empty(at + 1, image);
    if (kind == 0x21) {
      if (at + 2 > b.size()) return more(at + 2);
      next = gif_sub_blocks(b, at + 2, at, kGifBlockRoom);
    } else if (kind == 0x2C) {
      if (at + 10 > b.size()) return more(at + 10);
      std::size_t data = at + 10;
      if (b[at + 9] & 0x80) data += std::size_t{3} << ((b[at + 9] & 7) + 1);
      if (data + 1 > b.size()) return more(data + 1);
      if (b[data] == 0 || b[data] > 12) return cut_unless_empty(at, image);  // the LZW code size
      // Codes of at most 12 bits, one pixel or more each.
      const std::uint64_t pixels = samples(le16(&b[at + 5]), le16(&b[at + 7]), 1);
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
  if (b.size() < 18) return short_of(18, kNoBound);
  const std::uint32_t header = le32(&b[14]);
  const std::size_t headers = header == 12 ? 26 : 54;
  if (b.size() < headers) return short_of(headers, kNoBound);
  std::int64_t width = 0, height = 0;
  std::uint64_t bits = 0, compression = 0, image_size = 0;
  if (header == 12) {
    width = le16(&b[18]), height = le16(&b[20]), bits = le16(&b[24]);
  } else {
    width = static_cast<std::int32_t>(le32(&b[18]));
    height = static_cast<std::int32_t>(le32(&b[22]));
    bits = le16(&b[28]), compression = le32(&b[30]), image_size = le32(&b[34]);
  }
  if (width <= 0 || height == 0) return refused(Refusal::NoPicture);
  const std::uint64_t w = static_cast<std::uint64_t>(width);
  const std::uint64_t h = static_cast<std::uint64_t>(height < 0 ? -height : height);
  if (!codec::within_limit(w, h)) return refused(Refusal::TooManyPixels);
  const bool rle = compression == 1 || compression == 2;
  if (!rle && compression != 0 && compression != 3 && compression != 6) return refused(Refusal::NoPicture);
  const std::uint64_t pixels_at = le32(&b[10]);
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
    if (le32(&b[14 + 56]) == 0x4D424544) {  // an embedded profile
      const std::uint64_t profile = add(14 + std::uint64_t{le32(&b[14 + 112])}, le32(&b[14 + 116]));
      least = std::max(least, profile);
      most = std::max(most, profile);
    }
  }
  const std::uint64_t stated = le32(&b[2]);
  const bool honest = stated >= least && stated <= add(most, kBmpPadding);
  const std::size_t end = bound(honest ? stated : most);
  if (end > b.size()) {
    PictureExtent more = short_of(end, end);
    more.pixels = b.size() > pixels_at;
    return more;
  }
  return honest || end == b.size() ? marked(end) : cut(end);
}

bool fourcc(ByteView b, std::size_t at) {
  bool letter = false;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint8_t c = b[at + i];
    if (c < 0x20 || c > 0x7E) return false;
    letter = letter || c != ' ';
  }
  return letter;
}

// WebP: the RIFF size, with its chunks walked up to it, so that a size
// stating more than the chunks hold ends where they stop; an image chunk
// (a still one or an animation frame) among them.
PictureExtent webp_extent(ByteView b) {
  if (b.size() < 12) return short_of(12, kNoBound);
  const std::size_t stated = bound(std::uint64_t{le32(&b[4])} + 8);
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
    if (at > b.size() || b.size() - at < 8) {
      PictureExtent more = short_of(at + 8, stated);
      more.pixels = image;
      return more;
    }
    if (!fourcc(b, at)) return cut_unless_empty(at, image);
    const std::string_view type = as_chars(b.subspan(at, 4));
    // A still image opens with its codec's signature: other bytes in its
    // place are no pixels, however long the chunk says it is.
    if (type == "VP8L" && b.size() - at >= 9 && b[at + 8] != 0x2F) return refused(Refusal::NoPicture);
    if (type == "VP8 " && b.size() - at >= 14 &&
        !(b[at + 11] == 0x9D && b[at + 12] == 0x01 && b[at + 13] == 0x2A))
      return refused(Refusal::NoPicture);
    image = image || type == "VP8 " || type == "VP8L" || type == "ANMF";
    const std::uint64_t length = le32(&b[at + 4]);
    at = bound(at + 8 + length + (length & 1));
  }
}

// TIFF: the furthest byte its directories, their values and their strips
// or tiles point to, directories and arrays read where they lie; the first
// directory names its image's strips or tiles.
class TiffWalk {
 public:
  explicit TiffWalk(ByteView b) : b_(b) {}

  PictureExtent run() {
    if (b_.size() < 16) return short_of(16, kNoBound);
    little_ = b_[0] == 'I';
    big_ = u16(2) == 43;
    end_ = big_ ? 16 : 8;
    const std::uint64_t first = big_ ? u64(8) : u32(4);
    if (first < end_) return refused(Refusal::NoPicture);
    queue(first);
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
  std::uint64_t u16(std::uint64_t at) const { return little_ ? le16(&b_[at]) : be16(&b_[at]); }
  std::uint64_t u32(std::uint64_t at) const { return little_ ? le32(&b_[at]) : be32(&b_[at]); }
  std::uint64_t u64(std::uint64_t at) const {
    return little_ ? std::uint64_t{le32(&b_[at + 4])} << 32 | le32(&b_[at]) : be64(&b_[at]);
  }
  static std::uint64_t type_size(std::uint64_t type) {
    static constexpr std::array<std::uint8_t, 19> kSizes{0, 1, 1, 2, 4, 8, 1, 1, 2, 4,
                                                         8, 4, 8, 4, 0, 0, 8, 8, 8};
    return type < kSizes.size() ? kSizes[type] : 0;
  }
  std::uint64_t value(std::uint64_t type, std::uint64_t at) const {
    const std::uint64_t size = type_size(type);
    return size == 2 ? u16(at) : size == 8 ? u64(at) : u32(at);
  }
  bool has(std::uint64_t at, std::uint64_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  // Each directory is walked once, however many arrays name it.
  void queue(std::uint64_t at) {
    if (at != 0 && queued_.insert(at).second) todo_.push_back(at);
  }

  struct Entry {
    std::uint64_t type = 0, count = 0, at = 0;  // where the values lie
  };

  // Walks one directory; the bytes it needs when they have not come yet.
  std::optional<std::uint64_t> directory(std::uint64_t at) {
    const std::uint64_t count_size = big_ ? 8 : 2, entry_size = big_ ? 20 : 12, inline_size = big_ ? 8 : 4;
    if (!has(at, count_size)) return add(at, count_size);
    const std::uint64_t n = big_ ? u64(at) : u16(at);
    if (n > (std::uint64_t{1} << 20)) {
      if (!walked_) refusal_ = Refusal::NoPicture;
      return std::nullopt;
    }
    const std::uint64_t length = count_size + n * entry_size + inline_size;
    if (!has(at, length)) return add(at, length);
    end_ = std::max(end_, at + length);
    Entry offsets, counts, tile_offsets, tile_counts, old_jpeg, old_jpeg_length;
    std::uint64_t width = 0, height = 0;
    const bool first = !walked_;
    walked_ = true;
    entries_ += n;
    for (std::uint64_t i = 0; i < n; ++i) {
      const std::uint64_t e = at + count_size + i * entry_size;
      const std::uint64_t tag = u16(e), type = u16(e + 2);
      const std::uint64_t values = big_ ? u64(e + 4) : u32(e + 4);
      const std::uint64_t size = type_size(type);
      if (size == 0 || values > (std::uint64_t{1} << 40)) continue;
      Entry entry{type, values, e + 4 + (big_ ? 8 : 4)};
      if (values * size > inline_size) {
        entry.at = big_ ? u64(entry.at) : u32(entry.at);
        end_ = std::max(end_, add(entry.at, values * size));
      }
      // A side that does not fit inline (LONG8, DOUBLE) lies where the
      // entry points, which may be past the bytes.
      if ((tag == 256 || tag == 257) && values == 1) {
        if (!has(entry.at, size)) return add(entry.at, size);
        (tag == 256 ? width : height) = value(type, entry.at);
      }
      if (tag == 273) offsets = entry;
      if (tag == 279) counts = entry;
      if (tag == 324) tile_offsets = entry;
      if (tag == 325) tile_counts = entry;
      if (tag == 513) old_jpeg = entry;
      if (tag == 514) old_jpeg_length = entry;
      if (tag == 330 || tag == 34665 || tag == 34853 || tag == 40965) {
        if (!has(entry.at, values * size)) return add(entry.at, values * size);
        const std::uint64_t read = std::min(values, kMostTiffDirectoryOffsets - offsets_);
        offsets_ += read;
        for (std::uint64_t k = 0; k < read; ++k) queue(value(type, entry.at + k * size));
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
    queue(big_ ? u64(at + length - 8) : u32(at + length - 4));
    return std::nullopt;
  }

  // Strips or tiles: each offset with its byte count.
  std::optional<std::uint64_t> pieces(const Entry& offsets, const Entry& counts) {
    const std::uint64_t n = std::min(offsets.count, counts.count);
    if (n == 0) return std::nullopt;
    const std::uint64_t os = type_size(offsets.type), cs = type_size(counts.type);
    if (!has(offsets.at, n * os)) return add(offsets.at, n * os);
    if (!has(counts.at, n * cs)) return add(counts.at, n * cs);
    const std::uint64_t read = std::min(n, kMostTiffPieceValues - piece_values_);
    piece_values_ += read;
    for (std::uint64_t k = 0; k < read; ++k)
      end_ = std::max(end_,
                      add(value(offsets.type, offsets.at + k * os), value(counts.type, counts.at + k * cs)));
    return std::nullopt;
  }

  ByteView b_;
  bool little_ = true, big_ = false;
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
  if (b.size() < 26) return {Kind::Unmarked, b.size(), b.size()};
  const std::uint32_t h = be32(&b[14]), w = be32(&b[18]);
  if (w == 0 || h == 0) return refused(Refusal::NoPicture);
  if (!psd_sides_drawn(be16(&b[4]), w, h)) return refused(Refusal::TooManyPixels);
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
