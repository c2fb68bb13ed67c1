#pragma once
// The canvas's per-frame function and the state it keeps between frames:
// the page-view area, fitting, the scroll bars, pasteboard, paper and
// shadows, the page image kept current (patched in place after small edits,
// rendered on the interface thread after edits, in the background after zoom
// and scroll changes) and drawn, then the painters of the other canvas
// pieces over it. Nothing here edits a document except the secondary-click
// selection, which runs "selection.set".

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/id.h"
#include "geom/transform.h"
#include "tools/layout/canvas_layout.h"
#include "ui/app_state.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/view_transform.h"
#include "ui/lib/canvas_texture.h"
#include "ui/render_worker/render_worker.h"

namespace pm::canvas {

// What one frame hands to the painters drawn over the page image and to the
// pointer routing.
struct CanvasFrame {
  ImDrawList* draw_list = nullptr;  // clipped to the page-view area
  ViewTransform transform;
  Affine layout_to_screen;  // the same mapping as an affine transform, turn included
  ScreenRect canvas_rect;   // the page-view area
  ScreenRect canvas_area;   // the whole canvas, ruler band included
  Rect visible_layout;      // the layout rectangle the page-view area shows
  std::shared_ptr<const CanvasLayout> layout = std::make_shared<const CanvasLayout>();
  float pixels_per_point = 1;
  bool preview = false;  // "preview" or "presentation": no non-printing marks
  std::uint8_t pane = 0;
};

// Whether two layout rectangles meet (edges touching count): painters mark
// only the items whose bounds meet `visible_layout`.
bool rect_meets(const Rect& a, const Rect& b);

// What the canvas region answered this frame.
struct CanvasPointerInput {
  bool hovered = false;
  bool active = false;
  ImVec2 pointer{0, 0};
  const CanvasFrame* frame = nullptr;  // none when there is no view yet
};

using CanvasPainter = std::function<void(UiApp&, const CanvasFrame&)>;
struct CanvasHost;
using CanvasPointerHandler = std::function<void(UiApp&, CanvasHost&, const CanvasPointerInput&)>;

// Where the text caret stood when the canvas last took the keys: one that
// a key (typing, a shortcut) moved since is brought into view.
struct CaretMark {
  std::uint64_t slot = 0, revision = 0;
  Id story = 0;
  std::size_t focus = 0;
  friend bool operator==(const CaretMark&, const CaretMark&) = default;
};

// The canvas state the application object keeps.
struct CanvasHost {
  PowerZoom power_zoom;
  double last_render_ms = 0;
  std::unique_ptr<CanvasRenderState> render = new_canvas_render_state();
  // The other pane's render state and area while it is not drawn.
  std::unique_ptr<CanvasRenderState> parked_render;
  std::optional<ScreenRect> parked_rect;

  CanvasTextureFactory make_texture;  // GL textures in the window
  RepaintFunction repaint;            // wakes the interface from the render thread
  RenderFunction worker_render;       // empty: the page renderer
  std::uint32_t max_texture_side = 16384;
  // Hooks of the other canvas pieces, each optional.
  CanvasPointerHandler pointer;  // empty: wheel scrolls, Ctrl+wheel zooms, middle drag pans
  CanvasPainter marks;           // guides, frame edges, hidden characters, transparency
  CanvasPainter selection;       // the selection overlay
  CanvasPainter tail;            // tool feedback, rulers, cursor
  // The body of the context menu a right click opens; empty: no menu.
  std::function<void(UiApp&)> context_menu;
  std::optional<CanvasFrame> last_frame;
  std::optional<CaretMark> caret_mark;
};

// Draws one pane into the current toolkit window's content region.
void show_canvas(UiApp& app, CanvasHost& host);

// The request for an image of `area`: every placement, the transform from
// layout points to its pixels, its pixel size and the view's render
// options. None without an active document.
std::optional<RenderRequest> build_render_request(const UiApp& app,
                                                  std::span<const SpreadPlacement> placements,
                                                  const ImageArea& area, double ppp);
// After a render or patch: what the image shows now; nothing is outstanding.
void commit_shown_image(CanvasRenderState& state, const RenderKey& key, Shared<Document> document);
// Keeps the page image of the active document current for the page-view
// area (the frame's step that renders, patches, asks the worker or keeps
// what is shown).
void keep_image_current(UiApp& app, CanvasHost& host, const CanvasLayout& layout, double ppp);

// Makes a tool current ("tool.select") and closes the open tool flyout.
void select_tool(UiApp& app, std::string_view tool, std::uint32_t& open_tool_flyout);
// Brings pane 0 or 1 into the working place, parking the other's state.
void switch_canvas_pane(UiApp& app, CanvasHost& host, std::uint8_t pane);

// Whether an item lies under a screen point (3 screen points of tolerance).
bool item_under_screen_point(const ViewTransform& t, const Document& doc, bool with_parents, float x,
                             float y);
// Whether an item must be drawn through a transparency group of its own.
bool item_needs_group(const Item& item);

}  // namespace pm::canvas
