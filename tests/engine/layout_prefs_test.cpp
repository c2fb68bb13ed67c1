// The application preferences command, the document preferences and the
// transparency blend space.

#include <gtest/gtest.h>

#include <string>

#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "layout_fixtures.h"

namespace pm {
namespace {

TEST(LayoutPrefs, SetMergesReadsBackAndClampsPolygonSides) {
  Engine engine = engine_new();
  engine.commands = command_registry();
  auto all = test::run_json(engine, "prefs.set", "{}");
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->as_object().size(), 21u);
  EXPECT_EQ(*test::run_json(engine, "prefs.set", "null"), *all);

  auto set = test::run_json(engine, "prefs.set",
                            R"({"polygonSides": 8, "starInset": 1, "favoriteFonts": ["A", "A"]})");
  ASSERT_TRUE(set.has_value()) << test::error_text(set);
  EXPECT_EQ(engine.prefs.polygonSides, 8u);
  EXPECT_EQ(*set->find("starInset"), json::Value(1));  // echoed as given
  EXPECT_EQ(engine.prefs.favoriteFonts.size(), 2u);

  // The stored side count keeps to what the polygon tool draws: 3 to 100.
  struct Case {
    const char* args;
    std::uint32_t stored;
  };
  for (const Case& c : {Case{R"({"polygonSides": 0})", 3}, Case{R"({"polygonSides": 4294967295})", 100},
                        Case{R"({"polygonSides": 12})", 12}}) {
    auto r = test::run_json(engine, "prefs.set", c.args);
    ASSERT_TRUE(r.has_value()) << c.args;
    EXPECT_EQ(engine.prefs.polygonSides, c.stored) << c.args;
    EXPECT_EQ(r->find("polygonSides")->as_u64(), c.stored) << c.args;
  }

  const Prefs kept = engine.prefs;
  for (const char* bad :
       {R"({"polygonSides": -1})", R"({"polygonSides": 8.0})", R"({"polygonSides": 4294967296})",
        R"({"showHiddenCharacters": 1})", R"({"favoriteFonts": ["Serif", 3]})",
        R"({"autocorrectList": [["teh", "the"], ["adn"]]})"}) {
    auto r = test::run_json(engine, "prefs.set", bad);
    ASSERT_FALSE(r.has_value()) << bad;
    EXPECT_EQ(r.error().kind, CommandError::Kind::InvalidParams) << bad;
    EXPECT_EQ(engine.prefs, kept) << bad;
  }
  EXPECT_EQ(test::error_text(test::run_json(
                engine, "prefs.set", R"({"ShowHiddenCharacters": true, "showHiddenCharacters": true})")),
            "invalid parameters for `prefs.set`: unknown preference ShowHiddenCharacters");
  EXPECT_EQ(test::error_text(test::run_json(engine, "prefs.set", R"({"zeta": 1, "alpha": 2})")),
            "invalid parameters for `prefs.set`: unknown preference alpha");
  EXPECT_EQ(engine.prefs, kept);
  ASSERT_TRUE(test::run_json(engine, "prefs.set", R"({"autocorrectList": []})").has_value());
  EXPECT_TRUE(engine.prefs.autocorrectList.empty());
}

TEST(LayoutPrefs, DocumentPreferencesMergeEchoAndRefuse) {
  Engine engine = test::engine_with(command_registry());
  const std::uint64_t revision = engine.active_slot()->revision;
  auto query = test::run_json(engine, "document.preferences", "{}");
  ASSERT_TRUE(query.has_value()) << test::error_text(query);
  EXPECT_EQ(query->as_object().size(), 13u);
  EXPECT_EQ(engine.active_slot()->revision, revision);

  auto inc = test::run_json(engine, "document.preferences", R"({"keyboardIncrement": 2})");
  ASSERT_TRUE(inc.has_value()) << test::error_text(inc);
  EXPECT_EQ(*inc->find("keyboardIncrement"), json::Value(2));
  EXPECT_EQ(engine.active_slot()->document->settings.keyboardIncrement, 2);
  EXPECT_EQ(engine.active_slot()->undo.size(), 1u);

  ASSERT_TRUE(
      test::run_json(engine, "document.preferences", R"({"baselineGrid": {"start": 10}})").has_value());
  ASSERT_TRUE(
      test::run_json(engine, "document.preferences", R"({"baselineGrid": {"increment": 14}})").has_value());
  const BaselineGrid& grid = engine.active_slot()->document->settings.baselineGrid;
  EXPECT_EQ(grid.start, 10);
  EXPECT_EQ(grid.increment, 14);
  ASSERT_TRUE(test::run_json(engine, "document.preferences", R"({"baselineGrid": [24]})").has_value());
  EXPECT_EQ(engine.active_slot()->document->settings.baselineGrid.increment, 12);

  const DocSettings kept = engine.active_slot()->document->settings;
  for (const char* unknown : {"intent", "blendSpace", "pageWidth", "trackChanges", "nope"})
    EXPECT_EQ(test::error_text(
                  test::run_json(engine, "document.preferences", std::string("{\"") + unknown + "\": 1}")),
              std::string("invalid parameters for `document.preferences`: unknown preference ") + unknown);
  for (const char* bad :
       {R"({"marginColor": [1, 2]})", R"({"marginColor": [1, 2, 256]})", R"({"marginColor": [1, 2, 1.5]})",
        R"({"horizontalUnits": "Inches"})", R"({"keyboardIncrement": 3, "nope": 1})"})
    EXPECT_FALSE(test::run_json(engine, "document.preferences", bad).has_value()) << bad;
  EXPECT_EQ(engine.active_slot()->document->settings, kept);
  EXPECT_TRUE(
      test::run_json(engine, "document.preferences", R"({"horizontalUnits": "inchesDecimal"})").has_value());
}

TEST(LayoutPrefs, TransparencyBlendSpace) {
  Engine engine = test::engine_with(command_registry());
  EXPECT_EQ(*test::run_json(engine, "edit.transparencyBlendSpace", R"({"space": "rgb"})"),
            *json::parse(R"({"space": "rgb"})"));
  EXPECT_EQ(engine.active_slot()->document->settings.blendSpace, BlendSpace::Rgb);
  EXPECT_EQ(*test::run_json(engine, "edit.transparencyBlendSpace", R"({"space": {"cmyk": null}})"),
            *json::parse(R"({"space": "cmyk"})"));
  for (const char* bad : {R"({"space": "RGB"})", R"({"space": 1})", R"({})"})
    EXPECT_EQ(test::error_text(test::run_json(engine, "edit.transparencyBlendSpace", bad)),
              "invalid parameters for `edit.transparencyBlendSpace`: `space`: cmyk or rgb")
        << bad;
}

}  // namespace
}  // namespace pm
