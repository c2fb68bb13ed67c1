// Where a picture file ends, so that bytes appended after it are not kept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "images/bytes.h"
#include "images/codecs_p.h"
#include "images/sniff.h"

namespace pm {

namespace {

// Each scanner gives the end its format marks, or none when the bytes stop
// (or go wrong) before the mark.
std::optional<std::size_t> png_end(ByteView b) {
  std::size_t at = 8;
  while (b.size() - at >= 12) {
    const std::size_t length = be32(&b[at]);
    if (length > b.size() - at - 12) break;
    if (as_chars(b.subspan(at + 4, 4)) == "IEND") return at + 12 + length;
    at += 12 + length;
  }
  return std::nullopt;
}

bool jpeg_standalone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

std::optional<std::size_t> jpeg_end(ByteView b) {
  std::size_t at = 2;
  while (at + 1 < b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    while (at + 1 < b.size() && b[at + 1] == 0xFF) ++at;  // fill bytes
    if (at + 1 >= b.size()) break;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xD9) return at + 2;
    if (jpeg_standalone(marker)) {
      at += 2;
      continue;
    }
    if (at + 4 > b.size()) break;
    at += 2 + be16(&b[at + 2]);
    if (marker != 0xDA) continue;
    // Entropy-coded data runs to the next marker that is neither a stuffed
    // zero nor a restart.
    while (at + 1 < b.size() && !(b[at] == 0xFF && b[at + 1] != 0 && !jpeg_standalone(b[at + 1]))) ++at;
  }
  return std::nullopt;
}

// Skips GIF sub-blocks from `at`; the offset after the terminating zero, or
// none when the bytes stop first.
std::optional<std::size_t> gif_sub_blocks(ByteView b, std::size_t at) {
  while (at < b.size()) {
    const std::size_t n = b[at];
    if (n == 0) return at + 1;
    at += 1 + n;
  }
  return std::nullopt;
}

std::optional<std::size_t> gif_end(ByteView b) {
  if (b.size() < 13) return std::nullopt;
  std::size_t at = 13;
  if (b[10] & 0x80) at += std::size_t{3} << ((b[10] & 7) + 1);
  while (at < b.size()) {
    const std::uint8_t kind = b[at];
    std::optional<std::size_t> next;
    if (kind == 0x3B) return at + 1;
    if (kind == 0x21 && at + 2 <= b.size()) {
      next = gif_sub_blocks(b, at + 2);
    } else if (kind == 0x2C && at + 10 <= b.size()) {
      std::size_t data = at + 10;
      if (b[at + 9] & 0x80) data += std::size_t{3} << ((b[at + 9] & 7) + 1);
      next = gif_sub_blocks(b, data + 1);  // after the LZW code size
    }
    if (!next) break;
    at = *next;
  }
  return std::nullopt;
}

// A size the header states, when it covers the header and fits the bytes.
std::optional<std::size_t> stated_end(ByteView b, std::size_t stated, std::size_t least) {
  if (stated >= least && stated <= b.size()) return stated;
  return std::nullopt;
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

}  // namespace

std::optional<std::size_t> marked_picture_end(ByteView bytes) {
  switch (codec::guess_format(bytes)) {
    case codec::Format::Png:
      return png_end(bytes);
    case codec::Format::Jpeg:
      return jpeg_end(bytes);
    case codec::Format::Gif:
      return gif_end(bytes);
    case codec::Format::WebP:
      return stated_end(bytes, std::size_t{le32(&bytes[4])} + 8, 12);
    case codec::Format::Bmp:
      return bytes.size() >= 6 ? stated_end(bytes, le32(&bytes[2]), 26) : std::nullopt;
    case codec::Format::Tiff:
    case codec::Format::Unknown:
      break;
  }
  return std::nullopt;
}

std::size_t picture_length(ByteView bytes) {
  const std::string_view mime = sniff_mime(bytes);
  if (mime == "application/pdf") return pdf_end(bytes);
  if (mime == "image/svg+xml") return svg_end(bytes);
  return marked_picture_end(bytes).value_or(bytes.size());
}

}  // namespace pm
