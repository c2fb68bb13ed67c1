#include <algorithm>
#include <cmath>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "images/decoder_p.h"
#include "images/pdf.h"
#include "images/pdf_p.h"
#include "images/pixmap.h"
#include "images/sniff.h"
#include "images/svg.h"

namespace pm {

namespace {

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

PdfPageInfo read_page(QPDFPageObjectHelper& p) {
  PdfPageInfo g;
  try {
    g.media = rect_of(p.getAttribute("/MediaBox", false)).value_or(PdfRect{0, 0, 612, 792});
    g.crop = rect_of(p.getAttribute("/CropBox", false)).value_or(g.media);
    QPDFObjectHandle rot = p.getAttribute("/Rotate", false);
    if (rot.isInteger()) g.rotation = static_cast<int>(((rot.getIntValue() % 360) + 360) % 360);
    QPDFObjectHandle page = p.getObjectHandle();
    g.art = rect_of(page.getKey("/ArtBox"));
    g.trim = rect_of(page.getKey("/TrimBox"));
    g.bleed = rect_of(page.getKey("/BleedBox"));
  } catch (...) {
    g.readable = false;
  }
  return g;
}

// The new catalog takes the file's next free object number, so readers that
// size their cross-reference tables by the highest number stay small.
std::uint64_t new_catalog_number(QPDF& pdf) {
  std::uint64_t highest = pdf.getObjectCount();
  std::uint64_t next = highest + 1;
  QPDFObjectHandle size = pdf.getTrailer().getKey("/Size");
  if (size.isInteger() && size.getIntValue() > 0) {
    auto declared = static_cast<std::uint64_t>(size.getIntValue());
    // A declared size past the objects is honoured within reason; a wild one
    // must not make readers allocate for millions of entries.
    if (declared > next && declared <= next + 65536) next = declared;
  }
  return next;
}

const PdfPageInfo* page_info(const std::optional<GraphicInfo>& info, std::uint32_t page) {
  if (!info || !info->pdf || !info->pdf->pages || page >= info->pdf->pages->size()) return nullptr;
  const PdfPageInfo& p = (*info->pdf->pages)[page];
  return p.readable ? &p : nullptr;
}

}  // namespace

std::optional<PdfInfo> read_pdf_info_here(ByteView bytes) {
  auto pdf = open_pdf(bytes);
  if (!pdf) return std::nullopt;
  PdfInfo info;
  try {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*pdf).getAllPages();
    info.pages.emplace();
    info.pages->reserve(pages.size());
    for (QPDFPageObjectHelper& p : pages) info.pages->push_back(read_page(p));
  } catch (...) {
    info.pages.reset();
  }
  info.layers = read_pdf_layers(*pdf);
  try {
    QPDFObjectHandle tree = pdf->getTrailer().getKey("/Root").getKey("/Pages");
    if (tree.isIndirect())
      info.pagesRef = std::to_string(tree.getObjectID()) + " " + std::to_string(tree.getGeneration()) + " R";
    info.nextObject = new_catalog_number(*pdf);
  } catch (...) {
    info.pagesRef.clear();
  }
  return info;
}

std::optional<std::uint32_t> pdf_page_count(ByteView bytes) {
  auto info = graphic_info(bytes, GraphicKind::Pdf);
  if (!info || !info->pdf || !info->pdf->pages) return std::nullopt;
  return static_cast<std::uint32_t>(info->pdf->pages->size());
}

std::optional<std::pair<double, double>> pdf_page_size(ByteView bytes, std::uint32_t page) {
  const auto info = graphic_info(bytes, GraphicKind::Pdf);
  const PdfPageInfo* g = page_info(info, page);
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
  const auto info = graphic_info(bytes, GraphicKind::Pdf);
  const PdfPageInfo* p = page_info(info, page);
  if (!p) return std::nullopt;
  const PdfRect& media = p->media;
  PdfRect visible = intersect(p->crop, media);
  PdfBox whole{0, 0, visible.x1 - visible.x0, visible.y1 - visible.y0};
  const std::optional<PdfRect>* box = kind == "art"     ? &p->art
                                      : kind == "trim"  ? &p->trim
                                      : kind == "bleed" ? &p->bleed
                                                        : nullptr;
  if (box) {
    if (!*box) return whole;
    PdfRect r = intersect(**box, media);
    return PdfBox{r.x0 - visible.x0, visible.y1 - r.y1, r.x1 - r.x0, r.y1 - r.y0};
  }
  if (kind == "media")
    return PdfBox{media.x0 - visible.x0, visible.y1 - media.y1, media.x1 - media.x0, media.y1 - media.y0};
  return whole;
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
