#pragma once
// Small documents for pixel probes: pages of 100 × 100 points rendered at
// one pixel a point, RGB swatches so that probes read exact bytes.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "compose/compose_cache.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"
#include "geom/shapes.h"
#include "render/page_renderer.h"

namespace pm::test {

using Rgba = std::array<int, 4>;

inline Document probe_doc(std::uint64_t pages = 1, double width = 100, double height = 100) {
  NewDocumentOptions o;
  o.width = width;
  o.height = height;
  o.pages = pages;
  Document doc = document_new(o);
  for (const auto& [name, color] : {std::pair{"Red", Rgb{1, 0, 0}}, std::pair{"Green", Rgb{0, 1, 0}},
                                    std::pair{"Blue", Rgb{0, 0, 1}}, std::pair{"Ink", Rgb{0, 0, 0}}}) {
    Swatch s;
    s.name = name;
    s.value = SwatchColor{color, ColorType::Process};
    s.named = true;
    doc.swatches.push_back(s);
  }
  return doc;
}

inline Item rect_item(Document& doc, Rect r, std::string fill = "Red") {
  Item item = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path(r));
  item.fill.swatch = std::move(fill);
  return item;
}

inline Id add_item(Document& doc, Item item, std::size_t spread = 0, SpreadList list = SpreadList::Doc) {
  auto id = insert_item(doc, list, spread, std::move(item));
  EXPECT_TRUE(id.has_value());
  return id ? *id : 0;
}

inline Id add_rect(Document& doc, Rect r, std::string fill = "Red") {
  return add_item(doc, rect_item(doc, r, fill));
}

inline Pixmap render(const Document& doc, std::uint64_t page = 0, double scale = 1,
                     RenderOptions options = {}, std::uint16_t threads = 0, PageRenderer* use = nullptr) {
  PageRenderer own = page_renderer_new();
  PageRenderer& r = use ? *use : own;
  r.threads = threads;
  ComposeCache cache;
  auto pm = render_page_pixmap(r, doc, cache, page, scale, false, options);
  EXPECT_TRUE(pm.has_value());
  return pm ? *pm : Pixmap{};
}

inline Rgba pixel(const Pixmap& pm, std::uint32_t x, std::uint32_t y) {
  if (x >= pm.width || y >= pm.height) return {-1, -1, -1, -1};
  const std::uint8_t* p = &pm.pixels[(std::size_t{y} * pm.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kGreen{0, 255, 0, 255};
inline constexpr Rgba kBlue{0, 0, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};

// Largest difference of any byte of two pixmaps of the same size.
inline int max_difference(const Pixmap& a, const Pixmap& b) {
  if (a.width != b.width || a.height != b.height) return 256;
  int worst = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
  return worst;
}

}  // namespace pm::test
