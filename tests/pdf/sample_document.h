#pragma once
// A one-page A4 document with a bit of everything the export draws: a
// heading and body text in two faces, a raster image, a placed PDF page, an
// SVG drawing, a gradient and a stroked line.

#include <string>

#include "doc/asset.h"
#include "doc/edit/doc_frames.h"
#include "doc/text/story_ops.h"
#include "export_fixtures.h"
#include "images/pixmap.h"

namespace pm::pdf::test {

inline const char* const kSampleHeading = "Notes from the print room";
inline const char* const kSampleBody[] = {
    "The first paragraph of the body explains how a booklet is folded and stapled in its fold.",
    "The second paragraph follows it and ends the story with a short remark about paper.",
};

// A 64 × 64 pixel ramp: red to blue across, lighter downwards.
inline Bytes sample_png() {
  Pixmap pm;
  pm.width = pm.height = 64;
  pm.pixels.resize(64 * 64 * 4);
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 64; ++x) {
      std::uint8_t* p = &pm.pixels[(y * 64 + x) * 4];
      p[0] = static_cast<std::uint8_t>(255 - x * 4);
      p[1] = static_cast<std::uint8_t>(y * 2);
      p[2] = static_cast<std::uint8_t>(x * 4);
      p[3] = 255;
    }
  return encode_png(pm);
}

inline Bytes sample_svg() {
  const std::string s =
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
      "<circle cx='50' cy='50' r='40' fill='#e0a020' stroke='#204080' stroke-width='6'/></svg>";
  return Bytes(s.begin(), s.end());
}

inline Id add_asset(Document& doc, std::string name, std::string mime, Bytes bytes,
                    std::optional<std::pair<std::uint32_t, std::uint32_t>> pixels = std::nullopt) {
  Asset a;
  a.id = issue_id(doc);
  a.name = std::move(name);
  a.mime = std::move(mime);
  a.pixels = pixels;
  a.bytes = share(std::move(bytes));
  const Id id = a.id;
  doc.assets[id] = share(std::move(a));
  return id;
}

inline Id add_graphic_frame(Document& doc, Rect frame, Id asset, double natural_w, double natural_h,
                            std::string alt = "", std::size_t spread = 0) {
  Item item = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path(frame));
  Graphic g;
  g.asset = asset;
  g.size = {natural_w, natural_h};
  g.xf = Affine{frame.width() / natural_w, 0, 0, frame.height() / natural_h, frame.x0, frame.y0};
  item.content = g;
  item.altText = std::move(alt);
  return put(doc, std::move(item), spread);
}

// `placed_pdf` is the PDF whose first page is placed.
inline Document sample_document(const Bytes& placed_pdf) {
  Document doc = pages_document(1, 595.276, 841.89);
  doc.title = "Sample";

  ParaFormat heading = para_format_default();
  heading.style = "Heading";
  heading.chars.fontFamily = "Source Serif 4";
  heading.chars.fontStyle = "Bold";
  heading.chars.size = 20.0;
  ParaFormat body = para_format_default();
  body.chars.fontFamily = "Source Sans 3";
  body.chars.fontStyle = "Regular";
  body.chars.size = 11.0;
  const std::string text = std::string(kSampleHeading) + "\n" + kSampleBody[0] + "\n" + kSampleBody[1];
  const auto [frame, story] =
      new_text_frame(doc, SpreadList::Doc, 0, {56, 56, 540, 300}, doc.layers.front().id, text, body).value();
  (void)frame;
  Story& s = *story_by_id_mut(doc, story);
  s.paras.mut()[0] = heading;
  styles_mut(doc).exportTags["p:Heading"] = ExportTag{"h1", ""};

  add_graphic_frame(doc, {56, 320, 256, 520},
                    add_asset(doc, "ramp.png", "image/png", sample_png(), {{64, 64}}), 64, 64,
                    "A colour ramp");
  add_graphic_frame(doc, {300, 320, 500, 520}, add_asset(doc, "placed.pdf", "application/pdf", placed_pdf),
                    200, 300);
  add_graphic_frame(doc, {56, 540, 206, 690}, add_asset(doc, "circle.svg", "image/svg+xml", sample_svg()),
                    100, 100);

  Swatch sunset;
  sunset.name = "Sunset";
  pm::Gradient g;
  g.kind = GradientKind::Linear;
  g.stops = {pm::GradientStop{0, Rgb{1, 0.6f, 0}, 1, 0.5f}, pm::GradientStop{1, Rgb{0.3f, 0, 0.6f}, 1, 0.5f}};
  sunset.value = SwatchGradient{g};
  sunset.named = true;
  doc.swatches.push_back(sunset);
  put(doc, filled_rect(doc, {300, 540, 540, 690}, "Sunset"));

  Item line = new_item(issue_id(doc), doc.layers.front().id, Shape::GraphicLine,
                       PathData{{SubPath{{Anchor{{56, 720}, {56, 720}, {56, 720}, false},
                                          Anchor{{540, 740}, {540, 740}, {540, 740}, false}},
                                         false}}});
  line.stroke = default_stroke();
  line.stroke.swatch = "Blue";
  line.stroke.weight = 3;
  put(doc, std::move(line));
  return doc;
}

}  // namespace pm::pdf::test
