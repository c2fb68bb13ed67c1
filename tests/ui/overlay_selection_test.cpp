// The selection overlay: item marks, handles or anchors, ports and thread
// lines, and the text-editing feedback with its caret.

#include <gtest/gtest.h>

#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "geom/shapes.h"
#include "overlay_test_fixtures.h"
#include "ui/canvas/overlays/selection_overlay.h"

namespace pm::overlay {
namespace {

using testing::add_rect;
using testing::add_text_frame;
using testing::mutable_item;
using testing::OverlayCanvas;
using testing::plain_document;
using testing::view_at;

constexpr CanvasColor kWhite{255, 255, 255, 255};
constexpr CanvasColor kYellow{255, 229, 0, 255};
constexpr CanvasColor kOversetRed{230, 20, 20, 255};
constexpr CanvasColor kCaret{0, 0, 0, 255};

struct SelectionScene {
  Document doc = plain_document();
  ComposeCache cache;
  Selection selection;
  std::string tool = "selection";
  double time = 0;
  SelectionOverlayResult draw(OverlayCanvas& canvas) {
    canvas.reset();
    CanvasLayout layout = layout_spreads(doc, false);
    return paint_selection_overlay(canvas.list(), doc, layout.placements, view_at(1),
                                   SelectionOverlayInputs{selection, tool, cache, time, nullptr});
  }
  CanvasColor layer() const { return opaque(doc.layers.front().color); }
};

TEST(OverlaySelection, OneRectangleGetsHandlesCentreAndCornerMark) {
  OverlayCanvas canvas;
  SelectionScene s;
  const Id rect = add_rect(s.doc, {50, 50, 150, 100});
  auto nothing = s.draw(canvas);
  EXPECT_FALSE(nothing.selection_rect.has_value());
  EXPECT_EQ(canvas.all_vertices(), 0u);

  s.selection.items = {rect};
  auto r = s.draw(canvas);
  ASSERT_TRUE(r.selection_rect.has_value());
  EXPECT_FLOAT_EQ(r.selection_rect->z - r.selection_rect->x, 100);
  EXPECT_EQ(canvas.quads(kWhite), 8u);   // the eight handles
  EXPECT_EQ(canvas.quads(kYellow), 1u);  // the corner mark
  // Outline 4, box 4, centre 1, corner border 4, handle borders 8 × 4.
  EXPECT_EQ(canvas.quads(s.layer()), 45u);

  mutable_item(s.doc, rect).shape = Shape::Oval;  // an oval: no corner mark
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(kYellow), 0u);

  // A path tool shows the four corner anchors instead.
  mutable_item(s.doc, rect).shape = Shape::Rectangle;
  s.tool = "directSelection";
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(kWhite), 4u);
  EXPECT_EQ(canvas.quads(kYellow), 0u);
}

TEST(OverlaySelection, TwoItemsShareTheLaterItemsHandleColour) {
  OverlayCanvas canvas;
  SelectionScene s;
  Layer red{};
  red.id = 555;
  red.color = {200, 0, 0};
  s.doc.layers.push_back(red);
  const Id a = add_rect(s.doc, {50, 50, 100, 100});
  const Id b = add_rect(s.doc, {200, 50, 250, 100}, 555);
  s.selection.items = {a, b};
  auto r = s.draw(canvas);
  ASSERT_TRUE(r.selection_rect.has_value());
  EXPECT_FLOAT_EQ(r.selection_rect->z - r.selection_rect->x, 200);
  EXPECT_EQ(canvas.quads(s.layer()), 4u);  // a's outline only
  // b's outline 4, union box 4, centre 1, handle borders 32.
  EXPECT_EQ(canvas.quads(opaque(red.color)), 41u);
}

TEST(OverlaySelection, PathAnchorsAndHandles) {
  OverlayCanvas canvas;
  SelectionScene s;
  s.tool = "pen";
  const Id id = issue_id(s.doc);
  SubPath sub;
  sub.anchors = {Anchor{{50, 50}, {40, 50}, {60, 50}, true}, Anchor{{100, 50}, {100, 50}, {110, 60}, false}};
  Item curve = new_item(id, s.doc.layers.front().id, Shape::Rectangle, PathData{{sub}});
  ASSERT_TRUE(insert_item(s.doc, SpreadList::Doc, 0, std::move(curve)).has_value());
  s.selection.items = {id};
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(kWhite), 2u);  // two anchors
  // Three handles out: three lines, three filled circles.
  OverlayCanvas reference;
  reference.list().AddCircleFilled({0, 0}, 2.5f, to_imgui(s.layer()));
  const std::size_t circle = reference.all_vertices();
  // Outline of the curve, lines and square borders are quads; the circles are fans.
  EXPECT_EQ((canvas.vertices(s.layer()) - 3 * circle) % 4, 0u);
  EXPECT_GT(canvas.vertices(s.layer()), 3 * circle);
}

TEST(OverlaySelection, PortsShowOversetAndThreads) {
  OverlayCanvas canvas;
  SelectionScene s;
  std::string text;
  for (int i = 0; i < 400; ++i) text += "overflowing words ";
  auto [first, story] = add_text_frame(s.doc, {20, 20, 120, 60}, text);
  const Id second = add_rect(s.doc, {200, 20, 300, 60});
  ASSERT_TRUE(thread_frames(s.doc, first, second).has_value());

  s.selection.items = {first};
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(kOversetRed), 0u);       // not the last frame
  EXPECT_EQ(canvas.vertices(s.layer()) % 4, 3u);  // one triangle on the out port

  s.selection.items = {second};
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(kOversetRed), 2u);       // the plus on its out port
  EXPECT_EQ(canvas.vertices(s.layer()) % 4, 3u);  // the in port's triangle

  // The thread line runs from the first frame's out point to the second's in point.
  auto out = thread_port_point(s.doc, {}, first, true);
  auto in = thread_port_point(s.doc, {}, second, false);
  ASSERT_TRUE(out && in);
  EXPECT_DOUBLE_EQ(out->x, 110);
  EXPECT_DOUBLE_EQ(out->y, 60);
  EXPECT_DOUBLE_EQ(in->x, 210);
  EXPECT_DOUBLE_EQ(in->y, 20);
  EXPECT_FALSE(thread_port_point(s.doc, {}, 999999, true).has_value());
  (void)story;
}

TEST(OverlaySelection, CaretBlinksAndNamesItsFrame) {
  OverlayCanvas canvas;
  SelectionScene s;
  const Id rect = add_rect(s.doc, {200, 200, 250, 250});
  auto [frame, story] = add_text_frame(s.doc, {20, 20, 180, 120}, "Hello");
  s.selection.items = {rect};
  TextSelection caret;
  caret.ref = text_ref_story(story);
  caret.anchor = caret.focus = 2;
  s.selection.text = caret;

  s.time = 0.1;
  auto shown = s.draw(canvas);
  EXPECT_TRUE(shown.repaint_for_caret);
  EXPECT_EQ(canvas.quads(kCaret), 1u);
  EXPECT_EQ(canvas.quads(kWhite), 0u);  // no resize handles while editing text
  ASSERT_TRUE(shown.selection_rect.has_value());
  EXPECT_FLOAT_EQ(shown.selection_rect->z - shown.selection_rect->x, 160);  // the frame, not the rectangle

  s.time = 0.7;  // the hidden half of the blink
  auto hidden = s.draw(canvas);
  EXPECT_TRUE(hidden.repaint_for_caret);
  EXPECT_EQ(canvas.quads(kCaret), 0u);
  s.time = 1.3;
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(kCaret), 1u);

  // The frame's outline at 60 % of its layer colour.
  const auto& c = s.doc.layers.front().color;
  auto sixty = [](std::uint8_t v) { return std::uint8_t(int(v * 0.6 + 0.5)); };
  EXPECT_EQ(canvas.quads(CanvasColor{sixty(c[0]), sixty(c[1]), sixty(c[2]), 153}), 4u);
}

TEST(OverlaySelection, BarEndRules) {
  ComposedLine line;
  line.textStart = 0;
  line.textEnd = 4;
  line.endX = 40;
  for (std::uint64_t i = 0; i < 4; ++i) {
    GlyphCluster c;
    c.x = 10.0 * double(i);
    c.width = 10;
    c.textStart = i;
    c.textLength = 1;
    line.clusters.push_back(c);
  }
  // The range goes on past the line: the bar runs to its end.
  auto [x0, x1] = bar_ends(line, 1, 4, 10);
  EXPECT_DOUBLE_EQ(x0, 10);
  EXPECT_DOUBLE_EQ(x1, 40);
  // A range starting where the line ends: a bar 3 points wide.
  ASSERT_TRUE(line_share(line, 4, 10).has_value());
  auto [y0, y1] = bar_ends(line, 4, 4, 10);
  EXPECT_DOUBLE_EQ(y0, 40);
  EXPECT_DOUBLE_EQ(y1, 43);
  // A range ending where the line ends takes no empty part of the next one.
  ComposedLine next;
  next.textStart = 4;
  next.textEnd = 8;
  EXPECT_FALSE(line_share(next, 0, 4).has_value());
  // Right to left: half a cluster measured from its right edge.
  line.clusters[1].rtl = true;
  line.clusters[1].textLength = 2;
  EXPECT_DOUBLE_EQ(offset_x_in_line(line, 2), 15);
  EXPECT_TRUE(caret_visible(0));
  EXPECT_FALSE(caret_visible(0.63));
}

}  // namespace
}  // namespace pm::overlay
