#pragma once
// Small documents and a context holder for the tool tests.

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/selection.h"
#include "geom/shapes.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/tool.h"

namespace pm::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline void expect_rect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x0, want.x0, 1e-9) << what;
  EXPECT_NEAR(got.y0, want.y0, 1e-9) << what;
  EXPECT_NEAR(got.x1, want.x1, 1e-9) << what;
  EXPECT_NEAR(got.y1, want.y1, 1e-9) << what;
}

// Adds a rectangle on a parent spread; answers its id.
inline Id add_parent_rect(Document& doc, Rect rect, bool locked = false) {
  const Id id = issue_id(doc);
  Item item = new_item(id, doc.layers.front().id, Shape::Rectangle, rect_path(rect));
  item.locked = locked;
  EXPECT_TRUE(insert_item(doc, SpreadList::Parent, 0, std::move(item)).has_value());
  return id;
}

// `pages` single pages of width × height, one spread each.
inline Document tool_document(std::uint64_t pages = 1, double width = 400, double height = 600,
                              bool facing = false) {
  NewDocumentOptions options;
  options.title = "Tools";
  options.width = width;
  options.height = height;
  options.pages = pages;
  options.facingPages = facing;
  return document_new(options);
}

// Adds a rectangle item on a document spread; answers its id.
inline Id add_rect(Document& doc, Rect rect, std::size_t spread = 0, Shape shape = Shape::Rectangle) {
  const Id layer = doc.layers.empty() ? 0 : doc.layers.front().id;
  const Id id = issue_id(doc);
  Item item = new_item(id, layer, shape, rect_path(rect));
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, spread, std::move(item)).has_value());
  return id;
}

// Owns what a ToolContext refers to; `ctx()` builds one like the engine does.
struct ToolWorld {
  Document doc;
  Selection selection;
  ComposeCache cache;
  bool parents = false;
  double zoom = 1.0;
  CanvasLayout layout;

  explicit ToolWorld(Document d) : doc(std::move(d)) { relayout(); }
  void relayout() { layout = layout_spreads(doc, parents); }
  ToolContext ctx() {
    const Id layer = doc.layers.empty() ? 0 : doc.layers.front().id;
    return ToolContext{.zoom = zoom,
                       .active_layer = layer,
                       .document = doc,
                       .selection = selection,
                       .compose_cache = cache,
                       .placements = layout.placements};
  }
  // A canvas point for a point of a document spread.
  Point canvas(Point spread_point, std::size_t spread = 0) const {
    const SpreadPlacement* p = find_placement(layout.placements, SpreadRef{SpreadList::Doc, spread});
    return p ? p->transform.apply(spread_point) : spread_point;
  }
};

inline PointerEvent event(PointerKind kind, Point at, Mods mods = {}) { return {at.x, at.y, kind, mods}; }

inline json::Value obj(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

}  // namespace pm::test
