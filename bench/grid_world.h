#pragma once
// A spread of 10,000 rectangles (a 100 × 100 grid) with 1,000 of them
// selected: what the tool and snapping benchmarks drag around.

#include <vector>

#include "compose/compose_cache.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "geom/shapes.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/tool.h"

namespace bench {

constexpr int kSide = 100;         // items per row and per column
constexpr int kSelectedRows = 10;  // 1,000 items move
constexpr double kPitch = 14;

struct GridWorld {
  pm::Document doc;
  pm::Selection selection;
  pm::ComposeCache cache;
  pm::CanvasLayout layout;

  GridWorld() {
    using namespace pm;
    NewDocumentOptions options;
    options.title = "Grid";
    options.width = kSide * kPitch;
    options.height = kSide * kPitch;
    doc = document_new(options);
    const Id layer = doc.layers.front().id;
    for (int row = 0; row < kSide; ++row) {
      for (int col = 0; col < kSide; ++col) {
        const Id id = issue_id(doc);
        // Uneven sizes and gaps, so that few gaps and sizes repeat.
        const double x = col * kPitch + (row % 3);
        const double y = row * kPitch + (col % 5) * 0.5;
        Item item = new_item(id, layer, Shape::Rectangle, rect_path({x, y, x + 8 + (col % 4), y + 9}));
        (void)insert_item(doc, SpreadList::Doc, 0, std::move(item));
        if (row >= 40 && row < 40 + kSelectedRows) selection.items.push_back(id);
      }
    }
    layout = layout_spreads(doc, false);
  }

  pm::ToolContext ctx() {
    return pm::ToolContext{.zoom = 1.0,
                           .active_layer = doc.layers.front().id,
                           .document = doc,
                           .selection = selection,
                           .compose_cache = cache,
                           .placements = layout.placements};
  }
};

}  // namespace bench
