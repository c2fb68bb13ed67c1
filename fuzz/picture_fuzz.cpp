// A picture file from arbitrary bytes: where it ends, what its header
// claims and, for a small one, its pixels. Every answer must stay within the
// bytes and within the kind's ceiling; none may crash or read past them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "images/bytes.h"
#include "images/picture_end.h"
#include "images/picture_kinds.h"
#include "images/raster.h"
#include "images/sniff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pm::ByteView bytes(data, size);
  const pm::PictureExtent extent = pm::picture_extent(bytes);
  if (const pm::PictureKind* kind = pm::picture_kind_of(bytes)) {
    if (extent.end > kind->ceiling || extent.need > kind->ceiling) std::abort();
    if (kind->pixels) (void)kind->pixels(bytes);
  }
  if (pm::picture_length(bytes) > size) std::abort();
  if (const auto end = pm::marked_picture_end(bytes); end && *end > size) std::abort();
  (void)pm::image_pixel_size(bytes);
  // Decoding a large claim costs the allocation, not a fault: only small files.
  if (size <= 4096) (void)pm::decode_raster_image(bytes);
  return 0;
}
