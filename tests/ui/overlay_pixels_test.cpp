// The overlays over a fitted spread through the offscreen window (SDL's
// offscreen driver, GL over EGL, no display): guides, frame edges, hidden
// characters, the eight handles, the overset mark and the thread triangles,
// compared with a golden image.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "overlay_test_fixtures.h"
#include "screenshot_golden.h"
#include "ui/canvas/overlays/frame_marks.h"
#include "ui/canvas/overlays/layout_guides.h"
#include "ui/canvas/overlays/selection_overlay.h"
#include "ui/canvas/overlays/text_marks.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"

namespace pm::overlay {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = "tests/data/ui/overlay_spread.png";
constexpr int kWidth = 900, kHeight = 600;

struct Spread2 {
  Document doc;
  Selection selection;
  ComposeCache cache;
  CanvasLayout layout;
  Spread2() {
    NewDocumentOptions o;
    o.width = 300;
    o.height = 420;
    o.pages = 3;
    o.facingPages = true;
    o.columns = 2;
    o.gutter = 12;
    o.margins = {36, 36, 30, 24};
    o.bleed = {9, 9, 9, 9};
    doc = document_new(o);
    // The second spread: a left and a right page.
    Page& left = make_mut(doc.spreads[1]).pages[0];
    Guide g;
    g.orientation = Orientation::Horizontal;
    g.position = 210;
    left.guides.push_back(g);
    Guide v;
    v.orientation = Orientation::Vertical;
    v.position = 150;
    v.liquid = true;
    left.guides.push_back(v);
    std::string text;
    for (int i = 0; i < 60; ++i) text += "Words run on and on\tthrough frames. ";
    auto [first, story] = *new_text_frame(doc, SpreadList::Doc, 1, {40, 40, 260, 200}, doc.layers.front().id,
                                          text, para_format_default());
    const Id second = testing::add_rect(doc, {340, 40, 560, 200}, std::nullopt, 1);
    (void)thread_frames(doc, first, second);
    const Id empty = issue_id(doc);
    Item frame = new_item(empty, doc.layers.front().id, Shape::Rectangle, rect_path({340, 260, 540, 380}));
    frame.objectStyle = "[Basic Graphics Frame]";
    (void)insert_item(doc, SpreadList::Doc, 1, std::move(frame));
    selection.items = {first, second};
    layout = layout_spreads(doc, false);
    (void)story;
  }
};

// The spread fitted in the window, 40 points from each side.
OverlayView fitted(const Rect& spread) {
  const double zoom = std::min((kWidth - 80) / spread.width(), (kHeight - 80) / spread.height());
  const double x = (kWidth - spread.width() * zoom) / 2 - spread.x0 * zoom;
  const double y = (kHeight - spread.height() * zoom) / 2 - spread.y0 * zoom;
  OverlayView view;
  view.layout_to_screen = Affine{zoom, 0, 0, zoom, x, y};
  view.visible = {0, 0, float(kWidth), float(kHeight)};
  view.canvas_rect = view.visible;
  return view;
}

ui::Screenshot draw_overlays(ui::GlWindow& window, Spread2& s) {
  ui::setup_ui_fonts(window.context(), "fr");
  window.reload_fonts();
  const SpreadPlacement& placement = s.layout.placements.at(1);
  const OverlayView view = fitted(placement.bounds);
  OverlayOptions options;
  options.hiddenCharacters = true;
  for (int frame = 0; frame < 2; ++frame) {
    window.capture_frames(frame == 1);
    window.begin_frame();
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    list.AddRectFilled({0, 0}, {float(kWidth), float(kHeight)}, IM_COL32(205, 205, 205, 255));
    for (const Page& page : s.doc.spreads[1]->pages) {
      ImVec4 r = view.rect_to_screen(
          transformed_box(placement.transform, {page.x, 0, page.x + page.width, page.height}));
      list.AddRectFilled({r.x + 3, r.y + 3}, {r.z + 3, r.w + 3}, IM_COL32(120, 120, 120, 255));
      list.AddRectFilled({r.x, r.y}, {r.z, r.w}, IM_COL32(255, 255, 255, 255));
    }
    draw_layout_guides(list, s.doc, s.layout, view, options, std::nullopt);
    draw_frame_marks(list, s.doc, s.layout.placements, view, options);
    draw_text_marks(list, s.doc, s.layout.placements, view, options,
                    TextMarkInputs{s.cache, ImGui::GetFont(), nullptr, nullptr});
    (void)paint_selection_overlay(list, s.doc, s.layout.placements, view,
                                  SelectionOverlayInputs{s.selection, "selection", s.cache, 0, nullptr});
    window.end_frame();
  }
  return window.last_frame();
}

bool has_colour_near(const ui::Screenshot& shot, ImVec2 at, float radius, std::uint8_t r, std::uint8_t g,
                     std::uint8_t b, int tolerance = 40) {
  for (int y = int(at.y - radius); y <= int(at.y + radius); ++y)
    for (int x = int(at.x - radius); x <= int(at.x + radius); ++x) {
      if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
      const std::uint8_t* p = &shot.rgba[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4];
      if (std::abs(p[0] - r) < tolerance && std::abs(p[1] - g) < tolerance && std::abs(p[2] - b) < tolerance)
        return true;
    }
  return false;
}

TEST(OverlayPixels, FittedSpreadWithMarksAndSelection) {
  auto opened = ui::GlWindow::open({kWidth, kHeight, true, "overlays"});
  if (!opened) GTEST_SKIP() << "no GL context: " << opened.error().message;
  Spread2 s;
  ui::Screenshot shot = draw_overlays(**opened, s);
  ASSERT_EQ(shot.width, kWidth);
  const fs::path out = ui::testing::write_screenshot(shot, "pm_ui_overlay_spread.png");

  const SpreadPlacement& placement = s.layout.placements.at(1);
  const OverlayView view = fitted(placement.bounds);
  // The overset plus on the second frame's out port, red on white.
  const Item& second = *item_by_id(s.doc, s.selection.items[1]);
  Rect b = item_bounds(second);
  ImVec2 out_port = view.to_screen(placement.transform.apply({b.x1, b.y1}));
  EXPECT_TRUE(has_colour_near(shot, {out_port.x, out_port.y - 12}, 2, 230, 20, 20));
  // A margin line and a ruler guide (a hairline between two pixel rows comes out lighter).
  const auto& m = s.doc.settings.marginColor;
  EXPECT_TRUE(
      has_colour_near(shot, view.to_screen(placement.transform.apply({100, 36})), 2, m[0], m[1], m[2]));
  EXPECT_TRUE(
      has_colour_near(shot, view.to_screen(placement.transform.apply({60, 210})), 2, 74, 227, 255, 100));

  ui::testing::expect_matches_golden(shot, out, kGolden);
}

}  // namespace
}  // namespace pm::overlay
