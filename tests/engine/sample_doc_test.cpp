// The sample magazine: its pages, styles, stories, table and the pictures
// it computes.

#include "engine/cmd/file/sample_doc.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "images/raster.h"

namespace pm {
namespace {

const Document& sample() {
  static const Document doc = [] {
    auto built = build_sample_document();
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
    return built ? std::move(*built) : Document{};
  }();
  return doc;
}

const Asset& asset_named(const Document& doc, std::string_view name) {
  for (const auto& [id, asset] : doc.assets)
    if (asset->name == name) return *asset;
  ADD_FAILURE() << "no asset " << name;
  static const Asset none;
  return none;
}

const Story& story_starting(const Document& doc, std::string_view start) {
  for (const auto& [id, story] : doc.stories)
    if (story->text.rfind(start, 0) == 0) return *story;
  ADD_FAILURE() << "no story " << start;
  static const Story none;
  return none;
}

TEST(SampleDocument, OpensAsASavedUntitledDocument) {
  Engine engine = engine_new();
  for (std::size_t expected : {0u, 1u}) {
    auto result = handle_file_new_sample(engine, json::Value());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->find("index")->as_u64(), expected);
  }
  ASSERT_EQ(engine.docs.size(), 2u);
  EXPECT_EQ(engine.active, std::optional<std::size_t>(1));
  for (const DocSlot& slot : engine.docs) {
    EXPECT_FALSE(slot.unsaved());
    EXPECT_FALSE(slot.path.has_value());
    EXPECT_EQ(slot.document->title, "Quarterly — Spring Issue");
  }
  EXPECT_FALSE(same(engine.docs[0].document, engine.docs[1].document));
  EXPECT_EQ(file_new_sample_command().id, "file.newSample");
  EXPECT_FALSE(file_new_sample_command().edits_document);
}

TEST(SampleDocument, HasFourPagesInThreeSpreadsWithItsOwnStylesAndSwatches) {
  const Document& doc = sample();
  ASSERT_EQ(doc.spreads.size(), 3u);
  const std::vector<std::size_t> pages{1, 2, 1};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(doc.spreads[i]->pages.size(), pages[i]);
  // The cover shows no parent; the other pages carry folios and rules.
  EXPECT_FALSE(doc.spreads[0]->pages[0].parent.has_value());
  EXPECT_TRUE(doc.spreads[1]->pages[0].parent.has_value());
  EXPECT_TRUE(doc.spreads[2]->pages[0].parent.has_value());
  EXPECT_EQ(doc.parents.front()->items.size(), 4u);

  NewDocumentOptions options;
  options.width = 612;
  options.height = 792;
  const Document blank = document_new(options);
  EXPECT_EQ(doc.styles->paragraph.size(), blank.styles->paragraph.size() + 13);
  EXPECT_EQ(doc.styles->character.size(), blank.styles->character.size() + 2);
  ASSERT_EQ(doc.swatches.size(), blank.swatches.size() + 4);
  EXPECT_EQ(doc.swatches.back().name, "Dusk Gradient");
  EXPECT_EQ(doc.footnoteOptions.paraStyle, "Footnote");
  EXPECT_EQ(doc.settings.bleed, (std::array<double, 4>{9, 9, 9, 9}));
}

TEST(SampleDocument, TheCoverSunIsWarmYellowAtItsCentre) {
  const Document& doc = sample();
  const Asset& cover = asset_named(doc, "dusk-cover.png");
  EXPECT_EQ(cover.mime, "image/png");
  auto image = decode_raster_image(ByteView(cover.bytes->data(), cover.bytes->size()));
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 1400u);
  ASSERT_EQ(image->height, 1812u);
  // Sun centre (0.68 W, 0.42 H) = (952, 761.04).
  const std::size_t at = (761u * 1400u + 952u) * 4u;
  EXPECT_EQ(image->pixels[at + 0], 255);
  EXPECT_EQ(image->pixels[at + 1], 219);
  EXPECT_EQ(image->pixels[at + 2], 140);
  EXPECT_EQ(image->pixels[at + 3], 255);
  // Top-left is the dark sky, bottom-left the darkest hill.
  EXPECT_EQ(image->pixels[0], 25);
  const std::size_t bottom = (1811u * 1400u) * 4u;
  EXPECT_EQ(image->pixels[bottom + 0], 25);
  EXPECT_EQ(image->pixels[bottom + 1], 15);
  EXPECT_EQ(image->pixels[bottom + 2], 35);

  const Asset& hills = asset_named(doc, "hills.png");
  auto second = decode_raster_image(ByteView(hills.bytes->data(), hills.bytes->size()));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->width, 1200u);
  EXPECT_EQ(second->height, 760u);

  // The cover picture fills page 1 and its bleed.
  const Item& frame = *doc.spreads[0]->items.front();
  const Rect box = item_bounds(frame);
  EXPECT_EQ(std::make_tuple(box.x0, box.y0, box.x1, box.y1), std::make_tuple(-9.0, -9.0, 621.0, 801.0));
  const auto& graphic = std::get<Graphic>(frame.content);
  EXPECT_EQ(graphic.asset, cover.id);
  const double g = std::max(630.0 / 1400.0, 810.0 / 1812.0);
  EXPECT_DOUBLE_EQ(graphic.xf.a, g);
  EXPECT_DOUBLE_EQ(graphic.xf.e, -9 + (630 - g * 1400) / 2);
}

TEST(SampleDocument, TheBodyStoryRunsThreeTimesThroughTwoFramesWithOneFootnote) {
  const Document& doc = sample();
  const Story& body = story_starting(doc, "Every page begins as");
  EXPECT_EQ(body.frames.size(), 2u);
  ASSERT_EQ(body.paras.size(), 18u);
  EXPECT_EQ(body.paras.front().style, "Body First");
  for (std::size_t i = 1; i < body.paras.size(); ++i) EXPECT_EQ(body.paras[i].style, "Body") << i;
  ASSERT_FALSE(body.chars.empty());
  EXPECT_EQ(body.chars.front().len, 20u);
  EXPECT_EQ(body.chars.front().format.style, "Accent");
  ASSERT_EQ(body.notes.size(), 1u);
  const std::string marker = "\xEE\x80\x8A";  // U+E00A
  EXPECT_EQ(body.text.find(marker), body.text.size() - marker.size());
  EXPECT_EQ(body.text.substr(body.text.size() - marker.size() - 11, 11), "effortless.");
  // Each copy of the body text: 1713 bytes, the first paragraph 332.
  const std::size_t first_break = body.text.find('\n');
  EXPECT_EQ(first_break, 332u);
  EXPECT_EQ(body.text.size(), 3 * 1713 + 2 + marker.size());
}

TEST(SampleDocument, TheColourPageHoldsTheOnlyTableInTheSecondColumn) {
  const Document& doc = sample();
  std::size_t tables = 0;
  const Story* holder = nullptr;
  for (const auto& [id, story] : doc.stories)
    if (!story->tables.empty()) {
      tables += story->tables.size();
      holder = story.get();
    }
  ASSERT_EQ(tables, 1u);
  ASSERT_NE(holder, nullptr);
  const Table& table = *holder->tables.begin()->second;
  ASSERT_EQ(table.rows.size(), 5u);
  ASSERT_EQ(table.columns.size(), 3u);
  EXPECT_EQ(table.columns[0].width + table.columns[1].width + table.columns[2].width, 258);
  EXPECT_EQ(table.cells[0].fill, "Ink Plum");
  EXPECT_EQ(table.cells[0].text.text, "SWATCH");
  EXPECT_EQ(table.cells[14].text.text, "Pull quotes");
  const auto anchor =
      std::find_if(holder->paras.begin(), holder->paras.end(), [](const ParaFormat& p) { return p.table; });
  ASSERT_NE(anchor, holder->paras.end());
  EXPECT_EQ(anchor->para.startParagraph, std::optional<StartParagraph>(StartParagraph::NextColumn));
}

}  // namespace
}  // namespace pm
