// PNG through libpng's classic interface: it lets 16-bit samples be scaled
// (not gamma-converted) to 8 bits and puts no cap on width or height.
#include <png.h>

#include <cstring>

#include "images/codecs_p.h"

namespace pm::codec {

namespace {

struct PngSource {
  ByteView data;
  std::size_t pos = 0;
};

void read_bytes(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->data.size() - src->pos) png_error(png, "truncated");
  std::memcpy(out, src->data.data() + src->pos, n);
  src->pos += n;
}

void png_read_on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_read_on_warning(png_structp, png_const_charp) {}

// A libpng error long-jumps back into this frame, so it holds no object with
// a destructor; the output vector belongs to the caller.
bool run_decode(ByteView b, std::vector<std::uint8_t>* out, std::uint32_t* w_out, std::uint32_t* h_out) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_read_on_error, png_read_on_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  PngSource src{b, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &src, read_bytes);
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!within_limit(w, h)) png_error(png, "too large");
  int color = png_get_color_type(png, info);
  png_set_expand(png);
  png_set_scale_16(png);
  if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  std::size_t stride = std::size_t{w} * 4;
  if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row layout");
  out->assign(stride * h, 0);
  for (int p = 0; p < passes; ++p)
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, out->data() + stride * y, nullptr);
  png_read_end(png, nullptr);
  *w_out = w;
  *h_out = h;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

std::optional<PixelSize> png_size(ByteView b) {
  // Signature, then the IHDR chunk: length, type, width, height.
  const auto name = pm::read_bytes(b, 12, 4);
  const auto w = read<std::uint32_t>(b, 16), h = read<std::uint32_t>(b, 20);
  if (!name || as_chars(*name) != "IHDR" || !w || !h) return std::nullopt;
  PixelSize s{*w, *h};
  if (s.width == 0 || s.height == 0 || s.width > 0x7fffffff || s.height > 0x7fffffff) return std::nullopt;
  return s;
}

std::optional<DecodedImage> png_decode(ByteView b) {
  DecodedImage img;
  if (!run_decode(b, &img.pixels, &img.width, &img.height)) return std::nullopt;
  return img;
}

}  // namespace pm::codec
