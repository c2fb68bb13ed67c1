#include "doc/spread.h"

#include <gtest/gtest.h>

#include "doc/message_case.h"
#include "doc/section.h"
#include "support/json_support.h"

namespace pm {
namespace {

using test::compact;
using test::expect_round_trip;
using test::read_message;
using test::read_ok;

Page letter_page(Id id, double x) {
  Page p;
  p.id = id;
  p.width = 612;
  p.height = 792;
  p.x = x;
  p.margins = {36, 36, 36, 36};
  p.columns = {1, 12, std::nullopt};
  return p;
}

TEST(Spread, PageWrittenForm) {
  // A plain page writes exactly its eight always-written keys.
  Page p = letter_page(3, 0);
  EXPECT_EQ(json::to_text(p), R"({
  "id": 3,
  "width": 612.0,
  "height": 792.0,
  "x": 0.0,
  "margins": {
    "top": 36.0,
    "bottom": 36.0,
    "inside": 36.0,
    "outside": 36.0
  },
  "columns": {
    "count": 1,
    "gutter": 12.0
  },
  "side": "single",
  "showParentItems": true
})");
  // Every conditional key, in table order.
  p.parent = 2;
  p.side = PageSide::Left;
  p.overridden = {7};
  p.guides = {Guide{Orientation::Vertical, 100, false, false, std::nullopt, true}};
  p.liquid = LiquidRule::GuideBased;
  p.transition = PageTransition{TransitionKind::Fade, 2, true};
  p.viewRotation = 1;
  p.columns.positions = std::vector<double>{};
  EXPECT_EQ(
      compact(p),
      R"({"id":3,"width":612.0,"height":792.0,"x":0.0,"margins":{"top":36.0,"bottom":36.0,"inside":36.0,"outside":36.0},)"
      R"("columns":{"count":1,"gutter":12.0,"positions":[]},"parent":2,"side":"left","overridden":[7],)"
      R"("guides":[{"orientation":"vertical","position":100.0,"spread":false,"locked":false,"liquid":true}],)"
      R"("showParentItems":true,"liquid":"guideBased","transition":{"kind":"fade","duration":2.0,"horizontal":true},)"
      R"("viewRotation":1})");
  expect_round_trip(p);
}

TEST(Spread, SpreadAndParentInfo) {
  Spread s;
  s.id = 1;
  s.pages = {letter_page(2, 0)};
  EXPECT_EQ(compact(s).substr(0, 22), R"({"id":1,"pages":[{"id")");
  EXPECT_TRUE(compact(s).ends_with(R"(],"items":[],"allowShuffle":true})"));
  s.parent = ParentInfo{"A", "Parent", std::nullopt};
  EXPECT_TRUE(
      compact(s).ends_with(R"("items":[],"parent":{"prefix":"A","name":"Parent"},"allowShuffle":true})"));
  s.parent->basedOn = 9;
  EXPECT_TRUE(
      compact(s).ends_with(R"("parent":{"prefix":"A","name":"Parent","basedOn":9},"allowShuffle":true})"));
  s.items.push_back(share(new_item(4, 1, Shape::Rectangle, PathData{})));
  expect_round_trip(s);

  // Equal spreads need not share their items.
  Spread copy = s;
  copy.items[0] = share(Item(*s.items[0]));
  EXPECT_EQ(copy, s);

  Spread bare = read_ok<Spread>(R"([5, [], []])");
  EXPECT_EQ(bare.id, 5u);
  EXPECT_TRUE(bare.allowShuffle);
  EXPECT_FALSE(bare.parent);
  EXPECT_EQ(read_ok<Spread>(R"({"id": 5, "pages": [], "items": [], "parent": null})"), bare);
}

TEST(Spread, ObjectAndArrayFormsReadAlike) {
  Page obj = read_ok<Page>(
      R"({"id": 3, "width": 612, "height": 792, "x": 0, "margins": {"top": 36, "bottom": 36, "inside": 36, "outside": 36},
          "columns": {"count": 1, "gutter": 12}, "rotation": 2})");
  Page arr = read_ok<Page>(R"([3, 612, 792, 0, [36, 36, 36, 36], [1, 12]])");
  EXPECT_EQ(obj, letter_page(3, 0));
  EXPECT_EQ(arr, obj);
  EXPECT_EQ(
      read_ok<Page>(
          R"([3, 612, 792, 0, [36, 36, 36, 36], [1, 12, null], null, "single", [], [], true, "off", null, 0])"),
      obj);

  EXPECT_EQ(read_ok<Guide>(R"({"orientation": "vertical", "position": 100, "layer": null})"),
            (Guide{Orientation::Vertical, 100, false, false, std::nullopt, false}));
  EXPECT_EQ(read_ok<Guide>(R"(["vertical", 100, true, true, 4, true])"),
            (Guide{Orientation::Vertical, 100, true, true, 4, true}));
  EXPECT_EQ(read_ok<PageTransition>(R"(["fade"])"), (PageTransition{TransitionKind::Fade, 1.0, false}));
  EXPECT_EQ(read_ok<PageTransition>(R"({"kind": {"fade": null}, "duration": 2})"),
            (PageTransition{TransitionKind::Fade, 2.0, false}));
  EXPECT_EQ(read_ok<Columns>(R"({"count": 2, "gutter": 12, "positions": null})"),
            (Columns{2, 12, std::nullopt}));
  EXPECT_EQ(read_ok<Columns>(R"([2, 12, []])"), (Columns{2, 12, std::vector<double>{}}));
}

TEST(Spread, Sections) {
  Section s;
  EXPECT_EQ(compact(s), R"({"start":0,"style":"arabic","includePrefix":false})");
  s = {4, 10, NumberStyle::LowerRoman, "Ch", "Intro", true};
  EXPECT_EQ(json::to_text(s), R"({
  "start": 4,
  "startNumber": 10,
  "style": "lowerRoman",
  "prefix": "Ch",
  "marker": "Intro",
  "includePrefix": true
})");
  expect_round_trip(s);
  EXPECT_EQ(read_ok<Section>("[0]"), Section{});
  EXPECT_EQ(read_ok<Section>(R"({"start": 0, "startNumber": null})"), Section{});
}

using test::MessageCase;

TEST(Spread, Messages) {
  const MessageCase page_cases[] = {
      {R"({"id": 3, "width": 1, "height": 1, "x": 0, "margins": [0, 0, 0, 0]})", "missing field `columns`"},
      {R"([3, 612, 792, 0, [36, 36, 36, 36]])", "invalid length 5, expected struct Page with 14 elements"},
      {R"([3, 612, 792, 0, [0, 0, 0, 0], [1, 12], null, "middle"])",
       "unknown variant `middle`, expected one of `single`, `left`, `right`"},
      {R"([3, 612, 792, 0, [0, 0, 0, 0], [1, 12], null, "single", [], [], true, "off", null, 256])",
       "invalid value: integer `256`, expected u8"},
      {R"([3, 612, 792, 0, [0, 0, 0, 0], [1, 12], null, "single", null])",
       "invalid type: null, expected a sequence"},
      {R"([3, 612, 792, 0, [0, 0, 0, 0], [1, 12], null, "single", [], [], true, "off", null, 0, 1])",
       "invalid length 15, expected fewer elements in array"},
      {R"([3, "612"])", "invalid type: string \"612\", expected f64"},
      {R"(null)", "invalid type: null, expected struct Page"},
  };
  for (const auto& c : page_cases) EXPECT_EQ(read_message<Page>(c.text), c.message) << c.text;

  EXPECT_EQ(read_message<Spread>(R"([5, []])"), "invalid length 2, expected struct Spread with 5 elements");
  EXPECT_EQ(read_message<Spread>(R"({"id": 5, "pages": {}, "items": []})"),
            "invalid type: map, expected a sequence");
  EXPECT_EQ(read_message<Spread>(R"({"id": 5, "pages": [7], "items": []})"),
            "invalid type: integer `7`, expected struct Page");
  EXPECT_EQ(read_message<Spread>(R"({"id": 5, "pages": [], "items": ["x"]})"),
            "invalid type: string \"x\", expected struct Item");
  EXPECT_EQ(read_message<Margins>(R"({"top": 1, "inside": 1})"), "missing field `bottom`");
  EXPECT_EQ(read_message<Margins>("[1, 2, 3]"), "invalid length 3, expected struct Margins with 4 elements");
  EXPECT_EQ(read_message<Margins>("[1, 2, 3, 4, 5]"), "invalid length 5, expected fewer elements in array");
  EXPECT_EQ(read_message<Columns>("[1]"), "invalid length 1, expected struct Columns with 3 elements");
  EXPECT_EQ(read_message<Columns>(R"({"count": 4294967296, "gutter": 0})"),
            "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(read_message<Columns>(R"([1, 12, ["a"]])"), "invalid type: string \"a\", expected f64");
  EXPECT_EQ(read_message<Guide>(R"(["horizontal"])"),
            "invalid length 1, expected struct Guide with 6 elements");
  EXPECT_EQ(read_message<Guide>(R"(["diagonal", 1])"),
            "unknown variant `diagonal`, expected `horizontal` or `vertical`");
  EXPECT_EQ(read_message<Guide>(R"({"orientation": "vertical", "position": 1, "layer": -3})"),
            "invalid value: integer `-3`, expected u64");
  EXPECT_EQ(read_message<PageTransition>("[]"),
            "invalid length 0, expected struct PageTransition with 3 elements");
  EXPECT_EQ(read_message<PageTransition>(R"({"duration": 1})"), "missing field `kind`");
  EXPECT_EQ(read_message<ParentInfo>(R"(["A"])"),
            "invalid length 1, expected struct ParentInfo with 3 elements");
  EXPECT_EQ(read_message<Section>(R"({"start": -1})"), "invalid value: integer `-1`, expected usize");
  EXPECT_EQ(read_message<Section>(R"({"start": 1.5})"), "invalid type: floating point `1.5`, expected usize");
  EXPECT_EQ(read_message<Section>(R"({"start": 0, "startNumber": 4294967296})"),
            "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(read_message<Section>(R"({"style": "arabic"})"), "missing field `start`");
}

}  // namespace
}  // namespace pm
