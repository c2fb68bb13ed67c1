// Placed-image reading at the sizes users place: a 24-megapixel photo as
// JPEG, a 4000 × 4000 PNG, and an A4 SVG illustration rasterised at 300 dpi
// (through the decoding helper and, beside it, in this process).
// The inputs are made here, once.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>

// After the standard headers: jpeglib.h uses size_t and FILE undeclared.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "images/decoder.h"
#include "images/decoder_p.h"
#include "images/pixmap.h"
#include "images/raster.h"
#include "images/svg.h"

namespace pm {
namespace {

// Smooth gradients with some texture, like a photograph compresses.
std::vector<std::uint8_t> photo_rgb(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 3);
  std::uint32_t seed = 12345;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      std::uint8_t* p = &px[(std::size_t{y} * w + x) * 3];
      int noise = static_cast<int>(seed >> 28) - 8;
      p[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(255.0 * x / w) + noise, 0, 255));
      p[1] = static_cast<std::uint8_t>(
          std::clamp(static_cast<int>(127.5 + 127.5 * std::sin(y * 0.01)) + noise, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(255.0 * y / h) + noise, 0, 255));
    }
  return px;
}

std::vector<std::uint8_t> make_jpeg(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgb = photo_rgb(w, h);
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < h) {
    JSAMPROW row = &rgb[std::size_t{c.next_scanline} * w * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

std::vector<std::uint8_t> make_png(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgb = photo_rgb(w, h);
  Pixmap pm{std::vector<std::uint8_t>(std::size_t{w} * h * 4), w, h};
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    pm.pixels[i * 4] = rgb[i * 3], pm.pixels[i * 4 + 1] = rgb[i * 3 + 1],
                  pm.pixels[i * 4 + 2] = rgb[i * 3 + 2];
    pm.pixels[i * 4 + 3] = 255;
  }
  return encode_png(pm);
}

// An A4 page of 400 filled and stroked curves, gradients and a text block.
std::string a4_svg() {
  std::string s =
      "<svg xmlns='http://www.w3.org/2000/svg' width='210mm' height='297mm' viewBox='0 0 595 842'>"
      "<defs><linearGradient id='g'><stop offset='0' stop-color='#f80'/><stop offset='1' stop-color='#08f'/>"
      "</linearGradient></defs><rect width='595' height='842' fill='url(#g)' opacity='0.3'/>";
  std::uint32_t seed = 7;
  auto rnd = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  char buf[256];
  for (int i = 0; i < 400; ++i) {
    std::snprintf(buf, sizeof buf,
                  "<path d='M%d %d C%d %d %d %d %d %dZ' fill='#%06x' fill-opacity='0.6' stroke='#222' "
                  "stroke-width='%d'/>",
                  rnd(595), rnd(842), rnd(595), rnd(842), rnd(595), rnd(842), rnd(595), rnd(842),
                  rnd(0xFFFFFF), 1 + rnd(3));
    s += buf;
  }
  for (int line = 0; line < 30; ++line) {
    std::snprintf(buf, sizeof buf, "<text x='40' y='%d' font-size='12'>", 60 + line * 24);
    s += buf;
    s += "Placed illustrations are drawn once at full size and cached.</text>";
  }
  return s + "</svg>";
}

void BM_DecodeJpeg24Mpx(benchmark::State& state) {
  static const auto jpeg = make_jpeg(6000, 4000);
  for (auto _ : state) {
    auto img = decode_raster_image(ByteView(jpeg.data(), jpeg.size()));
    if (!img) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(img);
  }
  state.counters["MB"] = static_cast<double>(jpeg.size()) / 1e6;
}
BENCHMARK(BM_DecodeJpeg24Mpx)->Unit(benchmark::kMillisecond);

void BM_DecodePng4000(benchmark::State& state) {
  static const auto png = make_png(4000, 4000);
  for (auto _ : state) {
    auto img = decode_raster_image(ByteView(png.data(), png.size()));
    if (!img) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(img);
  }
  state.counters["MB"] = static_cast<double>(png.size()) / 1e6;
}
BENCHMARK(BM_DecodePng4000)->Unit(benchmark::kMillisecond);

// Through the decoding helper, as the program does: its start, its font
// database, the raster and the pixels' way back.
void BM_RasteriseA4Svg300dpi(benchmark::State& state) {
  static const std::string svg = a4_svg();
  const ByteView bytes(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
  for (auto _ : state) {
    auto r = rasterize_svg(bytes, 3508);  // 297 mm at 300 dpi
    if (!r || r->width != 2480) state.SkipWithError("rasterise failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RasteriseA4Svg300dpi)->Unit(benchmark::kMillisecond);

// The same raster in this process, beside the one above: the difference is
// what containing the reader costs.
void BM_RasteriseA4Svg300dpiInProcess(benchmark::State& state) {
  static const std::string svg = a4_svg();
  const ByteView bytes(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
  (void)svg_options();  // the font database is built once per process, not per raster
  for (auto _ : state) {
    auto r = rasterize_svg_here(bytes, 3508);
    if (!r || r->width != 2480) state.SkipWithError("rasterise failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RasteriseA4Svg300dpiInProcess)->Unit(benchmark::kMillisecond);

// One helper run for a small answer (an SVG's size), and the same question
// answered again from memory, as placing and layout ask it.
void BM_GraphicSizeFirstAndRemembered(benchmark::State& state) {
  static const std::string svg = a4_svg();
  const ByteView bytes(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
  const bool remembered = state.range(0) == 1;
  for (auto _ : state) {
    if (!remembered) clear_decoder_cache();
    auto tree = parse_svg(bytes);
    if (!tree) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(tree);
  }
}
BENCHMARK(BM_GraphicSizeFirstAndRemembered)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
