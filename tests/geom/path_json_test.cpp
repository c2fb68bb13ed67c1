#include <gtest/gtest.h>

#include "base/json/value.h"
#include "geom/corners.h"
#include "geom/path.h"
#include "geom/transform.h"

namespace pm {
namespace {

TEST(PathJson, SmallPathWrittenForm) {
  PathData path{{SubPath{{Anchor::corner({10, 20}), Anchor{{30, 0}, {30, 0}, {35, 5}, true}}, true}}};
  EXPECT_EQ(json::to_text(path),
            "{\n"
            "  \"subpaths\": [\n"
            "    {\n"
            "      \"anchors\": [\n"
            "        {\n"
            "          \"p\": [\n"
            "            10.0,\n"
            "            20.0\n"
            "          ]\n"
            "        },\n"
            "        {\n"
            "          \"p\": [\n"
            "            30.0,\n"
            "            0.0\n"
            "          ],\n"
            "          \"out\": [\n"
            "            35.0,\n"
            "            5.0\n"
            "          ],\n"
            "          \"kind\": \"Smooth\"\n"
            "        }\n"
            "      ],\n"
            "      \"closed\": true\n"
            "    }\n"
            "  ]\n"
            "}");
}

TEST(PathJson, HandlesWrittenOnlyWhenOffThePoint) {
  auto compact = [](const Anchor& a) { return json::to_text(a, json::JsonWriter::Style::Compact); };
  EXPECT_EQ(compact(Anchor::corner({10, 20})), R"({"p":[10.0,20.0]})");
  double next = std::nextafter(20.0, 30.0);
  EXPECT_EQ(compact(Anchor{{10, 20}, {10, next}, {10, 20}, false}),
            R"({"p":[10.0,20.0],"in":[10.0,20.000000000000004]})");
  EXPECT_EQ(compact(Anchor{{1, 2}, {1, 2}, {3, 4}, true}),
            R"({"p":[1.0,2.0],"out":[3.0,4.0],"kind":"Smooth"})");
  // A NaN handle always differs from its point; non-finite numbers are null.
  EXPECT_EQ(compact(Anchor{{1, 2}, {NAN, 2}, {1, 2}, false}), R"({"p":[1.0,2.0],"in":[null,2.0]})");
  EXPECT_EQ(json::to_text(Affine{}, json::JsonWriter::Style::Compact), "[1.0,0.0,0.0,1.0,0.0,0.0]");
  EXPECT_EQ(json::to_text(Affine::translate(5, 7), json::JsonWriter::Style::Compact),
            "[1.0,0.0,0.0,1.0,5.0,7.0]");
}

TEST(PathJson, ObjectAndArrayFormsRead) {
  auto sub = json::read_text<SubPath>(
      R"({"anchors": [{"p": [0, 0]}, {"p": {"x": 10, "y": 0}, "out": [12, 3], "kind": "Smooth"}]})");
  ASSERT_TRUE(sub) << sub.error().message;
  EXPECT_FALSE(sub->closed);
  EXPECT_EQ(sub->anchors[0], Anchor::corner({0, 0}));
  EXPECT_EQ(sub->anchors[1], (Anchor{{10, 0}, {10, 0}, {12, 3}, true}));

  auto arr = json::read_text<SubPath>(R"([[[[0, 0]], [[10, 0], null, null, "Corner"]], true])");
  ASSERT_TRUE(arr) << arr.error().message;
  EXPECT_TRUE(arr->closed);
  EXPECT_EQ(arr->anchors, (std::vector<Anchor>{Anchor::corner({0, 0}), Anchor::corner({10, 0})}));

  auto a = json::read_text<Anchor>(R"([[0, 0], null, [5, 5], "Smooth"])");
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, (Anchor{{0, 0}, {0, 0}, {5, 5}, true}));

  auto p = json::read_text<Anchor>(R"({"p": {"y": 2, "x": 1, "z": 9}, "in": null})");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, Anchor::corner({1, 2}));

  auto empty = json::read_text<PathData>(R"({"subpaths": []})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->subpaths.empty());

  auto corners = json::read_text<CornerOptions>(
      R"([[["rounded", 6], {"shape": "bevel", "size": 12}, ["none", 0], ["fancy", -1.5]]])");
  ASSERT_TRUE(corners) << corners.error().message;
  EXPECT_EQ(corners->corners[1], (Corner{CornerShape::Bevel, 12.0}));
  EXPECT_EQ(corners->corners[3].size, -1.5);
}

TEST(PathJson, RoundTrip) {
  PathData path{{SubPath{{Anchor{{1.5, -2}, {0, 0}, {3, 1e-7}, false}, Anchor::corner({4, 4})}, false},
                 SubPath{{}, true}}};
  auto back = json::read<PathData>(json::to_value(path));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, path);
  auto text_back = json::read_text<PathData>(json::to_text(path));
  ASSERT_TRUE(text_back);
  EXPECT_EQ(*text_back, path);
}

TEST(PathJson, Errors) {
  auto sub = [](std::string_view t) { return json::read_text<SubPath>(t); };
  auto path = [](std::string_view t) { return json::read_text<PathData>(t); };
  auto anchor = [](std::string_view t) { return json::read_text<Anchor>(t); };
  auto corners = [](std::string_view t) { return json::read_text<CornerOptions>(t); };
  auto affine = [](std::string_view t) { return json::read_text<Affine>(t); };
  const std::string point_expect = R"(a point as [x, y] or {"x": x, "y": y})";
  std::vector<std::pair<std::string, std::string>> rows = {
      {path("{}").error().message, "missing field `subpaths`"},
      {path("[]").error().message, "invalid length 0, expected struct PathData with 1 element"},
      {anchor(R"({"p": [1]})").error().message, "invalid length 1, expected " + point_expect},
      {anchor(R"({"p": [1, 2, 3]})").error().message, "invalid length 3, expected fewer elements in array"},
      {anchor(R"([[0, 0, 1]])").error().message, "invalid length 3, expected fewer elements in array"},
      {anchor(R"({"p": {"x": 1}})").error().message, "missing field `y`"},
      {anchor(R"({"p": {"y": 3}})").error().message, "missing field `x`"},
      {anchor(R"({"p": "here"})").error().message, "invalid type: string \"here\", expected " + point_expect},
      {anchor(R"({"p": [0, "1"]})").error().message, "invalid type: string \"1\", expected f64"},
      {anchor(R"({"p": [0, 0], "kind": "smooth"})").error().message,
       "unknown variant `smooth`, expected `Corner` or `Smooth`"},
      {anchor("[]").error().message, "invalid length 0, expected struct AnchorRepr with 4 elements"},
      {anchor(R"([[0, 0], null, null, "Corner", 1])").error().message,
       "invalid length 5, expected fewer elements in array"},
      {anchor("7").error().message, "invalid type: integer `7`, expected struct AnchorRepr"},
      {sub(R"({"anchors": [], "closed": 1})").error().message,
       "invalid type: integer `1`, expected a boolean"},
      {sub("[{}]").error().message, "invalid type: map, expected a sequence"},
      {corners(R"({"corners": [["none", 0], ["none", 0], ["none", 0]]})").error().message,
       "invalid length 3, expected an array of length 4"},
      {corners(R"({"corners": null})").error().message, "invalid type: null, expected an array of length 4"},
      {corners(R"([[["none", 0], ["none", 0], ["none", 0], ["none", 0], ["none", 0]]])").error().message,
       "invalid length 5, expected fewer elements in array"},
      {corners(R"({"corners": [{"shape": "circle", "size": 1}, 0, 0, 0]})").error().message,
       "unknown variant `circle`, expected one of `none`, `rounded`, `inverseRounded`, `inset`, `bevel`, "
       "`fancy`"},
      {json::read_text<Corner>(R"(["fancy"])").error().message,
       "invalid length 1, expected struct Corner with 2 elements"},
      {json::read_text<Corner>(R"(["fancy", "3"])").error().message,
       "invalid type: string \"3\", expected f64"},
      {json::read_text<Corner>(R"({"size": 12})").error().message, "missing field `shape`"},
      {affine("[1, 0, 0, 1, 0]").error().message, "invalid length 5, expected an array of length 6"},
      {affine(R"({"a": 1})").error().message, "invalid type: map, expected an array of length 6"},
  };
  for (const auto& [got, want] : rows) EXPECT_EQ(got, want);
}

TEST(PathJson, BufferedPathMessages) {
  auto read = [](std::string_view text) { return json::read<Anchor>(*json::parse(text), json::kBuffered); };
  EXPECT_EQ(read(R"({"p": [1, 2, 3]})").error().message, "invalid length 3, expected 2 elements in sequence");
  EXPECT_EQ(read(R"([[0, 0], null, null, "Corner", 1])").error().message,
            "invalid length 5, expected 4 elements in sequence");
  EXPECT_EQ(json::read<CornerOptions>(*json::parse(R"({"corners": {}})"), json::kBuffered).error().message,
            "invalid type: map, expected an array of length 4");
}

}  // namespace
}  // namespace pm
