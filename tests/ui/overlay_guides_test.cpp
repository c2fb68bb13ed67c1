// Layout guides on the canvas: what each switch and page setting draws,
// counted as one-colour quads in a draw list without anti-aliasing.

#include <gtest/gtest.h>

#include "overlay_test_fixtures.h"
#include "ui/canvas/overlays/layout_guides.h"

namespace pm::overlay {
namespace {

using testing::OverlayCanvas;
using testing::plain_document;
using testing::view_at;

constexpr CanvasColor kGuide{74, 227, 255, 255};

struct GuideScene {
  Document doc = plain_document();
  CanvasLayout layout;
  OverlayOptions options;
  GuideScene() { layout = layout_spreads(doc, false); }
  void draw(OverlayCanvas& canvas, std::optional<GuideDragLine> drag = std::nullopt) {
    layout = layout_spreads(doc, false);
    canvas.reset();
    draw_layout_guides(canvas.list(), doc, layout, view_at(1), options, drag);
  }
};

Page& first_page(Document& doc) { return make_mut(doc.spreads[0]).pages[0]; }

TEST(OverlayGuides, ScreenModesAndTheGuidesSwitch) {
  OverlayCanvas canvas;
  GuideScene s;
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(opaque(s.doc.settings.marginColor)), 4u);  // the margin box
  const GuideDragLine drag{{50, 60}, true};
  for (ScreenMode mode : {ScreenMode::Preview, ScreenMode::Presentation}) {
    s.options.screenMode = mode;
    s.draw(canvas, drag);
    EXPECT_EQ(canvas.all_vertices(), 0u);
  }
  s.options.screenMode = ScreenMode::Bleed;
  s.options.guides = false;
  s.options.baselineGrid = true;
  s.draw(canvas, drag);
  EXPECT_EQ(canvas.quads(kGuide), 1u);  // only the drag line
  EXPECT_EQ(canvas.all_vertices(), 4u);
}

TEST(OverlayGuides, BleedMarginsColumnsAndGrid) {
  OverlayCanvas canvas;
  GuideScene s;
  const CanvasColor bleed = opaque(s.doc.settings.bleedColor);
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(bleed), 0u);   // no bleed
  s.doc.settings.bleed = {0, 0, 0, 9};  // outside only, single page: grows right only
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(bleed), 4u);

  // Margins wider than the page collapse instead of turning inside out.
  first_page(s.doc).margins = {20, 20, 300, 300};
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(opaque(s.doc.settings.marginColor)), 4u);

  const CanvasColor column = opaque(s.doc.settings.columnColor);
  first_page(s.doc).margins = {20, 20, 20, 20};
  for (auto [count, lines] : {std::pair{0u, 0u}, {1u, 0u}, {2u, 2u}, {3u, 4u}}) {
    first_page(s.doc).columns.count = count;
    s.draw(canvas);
    EXPECT_EQ(canvas.quads(column), lines) << count;
  }

  // Grid from 36 every 12 on a 300-point page: 36, 48, ... 288 = 22 lines.
  s.options.baselineGrid = true;
  const CanvasColor grid = at_percent(s.doc.settings.baselineGrid.color, 80);
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(grid), 22u);
  s.doc.settings.baselineGrid.increment = 0.5;  // steps of 1 point
  s.doc.settings.baselineGrid.start = 290;
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(grid), 10u);
  s.doc.settings.baselineGrid.start = 300;  // the page height: none
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(grid), 0u);
  s.doc.settings.baselineGrid.start = -1e15;  // absurd: still bounded by the page
  s.doc.settings.baselineGrid.increment = 12;
  s.draw(canvas);
  EXPECT_LE(canvas.quads(grid), 26u);
  s.doc.settings.baselineGrid.start = 36;
  s.doc.settings.baselineGrid.viewThreshold = 1.01;  // zoom 1 lies below it
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(grid), 0u);
}

TEST(OverlayGuides, RulerGuidesByLayerAndKind) {
  OverlayCanvas canvas;
  GuideScene s;
  Layer hidden{};
  hidden.id = 9001;
  hidden.visible = false;
  Layer no_guides{};
  no_guides.id = 9002;
  no_guides.showGuides = false;
  s.doc.layers.push_back(hidden);
  s.doc.layers.push_back(no_guides);
  auto guide = [](Orientation o, double at, std::optional<Id> layer = std::nullopt, bool liquid = false) {
    Guide g;
    g.orientation = o;
    g.position = at;
    g.layer = layer;
    g.liquid = liquid;
    return g;
  };
  first_page(s.doc).guides = {guide(Orientation::Vertical, 100), guide(Orientation::Horizontal, 50),
                              guide(Orientation::Vertical, 120, 9001),
                              guide(Orientation::Vertical, 130, 9002),
                              guide(Orientation::Vertical, 140, 424242)};  // a deleted layer: drawn
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(kGuide), 3u);

  // A liquid guide 300 points tall: dashes of 6 and gaps of 3 give 34 dashes.
  first_page(s.doc).guides = {guide(Orientation::Vertical, 100, std::nullopt, true)};
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(kGuide), 34u);
}

TEST(OverlayGuides, OffScreenSpreadsDrawNothing) {
  OverlayCanvas canvas;
  GuideScene s;
  s.options.baselineGrid = true;
  s.layout = layout_spreads(s.doc, false);
  OverlayView view = view_at(1, 5000, 5000);  // the page lies far right and below the screen
  draw_layout_guides(canvas.list(), s.doc, s.layout, view, s.options, std::nullopt);
  EXPECT_EQ(canvas.all_vertices(), 0u);
}

}  // namespace
}  // namespace pm::overlay
