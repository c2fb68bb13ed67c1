#pragma once
// Documents with text and placed images for the preflight and package tests.

#include "doc/edit/doc_frames.h"
#include "engine_fixtures.h"

namespace pm::test {

// A placed image of `pixels` square shown `points` wide, on the first spread.
inline Id place_image(Document& doc, Id asset, double points, std::pair<double, double> at = {300, 300}) {
  const Id layer = doc.layers.front().id;
  const Id id = issue_id(doc);
  Item item = new_item(id, layer, Shape::Rectangle,
                       rect_path({at.first, at.second, at.first + points, at.second + points}));
  Graphic g;
  g.asset = asset;
  g.size = {100, 100};
  g.xf = Affine{points / 100, 0, 0, points / 100, at.first, at.second};
  item.content = g;
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(item)).has_value());
  return id;
}

inline Id add_asset(Document& doc, std::string name, std::string bytes, std::uint32_t pixels = 300,
                    std::optional<std::string> link = std::nullopt) {
  Asset a;
  a.id = issue_id(doc);
  a.name = std::move(name);
  a.mime = "image/png";
  a.pixels = std::pair<std::uint32_t, std::uint32_t>{pixels, pixels};
  a.bytes = share(Bytes(bytes.begin(), bytes.end()));
  a.link = std::move(link);
  const Id id = a.id;
  doc.assets[id] = share(std::move(a));
  return id;
}

inline std::pair<Id, Id> add_text(Document& doc, std::size_t spread, const Rect& rect, std::string_view text,
                                  std::optional<std::string> family = std::nullopt) {
  ParaFormat format;
  if (family) format.chars.fontFamily = *family;
  auto made = new_text_frame(doc, SpreadList::Doc, spread, rect, std::nullopt, text, format);
  EXPECT_TRUE(made.has_value());
  return made ? *made : std::pair<Id, Id>{};
}

inline Swatch rgb_swatch(std::string name) {
  Swatch s;
  s.name = std::move(name);
  s.value = SwatchColor{Rgb{1, 0, 0}, ColorType::Process};
  return s;
}

}  // namespace pm::test
