#pragma once
// Placed SVG files: parsed for their size, rasterised for the screen and
// raster export. No external reference (image, stylesheet, XInclude, use of
// another file) is ever loaded: only data: URLs inside the file are read.
// Parsing and drawing happen in the decoding helper (images/decoder.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "images/bytes.h"

namespace pm {

// The process-wide reading options, built on the first SVG parse: a font
// database holding the compiled-in fonts and nothing else, so SVG text looks
// the same on every machine.
struct SvgOptions {
  std::size_t fontFiles = 0;  // compiled-in font files loaded
  const char* defaultFamily = "Source Sans 3";
  const char* serif = "Source Serif 4";
  const char* sansSerif = "Source Sans 3";
  const char* monospace = "JetBrains Mono";
  double dpi = 96;
  void* fontDatabase = nullptr;  // the font configuration the rasteriser uses
};
const SvgOptions& svg_options();
SvgOptions build_svg_options();

// An SVG document the reader accepted; its size is in CSS pixels (96 an
// inch).
class SvgTree {
 public:
  double width() const { return width_; }
  double height() const { return height_; }

  struct Handle;
  SvgTree(std::shared_ptr<Handle> h, double w, double ht) : handle_(std::move(h)), width_(w), height_(ht) {}
  const Handle& handle() const { return *handle_; }

 private:
  std::shared_ptr<Handle> handle_;
  double width_ = 0;
  double height_ = 0;
};

// None for bytes that do not parse. Without width, height and view box the
// document measures 100 × 100.
std::optional<SvgTree> parse_svg(ByteView bytes);

// The document as a one-page PDF in memory, for embedding as vector
// content: text stays text with its fonts. The page is four times the
// document's size in points (3 points a CSS pixel), because filter effects
// are rasterised at one pixel a page unit; whoever places the page scales it
// down. `complete` is false when some parts could not be drawn.
struct SvgPdf {
  std::vector<std::uint8_t> bytes;
  bool complete = true;
};
std::optional<SvgPdf> svg_to_pdf(const SvgTree& tree);

// Premultiplied RGBA, rows top to bottom; untouched pixels transparent.
struct SvgRaster {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The document scaled so that its longer side is `target` pixels; none when
// it does not parse or the canvas would be unusably large.
std::optional<SvgRaster> rasterize_svg(ByteView bytes, std::uint32_t target);

}  // namespace pm
