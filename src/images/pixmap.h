#pragma once
// Placed files as the premultiplied images the rasteriser paints, their
// halved levels, the render worker count, and PNG output of rendered pages.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "images/bytes.h"

namespace pm {

// Premultiplied RGBA (every colour byte ≤ its alpha), rows top to bottom.
struct PaintImage {
  std::uint16_t width = 0;           // 1..65535
  std::uint16_t height = 0;          // 1..65535
  std::vector<std::uint8_t> pixels;  // width × height × 4
  bool mayHaveTransparency = true;
};

// Frees a block of pixel bytes. Big blocks go to a small cache instead: a page
// rendered after another reuses memory already mapped rather than faulting in
// fresh pages.
struct PixelBlockRelease {
  std::size_t capacity = 0;
  void operator()(std::uint8_t* p) const;
};

// The bytes of a render result. Unlike a vector they can be made without
// clearing them, so that the workers drawing the bands of a page first touch
// and clear their own rows in parallel.
class PixelBytes {
 public:
  using value_type = std::uint8_t;
  using size_type = std::size_t;
  using iterator = std::uint8_t*;
  using const_iterator = const std::uint8_t*;

  PixelBytes() = default;
  PixelBytes(std::initializer_list<std::uint8_t> bytes) { assign(bytes.begin(), bytes.size()); }
  PixelBytes(const std::vector<std::uint8_t>& bytes) { assign(bytes.data(), bytes.size()); }  // NOLINT
  PixelBytes(const PixelBytes& other) { assign(other.data(), other.size()); }
  PixelBytes(PixelBytes&& other) noexcept = default;
  PixelBytes& operator=(const PixelBytes& other) {
    if (this != &other) assign(other.data(), other.size());
    return *this;
  }
  PixelBytes& operator=(PixelBytes&& other) noexcept = default;
  ~PixelBytes() = default;

  // `n` bytes of unspecified value.
  static PixelBytes uninitialized(std::size_t n) {
    PixelBytes out;
    out.bytes_ = acquire(n);
    out.size_ = n;
    return out;
  }

  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  const std::uint8_t& operator[](std::size_t i) const { return bytes_[i]; }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  // Keeps the first bytes; new ones are zero.
  void resize(std::size_t n);

  friend bool operator==(const PixelBytes& a, const PixelBytes& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const PixelBytes& a, const std::vector<std::uint8_t>& b) {
    return a.size_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  using Block = std::unique_ptr<std::uint8_t[], PixelBlockRelease>;
  Block bytes_;
  std::size_t size_ = 0;

  static Block acquire(std::size_t n);
  void assign(const std::uint8_t* from, std::size_t n);
};

// A render result: premultiplied RGBA bytes, 4 a pixel.
struct Pixmap {
  PixelBytes pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Worker threads of a page rasteriser: PRESSMERE_RENDER_THREADS when it is an
// unsigned 16-bit decimal (an optional "+"), else processors − 1, at most 8.
std::uint16_t render_thread_count();
// The same rule over a given variable value (none when unset) and processor
// count (0 when the system does not tell).
std::uint16_t render_thread_count_from(std::optional<std::string_view> variable, unsigned processors);

// A PDF page (at 3000 pixels on its longer side, at most 8 pixels a point),
// an SVG (3000 pixels on its longer side) or a decoded raster image.
std::optional<PaintImage> pixmap_from_image(ByteView bytes, std::uint32_t page);
// One page (from 0) of a PDF with its longer side at `target` pixels, at most
// 8 pixels a point, on a transparent background.
std::optional<PaintImage> pdf_page_pixmap(ByteView bytes, std::uint32_t page, std::uint32_t target);
// Half as wide and high (at least 1), by 2 × 2 box averages.
PaintImage halve_pixmap(const PaintImage& image);

// Un-premultiplied RGBA PNG bytes; empty (and an error logged) on failure.
std::vector<std::uint8_t> encode_png(const Pixmap& pixmap);

}  // namespace pm
