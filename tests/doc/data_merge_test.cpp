#include "doc/data_merge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "doc/message_case.h"
#include "support/json_support.h"

namespace pm {
namespace {

using test::compact;
using test::expect_round_trip;
using test::read_message;
using test::read_ok;

DataSource people() {
  DataSource s;
  s.id = 4;
  s.name = "people";
  s.fields_ = {{"Name", DataFieldKind::Text}, {"Photo", DataFieldKind::Image}};
  s.rows = {{"Ann", "ann.jpg"}, {"Bob"}};
  return s;
}

TEST(DataMerge, WrittenForm) {
  EXPECT_EQ(compact(DataMerge{}), "{}");
  DataMerge dm;
  dm.sources = {people()};
  dm.placeholders = {Placeholder{9, 4, "Name", PlaceholderRole::Text, PlaceholderAnchorText{7, 0, 4}}};
  EXPECT_EQ(json::to_text(dm), R"({
  "sources": [
    {
      "id": 4,
      "name": "people",
      "delimiter": "comma",
      "fields": [
        {
          "name": "Name",
          "kind": "text"
        },
        {
          "name": "Photo",
          "kind": "image"
        }
      ],
      "rows": [
        [
          "Ann",
          "ann.jpg"
        ],
        [
          "Bob"
        ]
      ],
      "status": "ok"
    }
  ],
  "placeholders": [
    {
      "id": 9,
      "sourceId": 4,
      "field": "Name",
      "role": "text",
      "anchor": {
        "kind": "text",
        "story": 7,
        "start": 0,
        "end": 4
      }
    }
  ]
})");
  expect_round_trip(dm);

  // One changed option writes the options in full; "limit" only when set.
  DataMerge changed;
  changed.options.linkImages = false;
  EXPECT_EQ(
      compact(changed),
      R"({"options":{"records":"all","one":1,"range":"","perPage":"single","arrange":"rows","insets":[36.0,36.0,36.0,36.0],)"
      R"("columnSpacing":0.0,"rowSpacing":0.0,"fitting":"fitProportionally","center":false,"linkImages":false}})");
  changed.options.limit = 0;
  EXPECT_TRUE(compact(changed).ends_with(R"("linkImages":false,"limit":0}})"));
  // A NaN spacing never equals the default, so the options are written.
  DataMerge nan;
  nan.options.rowSpacing = std::nan("");
  EXPECT_TRUE(compact(nan).starts_with(R"({"options":)"));

  DataSource full = people();
  full.path = "/data/people.csv";
  full.relativePath = "people.csv";
  full.sheet = "Sheet1";
  full.delimiter = Delimiter::Semicolon;
  full.fingerprint = Fingerprint{1024, -5};
  full.status = SourceStatus::Modified;
  full.warnings = {"row 3 is short"};
  expect_round_trip(full);
  EXPECT_EQ(
      compact(full),
      R"({"id":4,"path":"/data/people.csv","relativePath":"people.csv","name":"people","delimiter":"semicolon","sheet":"Sheet1",)"
      R"("fields":[{"name":"Name","kind":"text"},{"name":"Photo","kind":"image"}],"rows":[["Ann","ann.jpg"],["Bob"]],)"
      R"("fingerprint":{"size":1024,"mtime":-5},"status":"modified","warnings":["row 3 is short"]})");
}

TEST(DataMerge, AbsentKeysAndArrayForms) {
  EXPECT_EQ(read_ok<DataMerge>("{}"), DataMerge{});
  EXPECT_EQ(read_ok<DataMerge>("[]"), DataMerge{});
  EXPECT_EQ(read_ok<MergeOptions>("{}"), MergeOptions{});
  EXPECT_EQ(read_ok<MergeOptions>("[]"), MergeOptions{});
  DataMerge ranged = read_ok<DataMerge>(R"([[], [], ["range", 3]])");
  EXPECT_EQ(ranged.options.records, "range");
  EXPECT_EQ(ranged.options.one, 3u);
  EXPECT_EQ(ranged.options.perPage, "single");

  MergeOptions o = read_ok<MergeOptions>(R"({"records": "some", "linkImages": false, "limit": null})");
  EXPECT_EQ(o.records, "some");
  EXPECT_FALSE(o.linkImages);
  EXPECT_FALSE(o.limit);
  EXPECT_EQ(read_ok<MergeOptions>(R"({"limit": 0})").limit, 0u);

  DataSource bare;
  bare.id = 5;
  bare.name = "people";
  bare.delimiter = Delimiter::Tab;
  EXPECT_EQ(read_ok<DataSource>(R"([5, null, null, "people", "tab", null, [], []])"), bare);
  EXPECT_EQ(read_ok<DataSource>(R"({"id": 5, "name": "people", "delimiter": "tab", "fields": [], "rows": [],
                                   "fingerprint": null, "path": null})"),
            bare);
  EXPECT_EQ(read_ok<DataField>(R"(["photo", "image"])"), (DataField{"photo", DataFieldKind::Image}));
  EXPECT_EQ(read_ok<Fingerprint>("[1024, -5]"), (Fingerprint{1024, -5}));
  EXPECT_EQ(read_ok<Placeholder>(R"([9, 4, "Photo", "image", ["item", 42]])"),
            (Placeholder{9, 4, "Photo", PlaceholderRole::Image, PlaceholderAnchorItem{42}}));
  EXPECT_EQ(read_ok<Placeholder>(R"({"anchor": {"id": 42, "kind": "item"}, "role": "image", "field": "Photo",
                                    "sourceId": 4, "id": 9})"),
            (Placeholder{9, 4, "Photo", PlaceholderRole::Image, PlaceholderAnchorItem{42}}));
}

using test::MessageCase;

TEST(DataMerge, Messages) {
  const MessageCase source_cases[] = {
      {"[5]", "invalid length 3, expected struct DataSource with 11 elements"},
      {R"([5, null, null, "n", "comma", null])",
       "invalid length 6, expected struct DataSource with 11 elements"},
      {R"([5, null, null, "n", "comma", null, []])",
       "invalid length 7, expected struct DataSource with 11 elements"},
      {R"({"id": 5, "name": "n", "fields": []})", "missing field `rows`"},
      {R"({"id": 5, "name": "n", "fields": [], "rows": [[1]]})",
       "invalid type: integer `1`, expected a string"},
      {R"({"id": 5, "name": "n", "fields": [], "rows": [], "warnings": null})",
       "invalid type: null, expected a sequence"},
      {R"({"id": 5, "name": "n", "fields": [], "rows": [], "delimiter": "pipe"})",
       "unknown variant `pipe`, expected one of `comma`, `tab`, `semicolon`"},
      {R"({"id": 5, "name": "n", "fields": [], "rows": [], "delimiter": "Tab"})",
       "unknown variant `Tab`, expected one of `comma`, `tab`, `semicolon`"},
      {R"({"id": 5, "name": "n", "fields": [], "rows": [], "delimiter": {"comma": 1}})",
       "invalid type: integer `1`, expected unit"},
      {R"({"id": 5, "name": "n", "fields": [], "rows": [], "delimiter": {}})",
       "invalid value: map, expected map with a single key"},
      {R"({"id": 5, "name": "n", "fields": [], "rows": [], "delimiter": 7})",
       "invalid type: integer `7`, expected string or map"},
      {R"("source")", "invalid type: string \"source\", expected struct DataSource"},
  };
  for (const auto& c : source_cases) EXPECT_EQ(read_message<DataSource>(c.text), c.message) << c.text;

  EXPECT_EQ(read_message<DataField>(R"(["photo"])"),
            "invalid length 1, expected struct DataField with 2 elements");
  EXPECT_EQ(read_message<Fingerprint>("[-1, 0]"), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(read_message<Fingerprint>(R"({"mtime": 0})"), "missing field `size`");
  EXPECT_EQ(read_message<Placeholder>(R"([1, 2, "Name", "text"])"),
            "invalid length 4, expected struct Placeholder with 5 elements");
  EXPECT_EQ(read_message<Placeholder>("{}"), "missing field `id`");
  EXPECT_EQ(read_message<Placeholder>(R"({"id": 1, "sourceId": 2, "field": "f", "role": "text"})"),
            "missing field `anchor`");
  // The anchor is read straight from the tree: its tag must be a name.
  EXPECT_EQ(read_message<Placeholder>(R"([1, 2, "f", "qr", {"kind": 1, "id": 42}])"),
            "invalid type: integer `1`, expected variant identifier");
  EXPECT_EQ(read_message<Placeholder>(R"([1, 2, "f", "qr", {"kind": "text", "story": 7, "start": 0}])"),
            "missing field `end`");
  EXPECT_EQ(read_message<Placeholder>(R"([1, 2, "f", "qr", {"id": 42}])"), "missing field `kind`");
  EXPECT_EQ(read_message<MergeOptions>(R"({"insets": [1, 2]})"),
            "invalid length 2, expected an array of length 4");
  EXPECT_EQ(read_message<MergeOptions>(R"({"insets": [1, 2, 3, 4, 5]})"),
            "invalid length 5, expected fewer elements in array");
  EXPECT_EQ(read_message<MergeOptions>(R"({"insets": null})"),
            "invalid type: null, expected an array of length 4");
  EXPECT_EQ(read_message<MergeOptions>(R"({"columnSpacing": null})"), "invalid type: null, expected f64");
  EXPECT_EQ(read_message<DataMerge>("null"), "invalid type: null, expected struct DataMerge");
}

}  // namespace
}  // namespace pm
