// The folded notebook: sheets twice the page size, each side carrying two
// strips of two pages; cut across the middle, each strip folded and the
// strips nested, the pages follow in order. Strips are labelled and every
// side has cut and fold marks.

#include <cmath>
#include <utility>

#include "doc/document.h"
#include "pdf/booklet.h"
#include "pdf/colors.h"
#include "pdf/export_p.h"
#include "pdf/finish.h"
#include "pdf/text.h"

namespace pm::pdf {

namespace {

constexpr double kMarkLength = 14.173228346456694;         // 5 mm
constexpr double kLabelFromRight = 113.38582677165356;     // 40 mm
constexpr double kLabelAboveStripEnd = 8.503937007874017;  // 3 mm
constexpr double kLabelSize = 4;
constexpr float kMarkWidth = 0.3f;

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

std::string strip_label(const FoldedOptions& options, std::size_t number, std::size_t count, bool front) {
  std::string label = options.stripLabel ? *options.stripLabel : "strip {n}/{count} \u00b7 {side}";
  const std::string side =
      front ? options.front.value_or("front") : (options.front ? options.back.value_or("back") : "back");
  replace_all(label, "{n}", std::to_string(number));
  replace_all(label, "{count}", std::to_string(count));
  replace_all(label, "{side}", side);
  return label;
}

void add_segment(Path& path, double x0, double y0, double x1, double y1) {
  path.verbs.push_back(Path::Verb::Move);
  path.points.push_back({static_cast<float>(x0), static_cast<float>(y0)});
  path.verbs.push_back(Path::Verb::Line);
  path.points.push_back({static_cast<float>(x1), static_cast<float>(y1)});
}

void draw_cut_and_fold_marks(PageSurface& surface, double w, double h) {
  StrokeStyle style;
  style.width = kMarkWidth;
  style.miter_limit = 4;
  style.cap = LineCap::Butt;
  style.join = LineJoin::Miter;
  const Paint registration{pdf_color(Cmyk{1, 1, 1, 1}, false)};
  surface.set_fill(std::nullopt);

  Path cut;
  add_segment(cut, 0, h, kMarkLength, h);
  add_segment(cut, 2 * w - kMarkLength, h, 2 * w, h);
  surface.set_stroke(registration, style, 1);
  surface.draw_path(cut);

  Path fold;
  for (const double y : {0.0, h - kMarkLength, h, 2 * h - kMarkLength})
    add_segment(fold, w, y, w, y + kMarkLength);
  style.dash = {2, 2};
  style.dash_phase = 0;
  surface.set_stroke(registration, style, 1);
  surface.draw_path(fold);
}

}  // namespace

std::vector<FoldedStrip> folded_imposition(std::size_t n) {
  const std::size_t strips = std::max<std::size_t>((n + 3) / 4, 1);
  const std::size_t slots = 4 * strips;
  const auto slot = [n](std::size_t i) { return i < n ? std::optional<std::size_t>(i) : std::nullopt; };
  std::vector<SheetSide> pairs;
  for (std::size_t i = 0; i < slots / 2; ++i) {
    const std::size_t j = slots - 1 - i;
    pairs.push_back(i % 2 == 0 ? SheetSide{slot(j), slot(i)} : SheetSide{slot(i), slot(j)});
  }
  std::vector<FoldedStrip> out;
  for (std::size_t k = 0; k < strips; ++k) out.push_back({pairs[2 * k], pairs[2 * k + 1]});
  return out;
}

PdfResult<ExportedPdf> export_folded_test(const Document& doc, ComposeCache& cache,
                                          const FoldedOptions& options) {
  const std::size_t n = document_page_count(doc);
  if (n == 0) return Err(PdfExportError{PdfExportError::NothingToExport{}});
  // Plain names, not a structured binding: the lambda below uses them, which
  // clang 14 (the fuzz build) does not allow of a binding.
  const std::pair<double, double> page_size = largest_page_size(doc);
  const double w = page_size.first, h = page_size.second;
  const auto sheet_w = static_cast<float>(2 * w);
  const auto sheet_h = static_cast<float>(2 * h);
  if (!std::isfinite(sheet_w) || !std::isfinite(sheet_h) || !(sheet_w > 0) || !(sheet_h > 0))
    return Err(PdfExportError{PdfExportError::NothingToExport{}});

  ImposedExport out(doc, cache, "Kestrova Dive Ridider", options.title, sheet_w, sheet_h);
  const std::vector<FoldedStrip> strips = folded_imposition(n);
  const std::size_t sheets = (strips.size() + 1) / 2;
  const PdfColor label_color = DeviceColor{DeviceColor::Space::Rgb, {154, 158, 160, 0}};
  out.draw(2 * sheets, [&](std::size_t i, PdfExportContext& pc, PageSurface& surface) {
    const std::size_t sheet = i / 2;
    const bool front = i % 2 == 0;
    const bool turned = !front && options.flip;
    if (turned) surface.push_transform(Affine{-1, 0, 0, -1, 2 * w, 2 * h});
    for (std::size_t r = 0; r < 2; ++r) {
      const std::size_t strip = 2 * sheet + r;
      if (strip >= strips.size()) continue;
      const SheetSide& pair = front ? strips[strip].front : strips[strip].back;
      const double top = static_cast<double>(r) * h;
      if (pair.left) draw_page_in_slot(pc, surface, *pair.left, w, true, top, h);
      if (pair.right) draw_page_in_slot(pc, surface, *pair.right, w, false, top, h);
      draw_label_text(pc, surface, strip_label(options, strip + 1, strips.size(), front),
                      Point{2 * w - kLabelFromRight, top + h - kLabelAboveStripEnd}, kLabelSize, label_color);
    }
    draw_cut_and_fold_marks(surface, w, h);
    if (turned) surface.pop();
  });
  return out.finish(2 * sheets);
}

}  // namespace pm::pdf
