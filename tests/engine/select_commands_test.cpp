// Selecting by stacking order and nesting, and converting shapes.

#include <gtest/gtest.h>

#include "base/json/writer.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "engine/cmd/select/select.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "geom/shapes.h"

namespace pm {
namespace {

struct SelectCommands : ::testing::Test {
  Engine engine;
  std::vector<Id> ids;  // a, b, c back to front on the first layer
  void SetUp() override {
    Document doc = test::sample_document(1, 3);
    ids = test::item_ids(doc);
    engine = test::engine_with(command_registry(), std::move(doc));
  }
  DocSlot& slot() { return *engine.active_slot(); }
  void select(std::vector<Id> items) {
    slot().selection = Selection{};
    slot().selection.items = std::move(items);
  }
  std::string run(std::string_view id, const char* args = "{}") {
    auto r = run_command(engine, id, *json::parse(args));
    return r ? json::to_compact(*r) : fmt_command_error(r.error());
  }
  std::string picked(Id id) { return "{\"id\":" + std::to_string(id) + "}"; }
  void change(auto&& fn) {
    Document d = *slot().document;
    fn(d);
    slot().document = share(std::move(d));
  }
  // Puts the items into a new group on the first spread; its id.
  Id group_of(std::vector<Id> members) {
    Id group_id = 0;
    change([&](Document& d) {
      Item group = new_item(issue_id(d), d.layers.front().id, Shape::Group, PathData{});
      Group content;
      for (Id id : members) content.items.push_back(*remove_item(d, id));
      group.content = std::move(content);
      group_id = *insert_item(d, SpreadList::Doc, 0, std::move(group));
    });
    return group_id;
  }
};

TEST_F(SelectCommands, StackingOrderWithoutWrapping) {
  const Id a = ids[0], b = ids[1], c = ids[2];
  struct Case {
    std::vector<Id> selected;
    const char* command;
    Id expected;
  };
  const Case cases[] = {
      {{b}, "select.nextAbove", c},
      {{b}, "select.nextBelow", a},
      {{b}, "select.firstAbove", c},
      {{b}, "select.lastBelow", a},
      {{c}, "select.nextAbove", c},
      {{a}, "select.nextBelow", a},
      // clang-format off
      {{}, "select.nextAbove", a},  {{}, "select.nextBelow", c},  {{999}, "select.nextAbove", a},
  };
  // clang-format on
  for (const Case& k : cases) {
    select(k.selected);
    slot().selection.content = true;
    EXPECT_EQ(run(k.command), picked(k.expected)) << k.command;
    EXPECT_EQ(slot().selection.items, std::vector<Id>{k.expected});
    EXPECT_FALSE(slot().selection.content);
  }
}

TEST_F(SelectCommands, LayersHiddenAndLockedItems) {
  const Id x = ids[0], y = ids[1], z = ids[2];
  change([&](Document& d) {
    Layer back = d.layers.front();
    back.id = issue_id(d);
    back.name = "Back";
    d.layers.push_back(back);
    item_by_id_mut(d, y)->layer = back.id;
    item_by_id_mut(d, z)->layer = back.id;
  });
  // Stacking list y, z, x: the front layer's x is frontmost.
  select({y});
  EXPECT_EQ(run("select.firstAbove"), picked(x));
  EXPECT_EQ(run("select.nextBelow"), picked(z));
  EXPECT_EQ(run("select.lastBelow"), picked(y));

  // An item on a hidden layer is not in the list.
  change([&](Document& d) { d.layers.back().visible = false; });
  select({y});
  EXPECT_EQ(run("select.nextAbove"), picked(x));
  EXPECT_EQ(run("select.nextBelow"), picked(x));

  // Locked or hidden items are never picked; with none left, nothing changes.
  change([&](Document& d) { item_by_id_mut(d, x)->locked = true; });
  select({y});
  const std::uint64_t revision = slot().revision;
  EXPECT_EQ(run("select.firstAbove"), "null");
  EXPECT_EQ(slot().selection.items, std::vector<Id>{y});
  EXPECT_EQ(slot().revision, revision);
}

TEST_F(SelectCommands, NoSpreadAtAll) {
  change([](Document& d) {
    d.spreads.clear();
    d.parents.clear();
  });
  select({});
  EXPECT_EQ(run("select.nextAbove"), "invalid parameters for `select`: no spread");
}

TEST_F(SelectCommands, ContainerContentAndGroupMembers) {
  const Id group = group_of({ids[0], ids[1], ids[2]});
  // Members 0, 1, 2: next goes back, previous goes front, both wrap.
  select({ids[0]});
  EXPECT_EQ(run("select.nextInGroup"), picked(ids[2]));
  EXPECT_EQ(run("select.previousInGroup"), picked(ids[0]));
  EXPECT_EQ(run("select.previousInGroup"), picked(ids[1]));
  // A member moves through the stacking order from its group's place.
  EXPECT_EQ(run("select.nextAbove"), picked(group));
  EXPECT_EQ(run("select.container"), "null");
  EXPECT_EQ(run("select.content"), picked(ids[0]));
  EXPECT_EQ(run("select.container"), picked(group));

  // A graphic frame's content, and back to the frame.
  Id frame = 0;
  change([&](Document& d) {
    Item item = new_item(issue_id(d), d.layers.front().id, Shape::Rectangle, rect_path({0, 0, 50, 50}));
    Graphic graphic;
    graphic.asset = 1;
    item.content = graphic;
    frame = *insert_item(d, SpreadList::Doc, 0, std::move(item));
  });
  select({frame});
  EXPECT_EQ(run("select.content"), picked(frame));
  EXPECT_TRUE(slot().selection.content);
  EXPECT_EQ(run("select.container"), picked(frame));
  EXPECT_FALSE(slot().selection.content);

  // A text frame has no content to select.
  Id text = 0;
  change([&](Document& d) {
    text = new_text_frame(d, SpreadList::Doc, 0, {0, 0, 50, 50}, std::nullopt, "x", ParaFormat{})->first;
  });
  select({text});
  EXPECT_EQ(run("select.content"), "null");
  EXPECT_EQ(slot().selection.items, std::vector<Id>{text});
}

struct ConvertShape : SelectCommands {
  Id add(const Rect& box) {
    Id id = 0;
    change([&](Document& d) {
      Item item = new_item(issue_id(d), d.layers.front().id, Shape::Rectangle, rect_path(box));
      id = *insert_item(d, SpreadList::Doc, 0, std::move(item));
    });
    return id;
  }
  const Item& item(Id id) { return *item_by_id(*slot().document, id); }
  std::string convert(Id id, const char* to) {
    return run("object.convertShape",
               ("{\"to\":\"" + std::string(to) + "\",\"ids\":[" + std::to_string(id) + "]}").c_str());
  }
};

TEST_F(ConvertShape, RoundedCornerSizes) {
  struct Case {
    Rect box;
    double size;
  };
  for (const Case& c : {Case{{0, 0, 200, 100}, 12}, Case{{0, 0, 30, 3}, 1}, Case{{0, 0, 60, 48}, 8}}) {
    const Id id = add(c.box);
    EXPECT_EQ(convert(id, "roundedRectangle"), R"({"changed":1})");
    for (const Corner& corner : item(id).corners.corners)
      EXPECT_EQ(corner, (Corner{CornerShape::Rounded, c.size}));
    EXPECT_EQ(convert(id, "rectangle"), R"({"changed":1})");
    for (const Corner& corner : item(id).corners.corners) EXPECT_EQ(corner, Corner{});
  }
}

TEST_F(ConvertShape, OutlinesFitTheBox) {
  const Id wide = add({0, 0, 100, 40});
  ASSERT_EQ(convert(wide, "orthogonalLine"), R"({"changed":1})");
  EXPECT_EQ(item(wide).path, line_path({0, 20}, {100, 20}));
  EXPECT_EQ(item(wide).shape, Shape::GraphicLine);

  const Id tall = add({0, 0, 40, 100});
  ASSERT_EQ(convert(tall, "orthogonalLine"), R"({"changed":1})");
  EXPECT_EQ(item(tall).path, line_path({20, 0}, {20, 100}));
  ASSERT_EQ(convert(tall, "closedPath"), R"({"changed":1})");
  EXPECT_TRUE(item(tall).path.subpaths[0].closed);
  EXPECT_EQ(item(tall).path.subpaths[0].anchors.size(), 2u);

  // Polygon sides and star inset come from the preferences, clamped.
  const Id poly = add({10, 20, 110, 80});
  for (double inset : {0.0, 0.5, 1.5}) {
    engine.prefs.starInset = inset;
    ASSERT_EQ(convert(poly, "polygon"), R"({"changed":1})");
    EXPECT_EQ(item(poly).shape, Shape::Polygon);
    const auto& anchors = item(poly).path.subpaths[0].anchors;
    EXPECT_EQ(anchors.size(), inset > 0 ? 12u : 6u);
    const Rect b = *path_bounds(item(poly).path);
    EXPECT_NEAR(b.x0, 10, 1e-9);
    EXPECT_NEAR(b.y1, 80, 1e-9);
    if (inset > 1) {
      EXPECT_NEAR(anchors[1].p.x, 60, 1e-9);  // inner points at the centre
    }
  }
}

TEST_F(ConvertShape, RefusalsLeaveEveryTargetUnchanged) {
  const Id rect = add({0, 0, 10, 10});
  Id text = 0;
  change([&](Document& d) {
    text = new_text_frame(d, SpreadList::Doc, 0, {0, 0, 50, 50}, std::nullopt, "x", ParaFormat{})->first;
  });
  const Id group = group_of({ids[0]});
  const Shared<Document> before = slot().document;
  const std::string both = "[" + std::to_string(rect) + "," + std::to_string(text) + "]";
  struct Case {
    std::string args;
    std::string error;
  };
  const Case cases[] = {
      {"{\"to\":\"line\",\"ids\":" + both + "}", "a text frame can't become a line"},
      {"{\"to\":\"orthogonalLine\",\"ids\":" + both + "}", "a text frame can't become a line"},
      {"{\"to\":\"openPath\",\"ids\":" + both + "}", "a text frame needs a closed path"},
      {"{\"to\":\"Rectangle\",\"ids\":" + both + "}", "unknown shape `Rectangle`"},
      {"{\"to\":3,\"ids\":" + both + "}", "`to` required"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run("object.convertShape", c.args.c_str()),
              "invalid parameters for `object.convertShape`: " + c.error);
    EXPECT_TRUE(same(slot().document, before));
  }
  // Groups are skipped and not counted; an unknown name with no target is no error.
  const std::string mixed =
      "{\"to\":\"ellipse\",\"ids\":[" + std::to_string(group) + "," + std::to_string(text) + ",999]}";
  select({group});  // explicit ids naming nothing stand in for no selection
  EXPECT_EQ(run("object.convertShape", mixed.c_str()), R"({"changed":1})");
  EXPECT_EQ(item(text).shape, Shape::Oval);
  EXPECT_TRUE(std::holds_alternative<TextFrame>(item(text).content));
  EXPECT_EQ(convert(group, "nonsense"), R"({"changed":0})");
}

}  // namespace
}  // namespace pm
