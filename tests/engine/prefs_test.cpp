// The preferences record: defaults, the JSON form and its faults.

#include "engine/prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/engine.h"

namespace pm {
namespace {

TEST(Prefs, DefaultsAndTheBuiltInAutocorrectList) {
  const Prefs p = prefs_default();
  EXPECT_EQ(p.polygonSides, 6u);
  EXPECT_EQ(p.starInset, 0.0);
  EXPECT_EQ(p.recoveryMinutes, 0.5);
  EXPECT_TRUE(p.smartTextReflow);
  ASSERT_EQ(p.autocorrectList.size(), 12u);
  EXPECT_EQ(p.autocorrectList.front(), (AutocorrectPair{"teh", "the"}));
  EXPECT_EQ(p.autocorrectList.back(), (AutocorrectPair{"alot", "a lot"}));
  EXPECT_EQ(engine_new().prefs, p);
}

TEST(Prefs, TheFileFormRoundTripsInTableOrder) {
  Prefs p = prefs_default();
  p.favoriteFonts = {"Inter"};
  p.starInset = 0.25;
  const std::string text = prefs_to_text(p);
  EXPECT_TRUE(text.starts_with("{\n  \"showHiddenCharacters\": false,\n  \"typographersQuotes\": true,\n"))
      << text;
  EXPECT_NE(text.find("\"autocorrectList\": [\n    [\n      \"teh\",\n      \"the\"\n    ],"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with("\"recoveryMinutes\": 0.5\n}")) << text;
  EXPECT_EQ(*prefs_from_text(text), p);
  EXPECT_EQ(prefs_to_json(p).find("polygonSides")->kind(), json::Kind::U64);
}

TEST(Prefs, Reading) {
  struct Case {
    const char* text;
    const char* error;  // empty: reads
  };
  const Case cases[] = {
      {"{}", ""},
      {R"({"smartTextReflow": false, "notOurs": [1, {"x": 2}], "notOurs": 3})", ""},
      {R"({"polygonSides": 8, "polygonSides": 9})", "duplicate field `polygonSides`"},
      {R"({"a": "}", "favoriteFonts": [], "b": {"favoriteFonts": 1}, "favoriteFonts": ["x"]})",
       "duplicate field `favoriteFonts`"},
      {R"({"polygonSides": -1})", "*"},
      {R"({"polygonSides": 4294967296})", "*"},
      {R"({"autocorrect": "yes"})", "*"},
      {R"({"starInset": null})", "*"},
      {R"({"autocorrectList": [["a"]]})", "*"},
      {"7", "invalid type: integer `7`, expected struct Prefs"},
      {"[true, false, 9]", ""},
  };
  for (const Case& c : cases) {
    auto r = prefs_from_text(c.text);
    if (*c.error == 0) {
      EXPECT_TRUE(r.has_value()) << c.text << ": " << (r ? "" : r.error().message);
    } else {
      ASSERT_FALSE(r.has_value()) << c.text;
      if (*c.error != '*') {
        EXPECT_EQ(r.error().message, c.error);
      }
    }
  }
  EXPECT_FALSE(prefs_from_text(R"({"smartTextReflow": false, "x": 1})")->smartTextReflow);
  const Prefs arr = *prefs_from_text("[true, false, 9]");
  EXPECT_TRUE(arr.showHiddenCharacters);
  EXPECT_EQ(arr.polygonSides, 9u);
  EXPECT_EQ(arr.autocorrectList.size(), 12u);  // missing at the end: defaults
  EXPECT_TRUE(prefs_from_text(R"({"autocorrectList": []})")->autocorrectList.empty());
}

TEST(Prefs, ChangesRefuseNonFiniteNumbersAndKeepTheRecord) {
  const Prefs p = prefs_default();
  json::Object changes;
  changes.insert_or_assign("polygonSides", json::Value(12));
  changes.insert_or_assign("starInset", json::Value(0.5));
  auto changed = prefs_with_changes(p, json::Value(changes));
  ASSERT_TRUE(changed.has_value());
  EXPECT_EQ(changed->polygonSides, 12u);
  EXPECT_EQ(changed->starInset, 0.5);

  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    json::Object c;
    c.insert_or_assign("recoveryMinutes", json::Value(bad));
    auto r = prefs_with_changes(p, json::Value(c));
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().message.starts_with("invalid value: floating point `")) << r.error().message;
  }
}

TEST(Prefs, PolygonSettingsAreClampedWhereShapesUseThem) {
  const std::tuple<std::uint32_t, double, std::uint32_t, double> cases[] = {
      {6, 0.0, 6, 0.0},
      {0, -1.0, 3, 0.0},
      {1000, 2.5, 100, 1.0},
      {2, std::numeric_limits<double>::quiet_NaN(), 3, 0.0},
  };
  for (const auto& [sides, inset, want_sides, want_inset] : cases) {
    Prefs p;
    p.polygonSides = sides;
    p.starInset = inset;
    EXPECT_EQ(prefs_polygon_sides(p), want_sides);
    EXPECT_EQ(prefs_star_inset(p), want_inset);
  }
}

}  // namespace
}  // namespace pm
