// JPEG through libjpeg-turbo from memory. A file that ends early is refused
// rather than shown half grey.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

// After the standard headers: jpeglib.h uses size_t and FILE undeclared.
#include <jerror.h>
#include <jpeglib.h>

#include "images/codecs_p.h"

namespace pm::codec {

namespace {

struct ErrorManager {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool truncated;
};

void jpeg_on_error(j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorManager*>(c->err)->jump, 1); }
void on_message(j_common_ptr c, int level) {
  auto* e = reinterpret_cast<ErrorManager*>(c->err);
  if (level < 0 && e->mgr.msg_code == JWRN_JPEG_EOF) e->truncated = true;
}

// Long jumps land here: no object with a destructor lives in this frame.
bool run(ByteView b, bool header_only, std::vector<std::uint8_t>* out, std::uint32_t* w_out,
         std::uint32_t* h_out) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_on_error;
  err.mgr.emit_message = on_message;
  err.truncated = false;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = static_cast<long>(kDecodeAllocationLimit);
  jpeg_mem_src(&cinfo, b.data(), static_cast<unsigned long>(b.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  *w_out = cinfo.image_width;
  *h_out = cinfo.image_height;
  if (header_only) {
    jpeg_destroy_decompress(&cinfo);
    return cinfo.image_width > 0 && cinfo.image_height > 0;
  }
  if (!within_limit(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  std::size_t w = cinfo.output_width, h = cinfo.output_height;
  if (cinfo.output_components != 4 || w != cinfo.image_width || h != cinfo.image_height) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  out->assign(w * h * 4, 0);
  while (cinfo.output_scanline < h) {
    JSAMPROW row = out->data() + std::size_t{cinfo.output_scanline} * w * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  bool inverted = cinfo.saw_Adobe_marker;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (err.truncated) return false;
  if (cmyk) {
    // Adobe writes CMYK inverted (255 = no ink), as nearly every CMYK JPEG is.
    for (std::size_t i = 0; i < out->size(); i += 4) {
      std::uint8_t* p = out->data() + i;
      unsigned c = p[0], m = p[1], y = p[2], k = p[3];
      if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
      p[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
      p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
      p[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
      p[3] = 255;
    }
  }
  return true;
}

}  // namespace

std::optional<PixelSize> jpeg_size(ByteView b) {
  PixelSize s;
  if (!run(b, true, nullptr, &s.width, &s.height)) return std::nullopt;
  return s;
}

std::optional<DecodedImage> jpeg_decode(ByteView b) {
  DecodedImage img;
  if (!run(b, false, &img.pixels, &img.width, &img.height)) return std::nullopt;
  return img;
}

}  // namespace pm::codec
