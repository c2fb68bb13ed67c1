// "prefs.json": the default file byte for byte, and the record's own rules.

#include "app/settings/prefs_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"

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

  // One key given twice costs none of the user's other settings.
  auto repeated = read_prefs(R"({"polygonSides": 6, "favoriteFonts": ["Mine"], "autocorrect": false,
                                 "polygonSides": 7})");
  ASSERT_TRUE(repeated.has_value()) << repeated.error().message;
  EXPECT_EQ(repeated->polygonSides, 7u);
  EXPECT_EQ(repeated->favoriteFonts, std::vector<std::string>{"Mine"});
  EXPECT_FALSE(repeated->autocorrect);

  auto arr = read_prefs("[false, true, 8]");
  ASSERT_TRUE(arr.has_value());
  Prefs expected = prefs_default();
  expected.polygonSides = 8;
  EXPECT_EQ(*arr, expected);
}

// Autocorrect lines typed in Preferences, confirmed, written to the file and
// read by the next start, come back in the dialog as the pairs they made.
TEST(PrefsFile, AutocorrectPairsTypedInPreferencesSurviveARestart) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "pm_prefs_restart_test.json";
  {
    Engine engine = engine_new();
    UiApp app{engine};
    ASSERT_TRUE(run_ui_command(app, "app.preferences", json::Object{}).has_value());
    ASSERT_TRUE(app.open_dialog);
    set_dialog_field(app.open_dialog->values, "autocorrectText",
                     json::Value("Teh \u2192 the\nadn -> and\nx\ny \u2192"));
    ASSERT_TRUE(apply_dialog(app).has_value());
    std::string text;
    write_prefs(engine.prefs, text);
    std::ofstream(file, std::ios::binary) << text;
  }
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  Result<Prefs> read = read_prefs(bytes);
  ASSERT_TRUE(read.has_value());
  Engine engine = engine_new();
  engine.prefs = std::move(*read);
  ASSERT_EQ(engine.prefs.autocorrectList.size(), 2u);
  UiApp app{engine};
  ASSERT_TRUE(run_ui_command(app, "app.preferences", json::Object{}).has_value());
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "autocorrectText"), "teh \u2192 the\nadn \u2192 and");
}

}  // namespace
}  // namespace pm
