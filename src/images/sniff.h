#pragma once
// What a placed file is, told from its bytes alone (never from its name).
// Pure functions: they answer "no" or "unknown" instead of failing.

#include <cstddef>
#include <optional>
#include <string_view>

#include "images/bytes.h"
#include "images/decoded.h"

namespace pm {

// One of "application/pdf", "image/vnd.adobe.photoshop", "image/svg+xml",
// "image/png", "image/jpeg", "image/gif", "image/webp", "image/tiff",
// "image/bmp" or "application/octet-stream".
std::string_view sniff_mime(ByteView bytes);

// The one SVG test of the program: within the first 4096 bytes, after byte
// order marks and white space, the text starts with "<" and holds "<svg".
bool looks_like_svg(ByteView bytes);

// Whether the bytes are of the kind the media type names: the image and PDF
// types by sniff_mime, video and sound by their container's signature.
// Other types (application/octet-stream among them) never match.
bool bytes_of_kind(ByteView bytes, std::string_view mime);

// The pixel size a raster file's header states (PSD/PSB included); none for
// PDF, SVG, unknown formats and unreadable headers.
std::optional<PixelSize> image_pixel_size(ByteView bytes);

// How many of the bytes the picture they begin with takes: up to the end its
// format marks (PNG's IEND chunk, JPEG's end-of-image marker, GIF's trailer,
// the file sizes BMP and WebP headers state, the furthest byte a TIFF's
// directories point to, PDF's last end-of-file line, SVG's closing tag), or
// up to where the format's structure or the most its header allows stops
// (picture_extent in images/picture_end.h). All of them when the format
// marks no end (PSD), the bytes stop first or are not a picture.
std::size_t picture_length(ByteView bytes);

// The end a PNG, JPEG, GIF, BMP, WebP or TIFF file marks within the bytes,
// found so that bytes after it cannot move it; none when the bytes stop
// before the mark, the structure breaks first or they are of another kind
// (PDF and SVG end at their last mark, which later bytes can move).
std::optional<std::size_t> marked_picture_end(ByteView bytes);

}  // namespace pm
