#pragma once
// A small document and an export context around it, for drawing single
// items onto a recording surface.

#include <gtest/gtest.h>

#include <string>

#include "compose/compose_cache.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "geom/shapes.h"
#include "pdf/export.h"
#include "recording_surface.h"

namespace pm::pdf::test {

inline Swatch color_swatch(std::string name, Color color, ColorType type = ColorType::Process) {
  Swatch s;
  s.name = std::move(name);
  s.value = SwatchColor{color, type};
  s.named = true;
  return s;
}

inline Swatch tint_swatch(std::string name, std::string base, float tint) {
  Swatch s;
  s.name = std::move(name);
  s.value = SwatchTint{std::move(base), tint};
  s.named = true;
  return s;
}

inline Swatch gradient_swatch(std::string name, GradientKind kind) {
  Swatch s;
  s.name = std::move(name);
  pm::Gradient g;
  g.kind = kind;
  g.stops = {pm::GradientStop{0, Rgb{1, 0, 0}, 1, 0.5f}, pm::GradientStop{1, Rgb{0, 0, 1}, 0.5f, 0.5f}};
  s.value = SwatchGradient{g};
  s.named = true;
  return s;
}

// A one-page document of 200 × 200 points with "Red", "Blue" (RGB), "Cyan"
// (CMYK), "Gray" (grey), "Spot A" and "Spot B" (spot CMYK), "Half Red" (a
// tint of Red at 0.5), "Linear" and "Radial" (red to half-transparent blue).
struct ExportFixture {
  Document doc;
  PdfExportOptions options;
  ComposeCache cache;
  PdfExportContext ctx;
  RecordingSurface surface;

  ExportFixture() {
    NewDocumentOptions o;
    o.width = 200;
    o.height = 200;
    o.pages = 1;
    doc = document_new(o);
    for (Swatch s :
         {color_swatch("Red", Rgb{1, 0, 0}), color_swatch("Blue", Rgb{0, 0, 1}),
          color_swatch("Cyan", Cmyk{1, 0, 0, 0}), color_swatch("Gray", Gray{0.25f}),
          color_swatch("Spot A", Cmyk{0, 1, 0, 0}, ColorType::Spot),
          color_swatch("Spot B", Cmyk{0, 0, 1, 0}, ColorType::Spot), tint_swatch("Half Red", "Red", 0.5f),
          gradient_swatch("Linear", GradientKind::Linear), gradient_swatch("Radial", GradientKind::Radial)})
      doc.swatches.push_back(std::move(s));
    refresh();
  }
  // Points the context at the fixture's members again (after changes of
  // the options or the document).
  void refresh() {
    ctx.document = &doc;
    ctx.options = &options;
    ctx.composeCache = &cache;
    ctx.pageBox = {0, 0, 200, 200};
    ctx.cmykToRgb = options.standard == PdfStandard::PdfA2b;
    ctx.pdfVersion = options.standard == PdfStandard::PdfX4 ? PdfVersion::V1_6 : PdfVersion::V1_7;
  }

  Item rect(Rect r, std::string fill = "Red") {
    Item item = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path(r));
    item.fill.swatch = std::move(fill);
    return item;
  }
  Item line(Point a, Point b) {
    Item item = new_item(issue_id(doc), doc.layers.front().id, Shape::GraphicLine, line_path(a, b));
    item.stroke = default_stroke();
    return item;
  }
};

}  // namespace pm::pdf::test
