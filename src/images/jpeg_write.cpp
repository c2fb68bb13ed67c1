#include "images/jpeg_write.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

// After the standard headers: jpeglib.h uses size_t and FILE undeclared.
#include <jerror.h>
#include <jpeglib.h>

namespace pm {

namespace {

struct ErrorManager {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpeg_write_on_error(j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorManager*>(c->err)->jump, 1); }
void on_message(j_common_ptr, int) {}

// Long jumps land here: no object with a destructor lives in this frame. The
// output buffer belongs to libjpeg until the end.
bool run(const DecodedImage& image, int quality, unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_write_on_error;
  err.mgr.emit_message = on_message;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = image.width;
  cinfo.image_height = image.height;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_RGBX;  // the fourth byte, alpha, is skipped
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = std::size_t{image.width} * 4;
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row = const_cast<JSAMPLE*>(image.pixels.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_jpeg(const DecodedImage& image, int quality) {
  // JPEG sides stop at 65500 pixels.
  if (image.width == 0 || image.height == 0 || image.width > 65500 || image.height > 65500 ||
      image.pixels.size() < std::size_t{image.width} * image.height * 4)
    return std::nullopt;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = run(image, quality < 1 ? 1 : quality > 100 ? 100 : quality, &buffer, &size);
  std::optional<std::vector<std::uint8_t>> out;
  if (ok && buffer && size > 0) out.emplace(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace pm
