// The canvas view: fitting, zooming about a point, panning, the power zoom,
// the view transform's quarter turns, the scroll bars' thumb, and values too
// wild to store.

#include "ui/canvas/canvas_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "ui/canvas/scroll_bars.h"
#include "ui/canvas/view_transform.h"
#include "ui_commands_fixture.h"

namespace pm::canvas {
namespace {

class CanvasViewTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  // One page of the given size, active, with the page-view area set.
  void open_page(double width, double height, ScreenRect rect, std::uint32_t pages = 1) {
    NewDocumentOptions o;
    o.width = width;
    o.height = height;
    o.pages = pages;
    add_document(engine, doc_slot_new(document_new(o)));
    app.canvas_rect = rect;
  }
  CanvasViewRecord& view() { return *canvas::canvas_view_mut(app); }
  PowerZoom power_zoom_;
};

TEST_F(CanvasViewTest, FitGivesTheZoomThatLeavesFortyPointsEachSide) {
  open_page(1000, 600, ScreenRect{0, 0, 580, 1000});
  canvas::fit_view(app, *app.canvas_rect, "spread");
  EXPECT_DOUBLE_EQ(view().zoom, 0.5);
  EXPECT_TRUE(view().fitted);
  // The spread's centre is at the rectangle's centre.
  const ViewTransform t = view_transform_for(view(), *app.canvas_rect);
  const CanvasLayout layout = canvas_layout(app);
  const Rect& b = layout.placements[0].bounds;
  const ImVec2 c = view_to_screen(t, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
  EXPECT_NEAR(c.x, 290, 1e-3);
  EXPECT_NEAR(c.y, 500, 1e-3);

  canvas::fit_view(app, ScreenRect{0, 0, 60, 60}, "spread");  // smaller than the margins
  EXPECT_DOUBLE_EQ(view().zoom, kMinZoom);
}

// A new document's default view opens on its first spread, though the
// default origin is nearer the second one of small pages (a zine's 2–3);
// a view the user moved fits the spread it looks at.
TEST_F(CanvasViewTest, ANewViewFitsTheFirstSpread) {
  NewDocumentOptions o;
  o.width = 298;
  o.height = 420;
  o.pages = 8;
  o.facingPages = true;
  add_document(engine, doc_slot_new(document_new(o)));
  app.canvas_rect = ScreenRect{0, 0, 1000, 760};
  const CanvasLayout layout = canvas_layout(app);
  ASSERT_GE(layout.placements.size(), 3u);
  const auto centre_y = [&] {
    const ViewTransform t = view_transform_for(view(), *app.canvas_rect);
    return view_to_layout(t, 500, 380).y;
  };
  view() = CanvasViewRecord{};
  canvas::fit_view(app, *app.canvas_rect, "spread");
  const Rect& first = layout.placements[0].bounds;
  EXPECT_NEAR(centre_y(), (first.y0 + first.y1) / 2, 1e-6);
  view().y = layout.placements[2].bounds.y0;
  view().fitted = false;
  canvas::fit_view(app, *app.canvas_rect, "spread");
  const Rect& third = layout.placements[2].bounds;
  EXPECT_NEAR(centre_y(), (third.y0 + third.y1) / 2, 1e-6);
}

TEST_F(CanvasViewTest, SelectionFitWithNothingSelectedKeepsTheView) {
  open_page(1000, 600, ScreenRect{0, 0, 580, 1000});
  const CanvasViewRecord before = view();
  canvas::fit_view(app, *app.canvas_rect, "selection");
  EXPECT_EQ(view(), before);
}

TEST_F(CanvasViewTest, ZoomAtKeepsTheLayoutPointUnderThePointerInEveryTurn) {
  open_page(600, 800, ScreenRect{10, 20, 800, 600});
  for (std::uint8_t turns = 0; turns < 4; ++turns) {
    view() = CanvasViewRecord{-50, -30, 1.5, turns, true};
    const ViewTransform before = view_transform_for(view(), *app.canvas_rect);
    const ImVec2 s = view_to_screen(before, 100, 100);
    canvas::zoom_at(app, s.x, s.y, 2);
    EXPECT_DOUBLE_EQ(view().zoom, 3);
    const Point p = view_to_layout(view_transform_for(view(), *app.canvas_rect), s.x, s.y);
    EXPECT_NEAR(p.x, 100, 1e-3) << int(turns);
    EXPECT_NEAR(p.y, 100, 1e-3) << int(turns);
  }
  for (int i = 0; i < 20; ++i) canvas::zoom_at(app, 50, 50, 2);
  EXPECT_DOUBLE_EQ(view().zoom, kMaxZoom);
  for (int i = 0; i < 40; ++i) canvas::zoom_at(app, 50, 50, 0.5);
  EXPECT_DOUBLE_EQ(view().zoom, kMinZoom);
}

TEST_F(CanvasViewTest, FollowUpsPanZoomAndPowerZoom) {
  open_page(600, 800, ScreenRect{0, 0, 800, 600});
  view() = CanvasViewRecord{0, 0, 2, 0, true};
  canvas::canvas_zoom_pan(app, power_zoom_,
                          test::obj({{"pan", json::Array{json::Value(10), json::Value(0)}}}));
  EXPECT_DOUBLE_EQ(view().x, -5);

  // A quarter-turned view still keeps the "zoomAt" point on the screen.
  view() = CanvasViewRecord{0, 0, 1, 1, true};
  const ImVec2 before = view_to_screen(view_transform_for(view(), *app.canvas_rect), 120, 80);
  canvas::canvas_zoom_pan(
      app, power_zoom_,
      test::obj({{"zoomAt", json::Array{json::Value(120), json::Value(80)}}, {"factor", json::Value(2)}}));
  const ImVec2 after = view_to_screen(view_transform_for(view(), *app.canvas_rect), 120, 80);
  EXPECT_NEAR(after.x, before.x, 1e-3);
  EXPECT_NEAR(after.y, before.y, 1e-3);
  EXPECT_DOUBLE_EQ(view().zoom, 2);

  // Start then end without "at": the saved zoom around the old centre.
  view() = CanvasViewRecord{100, 200, 1.25, 0, true};
  canvas::canvas_zoom_pan(app, power_zoom_, test::obj({{"powerZoom", json::Value("start")}}));
  EXPECT_TRUE(power_zoom_.active);
  EXPECT_NE(view().zoom, 1.25);
  canvas::canvas_zoom_pan(app, power_zoom_, test::obj({{"powerZoom", json::Value("end")}}));
  EXPECT_FALSE(power_zoom_.active);
  EXPECT_DOUBLE_EQ(view().zoom, 1.25);
  EXPECT_NEAR(view().x, 100, 1e-9);
  EXPECT_NEAR(view().y, 200, 1e-9);
}

TEST_F(CanvasViewTest, NonFiniteOrAbsurdValuesLeaveTheViewAsItWas) {
  open_page(600, 800, ScreenRect{0, 0, 800, 600});
  view() = CanvasViewRecord{10, 20, 1, 0, true};
  const CanvasViewRecord before = view();
  const double inf = std::numeric_limits<double>::infinity();
  canvas::canvas_zoom_pan(app, power_zoom_,
                          test::obj({{"pan", json::Array{json::Value(1e308), json::Value(0)}}}));
  canvas::canvas_zoom_pan(app, power_zoom_,
                          test::obj({{"pan", json::Array{json::Value(-1e15), json::Value(3e12)}}}));
  canvas::canvas_zoom_pan(
      app, power_zoom_,
      test::obj({{"zoomAt", json::Array{json::Value(1e308), json::Value(0)}}, {"factor", json::Value(2)}}));
  canvas::zoom_at(app, 10, 10, std::nan(""));
  canvas::zoom_at(app, inf, 10, 2);
  canvas::set_zoom(app, inf);
  EXPECT_EQ(view(), before);
  // The view still answers ordinary changes afterwards.
  canvas::canvas_zoom_pan(app, power_zoom_,
                          test::obj({{"pan", json::Array{json::Value(10), json::Value(0)}}}));
  EXPECT_DOUBLE_EQ(view().x, 0);
}

TEST_F(CanvasViewTest, SetZoomAndGoToPageKeepTheirCentres) {
  open_page(600, 800, ScreenRect{0, 0, 800, 600}, 3);
  view() = CanvasViewRecord{0, 0, 0.5, 0, true};
  canvas::set_zoom(app, 1);
  EXPECT_DOUBLE_EQ(view().zoom, 1);
  EXPECT_DOUBLE_EQ(view().x + 400 / 1.0, 0 + 400 / 0.5);  // the centre stays
  canvas::go_to_page(app, 2);
  const std::optional<Rect> page =
      page_canvas_bounds(canvas_layout(app).placements, *engine.active_slot()->document, 2);
  ASSERT_TRUE(page);
  EXPECT_NEAR(view().y + 300, (page->y0 + page->y1) / 2, 1e-9);
  EXPECT_EQ(canvas::visible_page(app), std::optional<std::size_t>(2));
}

TEST_F(CanvasViewTest, TheSecondPaneHasAViewOfItsOwn) {
  open_page(600, 800, ScreenRect{0, 0, 800, 600});
  view().zoom = 2;
  app.current_pane = 1;
  EXPECT_EQ(canvas::active_canvas_view(app), nullptr);
  EXPECT_EQ(*active_view_key(app) >> 63, 1u);
}

TEST(ViewTransform, QuarterTurnsRoundTripAndAgreeWithTheAffine) {
  for (std::uint8_t r = 0; r < 4; ++r) {
    ViewTransform t{-40.5, 12.25, 100, 50, 1.75, 500, 350, r};
    const Affine m = view_screen_affine(t);
    for (Point p : {Point{0, 0}, Point{123.5, -40}, Point{600, 800}}) {
      const ImVec2 s = view_to_screen(t, p.x, p.y);
      const Point back = view_to_layout(t, s.x, s.y);
      EXPECT_NEAR(back.x, p.x, 1e-3);
      EXPECT_NEAR(back.y, p.y, 1e-3);
      const Point a = m.apply(p);
      EXPECT_NEAR(a.x, s.x, 1e-3);
      EXPECT_NEAR(a.y, s.y, 1e-3);
    }
    // The point that maps, unturned, to the pivot stays there.
    const Point at_pivot{t.origin_x + (500 - 100) / t.zoom, t.origin_y + (350 - 50) / t.zoom};
    const ImVec2 s = view_to_screen(t, at_pivot.x, at_pivot.y);
    EXPECT_NEAR(s.x, 500, 1e-3);
    EXPECT_NEAR(s.y, 350, 1e-3);
  }
  ViewTransform t{0, 0, 0, 0, 2, 100, 100, 1};
  const ImVec2 v = view_vector_to_layout(t, 5, 0);
  EXPECT_FLOAT_EQ(v.x, 0);
  EXPECT_FLOAT_EQ(v.y, -5);
  const ScreenBox box = view_rect_to_screen(t, {0, 0}, {30, 10});
  EXPECT_FLOAT_EQ(box.width(), 20);  // the layout height × zoom
  t.rotation = 0;
  const Point o = view_texture_transform(t, 1, ImVec2(0, 0)).apply({0, 0});
  EXPECT_DOUBLE_EQ(o.x, 0);
  EXPECT_DOUBLE_EQ(o.y, 0);
  t.rotation = 2;
  const Point q = screen_to_document(t, 110, 120);  // as (90, 80) would without the turn
  EXPECT_NEAR(q.x, 45, 1e-6);
  EXPECT_NEAR(q.y, 40, 1e-6);
}

TEST(ScrollThumb, Geometry) {
  struct Case {
    float a, g;
    double c, d, e, f;
    float start, length;
  } cases[] = {
      {0, 100, 0, 50, 0, 80, 0, 100},       // content smaller than the view: the whole track
      {0, 100, 0, 1e6, 0, 10, 0, 24},       // a long range: at least 24 points
      {0, 10, 0, 1e6, 0, 10, 0, 10},        // a short track: the track
      {10, 100, 0, 200, 100, 100, 60, 50},  // at the end of the range
      {10, 100, 0, 200, 500, 100, 60, 50},  // clamped
      {10, 0, 0, 200, 0, 100, 10, 0},       // no track
  };
  for (const Case& k : cases) {
    const auto [start, length] = scroll_thumb_geometry(k.a, k.g, k.c, k.d, k.e, k.f);
    EXPECT_FLOAT_EQ(start, k.start);
    EXPECT_FLOAT_EQ(length, k.length);
  }
}

}  // namespace
}  // namespace pm::canvas
