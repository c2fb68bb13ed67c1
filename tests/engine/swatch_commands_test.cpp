// Swatch commands: new, delete, listing unnamed colours, and the flags.

#include "engine/cmd/style/swatch_commands.h"

#include <gtest/gtest.h>

#include "doc/edit/doc_items.h"
#include "engine/cmd/style/color_rows.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

std::span<const CommandSpec> swatch_rows() {
  static const std::vector<CommandSpec> r = color_style_rows();
  return r;
}

const Document& swatch_doc(const Engine& e) { return *e.active_slot()->document; }

const Swatch* swatch_named(const Document& doc, std::string_view name) {
  for (const Swatch& s : doc.swatches)
    if (s.name == name) return &s;
  return nullptr;
}

TEST(SwatchCreate, NamesAndColourTypes) {
  Engine e = test::engine_with(swatch_rows());
  struct Case {
    const char* args;
    const char* result;
    ColorType type;
  };
  const Case cases[] = {
      {R"({"color": "ff0000"})", R"({"name":"R=255 G=0 B=0"})", ColorType::Process},
      {R"({"color": "ff0000"})", R"({"name":"R=255 G=0 B=0 2"})", ColorType::Process},
      {R"({"color": [0, 0, 0], "name": "[Black]"})", R"({"name":"[Black] 2"})", ColorType::Process},
      // An equal colour is not looked for: "[Black]" holds this one too.
      {R"({"color": {"c": 0, "m": 0, "y": 0, "k": 100}, "spot": true})", R"({"name":"C=0 M=0 Y=0 K=100"})",
       ColorType::Spot},
      {R"({"color": "blue", "name": ""})", R"({"name":""})", ColorType::Process},
      {R"({"color": "blue", "name": 7, "spot": "yes"})", R"({"name":"R=0 G=0 B=255"})", ColorType::Process},
  };
  for (const Case& c : cases) {
    const std::string got = run(e, "swatch.create", c.args);
    ASSERT_EQ(got, c.result) << c.args;
    const Swatch& s = swatch_doc(e).swatches.back();
    EXPECT_EQ("{\"name\":\"" + s.name + "\"}", got);
    EXPECT_EQ(std::get<SwatchColor>(s.value).color_type, c.type) << c.args;
    EXPECT_TRUE(s.named);
    EXPECT_FALSE(s.hidden || s.locked);
  }
  const std::uint64_t rev = e.active_slot()->revision;
  EXPECT_EQ(run(e, "swatch.create", "{}"), "invalid parameters for `swatch.create`: missing color");
  EXPECT_EQ(run(e, "swatch.create", R"({"name": "x"})"),
            "invalid parameters for `swatch.create`: missing color");
  EXPECT_EQ(run(e, "swatch.create", R"({"color": [1]})"),
            "invalid parameters for `swatch.create`: bad color");
  EXPECT_EQ(e.active_slot()->revision, rev);
}

TEST(SwatchDelete, LockedUsedAndMissing) {
  Document doc = test::sample_document();
  doc.swatches.push_back(new_color_swatch("Plum", Rgb{0.5f, 0, 0.5f}));
  doc.swatches.push_back(new_color_swatch("Plum", Rgb{0.6f, 0, 0.5f}));
  doc.colorGroups.push_back(ColorGroup{"Fruit", {"Plum", "Pear", "Plum"}});
  make_mut(make_mut(doc.spreads[0]).items[0]).fill.swatch = "Plum";
  Engine e = test::engine_with(swatch_rows(), std::move(doc));

  const std::uint64_t rev = e.active_slot()->revision;
  EXPECT_EQ(run(e, "swatch.delete", R"({"name": "[Paper]"})"),
            "invalid parameters for `swatch.delete`: special swatches can't be deleted");
  EXPECT_EQ(e.active_slot()->revision, rev);
  EXPECT_EQ(run(e, "swatch.delete", R"({"name": "Plum"})"), "null");
  EXPECT_EQ(swatch_named(swatch_doc(e), "Plum"), nullptr);
  EXPECT_EQ(swatch_doc(e).colorGroups.front().swatches, std::vector<std::string>{"Pear"});
  EXPECT_EQ(swatch_doc(e).spreads[0]->items[0]->fill.swatch, "Plum");  // left naming it
  EXPECT_EQ(run(e, "swatch.delete", R"({"name": "Nothing"})"), "null");
  EXPECT_EQ(run(e, "swatch.delete", "{}"), "null");
  EXPECT_EQ(e.active_slot()->revision, rev + 3);
}

TEST(SwatchAddToSwatches, ListsTheSelectionsUnnamedColour) {
  Engine e = test::engine_with(swatch_rows());
  const std::vector<Id> ids = test::item_ids(swatch_doc(e));
  run(e, "object.color", R"({"color": "ff0000", "ids": [)" + std::to_string(ids[0]) + "]}");
  run(e, "object.color",
      R"({"color": "00ff00", "target": "stroke", "ids": [)" + std::to_string(ids[0]) + "]}");

  EXPECT_EQ(run(e, "swatch.addToSwatches"),
            "invalid parameters for `swatch.addToSwatches`: select an object or give `swatch`");
  e.active_slot()->selection.items = {9999};
  EXPECT_EQ(run(e, "swatch.addToSwatches"), "invalid parameters for `swatch.addToSwatches`: no such item");
  e.active_slot()->selection.items = {ids[0]};
  EXPECT_EQ(run(e, "swatch.addToSwatches"), R"({"name":"R=255 G=0 B=0"})");
  const Swatch* red = swatch_named(swatch_doc(e), "R=255 G=0 B=0");
  EXPECT_FALSE(red->hidden);
  EXPECT_FALSE(red->named);
  EXPECT_EQ(run(e, "swatch.addToSwatches", R"({"target": "stroke"})"), R"({"name":"R=0 G=255 B=0"})");
  EXPECT_FALSE(swatch_named(swatch_doc(e), "R=0 G=255 B=0")->hidden);

  e.active_slot()->selection.items = {ids[1]};  // filled with "[None]"
  EXPECT_EQ(run(e, "swatch.addToSwatches"),
            "invalid parameters for `swatch.addToSwatches`: special swatches are already listed");
  EXPECT_EQ(run(e, "swatch.addToSwatches", R"({"swatch": "Nope"})"),
            "invalid parameters for `swatch.addToSwatches`: no swatch `Nope`");
  EXPECT_EQ(run(e, "swatch.addToSwatches", R"({"swatch": "R=255 G=0 B=0", "name": "R=0 G=255 B=0"})"),
            "invalid parameters for `swatch.addToSwatches`: a swatch named `R=0 G=255 B=0` exists");
  // Its own name again changes the flag only.
  EXPECT_EQ(run(e, "swatch.addToSwatches", R"({"swatch": "R=255 G=0 B=0", "name": "R=255 G=0 B=0"})"),
            R"({"name":"R=255 G=0 B=0"})");
  EXPECT_FALSE(swatch_named(swatch_doc(e), "R=255 G=0 B=0")->named);
  EXPECT_EQ(run(e, "swatch.addToSwatches", R"({"swatch": "R=255 G=0 B=0", "name": "Red"})"),
            R"({"name":"Red"})");
  EXPECT_TRUE(swatch_named(swatch_doc(e), "Red")->named);
  EXPECT_EQ(item_by_id(swatch_doc(e), ids[0])->fill.swatch, "Red");
}

TEST(SwatchAddUnnamed, ListsEveryHiddenSwatchOnce) {
  Engine e = test::engine_with(swatch_rows());
  const std::string ids = "[" + std::to_string(test::item_ids(swatch_doc(e))[0]) + "]";
  run(e, "object.color", R"({"color": "ff0000", "ids": )" + ids + "}");
  run(e, "object.color", R"({"color": "0000ff", "ids": )" + ids + "}");
  run(e, "object.gradient", R"({"ids": )" + ids + "}");
  EXPECT_EQ(run(e, "swatch.addUnnamed"), R"({"added":3})");
  for (const Swatch& s : swatch_doc(e).swatches) EXPECT_FALSE(s.hidden) << s.name;
  EXPECT_FALSE(swatch_named(swatch_doc(e), "Gradient")->named);
  const std::uint64_t rev = e.active_slot()->revision;
  EXPECT_EQ(run(e, "swatch.addUnnamed"), R"({"added":0})");
  EXPECT_EQ(e.active_slot()->revision, rev + 1);
}

TEST(SwatchRows, SaveIsJournaledWithoutAnUndoStep) {
  const CommandSpec* save = nullptr;
  for (const CommandSpec& c : swatch_rows())
    if (c.id == "swatch.save") save = &c;
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->changes_state);
  EXPECT_FALSE(save->edits_document);

  Engine e = test::engine_with(swatch_rows());
  run(e, "swatch.create", R"({"color": "red", "name": "Red"})");
  const DocSlot& slot = *e.active_slot();
  const std::size_t undo = slot.undo.size();
  const std::uint64_t rev = slot.revision;
  const Shared<Document> doc = slot.document;
  EXPECT_NE(run(e, "swatch.save").find("base64"), std::string::npos);
  EXPECT_EQ(e.journal.back().id, "swatch.save");
  EXPECT_EQ(slot.undo.size(), undo);
  EXPECT_EQ(slot.revision, rev);
  EXPECT_TRUE(same(slot.document, doc));
  // The editing commands record one undo step each.
  run(e, "swatch.addUnnamed");
  EXPECT_EQ(slot.undo.size(), undo + 1);
  EXPECT_EQ(slot.undo.back().label, "Add Unnamed Colors");
}

}  // namespace
}  // namespace pm
