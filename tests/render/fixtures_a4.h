#pragma once
// An A4 page with a text frame of several paragraphs and a placed image,
// shared by the golden test and the benchmark.

#include <string>

#include "compose/story_doc_fixtures.h"
#include "doc/asset.h"
#include "images/pixmap.h"
#include "render/render_fixtures.h"

namespace pm::test {

inline std::string a4_body_text() {
  const std::string para =
      "Pressmere lays out booklets, zines and books. Frames hold the text of a story, which flows from one "
      "frame into the next; pictures sit in frames of their own and are clipped to them. ";
  std::string text;
  for (int i = 0; i < 14; ++i) {
    if (i) text += '\n';
    text += para + para;
  }
  return text;
}

// A 200 × 200 pixel ramp: red to blue across, lighter downwards.
inline std::vector<std::uint8_t> ramp_png() {
  Pixmap pm;
  pm.width = pm.height = 200;
  pm.pixels.resize(200 * 200 * 4);
  for (std::uint32_t y = 0; y < 200; ++y)
    for (std::uint32_t x = 0; x < 200; ++x) {
      std::uint8_t* p = &pm.pixels[(y * 200 + x) * 4];
      p[0] = static_cast<std::uint8_t>(255 - x * 255 / 199);
      p[1] = static_cast<std::uint8_t>(y * 120 / 199);
      p[2] = static_cast<std::uint8_t>(x * 255 / 199);
      p[3] = 255;
    }
  return encode_png(pm);
}

inline Document a4_text_image_doc() {
  Document doc = pages_doc(1);
  const Id text = add_frame(doc, 0, {72, 72, 288, 770}, a4_body_text()).first;
  item_by_id_mut(doc, text)->layer = doc.layers.front().id;
  Asset asset;
  asset.id = issue_id(doc);
  asset.name = "ramp.png";
  asset.mime = "image/png";
  asset.bytes = share(ramp_png());
  doc.assets[asset.id] = share(asset);
  Item frame =
      new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path(Rect{312, 72, 540, 280}));
  Graphic g;
  g.asset = asset.id;
  g.size = {200, 200};
  g.xf = Affine{1.14, 0, 0, 1.14, 312, 72};
  frame.content = g;
  frame.stroke = default_stroke();
  frame.stroke.weight = 0.5;
  add_item(doc, std::move(frame));
  return doc;
}

}  // namespace pm::test
