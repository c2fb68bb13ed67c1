#pragma once
// Where the picture a file begins with ends, as far as the bytes read so far
// tell: so that a reader takes the picture and not what was appended to it,
// and stops at what the header allows when the end mark is missing.

#include <cstddef>
#include <cstdint>

#include "images/bytes.h"

namespace pm {

struct PictureExtent {
  enum class Kind : std::uint8_t {
    // `end` is the end the format marks (PNG's IEND, JPEG's end of image,
    // GIF's trailer, the sizes BMP and WebP headers state, the last byte a
    // TIFF's directories point to).
    Marked,
    // No mark: the bytes at `end` are no longer the format's (a chunk,
    // segment or block that cannot be one), or the header allows no more.
    Cut,
    // The bytes stop before the end: read on to at least `need`, never past
    // `end`, the most the header allows.
    Short,
    // A format that marks no end as it goes (PDF, SVG, PSD), or no picture.
    Unmarked,
    // No picture to keep, told from the bytes so far: `refusal` says why.
    Refused,
  };
  enum class Refusal : std::uint8_t {
    None,
    // The format's own start is missing or it holds no pixels (a PNG whose
    // first chunk is no header, a JPEG scan before its frame, a file that
    // ends or breaks before any pixel data).
    NoPicture,
    // The header states more pixels than the program draws.
    TooManyPixels,
    // The picture would take more than its kind's ceiling.
    PastCeiling,
  };
  Kind kind = Kind::Unmarked;
  std::size_t end = 0;
  std::size_t need = 0;
  Refusal refusal = Refusal::None;
  // For Short: whether the bytes so far reach the picture's pixel data, so
  // that a file ending before them is told to hold no picture.
  bool pixels = false;
};

// Bytes after `end` never change a Marked, Cut or Refused answer, so a reader
// may ask again as more bytes come in; `end` and `need` never pass the kind's
// ceiling (picture_kinds.h).
PictureExtent picture_extent(ByteView bytes);

}  // namespace pm
