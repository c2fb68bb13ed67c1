#pragma once
// The kinds of picture the program reads, in one table: how each is told
// from its first bytes, the names and media type it goes by, where it ends
// and the most bytes it may take, whatever its header claims. The sniffers,
// the link reader and the image-name and extension lists above images/ walk
// this one (the lists of lower layers cannot).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "images/bytes.h"
#include "images/decoded.h"
#include "images/picture_end.h"

namespace pm {

struct PictureKind {
  std::string_view name;  // as the user reads it: "PNG", "PDF"
  std::string_view mime;
  // Lower case, without the dot; the first is the one a copy is written with.
  std::span<const std::string_view> extensions;
  // Whether the first bytes start one (SVG looks at up to 4096 of them).
  bool (*starts)(ByteView head);
  // Where it ends as the bytes come in, or whether its header is refused;
  // Unmarked for a kind that marks no end as it goes (PSD), none for one that
  // ends at its last mark (PDF, SVG): those are read whole, within their
  // ceiling.
  PictureExtent (*extent)(ByteView bytes);
  // The most bytes one may take: no header raises it, and a file that needs
  // more is refused, named, before more is read.
  std::uint64_t ceiling;
  // The pixel size its header states; none for the kinds measured in points.
  std::optional<PixelSize> (*pixels)(ByteView bytes);
  // A document of pages (PDF), not an image: left out of the image lists.
  bool pages;
};

// Every kind, in the order their signatures are tried.
std::span<const PictureKind> picture_kinds();

// The kind the bytes start, by signature alone; none for anything else.
const PictureKind* picture_kind_of(ByteView head);

// The kind a file name's extension (any case; ".png" alone is one) names;
// none for others and for a name without one.
const PictureKind* picture_kind_named(std::string_view name);

// The kind of a media type; none for others.
const PictureKind* picture_kind_of_mime(std::string_view mime);

// The extension, without the dot, a copy of a picture of that media type is
// written with; empty for other types.
std::string_view picture_extension(std::string_view mime);

// The first bytes every binary signature of the table, and a BMP's header
// size, fit in.
inline constexpr std::size_t kPictureSignatureBytes = 32;

}  // namespace pm
