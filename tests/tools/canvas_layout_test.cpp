#include "tools/layout/canvas_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/edit/doc_pages.h"
#include "tool_fixtures.h"

namespace pm {
namespace {

struct PageSpec {
  double x, width, height;
  PageSide side = PageSide::Single;
};

// A document whose spreads hold exactly these pages; the first page of a
// spread carries its view rotation.
Document document_with(const std::vector<std::vector<PageSpec>>& spreads, std::uint8_t turn_first = 0,
                       std::pair<double, double> pasteboard = {72, 72}) {
  Document doc = test::tool_document(1);
  doc.settings.pasteboard = pasteboard;
  doc.spreads.clear();
  Id next = 1000;
  for (const auto& pages : spreads) {
    Spread spread;
    spread.id = next++;
    for (const PageSpec& p : pages) {
      Page page;
      page.id = next++;
      page.x = p.x;
      page.width = p.width;
      page.height = p.height;
      page.side = p.side;
      spread.pages.push_back(page);
    }
    doc.spreads.push_back(share(std::move(spread)));
  }
  if (turn_first && !doc.spreads.empty())
    make_mut(doc.spreads.front()).pages.front().viewRotation = turn_first;
  return doc;
}

const std::vector<PageSpec> kFacing = {{0, 400, 600, PageSide::Left}, {400, 400, 600, PageSide::Right}};
const std::vector<PageSpec> kSingle = {{0, 400, 600}};

TEST(CanvasLayout, PlacesSpreadsAsATable) {
  const struct {
    std::string name;
    Document doc;
    std::vector<Rect> bounds;
    std::vector<std::uint8_t> rotations;
  } cases[] = {
      {"facing 400x600 pages",
       document_with({kFacing, kFacing}),
       {{-400, 0, 400, 600}, {-400, 672, 400, 1272}},
       {0, 0}},
      {"single page centred", document_with({kSingle}), {{-200, 0, 200, 600}}, {0}},
      {"lone right page", document_with({{{0, 400, 600, PageSide::Right}}}), {{0, 0, 400, 600}}, {0}},
      {"lone left page", document_with({{{0, 400, 600, PageSide::Left}}}), {{-400, 0, 0, 600}}, {0}},
      {"turned spread",
       document_with({kFacing, kSingle}, 1),
       {{-300, 0, 300, 800}, {-200, 872, 200, 1472}},
       {1, 0}},
      {"half turn keeps place", document_with({kFacing}, 2), {{-400, 0, 400, 600}}, {2}},
      {"pages of two heights",
       document_with({{{0, 400, 600, PageSide::Left}, {400, 400, 300, PageSide::Right}}}),
       {{-400, 0, 400, 600}},
       {0}},
      {"spread without pages", document_with({{}, kSingle}), {{0, 0, 0, 0}, {-200, 72, 200, 672}}, {0, 0}},
  };
  for (const auto& c : cases) {
    const CanvasLayout layout = layout_spreads(c.doc, false);
    ASSERT_EQ(layout.placements.size(), c.bounds.size()) << c.name;
    for (std::size_t i = 0; i < c.bounds.size(); ++i) {
      const SpreadPlacement& p = layout.placements[i];
      EXPECT_EQ(p.spread, (SpreadRef{SpreadList::Doc, i})) << c.name;
      EXPECT_EQ(p.rotation, c.rotations[i]) << c.name;
      test::expect_rect(p.bounds, c.bounds[i], c.name + " spread " + std::to_string(i));
    }
  }
}

TEST(CanvasLayout, TurnedSpreadMapsPointsBothWays) {
  const CanvasLayout layout = layout_spreads(document_with({kFacing}, 1), false);
  const SpreadPlacement& p = layout.placements.front();
  // A quarter turn clockwise: the pages' top-left corner goes to the top right.
  const Point corner = p.transform.apply({0, 0});
  EXPECT_NEAR(corner.x, 300, 1e-9);
  EXPECT_NEAR(corner.y, 0, 1e-9);
  const Point back = canvas_to_spread_point(p, 300, 0);
  EXPECT_NEAR(back.x, 0, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
  // Vectors lose the translation but keep the turn.
  const Point v = canvas_to_spread_vector_by_ref(layout.placements, p.spread, 0, 10);
  EXPECT_NEAR(v.x, 10, 1e-9);
  EXPECT_NEAR(v.y, 0, 1e-9);
}

TEST(CanvasLayout, CanvasBounds) {
  // Sideways the pasteboard reaches a spread's width beyond the pages.
  const CanvasLayout two = layout_spreads(document_with({kFacing, kFacing}, 0, {72, 100}), false);
  test::expect_rect(two.canvas_bounds, {-1200, -100, 1200, 1372}, "two facing spreads");
  const CanvasLayout wide = layout_spreads(document_with({kSingle}, 0, {1000, 0}), false);
  test::expect_rect(wide.canvas_bounds, {-1200, 0, 1200, 600}, "wide pasteboard");
  const CanvasLayout none = layout_spreads(document_with({}, 0, {72, 100}), false);
  EXPECT_TRUE(none.placements.empty());
  test::expect_rect(none.canvas_bounds, {-500, -550, 500, 550}, "no spreads");
}

TEST(CanvasLayout, PointToSpread) {
  const CanvasLayout layout = layout_spreads(document_with({kSingle, kSingle}), false);
  const struct {
    double x, y;
    std::size_t spread;
    Point local;
  } cases[] = {
      {0, 300, 0, {200, 300}},      {0, 636, 0, {200, 636}},   {0, 637, 1, {200, -35}},
      {0, 672, 1, {200, 0}},        {5000, 10, 0, {5200, 10}}, {0, -900, 0, {200, -900}},
      {-200, 99999, 1, {0, 99327}},
  };
  for (const auto& c : cases) {
    const std::optional<SpreadPoint> at = point_to_spread(layout.placements, c.x, c.y);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->spread.index, c.spread) << c.y;
    EXPECT_NEAR(at->point.x, c.local.x, 1e-9) << c.y;
    EXPECT_NEAR(at->point.y, c.local.y, 1e-9) << c.y;
  }
  // One spread takes every point; no spread none.
  const CanvasLayout one = layout_spreads(document_with({kSingle}), false);
  EXPECT_EQ(point_to_spread(one.placements, 0, 1e6)->spread.index, 0u);
  EXPECT_FALSE(point_to_spread({}, 0, 0).has_value());
}

TEST(CanvasLayout, MappingByReference) {
  const CanvasLayout layout = layout_spreads(document_with({kSingle, kSingle}), false);
  const SpreadRef second{SpreadList::Doc, 1};
  const SpreadRef missing{SpreadList::Parent, 0};
  EXPECT_EQ(canvas_to_spread_point_by_ref(layout.placements, second, 0, 700), (Point{200, 28}));
  EXPECT_EQ(canvas_to_spread_point_by_ref(layout.placements, missing, 3, 4), (Point{3, 4}));
  EXPECT_EQ(canvas_to_spread_vector_by_ref(layout.placements, second, 5, 6), (Point{5, 6}));
  EXPECT_EQ(find_placement(layout.placements, second), &layout.placements[1]);
  EXPECT_EQ(find_placement(layout.placements, missing), nullptr);
}

TEST(CanvasLayout, PageCanvasBounds) {
  const Document doc = document_with({kSingle, kFacing});
  const CanvasLayout layout = layout_spreads(doc, false);
  const struct {
    std::size_t page;
    std::optional<Rect> bounds;
  } cases[] = {{0, Rect{-200, 0, 200, 600}},
               {1, Rect{-400, 672, 0, 1272}},
               {2, Rect{0, 672, 400, 1272}},
               {3, std::nullopt}};
  for (const auto& c : cases) {
    const std::optional<Rect> got = page_canvas_bounds(layout.placements, doc, c.page);
    ASSERT_EQ(got.has_value(), c.bounds.has_value()) << c.page;
    if (got) test::expect_rect(*got, *c.bounds, "page " + std::to_string(c.page));
  }
  // Parent placements are not consulted: the page stays in spread coordinates.
  const CanvasLayout parents = layout_spreads(doc, true);
  EXPECT_EQ(page_canvas_bounds(parents.placements, doc, 0), (Rect{0, 0, 400, 600}));
}

TEST(CanvasLayout, ParentView) {
  Document doc = test::tool_document(2);
  const CanvasLayout layout = layout_spreads(doc, true);
  ASSERT_EQ(layout.placements.size(), doc.parents.size());
  for (std::size_t i = 0; i < layout.placements.size(); ++i)
    EXPECT_EQ(layout.placements[i].spread, (SpreadRef{SpreadList::Parent, i}));
  EXPECT_EQ(spread_ref_to_json(SpreadRef{SpreadList::Parent, 2}),
            test::obj({{"kind", "parent"}, {"index", 2}}));
  EXPECT_EQ(spread_ref_to_json(SpreadRef{}), test::obj({{"kind", "doc"}, {"index", 0}}));
}

}  // namespace
}  // namespace pm
