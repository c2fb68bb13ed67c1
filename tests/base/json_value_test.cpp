#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json/value.h"
#include "base/json/writer.h"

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

TEST(JsonWriter, FloatsByWidth) {
  struct Case {
    double d;
    const char* want;
  } f64s[] = {{7, "7.0"},         {0.1, "0.1"},       {100000, "100000.0"},     {-0.0, "-0.0"},
              {1e15, "1000000000000000.0"},           {1e16, "1e+16"},          {0.00001, "0.00001"},
              {0.000001, "1e-6"}, {1.5e20, "1.5e+20"}, {12.34, "12.34"},        {0.05, "0.05"},
              {INFINITY, "null"}, {NAN, "null"},      {-2.5e-7, "-2.5e-7"}};
  for (const auto& c : f64s) {
    std::string out;
    append_f64(out, c.d);
    EXPECT_EQ(out, c.want);
  }
  struct FCase {
    float f;
    const char* want;
  } f32s[] = {{0.1f, "0.1"}, {1e12f, "1000000000000.0"}, {1e13f, "1e+13"}, {0.000001f, "0.000001"},
              {0.0000001f, "1e-7"}, {-INFINITY, "null"}};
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
