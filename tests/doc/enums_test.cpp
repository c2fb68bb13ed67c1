#include "doc/enums.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

template <class E>
std::string read_enum(const char* text) {
  auto r = json::read<E>(*json::parse(text));
  return r ? std::string(json::wire_name(*r)) : r.error().message;
}

TEST(ProjectEnums, NamesArePositionalExactAndCaseSensitive) {
  EXPECT_EQ(read_enum<BlendMode>(R"("Normal")"), "Normal");
  EXPECT_EQ(
      read_enum<BlendMode>(R"("normal")"),
      "unknown variant `normal`, expected one of `Normal`, `Darken`, `Multiply`, `ColorBurn`, `Lighten`, "
      "`Screen`, `ColorDodge`, `Overlay`, `SoftLight`, `HardLight`, `Difference`, `Exclusion`, `Hue`, "
      "`Saturation`, `Color`, `Luminosity`");
  EXPECT_EQ(read_enum<StrokeAlign>(R"("Center")"),
            "unknown variant `Center`, expected one of `center`, `inside`, `outside`");
  EXPECT_EQ(read_enum<BlendSpace>(R"("RGB")"), "unknown variant `RGB`, expected `cmyk` or `rgb`");
  EXPECT_EQ(read_enum<Intent>(R"("web ")"),
            "unknown variant `web `, expected one of `print`, `web`, `mobile`");
  EXPECT_EQ(read_enum<Intent>("0"), "invalid type: integer `0`, expected string or map");
  EXPECT_EQ(read_enum<RowKind>(R"({"header": null})"), "header");
  EXPECT_EQ(read_enum<RowKind>(R"({"header": true})"), "invalid type: boolean `true`, expected unit");

  // One name, different positions in different enumerations.
  EXPECT_EQ(static_cast<int>(*json::from_wire<StrokeAlign>("center")), 0);
  EXPECT_EQ(static_cast<int>(*json::from_wire<VerticalJustification>("center")), 1);
  EXPECT_EQ(static_cast<int>(*json::from_wire<AnchorAlign>("center")), 1);
  EXPECT_EQ(static_cast<int>(*json::from_wire<PathAlign>("center")), 3);
  EXPECT_EQ(static_cast<int>(*json::from_wire<LeadingModel>("center")), 3);
  EXPECT_EQ(static_cast<int>(*json::from_wire<Cap>("round")), 1);
  EXPECT_EQ(static_cast<int>(*json::from_wire<Join>("round")), 1);
  EXPECT_EQ(json::wire_name(Align::AwayFromSpine), "awayFromSpine");
  EXPECT_EQ(json::wire_name(CharacterDirection::Default), "default");
  EXPECT_EQ(json::to_text(LiquidRule::ReCenter), "\"reCenter\"");
}

}  // namespace
}  // namespace pm
