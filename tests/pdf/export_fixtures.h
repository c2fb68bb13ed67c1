#pragma once
// Small documents for the export tests: pages of a given size, RGB swatches
// with exact bytes, rectangles that say by their fill which item was drawn,
// and an export context over a document.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"
#include "geom/shapes.h"
#include "pdf/export.h"

namespace pm::pdf::test {

inline Document pages_document(std::uint64_t pages, double width = 200, double height = 300,
                               bool facing = false) {
  NewDocumentOptions o;
  o.width = width;
  o.height = height;
  o.pages = pages;
  o.facingPages = facing;
  Document doc = document_new(o);
  for (const auto& [name, color] :
       {std::pair{"Red", Rgb{1, 0, 0}}, std::pair{"Green", Rgb{0, 1, 0}}, std::pair{"Blue", Rgb{0, 0, 1}},
        std::pair{"Grey", Rgb{0.5f, 0.5f, 0.5f}}}) {
    Swatch s;
    s.name = name;
    s.value = SwatchColor{color, ColorType::Process};
    s.named = true;
    doc.swatches.push_back(s);
  }
  doc.settings.blendSpace = BlendSpace::Rgb;
  return doc;
}

inline Item filled_rect(Document& doc, Rect r, std::string fill, std::optional<Id> layer = std::nullopt) {
  Item item = new_item(issue_id(doc), layer.value_or(doc.layers.front().id), Shape::Rectangle, rect_path(r));
  item.fill.swatch = std::move(fill);
  return item;
}

inline Id put(Document& doc, Item item, std::size_t spread = 0, SpreadList list = SpreadList::Doc) {
  auto id = insert_item(doc, list, spread, std::move(item));
  EXPECT_TRUE(id.has_value());
  return id ? *id : 0;
}

// Sets PRESSMERE_RENDER_THREADS for the scope of one test.
class RenderThreads {
 public:
  explicit RenderThreads(const char* value) {
    if (const char* old = std::getenv("PRESSMERE_RENDER_THREADS")) old_ = old;
    ::setenv("PRESSMERE_RENDER_THREADS", value, 1);
  }
  ~RenderThreads() {
    if (old_)
      ::setenv("PRESSMERE_RENDER_THREADS", old_->c_str(), 1);
    else
      ::unsetenv("PRESSMERE_RENDER_THREADS");
  }
  RenderThreads(const RenderThreads&) = delete;
  RenderThreads& operator=(const RenderThreads&) = delete;

 private:
  std::optional<std::string> old_;
};

// Whether some line of a judge's output matches the pattern in full.
bool has_line(const std::string& output, const std::string& pattern);

inline std::string error_text(const PdfExportError& e) { return e.message(); }

}  // namespace pm::pdf::test
