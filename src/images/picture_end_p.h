#pragma once
// Private to images/: where each kind of the picture table ends.

#include <cstddef>
#include <cstdint>
#include <span>

#include "images/bytes.h"
#include "images/picture_end.h"

namespace pm::extent {

PictureExtent png(ByteView b);
PictureExtent jpeg(ByteView b);
PictureExtent gif(ByteView b);
PictureExtent webp(ByteView b);
PictureExtent bmp(ByteView b);
PictureExtent tiff(ByteView b);
// Refused for sides of none or past the most its reader draws; Unmarked
// otherwise (a Photoshop file marks no end).
PictureExtent psd(ByteView b);

// The end of a PDF's last end-of-file line and of an SVG's closing tag, or
// the bytes' end when there is none.
std::size_t pdf_end(ByteView b);
std::size_t svg_end(ByteView b);

}  // namespace pm::extent

namespace pm {

// The tags the TIFF walk reads: the sides, the strips, the tiles, the old
// JPEG stream and the arrays of further directories.
enum : std::uint16_t {
  kTiffWidth = 256,
  kTiffHeight = 257,
  kTiffStripOffsets = 273,
  kTiffStripByteCounts = 279,
  kTiffTileOffsets = 324,
  kTiffTileByteCounts = 325,
  kTiffSubIfds = 330,
  kTiffJpegOffset = 513,
  kTiffJpegLength = 514,
  kTiffExifIfd = 34665,
  kTiffGpsIfd = 34853,
  kTiffInteroperabilityIfd = 40965,
};
// Every tag above, for the tests that walk them all.
std::span<const std::uint16_t> tiff_walked_tags();
// The bytes a value of a TIFF type takes (BYTE 1 to IFD8 18), 0 for a type
// the walk does not know (it skips the entry). The walk reads each value at
// this size and no other.
std::uint64_t tiff_type_size(std::uint64_t type);

}  // namespace pm
