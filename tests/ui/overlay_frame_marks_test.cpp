// Frame edges, parent-page items and tagged frames.

#include <gtest/gtest.h>

#include "doc/edit/doc_pages.h"
#include "overlay_test_fixtures.h"
#include "ui/canvas/overlays/frame_marks.h"
#include "ui/canvas/overlays/spread_reach.h"

namespace pm::overlay {
namespace {

using testing::add_rect;
using testing::add_text_frame;
using testing::mutable_item;
using testing::OverlayCanvas;
using testing::plain_document;
using testing::view_at;

struct FrameScene {
  Document doc = plain_document();
  OverlayOptions options;
  void draw(OverlayCanvas& canvas, OverlayView view = view_at(1)) {
    canvas.reset();
    CanvasLayout layout = layout_spreads(doc, false);
    draw_frame_marks(canvas.list(), doc, layout.placements, view, options);
  }
  CanvasColor edge() const { return at_percent(doc.layers.front().color, 75); }
};

TEST(OverlayFrameEdges, WhichItemsAreOutlined) {
  OverlayCanvas canvas;
  FrameScene s;
  const Id text = add_text_frame(s.doc, {10, 10, 100, 60}, "").first;
  mutable_item(s.doc, text).stroke.weight = 2;
  mutable_item(s.doc, text).stroke.swatch = "[Black]";
  const Id shape = add_rect(s.doc, {200, 10, 260, 60});
  mutable_item(s.doc, shape).stroke.swatch = "[Black]";
  mutable_item(s.doc, shape).stroke.weight = 2;
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(s.edge()), 4u);  // the text frame only

  mutable_item(s.doc, shape).stroke.swatch = "[None]";
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(s.edge()), 8u);
  mutable_item(s.doc, shape).stroke.swatch = "[Black]";
  mutable_item(s.doc, shape).stroke.weight = 0;
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(s.edge()), 8u);

  // An empty graphic frame gets the cross as well.
  mutable_item(s.doc, shape).objectStyle = "[Basic Graphics Frame]";
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(s.edge()), 10u);

  mutable_item(s.doc, shape).hidden = true;
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(s.edge()), 4u);

  s.options.frameEdges = false;
  s.options.taggedFrames = true;
  s.draw(canvas);
  EXPECT_EQ(canvas.all_vertices(), 0u);
  s.options.frameEdges = true;
  s.options.screenMode = ScreenMode::Presentation;
  s.draw(canvas);
  EXPECT_EQ(canvas.all_vertices(), 0u);
}

TEST(OverlayFrameEdges, LayersGroupsAndTags) {
  OverlayCanvas canvas;
  FrameScene s;
  const Id lost = add_rect(s.doc, {10, 10, 50, 50}, 777777);  // names no layer
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(at_percent({173, 216, 230}, 75)), 4u);

  Layer red{};
  red.id = 555;
  red.color = {200, 0, 0};
  s.doc.layers.push_back(red);
  mutable_item(s.doc, lost).layer = 555;
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(at_percent(red.color, 75)), 4u);
  s.doc.layers.back().visible = false;
  s.draw(canvas);
  EXPECT_EQ(canvas.all_vertices(), 0u);

  // A group of two frames on different layers: two outlines, none for the group.
  s.doc.layers.back().visible = true;
  Item a = new_item(issue_id(s.doc), 555, Shape::Rectangle, rect_path({0, 0, 10, 10}));
  Item b = new_item(issue_id(s.doc), s.doc.layers.front().id, Shape::Rectangle, rect_path({20, 0, 30, 10}));
  b.xmlTag = "Figure";
  Item group = new_item(issue_id(s.doc), s.doc.layers.front().id, Shape::Rectangle, PathData{});
  group.content = Group{{share(a), share(b)}};
  group.xf = Affine{0, 1, -1, 0, 150, 100};
  ASSERT_TRUE(insert_item(s.doc, SpreadList::Doc, 0, std::move(group)).has_value());
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(at_percent(red.color, 75)), 8u);
  EXPECT_EQ(canvas.quads(s.edge()), 4u);

  // Tagged frames: a 2.5-point outline in the tag's colour, inside the rotated group.
  s.options.taggedFrames = true;
  s.doc.xml.tags.push_back(XmlTag{"Figure", {0, 128, 0}});
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(CanvasColor{0, 128, 0, 255}), 4u);
  s.doc.xml.tags.back().name = "Other";
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(CanvasColor{0, 128, 0, 255}), 0u);
}

TEST(OverlayFrameEdges, ParentItemsDashedOnTheirPage) {
  OverlayCanvas canvas;
  FrameScene s;
  ASSERT_FALSE(s.doc.parents.empty());
  const Id parent_item = issue_id(s.doc);
  Item item = new_item(parent_item, s.doc.layers.front().id, Shape::Rectangle, rect_path({20, 20, 40, 40}));
  ASSERT_TRUE(insert_item(s.doc, SpreadList::Parent, 0, std::move(item)).has_value());
  Page& page = make_mut(s.doc.spreads[0]).pages[0];
  page.parent = s.doc.parents[0]->id;
  const CanvasColor dashes = at_percent(s.doc.layers.front().color, 80);
  s.draw(canvas);
  // Four sides of 20 points: five 2-point dashes each.
  EXPECT_EQ(canvas.quads(dashes), 20u);
  make_mut(s.doc.spreads[0]).pages[0].overridden = {parent_item};
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(dashes), 0u);
}

TEST(OverlayFrameEdges, OnlyVisibleItemsAreOutlined) {
  OverlayCanvas canvas;
  FrameScene s;
  add_rect(s.doc, {10, 10, 50, 50});
  add_rect(s.doc, {300, 200, 350, 250});
  OverlayView view = view_at(1, 0, 0);
  CanvasLayout layout = layout_spreads(s.doc, false);
  const Rect page = layout.placements[0].bounds;
  view.visible = {float(page.x0), float(page.y0), float(page.x0 + 100), float(page.y0 + 100)};
  canvas.reset();
  draw_frame_marks(canvas.list(), s.doc, layout.placements, view, s.options);
  EXPECT_EQ(canvas.quads(s.edge()), 4u);
}

// With many spreads only those whose items can reach the view are looked
// at, each measured once for all frames: an item far off its own spread
// still counts, and a spread replaced by an edit is measured again.
TEST(OverlayFrameEdges, SpreadsOutOfViewAreSkipped) {
  OverlayCanvas canvas;
  FrameScene s;
  s.doc = plain_document(40);
  for (std::size_t i = 0; i < 40; ++i) add_rect(s.doc, {10, 10, 50, 50}, std::nullopt, i);
  CanvasLayout layout = layout_spreads(s.doc, false);
  const Rect shown = layout.placements[20].bounds;
  OverlayView view = view_at(1, 0, 0);
  view.visible = {float(shown.x0), float(shown.y0), float(shown.x1), float(shown.y1)};
  const auto draw = [&] {
    canvas.reset();
    layout = layout_spreads(s.doc, false);
    draw_frame_marks(canvas.list(), s.doc, layout.placements, view, s.options);
    return canvas.quads(s.edge());
  };
  const std::size_t measured = spread_reach_measurements();
  // Spread 20's rectangle alone; each spread and the parent spread measured.
  EXPECT_EQ(draw(), 4u);
  EXPECT_EQ(spread_reach_measurements(), measured + 41);
  EXPECT_EQ(draw(), 4u);
  EXPECT_EQ(spread_reach_measurements(), measured + 41);  // nothing measured again
  // Only the spreads around the view are looked at.
  EXPECT_LE(SpreadCulling(s.doc, view, true).near_view(layout.placements).size(), 5u);
  // An edit of spread 5 (a copy, as every edit makes) hangs an item down
  // into spread 20's page.
  s.doc.spreads[5] = share(Spread(*s.doc.spreads[5]));
  const double down = layout.placements[20].bounds.y0 - layout.placements[5].bounds.y0;
  add_rect(s.doc, {100, down + 100, 140, down + 140}, std::nullopt, 5);
  EXPECT_EQ(draw(), 8u);
  const auto near = SpreadCulling(s.doc, view, true).near_view(layout.placements);
  EXPECT_LE(near.front().spread.index, 5u);
  // Spread 30 replaced by an edit that moves its item into view.
  Shared<Spread>& moved = s.doc.spreads[30];
  moved = share(Spread(*moved));
  const double up = layout.placements[30].bounds.y0 - layout.placements[20].bounds.y0;
  mutable_item(s.doc, moved->items.front()->id).xf = Affine::translate(200, -up);
  EXPECT_EQ(draw(), 12u);
  EXPECT_EQ(spread_reach_measurements(), measured + 43);  // spreads 5 and 30 again
}

}  // namespace
}  // namespace pm::overlay
