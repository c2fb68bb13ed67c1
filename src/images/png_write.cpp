#include <png.h>
#include <zlib.h>

#include <cstring>

#include "images/png_write_p.h"

namespace pm::codec {

namespace {

struct Sink {
  std::vector<std::uint8_t>* out;
  char message[256];
};

void write_bytes(png_structp png, png_bytep data, png_size_t n) {
  auto* s = static_cast<Sink*>(png_get_io_ptr(png));
  s->out->insert(s->out->end(), data, data + n);
}
void flush(png_structp) {}
void png_write_on_error(png_structp png, png_const_charp msg) {
  auto* s = static_cast<Sink*>(png_get_error_ptr(png));
  std::strncpy(s->message, msg ? msg : "unknown error", sizeof s->message - 1);
  png_longjmp(png, 1);
}
void png_write_on_warning(png_structp, png_const_charp) {}

// A libpng error long-jumps back here: no object with a destructor lives in
// this frame.
bool run(Sink* sink, const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h, PngSpeed speed) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, png_write_on_error, png_write_on_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, sink, write_bytes, flush);
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  if (speed == PngSpeed::Fast) png_set_compression_level(png, Z_BEST_SPEED);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < h; ++y) png_write_row(png, rgba + std::size_t{y} * w * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png_rgba(const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h, PngSpeed speed,
                    std::vector<std::uint8_t>& out, std::string& error) {
  Sink sink{&out, {}};
  out.clear();
  if (run(&sink, rgba, w, h, speed)) return true;
  out.clear();
  error = sink.message[0] ? sink.message : "could not start the encoder";
  return false;
}

}  // namespace pm::codec
