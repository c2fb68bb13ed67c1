#include "geom/units.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

TEST(Units, FormatEveryUnit) {
  struct Case {
    double points;
    Unit unit;
    int decimals;
    const char* want;
  };
  const Case cases[] = {
      {12.5, Unit::Points, 3, "12.5 pt"},
      {1.0 / 3, Unit::Points, 3, "0.333 pt"},
      {72, Unit::Picas, 3, "6p0"},
      {100, Unit::Picas, 3, "8p4"},
      {100.5, Unit::Picas, 3, "8p4.5"},
      {-100, Unit::Picas, 3, "-8p4"},
      {6, Unit::Picas, 3, "0p6"},
      {23.9999999, Unit::Picas, 3, "2p0"},  // a rest within 0.000001 of 12 carries
      {23.9996, Unit::Picas, 3, "2p0"},     // and so does one that rounds to 12
      {-0.0001, Unit::Picas, 3, "0p0"},
      {36, Unit::Inches, 3, "0.5 in"},
      {72, Unit::InchesDecimal, 3, "1 in"},
      {28.346456692913385, Unit::Millimeters, 3, "10 mm"},
      {28.346456692913385, Unit::Centimeters, 3, "1 cm"},
      {12.792132283464568, Unit::Ciceros, 3, "1c0"},
      {12.792132283464568 + 3 * 1.0660110236220472, Unit::Ciceros, 3, "1c3"},
      {5.142857142857143 * 2, Unit::Agates, 3, "2 ag"},
      {7.25, Unit::Pixels, 1, "7.2 px"},
      {0.7086614173228347 * 4, Unit::Q, 3, "4 Q"},
      {0.7086614173228347 * 10, Unit::Ha, 3, "10 H"},
      {-0.0001, Unit::Points, 3, "0 pt"},  // never "-0"
      {2.5, Unit::Points, 0, "2 pt"},      // printf rounding: half to even
      {1234567.125, Unit::Points, 2, "1234567.12 pt"},
      {0.25, Unit::Points, 3, "0.25 pt"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_measurement(c.points, c.unit, c.decimals), c.want) << c.want;
}

TEST(Units, ParseEveryUnit) {
  struct Case {
    const char* text;
    Unit unit;
    double want;
  };
  const Case cases[] = {
      {"12", Unit::Points, 12},
      {"12", Unit::Picas, 144},
      {"1p6", Unit::Points, 18},
      {"p6", Unit::Picas, 6},
      {"2p", Unit::Points, 24},
      {"1 in", Unit::Points, 72},
      {"0.5in", Unit::Millimeters, 36},
      {"25.4mm", Unit::Points, 72},
      {"2.54 cm", Unit::Points, 72},
      {"2c", Unit::Points, 2 * 12.792132283464568},
      {"1c3", Unit::Points, 12.792132283464568 + 3 * 1.0660110236220472},
      {"7ag", Unit::Points, 36},
      {"3px", Unit::Inches, 3},
      {"4Q", Unit::Points, 4 * 0.7086614173228347},
      {"4 H", Unit::Points, 4 * 0.7086614173228347},
      {"10 millimeters", Unit::Points, 28.346456692913385},
      {"1 Inch", Unit::Points, 72},
      {"6pt", Unit::Picas, 6},
      {" 1 0 ", Unit::Points, 10},
      // clang-format off
      {"1\xC2\xA0" "5", Unit::Points, 15},     // a no-break space is white space too
      // Every Unicode white space, as input methods type them: ideographic,
      // clang-format on
      // em, thin, narrow no-break, line separator, next line, ogham.
      {"10\u3000mm", Unit::Points, 28.346456692913385},
      {"\u2003"
       "1\u2009"
       "2\u202F"
       "p\u2028\u0085\u1680",
       Unit::Points, 144},
      {"\u205F"
       "3\u2000+\u200A"
       "4\u3000",
       Unit::Points, 7},
      {".5", Unit::Inches, 36},
      {"-3", Unit::Points, -3},
      // clang-format off
      {"1in+6", Unit::Points, 78},             // a bare number added to a length: default unit
      {"1in+6", Unit::Picas, 144},
      {"10mm*2", Unit::Points, 2 * 28.346456692913385},
      {"2*(1p+6)", Unit::Points, 36},
      {"72/2", Unit::Points, 36},
      {"1in/2in", Unit::Points, 0.5},          // a ratio, then in the default unit
      {"-(1p6)", Unit::Points, -18},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto r = parse_measurement_text(c.text, c.unit);
    ASSERT_TRUE(r) << c.text << ": " << r.error().message;
    EXPECT_NEAR(*r, c.want, 1e-9) << c.text;
  }
}

TEST(Units, ParseRelativeForms) {
  EXPECT_NEAR(*parse_measurement_text("50%", Unit::Points, 30.0), 15, 1e-12);
  EXPECT_NEAR(*parse_measurement_text("*2", Unit::Points, 30.0), 60, 1e-12);
  EXPECT_NEAR(*parse_measurement_text("/3+1", Unit::Points, 30.0), 11, 1e-12);
  EXPECT_NEAR(*parse_measurement_text("*2", Unit::Points, 0.0), 0, 1e-12);
  EXPECT_EQ(parse_measurement_text("50%", Unit::Points).error().message,
            "a percentage needs a reference length");
}

TEST(Units, ParseErrors) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "no measurement given"},
      {"  \t", "no measurement given"},
      {"abc", "unexpected `a` in the measurement"},
      {"12 furlongs", "unknown unit `furlongs`"},
      {"1e3", "unknown unit `e`"},
      {"3/0", "division by zero"},
      {"2in*3in", "two lengths cannot be multiplied"},
      {"2/3in", "a number cannot be divided by a length"},
      {"(1+2", "missing `)` in the measurement"},
      {"1+", "a number is missing at the end of the measurement"},
      {"1..2", "unexpected `.` in the measurement"},
      {"*2", "unexpected `*` in the measurement"},
      {"1p6p", "unexpected `p` in the measurement"},
      // A whole character is quoted, never a byte of one; a byte that is not
      // UTF-8 shows as U+FFFD.
      {"\u00E9", "unexpected `\u00E9` in the measurement"},
      {"12\u20AC", "unexpected `\u20AC` in the measurement"},
      {"(1)\U0001F4CF", "unexpected `\U0001F4CF` in the measurement"},
      // clang-format off
      {"1+\u200B", "unexpected `\u200B` in the measurement"},  // zero width space: not white space
      {"5\xE3\x80", "unexpected `\uFFFD` in the measurement"},  // a cut ideographic space
      {"\xFF" "1", "unexpected `\uFFFD` in the measurement"},
      {"99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
       "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
       "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
       "99999999999999999999999999999999999999in",
       "the measurement is out of range"},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto r = parse_measurement_text(c.text, Unit::Points);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message, c.error) << c.text;
  }
}

TEST(Units, WireNamesInOrder) {
  EXPECT_EQ(json::wire_name(Unit::InchesDecimal), "inchesDecimal");
  EXPECT_EQ(json::wire_name(Unit::Q), "q");
  EXPECT_EQ(json::wire_name(Unit::Ha), "ha");
  EXPECT_EQ(static_cast<int>(Unit::Ha), 10);
}

}  // namespace
}  // namespace pm
