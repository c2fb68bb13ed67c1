#include "doc/settings.h"

#include <gtest/gtest.h>

#include "doc/message_case.h"
#include "support/json_support.h"

namespace pm {
namespace {

using test::compact;
using test::read_message;
using test::read_ok;

constexpr std::string_view kDefaultSettings =
    R"({"intent":"print","pageWidth":612.0,"pageHeight":792.0,"facingPages":true,"primaryTextFrame":false,)"
    R"("bleed":[0.0,0.0,0.0,0.0],"slug":[0.0,0.0,0.0,0.0],"horizontalUnits":"picas","verticalUnits":"picas",)"
    R"("baselineGrid":{"start":36.0,"increment":12.0,"relativeTo":"topOfPage","color":[140,205,230],"viewThreshold":0.75},)"
    R"("grid":{"horizontal":72.0,"vertical":72.0,"subdivisions":8,"color":[200,200,200],"inBack":true},)"
    R"("pasteboard":[72.0,72.0],"marginColor":[255,56,255],"columnColor":[166,40,255],"bleedColor":[255,72,103],)"
    R"("slugColor":[100,188,221],"keyboardIncrement":1.0,"chapterNumber":1,"globalLight":120.0,)"
    R"("advancedType":{"superscriptSize":58.3,"superscriptPosition":33.3,"subscriptSize":58.3,"subscriptPosition":33.3},)"
    R"("blendSpace":"cmyk","overprintBlack":true,"trackChanges":false,"glyphFallback":true})";

TEST(Settings, WrittenFormAndDefaults) {
  EXPECT_EQ(compact(DocSettings{}), kDefaultSettings);
  // Empty object, empty array and the default record are one record.
  EXPECT_EQ(read_ok<DocSettings>("{}"), DocSettings{});
  EXPECT_EQ(read_ok<DocSettings>("[]"), DocSettings{});
  EXPECT_EQ(read_ok<DocSettings>(kDefaultSettings), DocSettings{});

  DocSettings s;
  s.rightToLeftBinding = true;
  s.bleed = {9, 0, 0, 0};
  s.lists = {{"Figures", false}};
  s.primaryStory = 0;
  std::string text = compact(s);
  EXPECT_NE(text.find(R"("facingPages":true,"rightToLeftBinding":true,"primaryTextFrame")"),
            std::string::npos);
  EXPECT_NE(text.find(R"("bleed":[9.0,0.0,0.0,0.0])"), std::string::npos);
  EXPECT_NE(
      text.find(
          R"("keyboardIncrement":1.0,"lists":[{"name":"Figures","continueAcrossStories":false}],"primaryStory":0,)"),
      std::string::npos);
  auto back = json::read_text<DocSettings>(json::to_text(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);

  DocSettings web = read_ok<DocSettings>(R"(["web", 800])");
  EXPECT_EQ(web.intent, Intent::Web);
  EXPECT_EQ(web.pageWidth, 800);
  web.intent = Intent::Print;
  web.pageWidth = 612;
  EXPECT_EQ(web, DocSettings{});

  DocSettings nested =
      read_ok<DocSettings>(R"({"baselineGrid": {"increment": 14}, "grid": {}, "primaryStory": null,
                                               "facingpages": false, "horizontalUnits": {"millimeters": null}})");
  EXPECT_EQ(nested.baselineGrid.increment, 14);
  EXPECT_EQ(nested.baselineGrid.start, 36);
  EXPECT_EQ(nested.grid, DocumentGrid{});
  EXPECT_FALSE(nested.primaryStory);
  EXPECT_TRUE(nested.facingPages);  // keys match exactly
  EXPECT_EQ(nested.horizontalUnits, Unit::Millimeters);

  EXPECT_EQ(read_ok<AdvancedType>("[50]"), (AdvancedType{50, 33.3, 58.3, 33.3}));
  EXPECT_EQ(read_ok<NumberedList>("{}"), (NumberedList{"", true}));
}

using test::MessageCase;

TEST(Settings, Messages) {
  const MessageCase cases[] = {
      {R"({"facingPages": null})", "invalid type: null, expected a boolean"},
      {R"({"facingPages": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"pageWidth": "600"})", "invalid type: string \"600\", expected f64"},
      {R"({"bleed": [9, 9, 9]})", "invalid length 3, expected an array of length 4"},
      {R"({"bleed": 9})", "invalid type: integer `9`, expected an array of length 4"},
      {R"({"pasteboard": [72]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"pasteboard": 72})", "invalid type: integer `72`, expected a tuple of size 2"},
      {R"({"marginColor": [256, 0, 0]})", "invalid value: integer `256`, expected u8"},
      {R"({"marginColor": [1.5, 0, 0]})", "invalid type: floating point `1.5`, expected u8"},
      {R"({"chapterNumber": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"chapterNumber": 2.5})", "invalid type: floating point `2.5`, expected u32"},
      {R"({"grid": {"subdivisions": 4294967296}})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"horizontalUnits": "Picas"})",
       "unknown variant `Picas`, expected one of `points`, `picas`, `inches`, `inchesDecimal`, "
       "`millimeters`, "
       "`centimeters`, `ciceros`, `agates`, `pixels`, `q`, `ha`"},
      {R"({"intent": null})", "invalid type: null, expected string or map"},
      {R"({"lists": {}})", "invalid type: map, expected a sequence"},
      {R"({"lists": [7]})", "invalid type: integer `7`, expected struct NumberedList"},
      {R"({"baselineGrid": true})", "invalid type: boolean `true`, expected struct BaselineGrid"},
      {R"({"advancedType": [50, 30, 60, 20, 10]})", "invalid length 5, expected fewer elements in array"},
      {R"("settings")", "invalid type: string \"settings\", expected struct DocSettings"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_message<DocSettings>(c.text), c.message) << c.text;
  // All 27 elements read; a 28th is one too many.
  constexpr std::string_view kFull =
      R"(["print", 612, 792, true, false, false, [0, 0, 0, 0], [0, 0, 0, 0], "picas", "picas", {}, {}, [72, 72], )"
      R"([255, 56, 255], [166, 40, 255], [255, 72, 103], [100, 188, 221], 1, [], null, 1, 120, {}, "cmyk", true, false, true)";
  EXPECT_EQ(read_ok<DocSettings>(std::string(kFull) + "]"), DocSettings{});
  EXPECT_EQ(read_message<DocSettings>(std::string(kFull) + ", 0]"),
            "invalid length 28, expected fewer elements in array");
}

}  // namespace
}  // namespace pm
