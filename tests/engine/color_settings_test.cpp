// The colour-settings commands on the process-wide colour engine.

#include "engine/cmd/color/color_settings.h"

#include <gtest/gtest.h>

#include "base/json/value.h"
#include "color/cms/engine.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "output_fixtures.h"

namespace pm {
namespace {

using json::Value;

// Puts the process-wide settings back after a test that changes them.
struct KeepColorSettings {
  ColorSettings saved = current_color_settings();
  ~KeepColorSettings() { EXPECT_TRUE(load_color_profile(saved).has_value()); }
};

TEST(ColorSettingsCommand, ReadsAndSetsTheWorkingSpaces) {
  KeepColorSettings keep;
  Engine engine = engine_new();  // no document needed
  auto read = run_command(engine, "color.settings", Value(json::Object{}));
  ASSERT_TRUE(read.has_value()) << fmt_command_error(read.error());
  EXPECT_EQ(read->find("rgb")->as_string(), current_color_settings().rgb);
  const Value* profiles = read->find("profiles");
  ASSERT_TRUE(profiles && profiles->is_array() && !profiles->as_array().empty());
  const Value& first = profiles->as_array().front();
  for (const char* key : {"name", "kind", "builtin"}) EXPECT_NE(first.find(key), nullptr) << key;

  auto set =
      run_command(engine, "color.settings",
                  test::obj({{"intent", Value("Perceptual")}, {"bpc", Value(false)}, {"rgb", Value("")}}));
  ASSERT_TRUE(set.has_value()) << fmt_command_error(set.error());
  EXPECT_EQ(set->find("intent")->as_string(), "perceptual");
  EXPECT_FALSE(set->find("bpc")->as_bool());
  EXPECT_EQ(current_color_settings().intent, RenderingIntent::Perceptual);
  EXPECT_EQ(current_color_settings().rgb, keep.saved.rgb);  // "" leaves the space as it was

  // A refusal changes nothing.
  const ColorSettings before = current_color_settings();
  const std::pair<Value, const char*> refusals[] = {
      {test::obj({{"intent", Value("vivid")}}), "unknown intent `vivid`"},
      {test::obj({{"rgb", Value(3)}}),
       "invalid parameters for `color.settings`: `rgb` must be a profile name"},
  };
  for (const auto& [args, message] : refusals) {
    auto r = run_command(engine, "color.settings", args);
    ASSERT_FALSE(r.has_value()) << message;
    EXPECT_EQ(fmt_command_error(r.error()), message);
  }
  EXPECT_FALSE(
      run_command(engine, "color.settings", test::obj({{"cmyk", Value("No Such Profile")}})).has_value());
  EXPECT_EQ(current_color_settings(), before);
}

TEST(ColorSettingsCommand, LoadProfileErrorsNameTheFile) {
  test::TempFolder folder;
  Engine engine = engine_new();
  const std::string missing = (folder / "none.icc").string();
  auto r = run_command(engine, "color.loadProfile", test::obj({{"path", Value(missing)}}));
  EXPECT_EQ(fmt_command_error(r.error()), missing + ": No such file or directory");
  const std::string junk = (folder / "junk.icc").string();
  test::write_text_file(junk, "not a profile");
  auto bad = run_command(engine, "color.loadProfile", test::obj({{"path", Value(junk)}}));
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(fmt_command_error(bad.error()).starts_with(junk + ": ")) << fmt_command_error(bad.error());
  EXPECT_FALSE(run_command(engine, "color.loadProfile", Value(json::Object{})).has_value());
}

TEST(ColorSettingsCommand, ConvertGivesEveryForm) {
  Engine engine = engine_new();
  auto red = run_command(engine, "color.convert", test::obj({{"color", Value("#ff0000")}}));
  ASSERT_TRUE(red.has_value()) << fmt_command_error(red.error());
  EXPECT_EQ(red->find("hex")->as_string(), "#ff0000");
  EXPECT_EQ(red->find("rgb")->find("model")->as_string(), "rgb");
  EXPECT_EQ(red->find("cmyk")->find("model")->as_string(), "cmyk");
  EXPECT_GT(red->find("cmyk")->find("m")->as_f64(), 0.5);
  EXPECT_EQ(red->find("lab")->as_array().size(), 3u);

  auto black = run_command(
      engine, "color.convert",
      test::obj({{"color", *json::parse(R"({"model": "cmyk", "c": 0, "m": 0, "y": 0, "k": 1})")}}));
  ASSERT_TRUE(black.has_value());
  EXPECT_EQ(black->find("cmyk")->find("k")->as_f64(), 1.0);  // CMYK stays as it is
  EXPECT_LT(black->find("lab")->as_array()[0].as_f64(), 40.0);

  for (const char* args : {R"({})", R"({"color": "plaid"})", R"({"color": {"model": "hsv"}})"})
    EXPECT_FALSE(run_command(engine, "color.convert", *json::parse(args)).has_value()) << args;
}

}  // namespace
}  // namespace pm
