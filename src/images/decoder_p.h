#pragma once
// Private to images/: what passes between the program and the decoding
// helper, and the in-process readers the helper runs.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "images/bytes.h"
#include "images/pixmap.h"
#include "images/svg.h"

namespace pm {

// Native byte order: both ends are the same program build.
class WireWriter {
 public:
  template <class T>
  void put(T v) {
    const auto at = out_.size();
    out_.resize(at + sizeof v);
    std::memcpy(out_.data() + at, &v, sizeof v);
  }
  void bytes(ByteView b) {
    put<std::uint64_t>(b.size());
    out_.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  void text(std::string_view s) {
    bytes(ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
  }
  std::string& str() { return out_; }

 private:
  std::string out_;
};

// Every read checks the length left; a short answer reads as failed.
class WireReader {
 public:
  explicit WireReader(ByteView b) : b_(b) {}
  template <class T>
  T get() {
    T v{};
    if (!ok_ || b_.size() - pos_ < sizeof v) {
      ok_ = false;
      return v;
    }
    std::memcpy(&v, b_.data() + pos_, sizeof v);
    pos_ += sizeof v;
    return v;
  }
  ByteView bytes() {
    const auto n = get<std::uint64_t>();
    if (!ok_ || n > b_.size() - pos_) {
      ok_ = false;
      return {};
    }
    ByteView out = b_.subspan(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return out;
  }
  std::string text() { return std::string(as_chars(bytes())); }
  bool ok() const { return ok_; }
  bool at_end() const { return ok_ && pos_ == b_.size(); }

 private:
  ByteView b_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

struct PdfRect {  // PDF user space, y up
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct PdfPageInfo {
  bool readable = true;
  PdfRect media, crop;                      // inherited; crop defaults to media
  std::optional<PdfRect> art, trim, bleed;  // as the page itself states them
  int rotation = 0;                         // 0, 90, 180 or 270
};

struct PdfLayer {
  std::string name;
  std::uint32_t objectNumber = 0;
  bool visible = true;
};

struct PdfInfo {
  std::optional<std::vector<PdfPageInfo>> pages;  // none: the page tree is unreadable
  std::vector<PdfLayer> layers;
  std::string pagesRef;          // "n g R" of an indirect page tree, else empty
  std::uint64_t nextObject = 0;  // the number a catalog added in an update takes
};

// What a placed PDF or SVG is, as far as callers ask without drawing it.
struct GraphicInfo {
  std::optional<PdfInfo> pdf;
  bool svg = false;
  double svgWidth = 0, svgHeight = 0;  // CSS pixels
};

// The file read as a PDF (its pages, boxes and layers) or as an SVG (its
// size), asked of the helper once per content and kind and remembered. None
// when it does not open so, or the helper failed on it.
enum class GraphicKind : std::uint8_t { Pdf, Svg };
std::optional<GraphicInfo> graphic_info(ByteView bytes, GraphicKind kind);

std::string encode_graphic_info(const GraphicInfo& info);
std::optional<GraphicInfo> decode_graphic_info(ByteView answer);

// One request to the helper: the answer bytes, or none (logged) when it
// refused the file, crashed or ran out of time or memory.
std::optional<std::string> run_decoder(std::string_view op, const std::vector<std::string>& args,
                                       ByteView bytes);

// The readers the helper runs, in its own process.
std::optional<PdfInfo> read_pdf_info_here(ByteView bytes);
std::optional<std::pair<double, double>> read_svg_size_here(ByteView bytes);
std::optional<PaintImage> pdf_page_pixmap_here(ByteView bytes, std::uint32_t page, std::uint32_t target);
std::optional<SvgRaster> rasterize_svg_here(ByteView bytes, std::uint32_t target);
std::optional<SvgPdf> svg_to_pdf_here(ByteView bytes);

}  // namespace pm
