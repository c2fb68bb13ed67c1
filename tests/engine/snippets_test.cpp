// Snippets: exporting the selection and placing it again, in the same
// document or another, with its swatches, styles and images.

#include "engine/cmd/file/snippets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "doc/edit/doc_geometry.h"
#include "engine/args.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

std::span<const CommandSpec> snippet_commands() {
  static const std::vector<CommandSpec> table = [] {
    std::vector<CommandSpec> all(command_registry().begin(), command_registry().end());
    all.push_back(snippet_export_command());
    all.push_back(snippet_place_command());
    return all;
  }();
  return table;
}

// Adds an image asset with these bytes and a 50 × 40 frame showing it at
// (300, 300); returns the frame's id.
Id add_image_frame(Document& doc, const std::string& bytes, Id asset_id = 0) {
  Asset asset;
  asset.id = asset_id ? asset_id : issue_id(doc);
  asset.name = "picture.png";
  asset.mime = "image/png";
  asset.pixels = std::pair<std::uint32_t, std::uint32_t>{50, 40};
  asset.bytes = share(Bytes(bytes.begin(), bytes.end()));
  const Id id = asset.id;
  doc.assets.insert_or_assign(id, share(std::move(asset)));
  Item frame =
      new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({300, 300, 350, 340}));
  Graphic graphic;
  graphic.asset = id;
  graphic.size = {50, 40};
  frame.content = graphic;
  const Id frame_id = frame.id;
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(frame)).has_value());
  return frame_id;
}

void select(Engine& engine, std::vector<Id> ids) { engine.active_slot()->selection.items = std::move(ids); }

std::string exported(Engine& engine) {
  auto result = run_command(engine, "snippet.export", obj({}));
  EXPECT_TRUE(result.has_value()) << (result ? "" : fmt_command_error(result.error()));
  return result ? result->find("base64")->as_string() : std::string();
}

TEST(Snippets, ExportCountsTopLevelItemsAndWritesOnlyWithAPath) {
  Engine engine = test::engine_with(snippet_commands());
  const std::vector<Id> ids = test::item_ids(*engine.active_slot()->document);
  select(engine, ids);

  auto in_memory = run_command(engine, "snippet.export", obj({}));
  ASSERT_TRUE(in_memory.has_value());
  const std::string bytes = base64_decode(in_memory->find("base64")->as_string());
  EXPECT_EQ(in_memory->find("bytes")->as_u64(), bytes.size());  // the bytes, not the text
  EXPECT_EQ(in_memory->find("path"), nullptr);
  auto read = read_project(bytes);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->spreads.front()->items.size(), 3u);

  const auto dir = std::filesystem::temp_directory_path() / "pm_snippet_export_test";
  std::filesystem::create_directories(dir);
  const auto path = dir / "three.pressmere";
  auto to_file = run_command(engine, "snippet.export", obj({{"path", Value(path.string())}}));
  ASSERT_TRUE(to_file.has_value());
  EXPECT_EQ(to_file->find("items")->as_u64(), 3u);
  EXPECT_EQ(to_file->find("bytes")->as_u64(), std::filesystem::file_size(path));
  EXPECT_EQ(to_file->find("base64"), nullptr);
  // Nothing but the file itself is left in the folder (no temporary).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
            1);

  auto unwritable =
      run_command(engine, "snippet.export", obj({{"path", Value((dir / "no/such/x").string())}}));
  ASSERT_FALSE(unwritable.has_value());
  EXPECT_EQ(fmt_command_error(unwritable.error()).rfind((dir / "no/such/x").string() + ": ", 0), 0u);
  std::filesystem::remove_all(dir);
}

TEST(Snippets, PlacingInTheSameDocumentLandsOverTheOriginals) {
  Document doc = test::sample_document(2, 2);
  add_image_frame(doc, "PNGBYTES");
  Engine engine = test::engine_with(snippet_commands(), doc);
  const std::vector<Id> ids = test::item_ids(*engine.active_slot()->document);
  select(engine, ids);
  const std::string text = exported(engine);
  const Shared<Document> before = engine.active_slot()->document;

  auto placed = run_command(engine, "snippet.place", obj({{"base64", Value(text)}, {"spread", Value(0)}}));
  ASSERT_TRUE(placed.has_value()) << fmt_command_error(placed.error());
  const Document& after = *engine.active_slot()->document;
  const auto& new_ids = placed->find("ids")->as_array();
  ASSERT_EQ(new_ids.size(), ids.size());
  EXPECT_EQ(after.swatches.size(), before->swatches.size());
  EXPECT_EQ(after.styles->paragraph.size(), before->styles->paragraph.size());
  EXPECT_EQ(after.assets.size(), before->assets.size());  // the image is shared, not doubled
  std::vector<Id> selected;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Id copy = new_ids[i].as_u64();
    EXPECT_NE(copy, ids[i]);
    selected.push_back(copy);
    const Rect a = item_bounds(*item_by_id(after, ids[i]));
    const Rect b = item_bounds(*item_by_id(after, copy));
    EXPECT_EQ(a.x0, b.x0);
    EXPECT_EQ(a.y0, b.y0);
  }
  EXPECT_EQ(engine.active_slot()->selection.items, selected);
  EXPECT_EQ(engine.active_slot()->undo.size(), 1u);

  // A second placement gives another independent set.
  auto again = run_command(engine, "snippet.place", obj({{"base64", Value(text)}}));
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(again->find("ids")->as_array(), placed->find("ids")->as_array());
}

TEST(Snippets, XAndYMoveTheUnionBoxOnlyWhenBothAreNumbers) {
  Engine engine = test::engine_with(snippet_commands());
  select(engine, test::item_ids(*engine.active_slot()->document));
  const std::string text = exported(engine);  // items span x 0..50, y 0..10
  struct Case {
    Value x, y;
    double left, top;
  };
  const Case cases[] = {{Value(100), Value(50), 100, 50},
                        {Value(12.5), Value(-3), 12.5, -3},
                        {Value(100), Value(), 0, 0},
                        {Value("100"), Value(50), 0, 0}};
  for (const Case& c : cases) {
    json::Value args = obj({{"base64", Value(text)}});
    if (!c.x.is_null()) args["x"] = c.x;
    if (!c.y.is_null()) args["y"] = c.y;
    auto placed = run_command(engine, "snippet.place", args);
    ASSERT_TRUE(placed.has_value());
    double left = INFINITY, top = INFINITY;
    for (const Value& id : placed->find("ids")->as_array()) {
      const Rect box = item_bounds(*item_by_id(*engine.active_slot()->document, id.as_u64()));
      left = std::min(left, box.x0);
      top = std::min(top, box.y0);
    }
    EXPECT_DOUBLE_EQ(left, c.left);
    EXPECT_DOUBLE_EQ(top, c.top);
  }
}

TEST(Snippets, ASnippetShowsItsOwnImageInAnotherDocument) {
  Document source = test::sample_document(1, 0);
  const Id frame = add_image_frame(source, "SOURCE-IMAGE");
  const Id source_asset = std::get<Graphic>(item_by_id(source, frame)->content).asset;
  Document target = test::sample_document(1, 0);
  add_image_frame(target, "TARGET-IMAGE", source_asset);  // the same id names another picture
  target.nextId = std::max(target.nextId, source_asset);

  Engine engine = test::engine_with(snippet_commands(), source);
  select(engine, {frame});
  const std::string text = exported(engine);
  add_document(engine, doc_slot_new(target));
  auto placed = run_command(engine, "snippet.place", obj({{"base64", Value(text)}}));
  ASSERT_TRUE(placed.has_value()) << fmt_command_error(placed.error());

  const Document& doc = *engine.active_slot()->document;
  const Id copy = placed->find("ids")->as_array().at(0).as_u64();
  const Id shown = std::get<Graphic>(item_by_id(doc, copy)->content).asset;
  EXPECT_NE(shown, source_asset);
  ASSERT_TRUE(doc.assets.contains(shown));
  const Bytes& bytes = *doc.assets.at(shown)->bytes;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "SOURCE-IMAGE");
  EXPECT_EQ(doc.assets.at(shown)->id, shown);
  const Bytes& kept = *doc.assets.at(source_asset)->bytes;
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "TARGET-IMAGE");  // the target's own stays
  EXPECT_LE(shown, doc.nextId);                                      // issued by the target's counter
}

TEST(Snippets, ATargetSwatchOfTheSameNameKeepsItsColour) {
  Document source = test::sample_document(1, 1);
  source.swatches.push_back({"Brand", SwatchColor{Cmyk{1, 0, 0, 0}}, false, true});
  source.swatches.push_back({"Extra", SwatchColor{Cmyk{0, 1, 0, 0}}, false, true});
  Document target = test::sample_document(1, 0);
  target.swatches.push_back({"Brand", SwatchColor{Cmyk{0, 0, 1, 0}}, false, true});
  Engine engine = test::engine_with(snippet_commands(), source);
  select(engine, test::item_ids(source));
  const std::string text = exported(engine);
  add_document(engine, doc_slot_new(target));
  ASSERT_TRUE(run_command(engine, "snippet.place", obj({{"base64", Value(text)}})).has_value());
  const Document& doc = *engine.active_slot()->document;
  EXPECT_EQ(doc.swatches.size(), target.swatches.size() + 1);  // only "Extra" joins
  EXPECT_EQ(doc.swatches[target.swatches.size() - 1].value, target.swatches.back().value);
  EXPECT_EQ(doc.swatches.back().name, "Extra");
}

TEST(Snippets, FailedPlacementsChangeNothing) {
  Engine engine = test::engine_with(snippet_commands());
  select(engine, test::item_ids(*engine.active_slot()->document));
  const std::string full = exported(engine);
  select(engine, {});  // the command itself would refuse; the handler writes an empty snippet
  const std::string empty = handle_snippet_export(engine, obj({})).value().find("base64")->as_string();
  const Shared<Document> before = engine.active_slot()->document;
  struct Case {
    json::Value args;
    std::string message;
  };
  const Case cases[] = {
      {obj({{"base64", Value(empty)}}), "invalid parameters for `snippet.place`: the snippet is empty"},
      {obj({{"base64", Value(full)}, {"spread", Value(7)}}), "no spread Doc(7)"},
      {obj({{"x", Value(1)}}), "invalid parameters for `place`: missing `path` or `base64`"},
      {obj({{"base64", Value("bm90IGEgemlw")}}), ""},
      {obj({{"path", Value("/no/such/file.pressmere")}}), "/no/such/file.pressmere: "},
  };
  for (const Case& c : cases) {
    auto result = run_command(engine, "snippet.place", c.args);
    ASSERT_FALSE(result.has_value());
    const std::string text = fmt_command_error(result.error());
    if (c.message.empty())
      EXPECT_EQ(text.rfind("not a Pressmere document: ", 0), 0u) << text;
    else
      EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
    EXPECT_TRUE(same(engine.active_slot()->document, before));
    EXPECT_EQ(engine.active_slot()->revision, 1u);
  }
}

}  // namespace
}  // namespace pm
