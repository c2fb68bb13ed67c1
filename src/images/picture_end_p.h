#pragma once
// Private to images/: where each kind of the picture table ends.

#include <cstddef>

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
