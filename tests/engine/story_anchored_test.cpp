// Anchored objects: moving page items into story text, their placement
// options, which object the insertion point designates, releasing an object
// back onto its spread, and the list.

#include <gtest/gtest.h>

#include <tuple>

#include "doc/edit/doc_geometry.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/cmd/story/anchored.h"
#include "engine_fixtures.h"
#include "story_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run_edit;
using test::run_refused;

const std::string kMark = "\xEE\x80\x8E";

// The text document, plus a small rectangle, a group (translated) holding a
// rectangle and a group holding a text frame.
struct Anchored : ::testing::Test {
  test::TextDoc t = test::text_document("h\xC3\xA9llo world");
  Id rect = 0, group = 0, member = 0, frame_group = 0;
  Engine engine;

  Anchored() {
    Document& d = t.doc;
    const Id layer = d.layers.front().id;
    rect = issue_id(d);
    EXPECT_TRUE(insert_item(d, SpreadList::Doc, 0,
                            new_item(rect, layer, Shape::Rectangle, rect_path({100, 700, 120, 730}))));
    member = issue_id(d);
    group = issue_id(d);
    Item g = new_item(group, layer, Shape::Rectangle, rect_path({0, 0, 1, 1}));
    g.content = Group{{share(new_item(member, layer, Shape::Oval, rect_path({0, 0, 30, 40})))}};
    g.xf = Affine::translate(200, 650);
    EXPECT_TRUE(insert_item(d, SpreadList::Doc, 0, std::move(g)));
    frame_group = issue_id(d);
    Item fg = new_item(frame_group, layer, Shape::Rectangle, rect_path({0, 0, 1, 1}));
    auto inner =
        new_text_frame(d, SpreadList::Doc, 0, {300, 400, 400, 500}, std::nullopt, "x", para_format_default());
    EXPECT_TRUE(inner.has_value());
    fg.content = Group{{*detach_item(d, inner->first)}};
    EXPECT_TRUE(insert_item(d, SpreadList::Doc, 0, std::move(fg)));
    engine = test::engine_with(test::text_command_table(), d);
  }
  const Story& story() { return test::story_of(engine, t.story); }
  std::string list() { return test::run(engine, "anchored.list"); }
};

TEST_F(Anchored, InsertTableOfCases) {
  // Each case starts from the fixture: arguments, caret, result, the offset
  // of the first marker and the number of objects.
  struct Case {
    std::string args;
    std::optional<std::pair<std::size_t, std::size_t>> caret;
    std::string result;
    std::size_t first_mark;
    std::size_t objects;
  };
  const std::string s = std::to_string(t.story);
  const std::string r = std::to_string(rect), e = std::to_string(t.empty_frame);
  const Case cases[] = {
      {R"({"ids": [)" + r + R"(], "story": )" + s + R"(, "pos": 6})", std::nullopt,
       R"({"pos":9,"story":)" + s + "}", 6, 1},
      {R"({"ids": [)" + r + "," + e + R"(], "story": )" + s + "}", std::nullopt,
       R"({"pos":18,"story":)" + s + "}", 12, 2},  // at the end, side by side
      {R"({"ids": [)" + r + R"(], "story": )" + s + R"(, "pos": 500})", std::nullopt,
       R"({"pos":15,"story":)" + s + "}", 12, 1},
      {R"({"ids": [)" + r + R"(], "story": )" + s + R"(, "pos": 2})", std::nullopt,
       R"({"pos":4,"story":)" + s + "}", 1, 1},  // inside "é": its start
      {R"({"ids": [)" + r + R"(], "pos": 0})", std::pair<std::size_t, std::size_t>{8, 3},
       R"({"pos":6,"story":)" + s + "}", 3, 1},  // caret range: its start; "pos" ignored
      {R"({"ids": ["x", -1, 2.0]})", std::pair<std::size_t, std::size_t>{7, 7},
       R"({"pos":7,"story":)" + s + "}", std::string::npos, 0},
  };
  const Shared<Document> start = engine.active_slot()->document;
  for (const Case& c : cases) {
    engine.active_slot()->document = start;
    engine.active_slot()->selection = Selection{};
    if (c.caret) test::caret(engine, t.frame, text_ref_story(t.story), c.caret->first, c.caret->second);
    EXPECT_EQ(run_edit(engine, "anchored.insert", c.args, /*check_undo=*/true), c.result) << c.args;
    EXPECT_EQ(story().text.find(kMark), c.first_mark) << c.args;
    EXPECT_EQ(story().objects.size(), c.objects) << c.args;
    EXPECT_EQ(item_by_id(test::doc_of(engine), rect) == nullptr, c.objects > 0) << c.args;
    const auto& text = engine.active_slot()->selection.text;
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->focus, test::parse(c.result).find("pos")->as_u64()) << c.args;
    EXPECT_TRUE(engine.active_slot()->selection.items.empty());
  }
}

TEST_F(Anchored, InsertRefusals) {
  const std::string s = std::to_string(t.story), r = std::to_string(rect);
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "invalid parameters for `anchored.insert`: missing ids"},
      {R"({"ids": 3})", "invalid parameters for `anchored.insert`: missing ids"},
      {R"({"ids": [)" + r + "]}",
       "invalid parameters for `anchored.insert`: give `story` or place the insertion point in story text"},
      {R"({"ids": [999], "story": )" + s + "}", "invalid parameters for `anchored.insert`: no item 999"},
      {R"({"ids": [)" + std::to_string(t.frame) + R"(], "story": )" + s + "}",
       "invalid parameters for `anchored.insert`: text frames can't be anchored yet"},
      {R"({"ids": [)" + std::to_string(frame_group) + R"(], "story": )" + s + "}",
       "invalid parameters for `anchored.insert`: text frames can't be anchored yet"},
      {R"({"ids": [)" + r + "," + r + R"(], "story": )" + s + "}", "no such item " + r},
      {R"({"ids": [)" + std::to_string(group) + "," + std::to_string(member) + R"(], "story": )" + s + "}",
       "no such item " + std::to_string(member)},
      {R"({"ids": [)" + r + R"(], "story": 999})", "no such story 999"},
      {R"({"ids": [], "position": "floating"})",
       "invalid parameters for `anchored`: unknown position `floating`"},
      {R"({"ids": [], "position": "aboveLine", "align": "Left"})",
       "invalid parameters for `anchored`: unknown align `Left`"},
      {R"({"ids": [], "position": "custom", "xRelative": 3})",
       "invalid parameters for `anchored`: `xRelative`: anchor|textFrame|columnEdge|pageMargin|pageEdge"},
      {R"({"ids": [], "position": "custom", "yRelative": {"pageEdge": 1}})",
       "invalid parameters for `anchored`: `yRelative`: anchor|textFrame|columnEdge|pageMargin|pageEdge"},
  };
  for (const auto& [args, error] : cases)
    EXPECT_EQ(run_refused(engine, "anchored.insert", args), error) << args;
  // A caret in a table cell or a note is no place for an object.
  test::caret(engine, t.frame, text_ref_footnote(t.story, 1), 0, 0);
  EXPECT_EQ(
      run_refused(engine, "anchored.insert", R"({"ids": []})"),
      "invalid parameters for `anchored.insert`: give `story` or place the insertion point in story text");
}

TEST_F(Anchored, GroupMemberLeavesItsGroupWithItsPlaceInItsTransform) {
  run_edit(engine, "anchored.insert",
           R"({"ids": [)" + std::to_string(member) + R"(], "story": )" + std::to_string(t.story) +
               R"(, "pos": 0, "position": "custom", "xOffset": 4})");
  const Shared<Item> g = item_by_id(test::doc_of(engine), group);
  EXPECT_TRUE(!g || std::get<Group>(g->content).items.empty());
  EXPECT_EQ(item_by_id(test::doc_of(engine), member), nullptr);
  const Item& anchored = story().objects.at(0)->item;
  EXPECT_EQ(anchored.id, member);
  const Rect box = item_bounds(anchored);
  EXPECT_NEAR(box.x0, 0, 1e-9);
  EXPECT_NEAR(box.y0, 0, 1e-9);
  EXPECT_NEAR(box.x1, 30, 1e-9);
  EXPECT_NEAR(box.y1, 40, 1e-9);
  EXPECT_EQ(list(),
            R"([{"index":0,"pos":0,"position":{"keep_within_column":false,"kind":"custom","object_point":0,)"
            R"("ref_point":0,"x_offset":4.0,"x_relative":"textFrame","y_offset":0.0,"y_relative":"anchor"},)"
            R"("size":[30.0,40.0],"story":)" +
                std::to_string(t.story) + "}]");
}

TEST_F(Anchored, OptionsTableOfCases) {
  const std::string s = std::to_string(t.story);
  run_edit(engine, "anchored.insert", R"({"ids": [)" + std::to_string(rect) + R"(], "story": )" + s + "}");
  // Each step changes the one object and shows its new placement.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"yOffset": -2})", R"({"kind":"inline","y_offset":-2.0})"},
      {R"({"position": "aboveLine"})",
       R"({"align":"left","kind":"aboveLine","space_after":0.0,"space_before":0.0})"},
      {R"({"align": "center", "spaceBefore": 3, "spaceAfter": "x"})",
       R"({"align":"center","kind":"aboveLine","space_after":0.0,"space_before":3.0})"},
      {R"({"spaceAfter": 2.5, "align": 7})",
       R"({"align":"center","kind":"aboveLine","space_after":2.5,"space_before":3.0})"},
      {R"({"position": "custom", "xRelative": {"pageEdge": null}, "objectPoint": 12, "refPoint": 4})",
       R"({"keep_within_column":false,"kind":"custom","object_point":8,"ref_point":4,"x_offset":0.0,)"
       R"("x_relative":"pageEdge","y_offset":0.0,"y_relative":"anchor"})"},
      {R"({"objectPoint": -1, "refPoint": 2.5, "yRelative": "pageMargin", "keepWithinColumn": true, "yOffset": 1})",
       R"({"keep_within_column":true,"kind":"custom","object_point":8,"ref_point":4,"x_offset":0.0,)"
       R"("x_relative":"pageEdge","y_offset":1.0,"y_relative":"pageMargin"})"},
      {R"({"position": "inline"})", R"({"kind":"inline","y_offset":0.0})"},
  };
  for (const auto& [args, position] : cases) {
    std::string with_target = std::string(args);
    with_target.insert(1, R"("story": )" + s + R"(, "index": 0, )");
    EXPECT_EQ(run_edit(engine, "anchored.options", with_target, /*check_undo=*/true),
              std::string(R"({"position":)") + position + "}")
        << args;
  }
  engine.active_slot()->selection = Selection{};
  const std::pair<std::string, std::string> refusals[] = {
      {R"({"story": )" + s + R"(, "index": 1})",
       "invalid parameters for `anchored.options`: no such anchored object"},
      {R"({"story": 999, "index": 0})", "invalid parameters for `anchored.options`: no such anchored object"},
      {R"({"story": )" + s + R"(, "index": 0, "position": "aboveLine", "align": "Left"})",
       "invalid parameters for `anchored`: unknown align `Left`"},
      {R"({"story": )" + s + R"(, "index": "0"})",
       "invalid parameters for `anchored.options`: give `story` and `index`, or put the insertion point next "
       "to an "
       "anchored object"},
  };
  for (const auto& [args, error] : refusals)
    EXPECT_EQ(run_refused(engine, "anchored.options", args), error) << args;
}

TEST_F(Anchored, TheInsertionPointDesignatesTheObjectNextToIt) {
  // "hé" M1 "ll" M2 "o world": M1 at 3..6 (inline), M2 at 8..11 (custom).
  const std::string s = std::to_string(t.story);
  run_edit(engine, "anchored.insert",
           R"({"ids": [)" + std::to_string(rect) + R"(], "story": )" + s + R"(, "pos": 3})");
  run_edit(engine, "anchored.insert",
           R"({"ids": [)" + std::to_string(t.empty_frame) + R"(], "story": )" + s +
               R"(, "pos": 8, "position": "custom"})");
  const std::tuple<std::size_t, std::size_t, const char*> cases[] = {
      {3, 3, "inline"},  {6, 6, "inline"},  {8, 8, "custom"},  {11, 11, "custom"},
      {6, 12, "inline"}, {0, 12, "inline"}, {7, 12, "custom"}, {12, 7, "custom"},
  };
  for (const auto& [anchor, focus, kind] : cases) {
    test::caret(engine, t.frame, text_ref_story(t.story), anchor, focus);
    const std::string r = run_edit(engine, "anchored.options", "{}");
    EXPECT_NE(r.find(std::string(R"("kind":")") + kind + "\""), std::string::npos) << anchor << "," << focus;
  }
  for (auto [anchor, focus] : {std::pair<std::size_t, std::size_t>{7, 7}, {0, 2}, {12, 15}}) {
    test::caret(engine, t.frame, text_ref_story(t.story), anchor, focus);
    EXPECT_EQ(run_refused(engine, "anchored.options", "{}"),
              "invalid parameters for `anchored.options`: no anchored object at the insertion point");
    EXPECT_EQ(run_refused(engine, "anchored.release", "{}"),
              "invalid parameters for `anchored.release`: no anchored object at the insertion point");
  }
  test::caret(engine, t.frame, text_ref_story(777), 0, 0);
  EXPECT_EQ(run_refused(engine, "anchored.release", "{}"),
            "invalid parameters for `anchored.release`: no such story");
  engine.active_slot()->selection = Selection{};
  EXPECT_EQ(
      run_refused(engine, "anchored.release", "{}"),
      "invalid parameters for `anchored.release`: give `story` and `index`, or put the insertion point next "
      "to an anchored object");
}

TEST_F(Anchored, ReleasePutsTheItemWhereItIsShownUnderANewId) {
  const std::string s = std::to_string(t.story);
  run_edit(engine, "anchored.insert",
           R"({"ids": [)" + std::to_string(rect) + R"(], "story": )" + s + R"(, "pos": 0})");
  const Id next = test::doc_of(engine).nextId + 1;
  EXPECT_EQ(
      run_edit(engine, "anchored.release", R"({"story": )" + s + R"(, "index": 0})", /*check_undo=*/true),
      R"({"id":)" + std::to_string(next) + "}");
  EXPECT_EQ(story().text, "h\xC3\xA9llo world");
  EXPECT_TRUE(story().objects.empty());
  EXPECT_EQ(engine.active_slot()->selection.items, std::vector<Id>{next});
  EXPECT_FALSE(engine.active_slot()->selection.text.has_value());
  const Shared<Item> released = item_by_id(test::doc_of(engine), next);
  ASSERT_TRUE(released);
  EXPECT_EQ(item_by_id(test::doc_of(engine), rect), nullptr);  // the old id stays unused
  // Shown at the start of the frame's first line: inside the frame's box.
  const Rect box = item_bounds(*released);
  EXPECT_NEAR(box.x1 - box.x0, 20, 1e-6);
  EXPECT_NEAR(box.y1 - box.y0, 30, 1e-6);
  EXPECT_GE(box.x0, 36 - 1e-6);
  EXPECT_LE(box.x1, 500 + 1e-6);
  EXPECT_GE(box.y0, 0);
  EXPECT_LE(box.y1, 300 + 1e-6);

  const std::pair<std::string, std::string> refusals[] = {
      {R"({"story": 999, "index": 0})", "invalid parameters for `anchored.release`: no such story"},
      {R"({"story": )" + s + R"(, "index": 0})",
       "invalid parameters for `anchored.release`: no such anchored object"},
  };
  for (const auto& [args, error] : refusals)
    EXPECT_EQ(run_refused(engine, "anchored.release", args), error) << args;
}

TEST_F(Anchored, ReleasingAnOversetObjectGoesToTheFirstSpreadOrigin) {
  // A story far longer than its frame, the object at its very end.
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line\n";
  test::TextDoc long_doc = test::text_document(text);
  Engine e = test::engine_with(test::text_command_table(), long_doc.doc);
  const std::string s = std::to_string(long_doc.story);
  run_edit(e, "anchored.insert",
           R"({"ids": [)" + std::to_string(long_doc.empty_frame) + R"(], "story": )" + s + "}");
  const std::string r = run_edit(e, "anchored.release", R"({"story": )" + s + R"(, "index": 0})");
  const Id id = test::parse(r).find("id")->as_u64();
  const Rect box = item_bounds(*item_by_id(test::doc_of(e), id));
  EXPECT_NEAR(box.x0, 0, 1e-9);
  EXPECT_NEAR(box.y0, 0, 1e-9);
  EXPECT_EQ(test::story_of(e, long_doc.story).text, text);
}

TEST_F(Anchored, ListingWithoutObjectsOrStoryIsEmpty) {
  EXPECT_EQ(list(), "[]");
  EXPECT_EQ(test::run(engine, "anchored.list", R"({"story": 999})"), "[]");
  run_edit(engine, "anchored.insert",
           R"({"ids": [)" + std::to_string(rect) + R"(], "story": )" + std::to_string(t.story) + "}");
  EXPECT_EQ(test::run(engine, "anchored.list", R"({"story": 999})"), "[]");
  EXPECT_EQ(
      list(),
      R"([{"index":0,"pos":12,"position":{"kind":"inline","y_offset":0.0},"size":[20.0,30.0],"story":)" +
          std::to_string(t.story) + "}]");
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

TEST(StoryFamilies, TitlesMenusAvailabilityAndFlags) {
  struct Row {
    const char* id;
    const char* title;
    std::vector<std::string_view> menu;
    bool needs_caret;
    bool edits;
  };
  const std::vector<std::string_view> anchored{"Object", "Anchored Object"};
  const std::vector<std::string_view> variables{"Type", "Text Variables"};
  const Row rows[] = {
      {"anchored.insert", "Insert Anchored Object\u2026", anchored, false, true},
      {"anchored.options", "Anchored Object Options\u2026", anchored, false, true},
      {"anchored.release", "Release", anchored, false, true},
      {"anchored.list", "Anchored Objects", {}, false, false},
      {"condition.list", "Conditions", {}, false, false},
      {"condition.new", "New Condition\u2026", {"Window", "Type & Tables", "Conditional Text"}, false, true},
      {"condition.options", "Condition Options\u2026", {}, false, true},
      {"condition.delete", "Delete Condition", {}, false, true},
      {"condition.apply", "Apply Condition", {}, true, true},
      {"variables.list", "Text Variables", {}, false, false},
      {"variables.define", "Define Text Variable\u2026", variables, false, true},
      {"variables.delete", "Delete Text Variable", {}, false, true},
      {"variables.insert", "Insert Variable", variables, true, true},
      {"story.placeAndLink", "Place and Link", {"Edit"}, false, true},
      {"story.links", "Linked Stories", {}, false, false},
      {"story.updateLink", "Update Link", {}, false, true},
      {"story.unlink", "Unlink", {}, false, true},
  };
  Engine none = engine_new();
  Engine open = test::engine_with(test::text_command_table(), test::text_document("x").doc);
  for (const Row& row : rows) {
    const CommandSpec* spec = find_command(row.id);
    ASSERT_NE(spec, nullptr) << row.id;
    EXPECT_EQ(spec->title, row.title) << row.id;
    EXPECT_EQ(std::vector<std::string_view>(spec->menu.begin(), spec->menu.end()), row.menu) << row.id;
    EXPECT_FALSE(spec->shortcut.has_value()) << row.id;
    EXPECT_EQ(spec->changes_state, row.edits) << row.id;
    EXPECT_EQ(spec->edits_document, row.edits) << row.id;
    EXPECT_EQ(spec->available(none).error().message, "no document open") << row.id;
    EXPECT_EQ(spec->available(open).has_value(), !row.needs_caret) << row.id;
  }
}

}  // namespace
}  // namespace pm
