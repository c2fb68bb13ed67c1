#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/json/literal.h"
#include "base/json/node.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "support/mutate.h"

namespace pm::json {
namespace {

TEST(JsonParse, KeepsNumberKindsLastRepeatAndKeyOrder) {
  auto v = parse(R"({"b": 5, "a": -3, "c": 5.0, "d": 1e3, "e": -0, "b": 7, "Z": 18446744073709551616})");
  ASSERT_TRUE(v.has_value()) << v.error().message;
  const Object& o = v->as_object();
  std::vector<std::string> keys;
  for (auto& [k, _] : o) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"Z", "a", "b", "c", "d", "e"}));
  EXPECT_EQ(o.at("b").kind(), Kind::U64);
  EXPECT_EQ(o.at("b").as_u64(), 7u);
  EXPECT_EQ(o.at("a").kind(), Kind::I64);
  EXPECT_EQ(o.at("c").kind(), Kind::F64);
  EXPECT_EQ(o.at("d").kind(), Kind::F64);
  EXPECT_EQ(o.at("e").kind(), Kind::F64);
  EXPECT_TRUE(std::signbit(o.at("e").as_f64()));
  EXPECT_EQ(o.at("Z").kind(), Kind::F64);  // beyond every integer kind
  // The repeat is remembered for the record readers, in copies too, and
  // does not change the value.
  const Object copy = o;
  EXPECT_TRUE(copy.repeated("b"));
  EXPECT_FALSE(copy.repeated("a"));
  EXPECT_EQ(*v, *parse(R"({"b": 7, "a": -3, "c": 5.0, "d": 1e3, "e": -0, "Z": 18446744073709551616})"));
}

TEST(JsonParse, BadInputGivesClearErrors) {
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"{\"a\": }", "at line 1 column 7"},
      {"{\"a\": 1,\n \"b\" 2}", "at line 2 column 6"},
      {"[1, 2", "unexpected end of input"},
      {"", "at line 1 column 1"},
      {"{} x", "at line 1 column 4"},
      {"\"\xFF\"", "invalid string"},
      {"1e400", "number overflow"},
      {std::string(10000, '[') + std::string(10000, ']'), "recursion limit exceeded at line 1 column 128"},
  };
  for (const auto& c : cases) {
    auto v = parse(c.text);
    ASSERT_FALSE(v.has_value()) << c.text.substr(0, 40);
    EXPECT_NE(v.error().message.find(c.want), std::string::npos) << v.error().message;
  }
  // Nesting of exactly 127 is accepted.
  EXPECT_TRUE(parse(std::string(127, '[') + std::string(127, ']')).has_value());
}

// parse reads well-formed text with a fast reader and words errors with a
// second one; both must give the same value (kinds, -0.0 and all) or the same
// error for every text.
std::string outcome(const Result<Value>& v) {
  return v ? "value " + to_compact(*v) : "error " + v.error().message;
}

std::string nested(int depth, std::string_view open, std::string_view close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += "1";
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// The tape takes a text only when its nodes give the very value parse gives
// (number kinds, strings, the last of repeated keys, key order).
void expect_tape_agrees(std::string_view text, std::string_view label) {
  const auto tape = parse_tape(text, false);
  if (!tape) return;
  auto v = parse(text);
  ASSERT_TRUE(v.has_value()) << label;
  EXPECT_TRUE(tape->root().to_value() == *v) << label;
}

TEST(JsonParse, FastReaderAgreesWithTheWordingReader) {
  std::string many_keys = "{";
  for (int i = 40; i > 0; --i)
    many_keys += "\"k" + std::to_string(i % 25) + "\": " + std::to_string(i) + ", ";
  many_keys += "\"k3\": \"last\"}";
  const std::string texts[] = {
      // depth: 127 levels pass, 128 are refused, arrays and objects alike
      nested(126, "[", "]"),
      nested(127, "[", "]"),
      nested(128, "[", "]"),
      nested(127, "{\"a\":", "}"),
      nested(128, "{\"a\":", "}"),
      nested(127, "[{\"a\":", "}]"),
      // number kinds
      "-0",
      "[-0, 0, -0.0, 0, -0e1, -0]",
      R"({"a": -0, "b": [1, -0], "c": "-0", "d": "x,-0 y"})",
      " -0 ",
      R"(["3-0", [-0], {"-0": -0}, -00])",
      "5e0",
      "5",
      "-5",
      "5.0",
      "0.1",
      "1E+2",
      "-1e-400",
      "1e-400",
      "18446744073709551615",
      "18446744073709551616",
      "-9223372036854775808",
      "-9223372036854775809",
      "123456789012345678901234567890",
      "[1, 18446744073709551616, -0]",
      "1.7976931348623157e308",
      "1.7976931348623159e308",
      "1e400",
      "[1, -1e400]",
      "4.9e-324",
      "2.4703282292062328e-324",
      "0.30000000000000004",
      "01",
      "1.",
      ".5",
      "-",
      "+1",
      "1e",
      "0x10",
      // strings and UTF-8
      "\"\xFF\"",
      "\"\xC0\x80\"",
      "\"\xED\xA0\x80\"",
      "\"\xE2\x82\"",
      "\"\xF4\x90\x80\x80\"",
      "\"caf\xC3\xA9 \xF0\x9F\x8E\xA8\"",
      R"("\uDC00")",
      R"("\uD800")",
      R"("\uD800\u0041")",
      R"("\uD83D\uDE00 \u00e9 \u0000 \/")",
      R"("\x")",
      "\"a\tb\"",
      std::string("\"a\0b\"", 5),
      "\"a\x7F\"",
      R"("abc)",
      "\xEF\xBB\xBF[1]",
      // structure, trailing text, repeated keys
      "{} x",
      "[1] ]",
      "1 2",
      std::string("[1]\0", 4),
      "[1,]",
      R"({"a":1,})",
      R"({"a" 1})",
      "[1 2]",
      "[1}",
      R"({"a":1]})",
      "",
      " ",
      "\n\t ",
      "nul",
      "nulls",
      "[true, false, null]",
      "[tru]",
      "{\"a\": }",
      "{\"a\": 1,\n \"b\" 2}",
      "[1, 2",
      R"({"b": 1, "a": 2, "b": 3})",
      many_keys,
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(outcome(parse(text)), outcome(detail::parse_with_positions(text))) << text.substr(0, 60);
    expect_tape_agrees(text, text.substr(0, 60));
  }
  // What only the tree reader gives its value (or words its refusal) is
  // left to it.
  for (const std::string& text :
       {std::string("-0"), std::string("[1, -0]"), nested(128, "[", "]"), std::string("\xEF\xBB\xBF[1]"),
        std::string("[18446744073709551616]"), std::string("[1,]"), std::string()})
    EXPECT_FALSE(parse_tape(text, false).has_value()) << text.substr(0, 20);
  for (const std::string& text :
       {nested(127, "[", "]"), nested(127, "{\"a\":", "}"), std::string("[-0.0, \"-0\"]")})
    EXPECT_TRUE(parse_tape(text, false).has_value()) << text.substr(0, 20);
  // The edges themselves, as the rules want them.
  EXPECT_EQ(outcome(parse("[-0, 18446744073709551616]")), "value [-0.0,1.8446744073709552e+19]");
  EXPECT_EQ(outcome(parse(nested(128, "[", "]"))), "error recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(outcome(parse(R"({"b": 1, "a": 2, "b": 3})")), R"(value {"a":2,"b":3})");
  EXPECT_EQ(outcome(parse("1e400")), "error number overflow parsing '1e400' at line 1 column 5");
}

TEST(JsonParse, FastReaderAgreesOnDamagedText) {
  constexpr std::string_view kValid =
      R"({"spreads": [{"id": 7, "items": [{"id": 8, "xf": [1, 0, -0.5, 1e2, -3, 0],
    "name": "Fr\u00e4me \"8\"", "locked": false, "path": null}], "pages": [{"w": 420.5, "h": 595}]}],
    "stories": {"12": {"text": "one-0 two\n", "chars": [{"len": 10, "size": -0}], "rev": 18446744073709551615}},
    "b": 1, "a": [[], {}, [[-1]]], "b": 2})";
  ASSERT_TRUE(parse(kValid).has_value());
  test::for_each_mutant(kValid, 0xFA57, [&](std::string_view text, std::size_t i) {
    EXPECT_EQ(outcome(parse(text)), outcome(detail::parse_with_positions(text))) << "mutant " << i;
    expect_tape_agrees(text, "mutant " + std::to_string(i));
  });
}

TEST(JsonParse, TapeTellsWhetherAMemberMayBeTrue) {
  // A number whose second word, read as a word of its own, would be a
  // string (the tape's first) followed by true.
  char digits[32];
  const double looks_like_string = std::bit_cast<double>(std::uint64_t{'"'} << 56);
  const auto end = std::to_chars(digits, digits + sizeof digits, looks_like_string).ptr;
  const std::string odd_number = R"({"vertical": [)" + std::string(digits, end) + ", true]}";
  struct Case {
    std::string text;
    bool may;
  } cases[] = {
      {R"({"a": [1, -2, 3.5, {"b": {"vertical": true}}]})", true},
      {R"([{"vertical": false}, {"vertical": 1}, {"vertical": "true"}])", false},
      {R"({"vertical": {"x": true}, "name": "vertical"})", false},
      {R"(["vertical", true])", true},  // a maybe: callers look closer
      {R"({"verticals": true, "vertica": true})", false},
      {odd_number, false},
      {R"(true)", false},
  };
  for (const Case& c : cases) {
    const auto tape = parse_tape(c.text, false);
    ASSERT_TRUE(tape.has_value()) << c.text;
    EXPECT_EQ(tape->root().may_hold_true_member("vertical"), c.may) << c.text;
  }
}

// Objects behave as the ordered map they replace: one value per key, kept in
// key order whatever the order of insertion.
TEST(JsonValue, ObjectKeepsKeyOrderAndOneValuePerKey) {
  Object o;
  EXPECT_TRUE(o.emplace("m", Value(1)).second);
  EXPECT_FALSE(o.emplace("m", Value(2)).second);  // kept
  EXPECT_FALSE(o.insert_or_assign("m", Value(3)).second);
  EXPECT_TRUE(o.insert_or_assign("b", Value(4)).second);
  o["z"] = Value("last");
  o["\xC3\xA9"] = Value(true);  // bytes above ASCII sort after it
  o[""] = Value();
  EXPECT_EQ(to_compact(Value(o)), "{\"\":null,\"b\":4,\"m\":3,\"z\":\"last\",\"\xC3\xA9\":true}");
  o.erase(o.find("m"));
  EXPECT_EQ(o.find("m"), o.end());
  EXPECT_EQ(o.size(), 4u);
  EXPECT_EQ(o.at("b"), Value(4));
}

TEST(JsonWriter, FloatsByWidth) {
  struct Case {
    double d;
    const char* want;
    // clang-format off
  } f64s[] = {{7, "7.0"},         {0.1, "0.1"},       {100000, "100000.0"},     {-0.0, "-0.0"},
              {1e15, "1000000000000000.0"},           {1e16, "1e+16"},          {0.00001, "0.00001"},
              {0.000001, "1e-6"}, {1.5e20, "1.5e+20"}, {12.34, "12.34"},        {0.05, "0.05"},
              {INFINITY, "null"}, {NAN, "null"},      {-2.5e-7, "-2.5e-7"}};
  // clang-format on
  for (const auto& c : f64s) {
    std::string out;
    append_f64(out, c.d);
    EXPECT_EQ(out, c.want);
  }
  struct FCase {
    float f;
    const char* want;
  } f32s[] = {{0.1f, "0.1"},           {1e12f, "1000000000000.0"}, {1e13f, "1e+13"},
              {0.000001f, "0.000001"}, {0.0000001f, "1e-7"},       {-INFINITY, "null"}};
  for (const auto& c : f32s) {
    std::string out;
    append_f32(out, c.f);
    EXPECT_EQ(out, c.want);
  }
}

TEST(JsonWriter, EscapesAndLayout) {
  std::string out;
  append_escaped(out, "a\tb\nc\"d\\e\x01/\x7F\xC3\xA9");
  EXPECT_EQ(out, "\"a\\tb\\nc\\\"d\\\\e\\u0001/\x7F\xC3\xA9\"");

  JsonWriter w;
  w.begin_object();
  w.key("id");
  w.u64(7);
  w.key("name");
  w.string("");
  w.key("items");
  w.begin_array();
  w.end_array();
  w.key("size");
  w.begin_array();
  w.f64(1.5);
  w.f64(2);
  w.end_array();
  w.key("empty");
  w.begin_object();
  w.end_object();
  w.end_object();
  EXPECT_EQ(w.text(),
            "{\n  \"id\": 7,\n  \"name\": \"\",\n  \"items\": [],\n  \"size\": [\n    1.5,\n    2.0\n  ],\n"
            "  \"empty\": {}\n}");

  auto v = parse(R"({"b": [1, -2, 0.5, true, null], "a": {"x": "y"}})");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(to_compact(*v), R"({"a":{"x":"y"},"b":[1,-2,0.5,true,null]})");
}

// A writer handing its text on in pieces as it grows gives the text it
// would have held, and a fault found after the keys around it have gone
// on is named by the same path.
TEST(JsonWriter, TextHandedOnInPiecesIsTheWholeText) {
  auto write = [](JsonWriter& w, double bad) {
    w.begin_object();
    w.key("stories");
    w.begin_object();
    w.key("12");
    w.begin_object();
    w.key("paras");
    w.begin_array();
    for (int i = 0; i < 60000; ++i) {
      w.begin_object();
      w.key("style");
      w.string("[Basic Paragraph]");
      w.key("spaceAfter");
      w.f64(i == 59000 ? bad : i * 0.5);
      w.end_object();
    }
    w.end_array();
    w.end_object();
    w.end_object();
    w.end_object();
  };
  for (double bad : {1.0, std::nan("")}) {
    JsonWriter whole;
    write(whole, bad);
    std::string pieces;
    std::size_t count = 0;
    JsonWriter streamed(JsonWriter::Style::Pretty, [&](std::string_view piece) {
      pieces += piece;
      ++count;
    });
    write(streamed, bad);
    streamed.flush();
    EXPECT_GT(whole.text().size(), 3 * JsonWriter::kSpill);
    EXPECT_GE(count, 3u);
    EXPECT_EQ(pieces, whole.text());
    EXPECT_TRUE(streamed.text().empty());
    ASSERT_EQ(streamed.first_fault().has_value(), whole.first_fault().has_value());
    if (!whole.first_fault()) continue;
    EXPECT_EQ(whole.first_fault()->path, "stories.12.paras[59000].spaceAfter");
    EXPECT_EQ(streamed.first_fault()->path, whole.first_fault()->path);
    EXPECT_EQ(streamed.first_fault()->value, whole.first_fault()->value);
  }
}

TEST(JsonValue, DescribeFoundValues) {
  EXPECT_EQ(describe(Value()), "null");
  EXPECT_EQ(describe(Value(true)), "boolean `true`");
  EXPECT_EQ(describe(Value(-7)), "integer `-7`");
  EXPECT_EQ(describe(Value(2.0)), "floating point `2.0`");
  EXPECT_EQ(describe(Value(1e300)), "floating point `1e300`");
  EXPECT_EQ(describe(Value(7.5)), "floating point `7.5`");
  EXPECT_EQ(describe(Value(1e-7)), "floating point `1e-7`");
  EXPECT_EQ(describe(Value("a\"b\\c\n")), "string \"a\\\"b\\\\c\\n\"");
  EXPECT_EQ(describe(Value(Array{})), "sequence");
  EXPECT_EQ(describe(Value(Object{})), "map");
}

}  // namespace
}  // namespace pm::json
