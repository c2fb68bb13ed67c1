// Argument readers, result builders and Base64.

#include "engine/args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pm {
namespace {

json::Value parse(const char* text) { return *json::parse(text); }

TEST(Args, RectsAndPoints) {
  const std::pair<const char*, std::optional<Rect>> rects[] = {
      {R"({"rect": [0, 0, 100, 50]})", Rect{0, 0, 100, 50}},
      {R"({"rect": [0, 0, 100]})", std::nullopt},
      {R"({"rect": [0, 0, 100, 50, 9]})", Rect{0, 0, 100, 50}},
      {R"({"rect": [0, "0", 100, 50]})", std::nullopt},
      {R"({"rect": [-1.5, 2e1, 3, 4]})", Rect{-1.5, 20, 3, 4}},
      {R"({"rect": {"x": 1}})", std::nullopt},
      {R"([[0, 0, 1, 1]])", std::nullopt},
  };
  for (const auto& [text, want] : rects) {
    auto r = arg_rect(parse(text), "rect");
    ASSERT_EQ(r.has_value(), want.has_value()) << text;
    if (r) {
      EXPECT_TRUE(r->x0 == want->x0 && r->y0 == want->y0 && r->x1 == want->x1 && r->y1 == want->y1) << text;
    }
  }
  auto p = arg_point(parse(R"({"at": [10, 20, "x"]})"), "at");
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->x == 10 && p->y == 20);
  EXPECT_FALSE(arg_point(parse(R"({"at": [10]})"), "at"));
}

TEST(Args, SpreadRefs) {
  const std::pair<const char*, SpreadRef> cases[] = {
      {R"({"spread": 3})", {SpreadList::Doc, 3}},
      {R"({"spread": -1})", {}},
      {R"({"spread": 1.0})", {}},
      {R"({"spread": {"kind": "doc", "index": 2}})", {SpreadList::Doc, 2}},
      {R"({"spread": {"kind": "parent", "index": 0}})", {SpreadList::Parent, 0}},
      {R"({"spread": ["parent", 1]})", {SpreadList::Parent, 1}},
      {R"({"spread": {"kind": "master", "index": 2}})", {}},
      {R"({"spread": {"kind": "parent"}})", {}},
      {R"({"spread": "2"})", {}},
      {R"({})", {}},
      {R"(5)", {}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(arg_spread_ref(parse(text), "spread"), want) << text;
}

TEST(Args, TextsAndObjects) {
  EXPECT_EQ(arg_text(json::Value(json::Object::from_members({{"text", json::Value("one\r\ntwo\rthree\n")}})),
                     "text"),
            "one\ntwo\nthree\n");
  EXPECT_EQ(arg_text(parse(R"({"text": "a\r\r\nb"})"), "text"), "a\n\nb");
  EXPECT_EQ(arg_text(parse(R"({"text": 5})"), "text"), "");
  EXPECT_EQ(json_get_str(parse(R"({"s": "x"})"), "s"), std::optional<std::string_view>("x"));
  EXPECT_EQ(json_get_str(parse(R"({"s": 5})"), "s"), std::nullopt);

  EXPECT_EQ(json_object_with(parse("[1, 2]"), "range", json::Value(1)), parse(R"({"range": 1})"));
  const json::Value args = parse(R"({"a": 1, "range": 0})");
  EXPECT_EQ(json_object_with(args, "range", json::Value(2)), parse(R"({"a": 1, "range": 2})"));
  EXPECT_EQ(args, parse(R"({"a": 1, "range": 0})"));
}

TEST(Args, Margins) {
  auto m = margins_from_json(parse(R"({"outside": 4, "inside": 3.5, "bottom": 2, "top": 1, "x": 0})"));
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (Margins{1, 2, 3.5, 4}));
  EXPECT_EQ(*margins_from_json(parse("[1, 2, 3, 4]")), (Margins{1, 2, 3, 4}));
  const std::pair<const char*, const char*> errors[] = {
      {R"({"top": 1, "inside": 3, "outside": 4})", "missing field `bottom`"},
      {"[1, 2, 3]", "invalid length 3, expected struct Margins with 4 elements"},
      {"[1, 2, 3, 4, 5]", "fewer elements in array"},
  };
  for (const auto& [text, want] : errors) {
    auto r = margins_from_json(parse(text));
    ASSERT_FALSE(r) << text;
    EXPECT_NE(r.error().message.find(want), std::string::npos) << r.error().message;
  }
  EXPECT_FALSE(margins_from_json(parse("12")));
}

TEST(Args, ResultBuilders) {
  EXPECT_EQ(json_from_f64x2(std::numeric_limits<double>::quiet_NaN(), 3), parse("[null, 3.0]"));
  EXPECT_EQ(json_from_f64x4(1, -INFINITY, 0.5, 2), parse("[1.0, null, 0.5, 2.0]"));
  EXPECT_EQ(cell_range_to_json(CellRange{1, 0, 2, 3}), parse(R"({"c0": 0, "c1": 3, "r0": 1, "r1": 2})"));
}

TEST(Args, Base64) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      // clang-format off
      {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string_view("\xff\xfe\x00", 3), "//4A"},
      // clang-format on
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64_encode(bytes), text);
    EXPECT_EQ(base64_decode(text), bytes);
  }
  EXPECT_EQ(base64_decode(" Zm9v\r\nYmFy \xc3\xa9"), "foobar");
  EXPECT_EQ(base64_decode("Zg"), "f");
  EXPECT_EQ(base64_decode("__4A"), base64_decode("//4A"));
  EXPECT_EQ(base64_decode("-_"), base64_decode("+/"));
  EXPECT_EQ(base64_decode("Z"), "");
}

}  // namespace
}  // namespace pm
