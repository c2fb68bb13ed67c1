// Layers and guides: names and colours of new layers, the active layer
// after deletions and merges, and guides laid out over pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "layout_fixtures.h"

namespace pm {
namespace {

std::string args_with_id(const char* key, Id id) {
  return std::string("{\"") + key + "\": " + std::to_string(id) + "}";
}

Id new_layer(Engine& engine, std::string_view args = "{}") {
  auto r = test::run_json(engine, "layer.new", args);
  EXPECT_TRUE(r.has_value()) << test::error_text(r);
  return r ? r->find("id")->as_u64() : 0;
}

TEST(LayoutLayers, NewLayersTakeNamesByCountAndColoursInTurn) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(1, 0));
  const Id second = new_layer(engine);
  const Id third = new_layer(engine);
  const auto& layers = test::doc_of(engine).layers;
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].id, third);  // the newest is on top
  EXPECT_EQ(layers[0].name, "Layer 3");
  EXPECT_EQ(layers[0].color, (std::array<std::uint8_t, 3>{79, 255, 79}));  // Green
  EXPECT_EQ(layers[1].name, "Layer 2");
  EXPECT_EQ(layers[1].color, (std::array<std::uint8_t, 3>{255, 0, 0}));  // Red
  EXPECT_EQ(engine.active_slot()->active_layer, third);
  // Names follow the count, not the highest number.
  ASSERT_TRUE(test::run_json(engine, "layer.delete", args_with_id("id", second)).has_value());
  new_layer(engine);
  EXPECT_EQ(test::doc_of(engine).layers[0].name, "Layer 3");
  new_layer(engine, R"({"name": 5})");
  EXPECT_EQ(test::doc_of(engine).layers[0].name, "Layer 4");
  new_layer(engine, R"({"name": ""})");
  EXPECT_EQ(test::doc_of(engine).layers[0].name, "");
  // The seventeenth layer of a document that never lost one is Light Blue again.
  Engine many = test::engine_with(command_registry(), test::sample_document(1, 0));
  for (int i = 0; i < 16; ++i) new_layer(many);
  EXPECT_EQ(test::doc_of(many).layers[0].name, "Layer 17");
  EXPECT_EQ(test::doc_of(many).layers[0].color, (std::array<std::uint8_t, 3>{43, 155, 255}));
  EXPECT_EQ(many.active_slot()->undo.size(), 16u);  // one step each
}

TEST(LayoutLayers, DeletingTheActiveLayerThenCreatingAFrameLandsOnAnExistingLayer) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(1, 1));
  const Id top = new_layer(engine);
  ASSERT_EQ(engine.active_slot()->active_layer, top);
  ASSERT_TRUE(test::run_json(engine, "layer.delete", args_with_id("id", top)).has_value());
  const Id remaining = test::doc_of(engine).layers.front().id;
  EXPECT_EQ(engine.active_slot()->active_layer, remaining);
  auto frame = test::run_json(engine, "frame.create", R"({"rect": [10, 10, 50, 50]})");
  ASSERT_TRUE(frame.has_value()) << test::error_text(frame);
  EXPECT_EQ(test::doc_of(engine).spreads[0]->items.back()->layer, remaining);
}

TEST(LayoutLayers, MergingKeepsTheActiveLayerOnAnExistingOne) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(1, 2));
  const Id bottom = test::doc_of(engine).layers.front().id;
  const Id top = new_layer(engine);
  auto merged = test::run_json(engine, "layer.merge",
                               "{\"ids\": [" + std::to_string(bottom) + ", " + std::to_string(top) + "]}");
  ASSERT_TRUE(merged.has_value()) << test::error_text(merged);
  EXPECT_EQ(*merged, *json::parse(R"({"merged": 1})"));
  EXPECT_EQ(engine.active_slot()->active_layer, bottom);
  EXPECT_EQ(test::error_text(test::run_json(engine, "layer.merge", R"({"ids": []})")),
            "invalid parameters for `layer.merge`: no layers");
  EXPECT_EQ(*test::run_json(engine, "layer.merge", "{\"ids\": [], \"into\": " + std::to_string(bottom) + "}"),
            *json::parse(R"({"merged": 0})"));
  EXPECT_EQ(test::error_text(test::run_json(engine, "layer.merge", R"({"ids": [999]})")),
            "invalid parameters for `layer.merge`: no such layer");
}

TEST(LayoutLayers, DeletingUnusedLayersKeepsOne) {
  // No items at all: the top layer stays.
  Engine empty = test::engine_with(command_registry(), test::sample_document(1, 0));
  new_layer(empty);
  const Id top = new_layer(empty);
  EXPECT_EQ(*test::run_json(empty, "layer.deleteUnused", "{}"), *json::parse(R"({"deleted": 2})"));
  ASSERT_EQ(test::doc_of(empty).layers.size(), 1u);
  EXPECT_EQ(test::doc_of(empty).layers[0].id, top);
  // Items that name no existing layer: still one layer stays.
  Document doc = test::sample_document(1, 2);
  for (auto& item : spread_make_mut(doc.spreads[0]).items) item_make_mut(item).layer = 4242;
  Engine stray = test::engine_with(command_registry(), std::move(doc));
  new_layer(stray);
  ASSERT_TRUE(test::run_json(stray, "layer.deleteUnused", "{}").has_value());
  EXPECT_EQ(test::doc_of(stray).layers.size(), 1u);
  EXPECT_EQ(stray.active_slot()->active_layer, test::doc_of(stray).layers[0].id);
}

TEST(LayoutLayers, OptionsOrderOthersAndSelection) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(1, 2));
  const Id first = test::doc_of(engine).layers.front().id;
  const Id second = new_layer(engine);
  const Id third = new_layer(engine);
  EXPECT_EQ(test::error_text(test::run_json(engine, "layer.delete", R"({"id": 1})")),
            "(ok)");  // two or more: no error
  ASSERT_TRUE(
      test::run_json(engine, "layer.set", "{\"id\": " + std::to_string(second) + ", \"color\": [10, 20]}")
          .has_value());
  EXPECT_EQ(test::doc_of(engine).layers[1].color, (std::array<std::uint8_t, 3>{255, 0, 0}));
  ASSERT_TRUE(test::run_json(engine, "layer.move", "{\"id\": " + std::to_string(third) + ", \"to\": 99}")
                  .has_value());
  EXPECT_EQ(test::doc_of(engine).layers.back().id, third);
  ASSERT_TRUE(test::run_json(engine, "layer.others",
                             "{\"id\": " + std::to_string(second) + ", \"show\": true, \"hide\": true}")
                  .has_value());
  for (const Layer& l : test::doc_of(engine).layers) EXPECT_EQ(l.visible, l.id == second) << l.name;
  // Selecting a layer's items skips locked ones.
  Document locked = test::sample_document(1, 2);
  const std::vector<Id> items = test::item_ids(locked);
  item_make_mut(spread_make_mut(locked.spreads[0]).items[1]).locked = true;
  Engine sel = test::engine_with(command_registry(), std::move(locked));
  ASSERT_TRUE(test::run_json(sel, "layer.selectItems", args_with_id("id", first)).has_value());
  EXPECT_EQ(sel.active_slot()->selection.items, std::vector<Id>{items[0]});
  EXPECT_EQ(test::error_text(test::run_json(sel, "layer.activate", R"({"id": 999})")),
            "invalid parameters for `layer.activate`: no such layer");
  Engine one = test::engine_with(command_registry(), test::sample_document(1, 0));
  EXPECT_EQ(test::error_text(test::run_json(one, "layer.delete", R"({"id": 999})")),
            "invalid parameters for `layer.delete`: a document needs at least one layer");
}

TEST(LayoutGuides, AddMoveDeleteAndList) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(1, 0));
  auto added = test::run_json(engine, "guide.add", R"({"orientation": "vertical", "position": 100})");
  ASSERT_TRUE(added.has_value()) << test::error_text(added);
  EXPECT_EQ(*added, *json::parse(R"({"index": 0, "page": 0})"));
  const Guide& g = test::doc_of(engine).spreads[0]->pages[0].guides[0];
  EXPECT_EQ(g.layer, engine.active_slot()->active_layer);
  ASSERT_TRUE(
      test::run_json(engine, "guide.move", R"({"page": 0, "index": 0, "position": 120})").has_value());
  EXPECT_TRUE(test::json_same(*test::run_json(engine, "guide.list", "{}"),
                              *json::parse(R"([{"index": 0, "orientation": "vertical",
      "page": 0, "position": 120, "spread": false}])")));
  const std::pair<const char*, const char*> errors[] = {
      {R"({"orientation": "Vertical", "position": 1})",
       "invalid parameters for `guide.add`: orientation: horizontal|vertical"},
      {R"({"orientation": "vertical"})", "invalid parameters for `guide.add`: missing position"},
      {R"({"orientation": "vertical", "position": 1, "spread": 5})",
       "invalid parameters for `guide.add`: no such spread"},
      {R"({"orientation": "vertical", "position": 1, "page": 3})",
       "invalid parameters for `guide.add`: no such page"},
  };
  for (const auto& [args, text] : errors)
    EXPECT_EQ(test::error_text(test::run_json(engine, "guide.add", args)), text) << args;
  EXPECT_EQ(test::error_text(test::run_json(engine, "guide.delete", R"({"page": 0, "index": 4})")),
            "invalid parameters for `guide.delete`: no such guide");
  // A guide on a hidden layer cannot be moved, but "delete all" removes it.
  const Id layer = test::doc_of(engine).layers.front().id;
  ASSERT_TRUE(
      test::run_json(engine, "layer.set", "{\"id\": " + std::to_string(layer) + ", \"visible\": false}")
          .has_value());
  EXPECT_EQ(
      test::error_text(test::run_json(engine, "guide.move", R"({"page": 0, "index": 0, "position": 1})")),
      "invalid parameters for `guide.move`: the guide or its layer is locked or hidden");
  EXPECT_EQ(*test::run_json(engine, "guide.deleteAll", "{}"), *json::parse(R"({"deleted": 1})"));
}

std::vector<double> guide_positions(const Page& page, Orientation o) {
  std::vector<double> out;
  for (const Guide& g : page.guides)
    if (g.orientation == o) out.push_back(g.position);
  return out;
}

TEST(LayoutGuides, CreateGuidesOnTheWorkedExamplesAndBounded) {
  Document doc = test::sample_document(1, 0);
  Page& page = spread_make_mut(doc.spreads[0]).pages[0];
  page.width = 612;
  page.height = 792;
  page.margins = Margins{36, 36, 36, 36};
  Engine engine = test::engine_with(command_registry(), std::move(doc));
  ASSERT_TRUE(test::run_json(engine, "layout.createGuides", R"({"columns": 3})").has_value());
  EXPECT_EQ(guide_positions(test::doc_of(engine).spreads[0]->pages[0], Orientation::Vertical),
            (std::vector<double>{208, 220, 392, 404}));
  EXPECT_EQ(*test::run_json(engine, "layout.createGuides",
                            R"({"rows": 2, "rowGutter": 0, "fitTo": "page", "removeExisting": true})"),
            *json::parse(R"({"guides": 1})"));
  EXPECT_EQ(guide_positions(test::doc_of(engine).spreads[0]->pages[0], Orientation::Horizontal),
            std::vector<double>{396});
  EXPECT_EQ(*test::run_json(engine, "layout.createGuides", R"({"rows": 1})"),
            *json::parse(R"({"guides": 0})"));
  EXPECT_EQ(*test::run_json(engine, "layout.createGuides", R"({"rows": 2, "page": 9})"),
            *json::parse(R"({"guides": 0})"));
  // Billions of rows are bounded: 216 rows with a gutter give 430 guides.
  auto huge =
      test::run_json(engine, "layout.createGuides", R"({"rows": 4294967295, "removeExisting": true})");
  ASSERT_TRUE(huge.has_value()) << test::error_text(huge);
  EXPECT_EQ(huge->find("guides")->as_u64(), 430u);
  EXPECT_EQ(test::doc_of(engine).spreads[0]->pages[0].guides.size(), 430u);
}

}  // namespace
}  // namespace pm
