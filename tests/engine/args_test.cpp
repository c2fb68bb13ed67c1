// Argument readers, result builders and Base64.

#include "engine/args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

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

// Every form of a spread reference, and the exact texts of the refusals
// that scripts may see in a log.
TEST(Args, SpreadReferenceReader) {
  const struct {
    const char* json;
    std::optional<SpreadRef> want;
    const char* error;  // nullptr: any refusal
  } cases[] = {
      {R"({"kind": "doc", "index": 0})", SpreadRef{SpreadList::Doc, 0}, nullptr},
      {R"({"kind": "parent", "index": 1})", SpreadRef{SpreadList::Parent, 1}, nullptr},
      {R"({"index": 2, "kind": "parent"})", SpreadRef{SpreadList::Parent, 2}, nullptr},
      {R"({"kind": "doc", "index": 3, "page": 1})", SpreadRef{SpreadList::Doc, 3}, nullptr},
      {R"({"kind": "doc", "index": 0, "note": {"deep": [1, {"x": null}]}})", SpreadRef{SpreadList::Doc, 0},
       nullptr},
      {R"({"kind": {"parent": null}, "index": 0})", SpreadRef{SpreadList::Parent, 0}, nullptr},
      {R"({"kind": {"doc": null}, "index": 1})", SpreadRef{SpreadList::Doc, 1}, nullptr},
      {R"({"kind": "doc", "index": 99})", SpreadRef{SpreadList::Doc, 99}, nullptr},
      {R"({"kind": "doc", "index": 18446744073709551615})",
       SpreadRef{SpreadList::Doc, 18446744073709551615ull}, nullptr},
      {R"(["parent", 2])", SpreadRef{SpreadList::Parent, 2}, nullptr},
      {R"(["doc", 0])", SpreadRef{SpreadList::Doc, 0}, nullptr},
      {R"({"kind": {"parent": 1}, "index": 0})", std::nullopt, nullptr},
      {R"({"kind": {}, "index": 0})", std::nullopt, "invalid value: map, expected map with a single key"},
      {R"({"kind": {"doc": null, "parent": null}, "index": 0})", std::nullopt,
       "invalid value: map, expected map with a single key"},
      {R"({"kind": {"page": null}, "index": 0})", std::nullopt,
       "unknown variant `page`, expected `doc` or `parent`"},
      {R"({"kind": "Doc", "index": 1})", std::nullopt, "unknown variant `Doc`, expected `doc` or `parent`"},
      {R"({"kind": "page", "index": 0})", std::nullopt, "unknown variant `page`, expected `doc` or `parent`"},
      {R"({"kind": "parent"})", std::nullopt, "missing field `index`"},
      {R"({"kind": "doc"})", std::nullopt, "missing field `index`"},
      {R"({"index": 4})", std::nullopt, "missing field `kind`"},
      {R"({"index": "junk"})", std::nullopt, "missing field `kind`"},
      {R"({})", std::nullopt, "missing field `kind`"},
      {R"({"kind": "doc", "index": -1})", std::nullopt, nullptr},
      {R"({"kind": "doc", "index": 1.5})", std::nullopt, nullptr},
      {R"({"kind": "doc", "index": 2.0})", std::nullopt, nullptr},
      {R"({"kind": "doc", "index": 2e0})", std::nullopt, nullptr},
      {R"({"kind": "doc", "index": 18446744073709551616})", std::nullopt, nullptr},
      {R"({"kind": "doc", "index": "2"})", std::nullopt, nullptr},
      {R"({"kind": "doc", "index": null})", std::nullopt, nullptr},
      {R"([])", std::nullopt, nullptr},
      {R"(["doc"])", std::nullopt, nullptr},
      {R"(["doc", 1, 2])", std::nullopt, "invalid length 3, expected fewer elements in array"},
      {R"(["parent", 1, 2, 3])", std::nullopt, "invalid length 4, expected fewer elements in array"},
      {R"([{"doc": null}, 1])", std::nullopt, nullptr},
      {R"(["Doc", 1])", std::nullopt, "unknown variant `Doc`, expected `doc` or `parent`"},
      {R"(["doc", -1])", std::nullopt, nullptr},
      {R"("doc")", std::nullopt, nullptr},
      {"3", std::nullopt, nullptr},
      {"true", std::nullopt, nullptr},
      {"null", std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    auto r = spread_ref_from_json(parse(c.json));
    EXPECT_EQ(r ? std::optional<SpreadRef>(*r) : std::nullopt, c.want) << c.json;
    if (!r && c.error) {
      EXPECT_EQ(r.error().message, c.error) << c.json;
    }
    if (!r) {
      EXPECT_FALSE(r.error().message.empty()) << c.json;
    }
  }
  // The kind's type error names both accepted forms.
  for (const char* bad : {R"({"kind": null, "index": 0})", R"({"kind": true, "index": 0})",
                          R"({"kind": 1, "index": 0})", R"({"kind": ["doc"], "index": 0})"}) {
    auto r = spread_ref_from_json(parse(bad));
    ASSERT_FALSE(r) << bad;
    EXPECT_NE(r.error().message.find("expected string or map"), std::string::npos) << r.error().message;
  }
  // The index is examined only once the kind is known.
  EXPECT_EQ(spread_ref_from_json(parse(R"({"kind": "x", "index": "y"})")).error().message,
            "unknown variant `x`, expected `doc` or `parent`");
  // The one- and no-element lengths are named.
  EXPECT_NE(spread_ref_from_json(parse("[]")).error().message.find("invalid length 0"), std::string::npos);
  EXPECT_NE(spread_ref_from_json(parse(R"(["doc"])")).error().message.find("invalid length 1"),
            std::string::npos);
}

// As the "spread" argument every refusal becomes document spread 0.
TEST(Args, SpreadArgumentFallsBackToTheFirstDocumentSpread) {
  const std::pair<const char*, SpreadRef> cases[] = {
      {R"({"spread": {"kind": "Doc", "index": 1}})", {}},
      {R"({"spread": {"kind": "parent"}})", {}},
      {R"({"spread": {"index": 4}})", {}},
      {R"({"spread": 2.0})", {}},
      {R"({"spread": 1.5})", {}},
      {R"({"spread": "3"})", {}},
      {R"({"spread": ["doc", 1, 2]})", {}},
      {R"({"spread": {"kind": {"parent": null}, "index": 2}})", {SpreadList::Parent, 2}},
      {R"({"spread": {"kind": "doc", "index": 99}})", {SpreadList::Doc, 99}},
  };
  for (const auto& [text, want] : cases) {
    const json::Value args = parse(text);
    const json::Value copy = args;
    EXPECT_EQ(arg_spread_ref(args, "spread"), want) << text;
    EXPECT_EQ(args, copy);
  }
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

}  // namespace
}  // namespace pm
