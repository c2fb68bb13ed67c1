#include <gtest/gtest.h>

#include "doc/asset.h"
#include "doc/hyperlink.h"
#include "doc/ink.h"
#include "doc/layer.h"
#include "doc/long_doc.h"
#include "doc/message_case.h"
#include "doc/xml_settings.h"
#include "support/json_support.h"

namespace pm {
namespace {

using test::compact;
using test::expect_round_trip;
using test::read_message;
using test::read_ok;

TEST(DocumentLists, LayerWrittenFormAndDefaults) {
  Layer l{1, "Layer 1", {43, 155, 255}};
  l.locked = true;
  EXPECT_EQ(json::to_text(l), R"({
  "id": 1,
  "name": "Layer 1",
  "color": [
    43,
    155,
    255
  ],
  "visible": true,
  "locked": true,
  "printable": true,
  "showGuides": true,
  "suppressWrapWhenHidden": false
})");
  expect_round_trip(l);
  // Absent flags take their defaults; the array form reads to the same record.
  Layer a = read_ok<Layer>(R"({"id": 1, "name": "L", "color": [80, 120, 255]})");
  Layer b = read_ok<Layer>(R"([1, "L", [80, 120, 255]])");
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a.visible && !a.locked && a.printable && a.showGuides && !a.suppressWrapWhenHidden);
  EXPECT_EQ(read_ok<Layer>(R"([1, "L", [80, 120, 255], false, true, false, false, true])"),
            (Layer{1, "L", {80, 120, 255}, false, true, false, false, true}));
}

Asset png_asset() {
  Asset a;
  a.id = 5;
  a.name = "cover.png";
  a.mime = "image/png";
  return a;
}

TEST(DocumentLists, AssetWrittenForm) {
  Asset a = png_asset();
  EXPECT_EQ(compact(a), R"({"id":5,"name":"cover.png","mime":"image/png"})");
  a.link = "/tmp/cover.png";
  a.pixels = {{640, 480}};
  a.page = 2;
  EXPECT_EQ(
      compact(a),
      R"({"id":5,"name":"cover.png","mime":"image/png","link":"/tmp/cover.png","pixels":[640,480],"page":2})");
  expect_round_trip(a);
  // Null link and pixels are none; a read asset always starts with an empty buffer of its own.
  Asset r = read_ok<Asset>(
      R"({"id": 5, "name": "cover.png", "mime": "image/png", "link": null, "pixels": null, "bytes": [1]})");
  EXPECT_EQ(r, png_asset());
  ASSERT_TRUE(r.bytes);
  EXPECT_TRUE(r.bytes->empty());
  EXPECT_EQ(read_ok<Asset>(R"([5, "cover.png", "image/png", null, null, 2])").page, 2u);
}

TEST(DocumentLists, HyperlinkDestForms) {
  EXPECT_EQ(compact(HyperlinkDest{DestPage{{0}}}), R"({"kind":"page","value":0})");
  EXPECT_EQ(compact(HyperlinkDest{DestUrl{"https://example.org"}}),
            R"({"kind":"url","value":"https://example.org"})");
  for (const HyperlinkDest& d :
       {HyperlinkDest{DestUrl{"u"}}, HyperlinkDest{DestEmail{"a@b.c"}}, HyperlinkDest{DestPage{{3}}}})
    expect_round_trip(d);
  // Value before kind, unknown members and the array form all read alike.
  EXPECT_EQ(read_ok<HyperlinkDest>(R"({"value": 3, "x": 1, "kind": "page"})"), HyperlinkDest{DestPage{{3}}});
  EXPECT_EQ(read_ok<HyperlinkDest>(R"(["page", 3])"), HyperlinkDest{DestPage{{3}}});
  EXPECT_EQ(read_ok<HyperlinkDest>(R"(["email", "a@b.c"])"), HyperlinkDest{DestEmail{"a@b.c"}});
}

TEST(DocumentLists, Hyperlink) {
  Hyperlink h{3, "Home", HyperlinkSourceText{7, 0, 4}, DestPage{{0}}};
  EXPECT_EQ(
      compact(h),
      R"({"id":3,"name":"Home","source":{"kind":"text","story":7,"start":0,"end":4},"dest":{"kind":"page","value":0}})");
  expect_round_trip(h);
  EXPECT_EQ(read_ok<Hyperlink>(R"([3, "Home", ["text", 7, 0, 4], ["page", 0]])"), h);
  EXPECT_EQ(read_ok<Hyperlink>(
                R"({"dest": {"value": 0, "kind": "page"}, "color": 1, "source": {"end": 4, "story": 7,
            "start": 0, "kind": "text"}, "name": "Home", "id": 3})"),
            h);
}

using test::MessageCase;

TEST(DocumentLists, HyperlinkDestMessages) {
  const MessageCase cases[] = {
      {R"({"value": "x"})", "missing field `kind`"},
      {R"({"kind": "url"})", "missing field `value`"},
      {R"({"kind": "phone", "value": "1"})",
       "unknown variant `phone`, expected one of `url`, `email`, `page`"},
      {R"(["phone", "1"])", "unknown variant `phone`, expected one of `url`, `email`, `page`"},
      {R"([])", "invalid length 0, expected adjacently tagged enum HyperlinkDest"},
      {R"(["page"])", "invalid length 1, expected adjacently tagged enum HyperlinkDest"},
      {R"(["page", 1, 2])", "invalid length 3, expected fewer elements in array"},
      {R"(["page", "3"])", "invalid type: string \"3\", expected usize"},
      {R"(["page", -1])", "invalid value: integer `-1`, expected usize"},
      {R"([1, "x"])", "invalid type: integer `1`, expected variant identifier"},
      {R"("url")", "invalid type: string \"url\", expected adjacently tagged enum HyperlinkDest"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_message<HyperlinkDest>(c.text), c.message) << c.text;
}

TEST(DocumentLists, LongDocumentRecords) {
  Toc toc{12, "Contents", {{"Heading 1", 1}, {"Heading 2", 2}}, true};
  EXPECT_EQ(
      compact(toc),
      R"({"story":12,"title":"Contents","entries":[{"style":"Heading 1","level":1},{"style":"Heading 2","level":2}],"pageNumbers":true})");
  expect_round_trip(toc);
  EXPECT_EQ(read_ok<Toc>(R"([12, "Contents", []])"), (Toc{12, "Contents", {}, false}));
  EXPECT_EQ(read_ok<TocEntry>(R"(["Heading 1"])").level, 1);
  EXPECT_EQ(read_ok<TocEntry>(R"({"style": "H", "level": 0})").level, 0);

  Bookmark tree{"Intro", 0, {{"Part", 1, {{"Detail", 2, {}}}}}};
  EXPECT_EQ(
      compact(tree),
      R"({"name":"Intro","page":0,"children":[{"name":"Part","page":1,"children":[{"name":"Detail","page":2}]}]})");
  expect_round_trip(tree);
  EXPECT_EQ(read_ok<Bookmark>(R"(["Intro", 0])"), (Bookmark{"Intro", 0, {}}));

  Condition cond{"Draft", {0, 128, 255}, false};
  EXPECT_EQ(compact(cond), R"({"name":"Draft","color":[0,128,255],"visible":false})");
  expect_round_trip(cond);

  Article art{"Main", {3, 7}, true};
  EXPECT_EQ(compact(art), R"({"name":"Main","items":[3,7],"export":true})");
  EXPECT_EQ(read_ok<Article>(R"(["Main", [3, 7]])"), art);
  EXPECT_EQ(read_ok<Article>(R"({"name": "Main", "items": [3, 7]})"), art);
}

TEST(DocumentLists, InkAndXmlSettings) {
  EXPECT_EQ(compact(InkManager{}), R"({"allToProcess":false,"toProcess":[],"aliases":[]})");
  InkManager inks{true, {"Spot A"}, {{"Spot B", "Spot A"}}};
  EXPECT_EQ(compact(inks), R"({"allToProcess":true,"toProcess":["Spot A"],"aliases":[["Spot B","Spot A"]]})");
  expect_round_trip(inks);
  EXPECT_EQ(read_ok<InkManager>("[]"), InkManager{});
  EXPECT_EQ(read_ok<InkManager>("{}"), InkManager{});

  XmlSettings xml;
  EXPECT_EQ(compact(xml), R"({"root":"","tags":[],"styleMap":[]})");
  xml = {"Root", {{"Story", {1, 2, 3}}}, {{"Body", "Story"}}, "<!ELEMENT Root ANY>"};
  EXPECT_EQ(
      compact(xml),
      R"({"root":"Root","tags":[{"name":"Story","color":[1,2,3]}],"styleMap":[["Body","Story"]],"dtd":"<!ELEMENT Root ANY>"})");
  expect_round_trip(xml);
  EXPECT_EQ(read_ok<XmlSettings>("[]"), XmlSettings{});
}

TEST(DocumentLists, Messages) {
  const MessageCase layer_cases[] = {
      {R"({"color": [1, 2, 3]})", "missing field `id`"},
      {R"({"id": 1})", "missing field `name`"},
      {R"({"id": 1, "name": "L", "color": [1, 2, 3], "visible": null})",
       "invalid type: null, expected a boolean"},
      {R"({"id": 1, "name": "L", "color": [1, 2, 3, 4]})",
       "invalid length 4, expected fewer elements in array"},
      {R"({"id": 1, "name": "L", "color": [1, 2]})", "invalid length 2, expected an array of length 3"},
      {R"({"id": 1, "name": "L", "color": [256, 0, 0]})", "invalid value: integer `256`, expected u8"},
      {R"({"id": 1, "name": "L", "color": "red"})",
       "invalid type: string \"red\", expected an array of length 3"},
      {R"([1, "L"])", "invalid length 2, expected struct Layer with 8 elements"},
      {R"("L")", "invalid type: string \"L\", expected struct Layer"},
  };
  for (const auto& c : layer_cases) EXPECT_EQ(read_message<Layer>(c.text), c.message) << c.text;

  const MessageCase asset_cases[] = {
      {R"({"id": 5, "name": "a", "mime": "m", "page": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"id": 5, "name": "a", "mime": "m", "page": 4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"id": 5, "name": "a", "mime": "m", "page": 2.0})",
       "invalid type: floating point `2.0`, expected u32"},
      {R"({"id": 5, "name": "a", "mime": "m", "pixels": [1]})",
       "invalid length 1, expected a tuple of size 2"},
      {R"({"id": 5, "name": "a", "mime": "m", "pixels": [1, 2, 3]})",
       "invalid length 3, expected fewer elements in array"},
      {R"({"id": 5, "name": "a", "mime": "m", "link": 1})", "invalid type: integer `1`, expected a string"},
      {R"([5, "a", "m", null, null, 0, 7])", "invalid length 7, expected fewer elements in array"},
  };
  for (const auto& c : asset_cases) EXPECT_EQ(read_message<Asset>(c.text), c.message) << c.text;

  EXPECT_EQ(read_message<Hyperlink>(R"({"id": 3, "source": {"kind": "item", "id": 1}})"),
            "missing field `name`");
  EXPECT_EQ(read_message<Hyperlink>(R"({"id": 2.5, "name": "n"})"),
            "invalid type: floating point `2.5`, expected u64");
  EXPECT_EQ(read_message<Hyperlink>(R"({"id": 3, "name": "n", "source": "item"})"),
            "invalid type: string \"item\", expected internally tagged enum HyperlinkSource");
  EXPECT_EQ(read_message<Hyperlink>(R"({"id": 3, "name": "n", "source": {"kind": "frame"}})"),
            "unknown variant `frame`, expected `item` or `text`");
  EXPECT_EQ(read_message<TocEntry>("[]"), "invalid length 0, expected struct TocEntry with 2 elements");
  EXPECT_EQ(read_message<TocEntry>(R"(["H", 256])"), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(read_message<Toc>(R"([12, "Contents"])"),
            "invalid length 2, expected struct Toc with 4 elements");
  EXPECT_EQ(read_message<Toc>(R"({"story": 12, "title": "C"})"), "missing field `entries`");
  EXPECT_EQ(read_message<Bookmark>(R"({"name": "B", "page": 0, "children": null})"),
            "invalid type: null, expected a sequence");
  EXPECT_EQ(read_message<Bookmark>(R"({"name": "B", "page": -2})"),
            "invalid value: integer `-2`, expected usize");
  EXPECT_EQ(read_message<Condition>(R"(["Draft", [255, 0, 0]])"),
            "invalid length 2, expected struct Condition with 3 elements");
  EXPECT_EQ(read_message<Condition>(R"({"name": "Draft", "color": [255, 0, 0]})"), "missing field `visible`");
  EXPECT_EQ(read_message<Article>(R"(["Main", [3, -7]])"), "invalid value: integer `-7`, expected u64");
  EXPECT_EQ(read_message<Article>(R"({"name": "Main"})"), "missing field `items`");
  EXPECT_EQ(read_message<InkManager>(R"({"aliases": [["a", "b", "c"]]})"),
            "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(read_message<XmlSettings>(R"(["Root", [], [], null])"), "invalid type: null, expected a string");
  EXPECT_EQ(read_message<XmlSettings>(R"(7)"), "invalid type: integer `7`, expected struct XmlSettings");
}

}  // namespace
}  // namespace pm
