// IDML Self-id names, the number format and the enumeration words.

#include "idml/idml_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace pm {
namespace {

TEST(IdmlNames, EscapeAndUnescape) {
  EXPECT_EQ(escape_idml_name("CharacterStyle", kIdmlCharacterStyleNames, "[None]"),
            "CharacterStyle/$ID/[No character style]");
  EXPECT_EQ(escape_idml_name("CharacterStyle", kIdmlCharacterStyleNames, "a:b"), "CharacterStyle/a%253ab");
  EXPECT_EQ(escape_idml_name("CharacterStyle", kIdmlCharacterStyleNames, "100%"), "CharacterStyle/100%25");
  EXPECT_EQ(escape_idml_name("ParagraphStyle", kIdmlParagraphStyleNames, "Titles/Main 50%"),
            "ParagraphStyle/Titles%3aMain 50%25");
  EXPECT_EQ(escape_idml_name("ParagraphStyle", kIdmlParagraphStyleNames, "[Basic Paragraph]"),
            "ParagraphStyle/$ID/NormalParagraphStyle");
  EXPECT_EQ(unescape_idml_name("a%3Ab%253a"), "a:b%3a");
  EXPECT_EQ(program_name_from_idml(kIdmlParagraphStyleNames, "$ID/NormalParagraphStyle"),
            "[Basic Paragraph]");
  EXPECT_EQ(program_name_from_idml(kIdmlParagraphStyleNames, "$ID/Body"), "Body");
  EXPECT_EQ(program_name_from_idml(kIdmlParagraphStyleNames, "Heads:Main"), "Heads/Main");
  EXPECT_EQ(idml_name_from_program(kIdmlTableStyleNames, "[Basic Table]"), "$ID/[Basic Table]");
}

// "/" is the program's group separator and ":" IDML's: the Name shows a
// colon of the user's as it is, as other readers expect; the name an id is
// made of escapes it, and what XML cannot carry, and takes them back (as
// the Names of older packages of this program); a "%" is escaped only where
// it would read as an escape.
TEST(IdmlNames, StyleNamesComeBackAsTheyWere) {
  EXPECT_EQ(idml_name_from_program(kIdmlParagraphStyleNames, "Caption: Photo"), "Caption: Photo");
  EXPECT_EQ(idml_name_from_program(kIdmlParagraphStyleNames, "Heads/Caption: Photo\x01"),
            "Heads:Caption: Photo\x01");
  EXPECT_EQ(idml_name_from_program(kIdmlParagraphStyleNames, "[Basic Paragraph]"),
            "$ID/NormalParagraphStyle");
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Caption: Photo", "Caption%3a Photo"},
      {"Heads/Caption: Photo", "Heads:Caption%3a Photo"},
      {"Twin\x01", "Twin%01"},
      {"a\x1f\tb", "a%1f\tb"},
      {"Odd\xEF\xBF\xBE\xEF\xBF\xBF", "Odd%ef%bf%be%ef%bf%bf"},
      {"100%", "100%"},
      {"50% off", "50% off"},
      {"%3a", "%253a"},
      {"%3A%25%ef%bf%be", "%253A%2525%25ef%bf%be"},
      {"%ef%bf", "%ef%bf"},
      {"%0g", "%0g"},
      {"caf\u00e9 \uFFFD", "caf\u00e9 \uFFFD"},
  };
  for (const auto& [program, idml] : cases) {
    EXPECT_EQ(idml_id_name_from_program(kIdmlParagraphStyleNames, program), idml) << program;
    EXPECT_EQ(program_name_from_idml(kIdmlParagraphStyleNames, idml), program) << idml;
    // Through the Self id as references read it.
    const std::string self = escape_idml_name("ParagraphStyle", kIdmlParagraphStyleNames, program);
    EXPECT_EQ(
        program_name_from_idml(kIdmlParagraphStyleNames,
                               unescape_idml_name(self.substr(std::string_view("ParagraphStyle/").size()))),
        program)
        << self;
  }
  // Other producers' names keep their meaning: a colon is a group, a slash
  // their own.
  EXPECT_EQ(program_name_from_idml(kIdmlParagraphStyleNames, "$ID/Naviga:Standard:body"),
            "Naviga/Standard/body");
}

TEST(IdmlNames, NumberFormat) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<double, std::string>> cases{
      {12.0, "12"},
      {0.1 + 0.2, "0.3"},
      {1.0000000004, "1"},
      {2.5e-10, "0"},
      {-0.0, "0"},
      {-3, "-3"},
      {12.5, "12.5"},
      {1.0 / 3, "0.333333333"},
      {-0.000000001, "-0.000000001"},
      {-4e-10, "0"},
      {1e15, "1000000000000000"},
      {-1e15, "-1000000000000000"},
      {inf, "0"},
      {-inf, "0"},
      {std::nan(""), "0"},
      {1e300, "1" + std::string(300, '0')},
      {std::numeric_limits<double>::max(), "17976931348623157" + std::string(292, '0')},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(format_idml_number(x), text) << x;
  EXPECT_EQ(format_idml_pair(10, 20.25), "10 20.25");
}

TEST(IdmlNames, EnumerationWords) {
  EXPECT_EQ(unit_from_idml("Q"), Unit::Points);
  EXPECT_EQ(unit_from_idml("U"), Unit::Q);
  EXPECT_EQ(align_from_idml("leftAlign"), std::nullopt);
  EXPECT_EQ(align_from_idml("ToBindingSide"), Align::TowardsSpine);
  EXPECT_EQ(ui_color_to_idml({0, 84, 0}), "DarkGreen");
  EXPECT_EQ(ui_color_to_idml({0, 85, 0}), std::nullopt);
  EXPECT_EQ(ui_color_from_idml("LightBlue"), (ScreenColor{43, 155, 255}));
  EXPECT_EQ(ui_color_from_idml("Light Blue"), std::nullopt);
  EXPECT_EQ(anchor_point_from_idml(""), 4);
  EXPECT_EQ(anchor_point_from_idml("BottomRightAnchor"), 8);
  EXPECT_EQ(number_style_from_idml("DoubleLeadingZeros"), NumberStyle::ArabicLeadingZero);
  EXPECT_EQ(number_style_from_idml("Arabic"), NumberStyle::Arabic);
  EXPECT_EQ(auto_size_from_idml("Off"), AutoSize::Off);
  EXPECT_EQ(wrap_side_from_idml("SideTowardsSpine"), WrapSide::TowardsSpine);
  EXPECT_EQ(corner_shape_from_idml("None"), CornerShape::None);
  EXPECT_EQ(arrowhead_from_idml("CircleSolidArrowHead"), Arrowhead::CircleSolid);
  EXPECT_EQ(diacritic_position_from_idml(" LoosePosition "), DiacriticPosition::Loose);
  EXPECT_EQ(digits_from_idml(" ArabicDigits"), std::nullopt);
  EXPECT_EQ(position_from_idml("OTNumerator"), Position::OtNumerator);
  EXPECT_EQ(start_paragraph_from_idml("NextOddPage"), StartParagraph::NextOddPage);

  EXPECT_EQ(nested_until_from_idml("string", " ,"), NestedUntil(UntilChars{" ,"}));
  EXPECT_EQ(nested_until_from_idml("enumeration", " Tabs "), NestedUntil(UntilTab{}));
  EXPECT_EQ(nested_until_from_idml("enumeration", "Words"), NestedUntil(UntilWords{}));
  EXPECT_EQ(nested_until_to_idml(UntilEmSpace{}).value, "EmSpaces");
  EXPECT_EQ(nested_until_to_idml(UntilChars{"ab"}).type, "string");

  const std::vector<std::pair<std::string, StrokeType>> strokes{
      {"StripedStrokeStyle/$ID/Triple", StrokeStyle{"$ID/Triple"}},
      {"DashedStrokeStyle/Fine", StrokeStyle{"Fine"}},
      {"DottedStrokeStyle/", StrokeStyle{""}},
      {"StrokeStyle/$ID/Japanese Dots", StrokeDotted{}},
      {"StrokeStyle/$ID/Solid", StrokeSolid{}},
      {"StrokeStyle/$ID/Thin - Thick", StrokeThinThick{}},
      {"StrokeStyle/$ID/Canned Dashed 3x2", StrokeDashed{}},
      {"StrokeStyle/$ID/Right Slant Hash", StrokeHashed{}},
      {"Wavy", StrokeWavy{}},
  };
  for (const auto& [ref, type] : strokes) EXPECT_EQ(stroke_type_from_idml(ref), type) << ref;
}

}  // namespace
}  // namespace pm
