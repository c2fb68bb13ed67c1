// Margins and columns, document setup, single page sizes, liquid rules and
// alternate layouts, on the worked examples of the layout behaviour.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/json/writer.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_pages.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "layout_fixtures.h"

namespace pm {
namespace {

// One single 612 × 792 page with 36-point margins and the given boxes as
// rectangles; returns the engine and the items' ids.
Engine letter_page(const std::vector<Rect>& boxes, std::vector<Id>* ids = nullptr, std::uint64_t pages = 1) {
  Document doc = test::sample_document(pages, 0);
  for (auto& shared : doc.spreads) {
    Spread& spread = spread_make_mut(shared);
    for (Page& p : spread.pages) {
      p.width = 612;
      p.height = 792;
      p.margins = Margins{36, 36, 36, 36};
      p.columns.gutter = 12;
    }
  }
  doc.settings.pageWidth = 612;
  doc.settings.pageHeight = 792;
  const Id layer = doc.layers.front().id;
  for (const Rect& r : boxes) {
    Item item = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path(r));
    if (ids) ids->push_back(item.id);
    EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(item)).has_value());
  }
  return test::engine_with(command_registry(), std::move(doc));
}

void expect_box(const Engine& engine, Id id, Rect want) {
  const Rect b = item_bounds(*item_by_id(test::doc_of(engine), id));
  EXPECT_NEAR(b.x0, want.x0, 1e-9) << id;
  EXPECT_NEAR(b.y0, want.y0, 1e-9) << id;
  EXPECT_NEAR(b.x1, want.x1, 1e-9) << id;
  EXPECT_NEAR(b.y1, want.y1, 1e-9) << id;
}

const Page& page0(const Engine& engine) { return test::doc_of(engine).spreads[0]->pages[0]; }

TEST(LayoutMargins, ValuesAndTheirLimits) {
  struct Case {
    const char* args;
    Margins margins;
    std::uint32_t columns;
    double gutter;
  };
  const Case cases[] = {
      {R"({"margins": 18})", {18, 18, 18, 18}, 1, 12},
      {R"({"margins": -5})", {-5, -5, -5, -5}, 1, 12},
      {R"({"margins": {"top": 10, "bottom": 10, "inside": 20}})", {36, 36, 36, 36}, 1, 12},
      {R"({"margins": {"top": 10, "bottom": 10, "inside": 20, "outside": 30, "extra": 1}})",
       {10, 10, 20, 30},
       1,
       12},
      {R"({"margins": [10, 10, 20, 20]})", {36, 36, 36, 36}, 1, 12},
      {R"({"columns": 0})", {36, 36, 36, 36}, 1, 12},
      {R"({"columns": 500})", {36, 36, 36, 36}, 216, 12},
      {R"({"columns": 3, "gutter": -4})", {36, 36, 36, 36}, 3, 0},
      {R"({"columns": 2.5, "pages": []})", {36, 36, 36, 36}, 1, 12},
  };
  for (const Case& c : cases) {
    Engine engine = letter_page({});
    ASSERT_TRUE(test::run_json(engine, "layout.marginsAndColumns", c.args).has_value()) << c.args;
    EXPECT_EQ(page0(engine).margins, c.margins) << c.args;
    EXPECT_EQ(page0(engine).columns.count, c.columns) << c.args;
    EXPECT_EQ(page0(engine).columns.gutter, c.gutter) << c.args;
    EXPECT_EQ(engine.active_slot()->undo.size(), 1u) << c.args;
  }
}

TEST(LayoutMargins, AdjustLayoutMapsTheOldMarginBoxOntoTheNew) {
  std::vector<Id> ids;
  Engine engine = letter_page({{0, 0, 612, 792}, {256, 346, 356, 446}}, &ids);
  ASSERT_TRUE(test::run_json(engine, "layout.marginsAndColumns", R"({"margins": 72, "adjustLayout": true})")
                  .has_value());
  expect_box(engine, ids[0], {40.8, 39.6, 571.2, 752.4});
  // Centred in the old box, it stays centred and shrinks by 468/540 and 648/720.
  const double w = 100 * 468.0 / 540, h = 100 * 648.0 / 720;
  expect_box(engine, ids[1], {306 - w / 2, 396 - h / 2, 306 + w / 2, 396 + h / 2});
  // The same margins again leave the items alone.
  ASSERT_TRUE(test::run_json(engine, "layout.marginsAndColumns", R"({"margins": 72, "adjustLayout": true})")
                  .has_value());
  expect_box(engine, ids[0], {40.8, 39.6, 571.2, 752.4});
}

TEST(LayoutLiquid, ScaleRuleOnAHalvedPage) {
  std::vector<Id> ids;
  Engine engine = letter_page({{36, 36, 136, 136}}, &ids);
  ASSERT_TRUE(test::run_json(engine, "liquid.pageRule", R"({"rule": "scale"})").has_value());
  ASSERT_TRUE(test::run_json(engine, "layout.pageSize", R"({"pages": [1], "width": 306, "height": 396})")
                  .has_value());
  expect_box(engine, ids[0], {18, 18, 68, 68});
}

TEST(LayoutLiquid, GuideBasedRuleStretchesWhatTheGuideCrosses) {
  std::vector<Id> ids;
  Engine engine = letter_page({{250, 100, 350, 200}, {400, 100, 500, 200}}, &ids);
  ASSERT_TRUE(
      test::run_json(engine, "guide.add", R"({"orientation": "vertical", "position": 300})").has_value());
  ASSERT_TRUE(test::run_json(engine, "guide.liquid", R"({"page": 0, "index": 0})").has_value());
  ASSERT_TRUE(test::run_json(engine, "liquid.pageRule", R"({"rule": "guideBased"})").has_value());
  ASSERT_TRUE(test::run_json(engine, "layout.pageSize", R"({"pages": [1], "width": 918})").has_value());
  expect_box(engine, ids[0], {375, 100, 525, 200});
  expect_box(engine, ids[1], {625, 100, 725, 200});
}

TEST(LayoutLiquid, ObjectBasedPinsAndTheRuleArguments) {
  std::vector<Id> ids;
  Engine engine = letter_page({{100, 100, 200, 200}, {400, 300, 500, 400}}, &ids);
  ASSERT_TRUE(test::run_json(engine, "liquid.pageRule", R"({"rule": "objectBased"})").has_value());
  const std::string first = std::to_string(ids[0]), second = std::to_string(ids[1]);
  ASSERT_TRUE(test::run_json(
                  engine, "liquid.object",
                  "{\"ids\": [" + first + "], \"pinLeft\": true, \"pinRight\": true, \"resizeWidth\": true}")
                  .has_value());
  ASSERT_TRUE(test::run_json(engine, "liquid.object",
                             "{\"ids\": [" + second + "], \"pinRight\": true, \"resizeWidth\": false}")
                  .has_value());
  ASSERT_TRUE(test::run_json(engine, "layout.pageSize", R"({"pages": [1], "width": 812})").has_value());
  expect_box(engine, ids[0], {100, 100, 400, 200});  // both distances to the edges kept
  expect_box(engine, ids[1], {600, 300, 700, 400});  // width and right distance kept
  EXPECT_EQ(test::error_text(test::run_json(engine, "liquid.pageRule", R"({"rule": "Scale"})")),
            "invalid parameters for `liquid.pageRule`: `rule`: off|scale|reCenter|guideBased|objectBased");
  EXPECT_EQ(*test::run_json(engine, "liquid.pageRule", R"({"rule": "scale", "pages": [0, 2, 99]})"),
            *json::parse(R"({"pages": 3})"));
  EXPECT_EQ(test::error_text(test::run_json(engine, "guide.liquid", R"({"page": 0})")),
            "invalid parameters for `guide.liquid`: `index` required");
  // Without flags an item gets resizing both ways and no pins.
  Engine plain = letter_page({{10, 10, 20, 20}}, &ids);
  ASSERT_TRUE(
      test::run_json(plain, "liquid.object", "{\"ids\": [" + std::to_string(ids.back()) + "]}").has_value());
  EXPECT_EQ(item_by_id(test::doc_of(plain), ids.back())->liquid,
            (ObjectLiquid{true, true, false, false, false, false}));
}

TEST(LayoutPageSize, PresetsErrorsAndBounds) {
  Engine engine = letter_page({}, nullptr, 3);
  ASSERT_TRUE(test::run_json(engine, "layout.pageSize", R"({"pages": [2], "preset": "a4"})").has_value());
  const Page& p2 = test::doc_of(engine).spreads[1]->pages[0];
  EXPECT_EQ(p2.width, 595.2755905511812);
  EXPECT_EQ(p2.height, 841.8897637795277);
  ASSERT_TRUE(test::run_json(engine, "layout.pageSize", R"({"pages": [2], "width": 300, "preset": "Letter"})")
                  .has_value());
  EXPECT_EQ(test::doc_of(engine).spreads[1]->pages[0].width, 612);
  for (const char* bad : {R"({"pages": [0]})", R"({"pages": []})", R"({"pages": "2"})", R"({"pages": [4]})"})
    EXPECT_EQ(test::error_text(test::run_json(engine, "layout.pageSize", bad)),
              "invalid parameters for `layout.pageSize`: give `pages` (1-based)")
        << bad;
  EXPECT_EQ(test::error_text(test::run_json(engine, "layout.pageSize", R"({"pages": [1], "preset": "A 4"})")),
            "invalid parameters for `layout.pageSize`: no preset `A 4`");
  // Sizes stay within 1 pt and 216 in, as a new document's do.
  ASSERT_TRUE(
      test::run_json(engine, "layout.pageSize", R"({"pages": [1], "width": 0, "height": 1e9})").has_value());
  EXPECT_EQ(page0(engine).width, 1);
  EXPECT_EQ(page0(engine).height, 15552);
  EXPECT_EQ(*test::run_json(engine, "layout.pageSize", R"({"pages": [3, 3]})"),
            *json::parse(R"({"pages": 2})"));
}

TEST(LayoutPageSize, ALeftPageGrowsOnItsOuterSide) {
  NewDocumentOptions options;
  options.width = 612;
  options.height = 792;
  options.pages = 3;
  options.facingPages = true;
  Engine engine = test::engine_with(command_registry(), document_new(options));
  // Pages 2 and 3 share a spread: left at x 0, right at x 612.
  ASSERT_TRUE(test::run_json(engine, "layout.pageSize", R"({"pages": [3], "width": 700})").has_value());
  EXPECT_EQ(test::doc_of(engine).spreads[1]->pages[0].x, 0);
  EXPECT_EQ(test::doc_of(engine).spreads[1]->pages[1].x, 612);
  ASSERT_TRUE(test::run_json(engine, "layout.pageSize", R"({"pages": [2], "width": 700})").has_value());
  EXPECT_EQ(test::doc_of(engine).spreads[1]->pages[0].x, -88);
  EXPECT_EQ(test::doc_of(engine).spreads[1]->pages[1].x, 612);
}

TEST(LayoutDocumentSetup, QueryEditsAndBounds) {
  Engine engine = letter_page({}, nullptr, 2);
  const std::uint64_t revision = engine.active_slot()->revision;
  auto query = test::run_json(engine, "layout.documentSetup", "{}");
  ASSERT_TRUE(query.has_value());
  EXPECT_TRUE(test::json_same(
      *query, *json::parse(R"({"binding": "leftToRight", "bleed": [0, 0, 0, 0], "facingPages": false,
      "height": 792, "intent": "print", "pages": 2, "slug": [0, 0, 0, 0], "startPage": 1, "width": 612})")))
      << json::to_compact(*query);
  EXPECT_EQ(engine.active_slot()->revision, revision);
  struct Case {
    const char* args;
    const char* key;
    const char* want;
  };
  const Case cases[] = {
      {R"({"pages": 0})", "pages", "1"},
      {R"({"pages": 3.0})", "pages", "2"},
      {R"({"bleed": -3})", "bleed", "[0, 0, 0, 0]"},
      {R"({"bleed": [1, 2, 3]})", "bleed", "[0, 0, 0, 0]"},
      {R"({"bleed": [1, -2, 3, 4]})", "bleed", "[1, 0, 3, 4]"},
      {R"({"binding": "rtl"})", "binding", "\"leftToRight\""},
      {R"({"binding": "rightToLeft"})", "binding", "\"rightToLeft\""},
      {R"({"startPage": 0})", "startPage", "1"},
      {R"({"startPage": 7})", "startPage", "7"},
      {R"({"width": 500})", "width", "500"},
      // A side out of range is kept within what a new document allows.
      {R"({"width": 0})", "width", "1"},
      {R"({"height": -20})", "height", "1"},
      {R"({"width": 100000})", "width", "15552"},
  };
  for (const Case& c : cases) {
    Engine e = letter_page({}, nullptr, 2);
    auto r = test::run_json(e, "layout.documentSetup", c.args);
    ASSERT_TRUE(r.has_value()) << c.args << test::error_text(r);
    EXPECT_TRUE(test::json_same(*r->find(c.key), *json::parse(c.want)))
        << c.args << json::to_compact(*r->find(c.key));
  }
  ASSERT_TRUE(test::run_json(engine, "layout.documentSetup", R"({"width": 500})").has_value());
  EXPECT_EQ(page0(engine).width, 500);
  EXPECT_EQ(test::doc_of(engine).parents.front()->pages.front().width, 500);
  EXPECT_EQ(test::error_text(test::run_json(engine, "layout.documentSetup", R"({"startPage": 4294967296})")),
            "invalid parameters for `layout.documentSetup`: startPage: at most 4294967295");
  ASSERT_TRUE(test::run_json(engine, "layout.documentSetup", R"({"pages": 5})").has_value());
  EXPECT_EQ(document_page_count(test::doc_of(engine)), 5u);
}

TEST(LayoutDocumentSetup, ItemsFollowTheLiquidRuleOrTheMarginBoxes) {
  struct Case {
    const char* rule;
    const char* args;
    Rect want;
  };
  const Case cases[] = {
      {"off", R"({"width": 1224})", {36, 36, 136, 136}},
      // s = min(2, 1): the item keeps its size and moves with the page centre.
      {"scale", R"({"width": 1224})", {342, 36, 442, 136}},
      // With adjustLayout the margin box map wins over the rule: (36..576) onto (36..1188).
      {"scale", R"({"width": 1224, "adjustLayout": true})", {36, 36, 36 + 100 * 1152.0 / 540, 136}},
  };
  for (const Case& c : cases) {
    std::vector<Id> ids;
    Engine engine = letter_page({{36, 36, 136, 136}}, &ids);
    ASSERT_TRUE(
        test::run_json(engine, "liquid.pageRule", std::string(R"({"rule": ")") + c.rule + "\"}").has_value());
    ASSERT_TRUE(test::run_json(engine, "layout.documentSetup", c.args).has_value()) << c.args;
    expect_box(engine, ids[0], c.want);
  }
}

TEST(LayoutAlternate, CopiesEveryPageAtTheNewSize) {
  std::vector<Id> ids;
  Engine engine = letter_page({{36, 36, 136, 136}}, &ids, 4);
  auto r = test::run_json(engine, "layout.createAlternate", R"({"width": 1024, "height": 1366})");
  ASSERT_TRUE(r.has_value()) << test::error_text(r);
  EXPECT_EQ(*r, *json::parse(R"({"firstPage": 5, "pages": 4})"));
  const Document& doc = test::doc_of(engine);
  ASSERT_EQ(document_page_count(doc), 8u);
  for (const auto& spread : std::vector<Shared<Spread>>(doc.spreads.begin() + 4, doc.spreads.end())) {
    EXPECT_EQ(spread->pages[0].width, 1024);
    EXPECT_EQ(spread->pages[0].height, 1366);
  }
  const Section& section = doc.sections.back();
  EXPECT_EQ(section.start, 4u);
  EXPECT_EQ(section.startNumber, 1u);
  EXPECT_EQ(section.marker, "Alternate");
  // The rule is off: the copy keeps its offset from the page's left edge.
  ASSERT_EQ(doc.spreads[4]->items.size(), 1u);
  const Rect copy = item_bounds(*doc.spreads[4]->items[0]);
  EXPECT_EQ(copy, (Rect{36, 36, 136, 136}));
  EXPECT_EQ(engine.active_slot()->undo.size(), 1u);
  const std::pair<const char*, const char*> errors[] = {
      {R"({"width": 600})", "invalid parameters for `layout.createAlternate`: `height` required"},
      {R"({"width": "600", "height": 800})",
       "invalid parameters for `layout.createAlternate`: `width` required"},
      {R"({"width": 600, "height": 800, "rule": "Scale"})",
       "invalid parameters for `layout.createAlternate`: `rule`: off|scale|reCenter|guideBased|objectBased"},
  };
  for (const auto& [args, text] : errors)
    EXPECT_EQ(test::error_text(test::run_json(engine, "layout.createAlternate", args)), text) << args;
  Engine tiny = letter_page({}, nullptr, 1);
  ASSERT_TRUE(
      test::run_json(tiny, "layout.createAlternate", R"({"name": "Tablet", "width": 0.5, "height": 1e7})")
          .has_value());
  EXPECT_EQ(test::doc_of(tiny).spreads[1]->pages[0].width, 1);
  EXPECT_EQ(test::doc_of(tiny).spreads[1]->pages[0].height, 15552);
  EXPECT_EQ(test::doc_of(tiny).sections.back().marker, "Tablet");
}

}  // namespace
}  // namespace pm
