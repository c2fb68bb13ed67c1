#pragma once
// What the overlay tests share: a draw list in a GL-free context, drawn
// without anti-aliasing so that every stroked segment and filled rectangle
// is one quad of one colour, and small documents.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstddef>
#include <memory>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"
#include "tools/layout/canvas_layout.h"
#include "ui/canvas/overlays/overlay_common.h"
#include "ui_test_context.h"

namespace pm::overlay::testing {

class OverlayCanvas {
 public:
  OverlayCanvas() : ui_(true) {
    ui_.begin_frame();
    reset();
  }
  ~OverlayCanvas() = default;

  ImDrawList& list() { return *list_; }
  ImGuiContext& ctx() { return ui_.ctx(); }
  // Forgets what was drawn; unbounded: nothing is clipped to the display.
  void reset() {
    list_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    list_->_ResetForNewFrame();
    if (unbounded_)
      list_->PushClipRect({-1e9f, -1e9f}, {1e9f, 1e9f}, false);
    else
      list_->PushClipRectFullScreen();
    list_->PushTextureID(ImGui::GetIO().Fonts->TexID);
    list_->Flags = ImDrawListFlags_None;
  }
  // Vertices of exactly this straight colour.
  std::size_t vertices(ImU32 color) const {
    std::size_t n = 0;
    for (const ImDrawVert& v : list_->VtxBuffer)
      if (v.col == color) ++n;
    return n;
  }
  std::size_t vertices(CanvasColor color) const { return vertices(to_imgui(color)); }
  std::size_t all_vertices() const { return std::size_t(list_->VtxBuffer.Size); }
  // Quads (segments, rectangles) of the colour.
  std::size_t quads(CanvasColor color) const { return vertices(color) / 4; }
  void set_unbounded(bool on) { unbounded_ = on; }

 private:
  ui::testing::UiTestContext ui_;
  std::unique_ptr<ImDrawList> list_;
  bool unbounded_ = false;
};

// A view at the zoom with layout point (0, 0) at screen (x, y). Spreads
// are laid out about x = 0, so the default shows the first one.
inline OverlayView view_at(double zoom, double x = 720, double y = 60) {
  OverlayView v;
  v.layout_to_screen = Affine{zoom, 0, 0, zoom, x, y};
  v.pixels_per_point = 1;
  v.visible = {0, 0, 1440, 900};
  v.canvas_rect = {0, 0, 1440, 900};
  return v;
}

// Pages of 400 × 300 with 20-point margins, no items.
inline Document plain_document(std::uint64_t pages = 1, bool facing = false) {
  NewDocumentOptions o;
  o.width = 400;
  o.height = 300;
  o.pages = pages;
  o.facingPages = facing;
  o.margins = {20, 20, 20, 20};
  return document_new(o);
}

inline Id add_rect(Document& doc, const Rect& r, std::optional<Id> layer = std::nullopt,
                   std::size_t spread = 0) {
  const Id id = issue_id(doc);
  Item item = new_item(id, layer.value_or(doc.layers.front().id), Shape::Rectangle, rect_path(r));
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, spread, std::move(item)).has_value());
  return id;
}

inline std::pair<Id, Id> add_text_frame(Document& doc, const Rect& r, std::string_view text,
                                        std::size_t spread = 0) {
  auto made =
      new_text_frame(doc, SpreadList::Doc, spread, r, doc.layers.front().id, text, para_format_default());
  EXPECT_TRUE(made.has_value());
  return *made;
}

inline Item& mutable_item(Document& doc, Id id) { return *item_by_id_mut(doc, id); }

}  // namespace pm::overlay::testing
