// "prefs.json": the default file byte for byte, and the record's own rules.

#include "app/settings/prefs_file.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

constexpr std::string_view kDefaultPrefs = R"({
  "showHiddenCharacters": false,
  "typographersQuotes": true,
  "polygonSides": 6,
  "starInset": 0.0,
  "scaleStrokes": true,
  "dimensionsIncludeStroke": true,
  "transformationsAreTotals": true,
  "absolutePageNumbers": false,
  "highlightHj": false,
  "highlightKeeps": false,
  "highlightCustomTracking": false,
  "highlightSubstitutedFonts": true,
  "richBlackOutput": false,
  "favoriteFonts": [],
  "showFontNamesInEnglish": false,
  "smartTextReflow": true,
  "autocorrect": false,
  "autocorrectList": [
    [
      "teh",
      "the"
    ],
    [
      "adn",
      "and"
    ],
    [
      "taht",
      "that"
    ],
    [
      "recieve",
      "receive"
    ],
    [
      "seperate",
      "separate"
    ],
    [
      "occured",
      "occurred"
    ],
    [
      "untill",
      "until"
    ],
    [
      "wich",
      "which"
    ],
    [
      "becuase",
      "because"
    ],
    [
      "definately",
      "definitely"
    ],
    [
      "thier",
      "their"
    ],
    [
      "alot",
      "a lot"
    ]
  ],
  "showAddedText": true,
  "showNoteAnchors": true,
  "recoveryMinutes": 0.5
})";

std::string written(const Prefs& p) {
  std::string out;
  write_prefs(p, out);
  return out;
}

TEST(PrefsFile, DefaultFileByteForByte) {
  EXPECT_EQ(written(prefs_default()), kDefaultPrefs);
  auto back = read_prefs(kDefaultPrefs);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, prefs_default());
  auto empty = read_prefs("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, prefs_default());
  EXPECT_EQ(empty->autocorrectList.size(), 12u);
}

TEST(PrefsFile, RecordRules) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {R"({"polygonSides": 6.0})", false},
      {R"({"polygonSides": -1})", false},
      {R"({"polygonSides": 4294967296})", false},
      {R"({"polygonSides": 4294967295})", true},
      {R"({"autocorrectList": [["a"]]})", false},
      {R"({"autocorrectList": [["a", "b", "c"]]})", false},
      {R"({"favoriteFonts": null})", false},
      {R"({"showAddedText": null})", false},
      {R"({"autocorrect": true, "autocorrect": true})", false},
      {R"([false, true, 8, 0, true, true, true, false, false, false, false, true, false, [], false,
          true, false, [], true, true, 0.5, 1])",
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(read_prefs(c.text).has_value(), c.ok) << c.text;

  auto odd = read_prefs(R"({"polygonSides": 1000, "recoveryMinutes": 5, "autocorrectList": [],
                            "Autocorrect": true, "unknown": [1, {"x": null}]})");
  ASSERT_TRUE(odd.has_value()) << odd.error().message;
  EXPECT_EQ(odd->polygonSides, 1000u);
  EXPECT_TRUE(odd->autocorrectList.empty());
  EXPECT_FALSE(odd->autocorrect);  // "Autocorrect" is another key
  const std::string out = written(*odd);
  EXPECT_NE(out.find("\"recoveryMinutes\": 5.0"), std::string::npos);
  EXPECT_NE(out.find("\"autocorrectList\": [],"), std::string::npos);
  EXPECT_EQ(out.find("unknown"), std::string::npos);

  auto arr = read_prefs("[false, true, 8]");
  ASSERT_TRUE(arr.has_value());
  Prefs expected = prefs_default();
  expected.polygonSides = 8;
  EXPECT_EQ(*arr, expected);
}

}  // namespace
}  // namespace pm
