#include <gtest/gtest.h>

#include "base/json/mapping.h"
#include "color/color.h"
#include "color/gradient.h"
#include "color/settings.h"
#include "color/swatch.h"
#include "support/json_support.h"

namespace pm {
namespace {

using test::read_message;
using test::read_ok;

TEST(ColorJson, WrittenFormOfASwatchList) {
  std::vector<Swatch> list{
      {"[None]", SwatchNone{}, true, true, false},
      {"[Paper]", SwatchPaper{Gray{0}}, true, true, false},
      {"Blue 40", SwatchTint{"Blue", 0.4f}, false, true, true},
      {"Spot", SwatchColor{Cmyk{1, 0.5f, 0, 0.1f}, ColorType::Spot}, false, false, false},
      {"Ramp", SwatchGradient{Gradient{GradientKind::Radial, {{0, Rgb{1, 0, 0.25f}, 1, 0.5f}}}}, false, true,
       false},
  };
  const char* want = R"([
  {
    "name": "[None]",
    "value": {
      "kind": "none"
    },
    "locked": true,
    "named": true
  },
  {
    "name": "[Paper]",
    "value": {
      "kind": "paper",
      "color": {
        "model": "gray",
        "k": 0.0
      }
    },
    "locked": true,
    "named": true
  },
  {
    "name": "Blue 40",
    "value": {
      "kind": "tint",
      "base": "Blue",
      "tint": 0.4
    },
    "locked": false,
    "named": true,
    "hidden": true
  },
  {
    "name": "Spot",
    "value": {
      "kind": "color",
      "color": {
        "model": "cmyk",
        "c": 1.0,
        "m": 0.5,
        "y": 0.0,
        "k": 0.1
      },
      "color_type": "spot"
    },
    "locked": false,
    "named": false
  },
  {
    "name": "Ramp",
    "value": {
      "kind": "gradient",
      "gradient": {
        "kind": "Radial",
        "stops": [
          {
            "offset": 0.0,
            "color": {
              "model": "rgb",
              "r": 1.0,
              "g": 0.0,
              "b": 0.25
            },
            "opacity": 1.0,
            "midpoint": 0.5
          }
        ]
      }
    },
    "locked": false,
    "named": true
  }
])";
  EXPECT_EQ(json::to_text(list), want);
  EXPECT_EQ(read_ok<std::vector<Swatch>>(want), list);
}

TEST(ColorJson, ReadsEveryForm) {
  // Object and array forms, the tag anywhere, model by position.
  EXPECT_EQ(read_ok<SwatchValue>(R"({"color": {"k": 1, "model": "cmyk", "c": 0, "m": 0, "y": 0},
                                     "color_type": "spot", "kind": "color"})"),
            (SwatchValue{SwatchColor{Cmyk{0, 0, 0, 1}, ColorType::Spot}}));
  EXPECT_EQ(read_ok<SwatchValue>(R"(["tint", "[Black]", 2])"), (SwatchValue{SwatchTint{"[Black]", 2}}));
  EXPECT_EQ(read_ok<SwatchValue>(R"({"kind": "paper", "color": {"model": 2, "k": 1}})"),
            (SwatchValue{SwatchPaper{Gray{1}}}));
  EXPECT_EQ(
      read_ok<SwatchValue>(R"({"kind": "color", "color": ["rgb", 1, 0.5, 0], "color_type": {"spot": {}}})"),
      (SwatchValue{SwatchColor{Rgb{1, 0.5f, 0}, ColorType::Spot}}));
  EXPECT_EQ(read_ok<SwatchValue>(R"({"kind": "none", "color": {"model": "gray", "k": 1}})"),
            (SwatchValue{SwatchNone{}}));
  EXPECT_EQ(read_ok<Swatch>(R"(["Red", {"kind": "registration"}])"),
            (Swatch{"Red", SwatchRegistration{}, false, false, false}));
  EXPECT_EQ(read_ok<SwatchValue>(R"(["gradient", ["Radial", [[0, {"model": "gray", "k": 0}],
                                                              [1, ["cmyk", 0, 0, 0, 1], 0.5]]]])"),
            (SwatchValue{SwatchGradient{Gradient{
                GradientKind::Radial, {{0, Gray{0}, 1, 0.5f}, {1, Cmyk{0, 0, 0, 1}, 0.5f, 0.5f}}}}}));
  EXPECT_EQ(read_ok<ColorGroup>(R"({"name": "Brand", "swatches": []})"), (ColorGroup{"Brand", {}}));
}

TEST(ColorJson, ErrorMessages) {
  struct Case {
    const char* text;
    std::string (*read)(std::string_view, const json::Ctx&);
    const char* want;
  };
  const Case cases[] = {
      {R"({"kind": "color", "color": {"model": "rgb", "r": 1, "g": 0.5}, "color_type": "spot"})",
       read_message<SwatchValue>, "missing field `b`"},
      {R"({"kind": "color", "color": {"model": "Gray", "k": 1}, "color_type": "spot"})",
       read_message<SwatchValue>, "unknown variant `Gray`, expected one of `rgb`, `cmyk`, `gray`"},
      {R"({"kind": "paper", "color": {"model": 5, "k": 1}})", read_message<SwatchValue>,
       "invalid value: integer `5`, expected variant index 0 <= i < 3"},
      {R"({"kind": "paper", "color": ["cmyk", 0, 0]})", read_message<SwatchValue>,
       "invalid length 2, expected struct variant Color::Cmyk with 4 elements"},
      {R"({"kind": "paper", "color": ["gray", 0.5, 1]})", read_message<SwatchValue>,
       "invalid length 2, expected 1 element in sequence"},
      {R"({"kind": "Paper", "color": {"model": "gray", "k": 0}})", read_message<SwatchValue>,
       "unknown variant `Paper`, expected one of `none`, `paper`, `registration`, `color`, `tint`, "
       "`gradient`"},
      {R"({"kind": "tint", "base": "[Black]", "tint": null})", read_message<SwatchValue>,
       "invalid type: null, expected f32"},
      {R"({"kind": "tint"})", read_message<SwatchValue>, "missing field `base`"},
      {R"(["tint", "[Black]", 0.5, 1])", read_message<SwatchValue>,
       "invalid length 3, expected 2 elements in sequence"},
      {R"({"kind": "color", "color": 5, "color_type": "ink"})", read_message<SwatchValue>,
       "invalid type: integer `5`, expected internally tagged enum Color"},
      {R"({"kind": "color", "color": {"model": "gray", "k": 1}, "color_type": "Spot"})",
       read_message<SwatchValue>, "unknown variant `Spot`, expected `process` or `spot`"},
      {R"(null)", read_message<SwatchValue>,
       "invalid type: null, expected internally tagged enum SwatchValue"},
      {R"({"kind": "gradient", "gradient": {"kind": "linear", "stops": []}})", read_message<SwatchValue>,
       "unknown variant `linear`, expected one of `Linear`, `Radial`, `Freeform`"},
      {R"({"kind": "gradient", "gradient": {"stops": [{"offset": 0}], "kind": "Linear"}})",
       read_message<SwatchValue>, "missing field `color`"},
      {R"({"kind": "gradient", "gradient": ["Linear", [[0, {"model": "gray", "k": 0}, 1, 0.5, 7]]]})",
       read_message<SwatchValue>, "invalid length 5, expected 4 elements in sequence"},
      {R"({"kind": "gradient", "gradient": ["Linear"]})", read_message<SwatchValue>,
       "invalid length 1, expected struct Gradient with 2 elements"},
      {R"(["Red"])", read_message<Swatch>, "invalid length 1, expected struct Swatch with 5 elements"},
      {R"(["Red", {"kind": "none"}, true, false, false, 1])", read_message<Swatch>,
       "invalid length 6, expected fewer elements in array"},
      {R"({"name": "Red", "value": {"kind": "none"}, "locked": 1})", read_message<Swatch>,
       "invalid type: integer `1`, expected a boolean"},
      {R"({"name": "Red"})", read_message<Swatch>, "missing field `value`"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(c.text, json::kDirect), c.want) << c.text;
}

TEST(ColorJson, BufferedGradientReads) {
  // A gradient is always read through the buffered path of its swatch value.
  EXPECT_EQ(read_message<Gradient>(R"(["Linear", [], 3])", json::kBuffered),
            "invalid length 3, expected 2 elements in sequence");
  EXPECT_EQ(read_message<Gradient>(R"({"kind": "Linear", "stops": {}})", json::kBuffered),
            "invalid type: map, expected a sequence");
  EXPECT_EQ(
      read_message<GradientStop>(R"({"offset": "0", "color": {"model": "gray", "k": 0}})", json::kBuffered),
      "invalid type: string \"0\", expected f32");
  const Gradient g = read_ok<Gradient>(
      R"({"kind": {"Radial": null}, "stops": [{"offset": 1, "color": {"model": "gray", "k": 1}}, [0, ["gray", 0]]]})",
      json::kBuffered);
  EXPECT_EQ(g, (Gradient{GradientKind::Radial, {{1, Gray{1}, 1, 0.5f}, {0, Gray{0}, 1, 0.5f}}}));
}

TEST(ColorJson, SettingsForms) {
  ProofSetup p{ProofCmyk{"Coated"}, RenderingIntent::Perceptual, true, std::vector<std::string>{}};
  EXPECT_EQ(
      json::to_text(p, json::JsonWriter::Style::Compact),
      R"({"target":{"kind":"cmyk","profile":"Coated"},"intent":"perceptual","simulatePaper":true,"separations":[]})");
  EXPECT_EQ(read_ok<ProofSetup>(json::to_text(p)), p);
  EXPECT_EQ(json::to_text(ProofSetup{}, json::JsonWriter::Style::Compact),
            R"({"target":{"kind":"workingCmyk"},"intent":"relativeColorimetric","simulatePaper":false})");
  EXPECT_EQ(read_ok<ProofSetup>(R"({"target": ["srgb", null], "intent": "saturation"})"),
            (ProofSetup{ProofSrgb{}, RenderingIntent::Saturation, false, std::nullopt}));
  EXPECT_EQ(read_message<ProofSetup>(R"({"target": {"kind": "cmyk"}, "intent": "perceptual"})"),
            "missing field `profile`");
  EXPECT_EQ(
      read_message<ProofSetup>(R"({"target": {"kind": "srgb", "profile": "x"}, "intent": "perceptual"})"),
      "invalid type: string \"x\", expected null");
  EXPECT_EQ(read_message<ColorSettings>(R"({"rgb": "a", "cmyk": "b", "intent": "relative", "bpc": true})"),
            "unknown variant `relative`, expected one of `perceptual`, `relativeColorimetric`, `saturation`, "
            "`absoluteColorimetric`");
  EXPECT_EQ(
      json::to_text(ColorSettings{}, json::JsonWriter::Style::Compact),
      R"J({"rgb":"sRGB IEC61966-2.1","cmyk":"Pressmere Generic CMYK (SWOP-like)","intent":"relativeColorimetric","bpc":true})J");
}

TEST(ColorSettings, IntentAndTargetTexts) {
  EXPECT_EQ(*parse_rendering_intent(" Relative-Colorimetric"), RenderingIntent::RelativeColorimetric);
  EXPECT_EQ(*parse_rendering_intent("ABSOLUTE"), RenderingIntent::AbsoluteColorimetric);
  EXPECT_EQ(*parse_rendering_intent("per_ceptual"), RenderingIntent::Perceptual);
  EXPECT_EQ(parse_rendering_intent("colorimetric").error().message, "unknown intent `colorimetric`");
  EXPECT_EQ(proof_target_from_id("cmyk"), (std::optional<ProofTarget>(ProofWorkingCmyk{})));
  EXPECT_EQ(proof_target_from_id("cmyk:Coated FOGRA39"),
            (std::optional<ProofTarget>(ProofCmyk{"Coated FOGRA39"})));
  EXPECT_EQ(proof_target_from_id("macRgb"), (std::optional<ProofTarget>(ProofLegacyMacRgb{})));
  EXPECT_EQ(proof_target_from_id("SRGB"), std::nullopt);
  EXPECT_EQ(proof_target_id(ProofCmyk{"X"}), "cmyk:X");
  EXPECT_EQ(proof_target_id(ProofMonitorRgb{}), "monitorRgb");
}

}  // namespace
}  // namespace pm
