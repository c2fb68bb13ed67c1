#include "color/color.h"

#include <gtest/gtest.h>

#include <cmath>

#include "color/convert.h"
#include "color/gradient.h"
#include "color/swatch.h"

namespace pm {
namespace {

float f(double v) { return static_cast<float>(v); }

TEST(ParseColorText, NamesAndHexForms) {
  struct Case {
    const char* text;
    std::optional<Color> want;
  };
  const Case cases[] = {
      {"red", Rgb{1, 0, 0}},
      {"  GREEN\t", Rgb{0, f(128 / 255.0), 0}},
      {"\u00a0Blue\u3000", Rgb{0, 0, 1}},
      {"black", Rgb{0, 0, 0}},
      {"White", Rgb{1, 1, 1}},
      {"#f80", Rgb{1, f(136 / 255.0), 0}},
      {"F80", Rgb{1, f(136 / 255.0), 0}},
      {"#00FF7f", Rgb{0, 1, f(127 / 255.0)}},
      {"#10203040", Rgb{f(16 / 255.0), f(32 / 255.0), f(48 / 255.0)}},
      {"#ggg", std::nullopt},
      {"##fff", std::nullopt},
      {"#ffff", std::nullopt},
      {"#red", std::nullopt},
      {"", std::nullopt},
      {"purple", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_color_text(c.text), c.want) << c.text;
}

TEST(TintColor, EachModel) {
  EXPECT_EQ(tint_color(Rgb{0.2f, 1, 0}, 0.5f), (Color{Rgb{0.6f, 1, 0.5f}}));
  EXPECT_EQ(tint_color(Cmyk{1, 0.5f, 0, 1}, 0.5f), (Color{Cmyk{0.5f, 0.25f, 0, 0.5f}}));
  EXPECT_EQ(tint_color(Gray{0.8f}, 0.25f), (Color{Gray{0.2f}}));
  EXPECT_EQ(tint_color(Cmyk{1, 1, 1, 1}, 2.0f), (Color{Cmyk{1, 1, 1, 1}}));  // clamped to 1
  EXPECT_EQ(tint_color(Gray{0.8f}, -1.0f), (Color{Gray{0}}));
  // Within 1.2e-7 of 1 nothing changes, not even the float rounding.
  const Color odd = Rgb{0.1234567f, 0.7654321f, 0.3f};
  EXPECT_EQ(tint_color(odd, std::nextafter(1.0f, 0.0f)), odd);
}

TEST(CmykSwatchName, RoundsHalfAwayFromZero) {
  EXPECT_EQ(cmyk_swatch_name(1, 0, 0, 0), "C=100 M=0 Y=0 K=0");
  EXPECT_EQ(cmyk_swatch_name(0.125f, 0.994f, 0.005f, 0.35f), "C=13 M=99 Y=1 K=35");
  EXPECT_EQ(cmyk_swatch_name(NAN, -0.125f, 2, 0), "C=0 M=-13 Y=200 K=0");
}

TEST(LabToSrgb, KnownColours) {
  struct Case {
    float l, a, b;
    Rgb3 want;
  };
  const Case cases[] = {
      {100, 0, 0, {1, 1, 1}},
      {0, 0, 0, {0, 0, 0}},
      {50, 0, 0, {0.4663f, 0.4663f, 0.4663f}},
      {53.2408f, 80.0925f, 67.2032f, {1.0f, 0.0f, 0.0f}},  // sRGB red in D65 Lab, close to red in D50
      {4.0f, 0, 0, {0.0442f, 0.0442f, 0.0442f}},           // the linear part below L* 8
  };
  for (const Case& c : cases) {
    Rgb3 got = lab_to_srgb(c.l, c.a, c.b);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.want[i], 0.03) << c.l << " " << c.a << " " << c.b;
  }
  EXPECT_EQ(lab_to_srgb(100, 0, 0), (Rgb3{1, 1, 1}));  // exact: above 0.99999 becomes 1
  EXPECT_EQ(lab_to_srgb(0, 0, 0), (Rgb3{0, 0, 0}));
}

std::vector<Swatch> sample_swatches() {
  std::vector<Swatch> s = default_swatches();
  s.push_back(new_color_swatch("Blue", Rgb{0, 0, 1}));
  s.push_back(Swatch{"Blue 40", SwatchTint{"Blue", 0.4f}, false, true, false});
  s.push_back(Swatch{"Blue 40 half", SwatchTint{"Blue 40", 0.5f}, false, true, false});
  s.push_back(Swatch{"Loop", SwatchTint{"Loop", 0.5f}, false, true, false});
  s.push_back(Swatch{
      "Ramp",
      SwatchGradient{Gradient{GradientKind::Linear, {{0, Gray{0.5f}, 1, 0.5f}, {1, Gray{1}, 1, 0.5f}}}},
      false, true, false});
  s.push_back(Swatch{"Empty ramp", SwatchGradient{Gradient{}}, false, true, false});
  return s;
}

TEST(ResolveSwatchColor, EachKind) {
  const std::vector<Swatch> s = sample_swatches();
  struct Case {
    const char* name;
    float tint;
    std::optional<Color> want;
  };
  const Case cases[] = {
      {"[None]", 1, std::nullopt},
      {"[Registration]", 1, Cmyk{1, 1, 1, 1}},
      {"[Paper]", 1, Cmyk{0, 0, 0, 0}},
      {"[Black]", 0.5f, Cmyk{0, 0, 0, 0.5f}},
      {"Blue", 1, Rgb{0, 0, 1}},
      {"Blue 40", 1, tint_color(Rgb{0, 0, 1}, 0.4f)},
      {"Blue 40 half", 0.5f, tint_color(Rgb{0, 0, 1}, 0.5f * 0.5f * 0.4f)},
      {"Ramp", 1, Gray{0.5f}},
      {"Empty ramp", 1, std::nullopt},
      // clang-format off
      {"Loop", 1, std::nullopt},  // a tint of itself ends, with no colour
      {"blue", 1, std::nullopt},  // names compare byte for byte
      {"Nobody", 1, std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(resolve_swatch_color(s, c.name, c.tint), c.want) << c.name;
}

TEST(DefaultSwatches, TheFourBuiltIns) {
  const std::vector<Swatch> want{
      {"[None]", SwatchNone{}, true, true, false},
      {"[Registration]", SwatchRegistration{}, true, true, false},
      {"[Paper]", SwatchPaper{Cmyk{0, 0, 0, 0}}, true, true, false},
      {"[Black]", SwatchColor{Cmyk{0, 0, 0, 1}, ColorType::Process}, true, true, false},
  };
  EXPECT_EQ(default_swatches(), want);
}

TEST(Gradient, ColourAtPositions) {
  // Grey stops keep this independent of the working profiles.
  const std::vector<GradientStop> stops{{0.2f, Gray{0}, 1, 0.25f}, {0.6f, Gray{1}, 0.5f, 0.5f}};
  struct Case {
    float pos;
    float grey, opacity;
  };
  const Case cases[] = {
      {0.0f, 1, 1},         // before the first stop
      {0.2f, 1, 1},         // on it
      {0.3f, 0.5f, 0.75f},  // t = 0.25 is the midpoint: half way
      {0.5f, 1 - (0.75f - 0.25f) * 0.5f / 0.75f - 0.5f, 1 - 0.5f * ((0.75f - 0.25f) * 0.5f / 0.75f + 0.5f)},
      {0.6f, 0, 0.5f},  // on the last
      {0.9f, 0, 0.5f},  // after it
  };
  for (const Case& c : cases) {
    auto [color, opacity] = gradient_color_at(stops, c.pos);
    const Rgb& rgb = std::get<Rgb>(color);
    EXPECT_NEAR(rgb.r, c.grey, 1e-6) << c.pos;
    EXPECT_NEAR(rgb.b, c.grey, 1e-6) << c.pos;
    EXPECT_NEAR(opacity, c.opacity, 1e-6) << c.pos;
  }
  auto [none, op] = gradient_color_at({}, 0.5f);
  EXPECT_EQ(none, (Color{Rgb{0, 0, 0}}));
  EXPECT_EQ(op, 1.0f);
}

TEST(Gradient, RgbStopsAddMidpoints) {
  const Gradient g{GradientKind::Radial,
                   {{0, Gray{0}, 1, 0.5005f}, {0.5f, Gray{1}, 0, 0.0f}, {1, Gray{0.5f}, 1, 0.3f}}};
  const std::vector<RgbStop> want{
      {0, Rgb{1, 1, 1}, 1},
      {0.5f, Rgb{0, 0, 0}, 0},
      {0.5f + (1 - 0.5f) * 0.01f, Rgb{0.25f, 0.25f, 0.25f}, 0.5f},  // midpoint 0 is clamped to 0.01
      {1, Rgb{0.5f, 0.5f, 0.5f}, 1},                                // the last stop's midpoint adds nothing
  };
  EXPECT_EQ(gradient_rgb_stops(g), want);
}

TEST(ColorToSrgb, GreyAndHex) {
  EXPECT_EQ(color_to_srgb(Gray{0.35f}), (Rgb3{0.65f, 0.65f, 0.65f}));
  EXPECT_EQ(color_to_hex(Rgb{1, 0.5f, 0}), "#ff8000");
  EXPECT_EQ(color_to_hex(Rgb{2, -1, 0.0019f}), "#ff0000");
  EXPECT_EQ(color_to_hex(Gray{1}), "#000000");
}

}  // namespace
}  // namespace pm
