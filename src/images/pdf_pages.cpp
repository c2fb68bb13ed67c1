#include <algorithm>
#include <cmath>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "images/pdf.h"
#include "images/pdf_p.h"
#include "images/pixmap.h"
#include "images/sniff.h"
#include "images/svg.h"

namespace pm {

namespace {

struct PdfRect {  // PDF user space, y up
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::optional<PdfRect> rect_of(QPDFObjectHandle a) {
  if (!a.isArray() || a.getArrayNItems() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle n = a.getArrayItem(i);
    if (!n.isNumber()) return std::nullopt;
    v[i] = n.getNumericValue();
  }
  return PdfRect{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
}

// Lower corner the larger, upper corner the smaller and never below it.
PdfRect intersect(const PdfRect& a, const PdfRect& b) {
  PdfRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  r.x1 = std::max(r.x1, r.x0);
  r.y1 = std::max(r.y1, r.y0);
  return r;
}

struct PageGeometry {
  PdfRect media, crop;
  int rotation = 0;
};

std::optional<PageGeometry> page_geometry(ByteView bytes, std::uint32_t page) {
  auto pdf = open_pdf(bytes);
  if (!pdf) return std::nullopt;
  try {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*pdf).getAllPages();
    if (page >= pages.size()) return std::nullopt;
    QPDFPageObjectHelper& p = pages[page];
    PageGeometry g;
    g.media = rect_of(p.getAttribute("/MediaBox", false)).value_or(PdfRect{0, 0, 612, 792});
    g.crop = rect_of(p.getAttribute("/CropBox", false)).value_or(g.media);
    QPDFObjectHandle rot = p.getAttribute("/Rotate", false);
    if (rot.isInteger()) g.rotation = static_cast<int>(((rot.getIntValue() % 360) + 360) % 360);
    return g;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::uint32_t> pdf_page_count(ByteView bytes) {
  auto pdf = open_pdf(bytes);
  if (!pdf) return std::nullopt;
  try {
    return static_cast<std::uint32_t>(QPDFPageDocumentHelper(*pdf).getAllPages().size());
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::pair<double, double>> pdf_page_size(ByteView bytes, std::uint32_t page) {
  auto g = page_geometry(bytes, page);
  if (!g) return std::nullopt;
  double w = std::max(std::min(g->media.x1, g->crop.x1) - std::max(g->media.x0, g->crop.x0), 0.0);
  double h = std::max(std::min(g->media.y1, g->crop.y1) - std::max(g->media.y0, g->crop.y0), 0.0);
  constexpr float kTiny = 0.000244140625f;
  std::pair<double, double> size{static_cast<float>(595.2756), static_cast<float>(841.8898)};
  if (std::abs(static_cast<float>(w)) > kTiny && std::abs(static_cast<float>(h)) > kTiny)
    size = {static_cast<float>(std::max(w, 1.0)), static_cast<float>(std::max(h, 1.0))};
  if (g->rotation == 90 || g->rotation == 270) std::swap(size.first, size.second);
  return size;
}

std::optional<PdfBox> pdf_page_box(ByteView bytes, std::uint32_t page, std::string_view kind) {
  auto pdf = open_pdf(bytes);
  if (!pdf) return std::nullopt;
  try {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*pdf).getAllPages();
    if (page >= pages.size()) return std::nullopt;
    QPDFPageObjectHelper& p = pages[page];
    PdfRect media = rect_of(p.getAttribute("/MediaBox", false)).value_or(PdfRect{0, 0, 612, 792});
    PdfRect crop = rect_of(p.getAttribute("/CropBox", false)).value_or(media);
    PdfRect visible = intersect(crop, media);
    PdfBox whole{0, 0, visible.x1 - visible.x0, visible.y1 - visible.y0};
    // clang-format off
    const char* key = kind == "art"     ? "/ArtBox"
                      : kind == "trim"  ? "/TrimBox"
                      // clang-format on
                      : kind == "bleed" ? "/BleedBox"
                                        : nullptr;
    if (key) {
      auto box = rect_of(p.getObjectHandle().getKey(key));
      if (!box) return whole;
      PdfRect r = intersect(*box, media);
      return PdfBox{r.x0 - visible.x0, visible.y1 - r.y1, r.x1 - r.x0, r.y1 - r.y0};
    }
    if (kind == "media")
      return PdfBox{media.x0 - visible.x0, visible.y1 - media.y1, media.x1 - media.x0, media.y1 - media.y0};
    return whole;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> graphic_natural_size(ByteView bytes) {
  auto clamp_side = [](double v) -> std::uint32_t {
    double r = std::round(v);
    if (!(r >= 1.0)) return 1;
    return r >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r);
  };
  if (bytes.size() >= 4 && starts_with(bytes, "%PDF")) {
    auto s = pdf_page_size(bytes, 0);
    if (!s) return std::nullopt;
    return std::pair{clamp_side(s->first), clamp_side(s->second)};
  }
  if (looks_like_svg(bytes)) {
    auto tree = parse_svg(bytes);
    if (!tree) return std::nullopt;
    return std::pair{clamp_side(tree->width() * 0.75), clamp_side(tree->height() * 0.75)};
  }
  auto px = image_pixel_size(bytes);
  if (!px) return std::nullopt;
  return std::pair{px->width, px->height};
}

std::optional<PdfBytes> pdf_page_png(ByteView bytes, std::uint32_t page, std::uint32_t size,
                                     const std::vector<std::string>& hidden_layers) {
  std::optional<PdfBytes> filtered;
  if (!hidden_layers.empty()) filtered = pdf_hide_layers(bytes, hidden_layers);
  ByteView source = filtered ? ByteView(filtered->data(), filtered->size()) : bytes;
  auto img = pdf_page_pixmap(source, page, size);
  if (!img) return std::nullopt;
  Pixmap pm{std::move(img->pixels), img->width, img->height};
  PdfBytes png = encode_png(pm);
  if (png.empty()) return std::nullopt;
  return png;
}

}  // namespace pm
