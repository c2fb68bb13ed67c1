// The strict settings-file reader and the indented writer, on a small record
// with one field of each kind and on the preferences file.

#include "app/settings/settings_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace pm::settings {
namespace {

enum class Shade : std::uint8_t { Dark, Light };

struct Inner {
  std::string name;
  bool on = false;
  static constexpr std::string_view type_name = "Inner";
  template <class V>
  static void fields(V& v) {
    v("name", &Inner::name, json::required);
    v("on", &Inner::on);
  }
  friend bool operator==(const Inner&, const Inner&) = default;
};

struct Sample {
  std::uint8_t small = 7;
  float f32 = 1.5f;
  double f64 = 2.0;
  std::string text = "x";
  Shade shade = Shade::Dark;
  std::vector<std::pair<std::string, std::string>> pairs;
  std::map<std::string, std::string> map;
  std::optional<Inner> inner;
  std::optional<std::string> note;
  static constexpr std::string_view type_name = "Sample";
  template <class V>
  static void fields(V& v) {
    v("small", &Sample::small);
    v("f32", &Sample::f32);
    v("f64", &Sample::f64);
    v("text", &Sample::text);
    v("shade", &Sample::shade);
    v("pairs", &Sample::pairs);
    v("map", &Sample::map);
    v("inner", &Sample::inner, json::optional);
    v("note", &Sample::note, json::optional);
  }
  friend bool operator==(const Sample&, const Sample&) = default;
};

}  // namespace
}  // namespace pm::settings

template <>
struct pm::json::EnumInfo<pm::settings::Shade> {
  static constexpr std::string_view name = "Shade";
  static constexpr std::array<std::string_view, 2> wire{"Dark", "Light"};
};

namespace pm::settings {
namespace {

Result<Sample> read(std::string_view text) { return read_settings(text, Sample{}); }

std::uint32_t bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

TEST(SettingsReader, BadFilesAreRefusedWhole) {
  const char* cases[] = {
      "\xEF\xBB\xBF{}",             // byte-order mark
      "",                           // nothing
      "  \n ",                      // whitespace only
      "\f{}",                       // form feed is not whitespace
      "null",                       // not a record
      "{} {}",                      // a second value
      "{}x",                        // text after the value
      R"({"small": 1,})",           // trailing comma
      R"({"small": 1 /* c */})",    // comment
      R"({"small": 256})",          // beyond a u8
      R"({"small": -1})",           // negative
      R"({"small": -0})",           // "-0" is no integer
      R"({"small": 1.0})",          // fraction
      R"({"small": 1e2})",          // exponent
      R"({"small": null})",         // null in a field that is not optional
      R"({"f32": 1e39})",           // beyond the float range
      R"({"f64": 1e400})",          // beyond the double range
      R"({"f64": NaN})",            // no such literal
      R"({"f64": +1})",             // leading plus
      R"({"f64": 01})",             // leading zero
      R"({"f64": .5})",             // point without a digit before it
      R"({"text": "\ud800"})",      // lone surrogate
      R"({"text": "\udc00x"})",     // lone low surrogate
      "{\"text\": \"a\tb\"}",       // raw tab in a string
      "{\"text\": \"\xC3\"}",       // not UTF-8
      R"({"text": "\x"})",          // unknown escape
      R"({"shade": "dark"})",       // names are case-sensitive
      R"({"shade": {"Dark": 1}})",  // one-key form needs null
      R"({"shade": {"Dark": null, "Light": null}})",
      R"({"pairs": [["a"]]})",                               // a pair of one
      R"({"pairs": [["a", "b", "c"]]})",                     // a pair of three
      R"({"pairs": [["a", 1]]})",                            // a pair of a text and a number
      R"({"inner": {"on": true}})",                          // missing required key
      R"({"inner": ["a", true, 1]})",                        // array form longer than the record
      R"([1, 1.5, 2, "x", "Dark", [], {}, null, null, 5])",  // one element too many
      R"({"other": {"a": [1, }]}})",                         // a syntax error inside a skipped value
  };
  for (const char* text : cases) EXPECT_FALSE(read(text).has_value()) << text;
}

TEST(SettingsReader, OddButValidFilesAreRead) {
  // A repeated key holds its last value, at any depth; a repeated record
  // is read anew, not over the earlier one.
  auto repeated = read(
      R"({"small": 1, "text": "a", "small": 2, "inner": {"name": "a", "on": true}, "inner": {"name": "b", "name": "c"}})");
  ASSERT_TRUE(repeated.has_value()) << repeated.error().message;
  EXPECT_EQ(repeated->small, 2);
  EXPECT_EQ(repeated->text, "a");
  EXPECT_EQ(repeated->inner, (Inner{"c", false}));

  auto tiny = read(R"({"f64": 1e-400, "f32": 1e-50})");
  ASSERT_TRUE(tiny.has_value()) << tiny.error().message;
  EXPECT_EQ(tiny->f64, 0.0);
  EXPECT_EQ(tiny->f32, 0.0f);

  auto emoji = read(R"({"text": "\ud83d\ude00"})");
  ASSERT_TRUE(emoji.has_value());
  EXPECT_EQ(emoji->text, "\xF0\x9F\x98\x80");

  std::string deep = R"({"unknown": )";
  for (int i = 0; i < 50; ++i) deep += R"({"a": [)";
  for (int i = 0; i < 50; ++i) deep += "]}";
  deep += R"(, "small": 9})";
  auto skipped = read(deep);
  ASSERT_TRUE(skipped.has_value()) << skipped.error().message;
  EXPECT_EQ(skipped->small, 9);

  // A skipped value is not held to the nesting limit of read values.
  std::string deeper = R"({"unknown": )" + std::string(500, '[') + std::string(500, ']') + "}";
  EXPECT_TRUE(read(deeper).has_value());

  auto rest = read("\t{\"sm\\u0061ll\": 255, \"Small\": 3, \"shade\": {\"Light\": null}}\r\n ");
  ASSERT_TRUE(rest.has_value()) << rest.error().message;
  EXPECT_EQ(rest->small, 255);  // the escaped key spells "small"; "Small" is unknown
  EXPECT_EQ(rest->shade, Shade::Light);

  auto maps = read(R"({"map": {"k": "1", "k": "2"}, "note": null, "inner": ["n"]})");
  ASSERT_TRUE(maps.has_value()) << maps.error().message;
  EXPECT_EQ(maps->map.at("k"), "2");  // a text map keeps the later value
  EXPECT_FALSE(maps->note.has_value());
  EXPECT_EQ(maps->inner, (Inner{"n", false}));

  // The array form fills the first fields; the rest keep the starting value.
  Sample start;
  start.text = "kept";
  auto arr = read_settings(R"([3, 5])", start);
  ASSERT_TRUE(arr.has_value());
  EXPECT_EQ(arr->small, 3);
  EXPECT_EQ(arr->f32, 5.0f);
  EXPECT_EQ(arr->text, "kept");
}

TEST(SettingsReader, NumbersTakeTheirFieldsWidth) {
  // One tenth is the 32-bit value nearest to it, and is written back as 0.1.
  auto tenth = read(R"({"f32": 0.1, "f64": 5, "small": 0})");
  ASSERT_TRUE(tenth.has_value());
  EXPECT_EQ(bits(tenth->f32), bits(0.1f));
  EXPECT_EQ(tenth->f64, 5.0);
  // Just past the midpoint of 1 and the next float: rounding by way of a
  // double lands on the midpoint and then on 1; rounding once gives the
  // float above.
  auto mid = read(R"({"f32": 1.00000005960464477539062501})");
  ASSERT_TRUE(mid.has_value());
  EXPECT_EQ(mid->f32, std::nextafter(1.0f, 2.0f));
  auto negzero = read(R"({"f32": -0, "f64": -0.0})");
  ASSERT_TRUE(negzero.has_value());
  EXPECT_TRUE(std::signbit(negzero->f32));
  EXPECT_TRUE(std::signbit(negzero->f64));

  std::string out;
  Sample s;
  s.f32 = tenth->f32;
  s.f64 = 5.0;
  write_settings(out, s, Sample{});
  EXPECT_NE(out.find("\"f32\": 0.1,"), std::string::npos) << out;
  EXPECT_NE(out.find("\"f64\": 5.0,"), std::string::npos) << out;
}

TEST(SettingsWriter, NonFiniteFloatsGiveWayToTheDefault) {
  Sample s;
  s.f32 = std::numeric_limits<float>::infinity();
  s.f64 = std::nan("");
  std::string out;
  write_settings(out, s, Sample{});
  EXPECT_NE(out.find("\"f32\": 1.5,\n  \"f64\": 2.0,"), std::string::npos) << out;
  auto back = read(out);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(back->f32, 1.5f);
  EXPECT_EQ(back->f64, 2.0);
}

TEST(SettingsWriter, WritesAndReadsBackEveryField) {
  Sample s;
  s.small = 255;
  s.f32 = 1e-7f;
  s.f64 = -0.0;
  s.text = "é\n\"\x01/\x7f";
  s.shade = Shade::Light;
  s.pairs = {{"a", "b"}};
  s.map = {{"b", "2"}, {"a", "1"}};
  s.inner = Inner{"in", true};
  std::string out;
  write_settings(out, s, Sample{});
  EXPECT_EQ(out,
            "{\n"
            "  \"small\": 255,\n"
            "  \"f32\": 1e-7,\n"
            "  \"f64\": -0.0,\n"
            "  \"text\": \"é\\n\\\"\\u0001/\x7f\",\n"
            "  \"shade\": \"Light\",\n"
            "  \"pairs\": [\n"
            "    [\n"
            "      \"a\",\n"
            "      \"b\"\n"
            "    ]\n"
            "  ],\n"
            "  \"map\": {\n"
            "    \"a\": \"1\",\n"
            "    \"b\": \"2\"\n"
            "  },\n"
            "  \"inner\": {\n"
            "    \"name\": \"in\",\n"
            "    \"on\": true\n"
            "  },\n"
            "  \"note\": null\n"
            "}");
  auto back = read(out);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, s);
  EXPECT_TRUE(std::signbit(back->f64));
}

}  // namespace
}  // namespace pm::settings
