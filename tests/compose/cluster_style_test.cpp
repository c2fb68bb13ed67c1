#include "compose/cluster_style.h"

#include <gtest/gtest.h>

#include "compose/cluster.h"

namespace pm {
namespace {

FontSet bare_set() {
  static auto cat = build_font_catalogue({});
  return FontSet{cat.get(), nullptr};
}

TEST(ScriptSize, SuperscriptAndSubscriptRule) {
  TextShapingSettings s;
  s.superscriptSize = 50;
  s.superscriptPosition = 30;
  s.subscriptSize = 50;
  s.subscriptPosition = 30;
  struct Case {
    Position pos;
    double shift;
    double size, out_shift;
  };
  const Case cases[] = {
      // clang-format off
      {Position::Superscript, 0, 6, 3.6},  {Position::Superscript, 2, 6, 5.6}, {Position::Subscript, 2, 6, -1.6},
      {Position::Normal, 2, 12, 2},        {Position::OtSuperscript, 2, 12, 2}, {Position::OtDenominator, 0, 12, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    CharProps p;
    p.size = 12;
    p.position = c.pos;
    p.baselineShift = c.shift;
    ScriptSize r = script_size(p, s);
    EXPECT_DOUBLE_EQ(r.size, c.size) << int(c.pos);
    EXPECT_NEAR(r.baselineShift, c.out_shift, 1e-12) << int(c.pos);
  }
}

TEST(ClusterStyle, EqualStylesShareOneEntry) {
  ClusterStyleTable table;
  CharProps a;
  a.tracking = 10;
  CharProps b = a;
  b.tracking = 20;                // letter-spaced either way
  b.leading = LeadingPoints{30};  // not part of the style
  CharProps c = a;
  c.tracking = 0;  // not letter-spaced
  CharProps d = c;
  d.kerning = KerningManual{0};  // manual kerning is letter spacing
  FontSet set = bare_set();
  EXPECT_EQ(cluster_style_index(table, set, a), 0u);
  EXPECT_EQ(cluster_style_index(table, set, b), 0u);
  EXPECT_EQ(cluster_style_index(table, set, c), 1u);
  EXPECT_EQ(cluster_style_index(table, set, d), 0u);
  EXPECT_EQ(table.styles.size(), 2u);
  EXPECT_TRUE(table.styles[0].letterSpaced);
  EXPECT_FALSE(table.styles[1].letterSpaced);
}

TEST(ClusterStyle, DerivedValues) {
  ClusterStyleTable table;
  FontSet set = bare_set();
  CharProps p;
  p.size = 14;
  p.fill = "Red";
  p.fillTint = 0.5f;
  p.underlineTint = 0.25f;
  p.conditions = {"A", "B"};
  const ClusterStyle& s = table.styles[cluster_style_index(table, set, p)];
  EXPECT_NEAR(s.underlineOffset, 1.68, 1e-12);
  EXPECT_DOUBLE_EQ(s.underlineWeight, 1);
  EXPECT_NEAR(s.strikethroughOffset, -4.2, 1e-12);
  EXPECT_DOUBLE_EQ(s.strikethroughWeight, 1);
  EXPECT_EQ(s.underlineColor, "Red");
  EXPECT_EQ(s.underlineTint, 0.5f);
  EXPECT_EQ(s.strikethroughColor, "Red");
  EXPECT_EQ(s.condition, std::optional<std::string>("A"));
  EXPECT_FALSE(s.tag);
  EXPECT_FALSE(s.ruby);

  CharProps q = p;
  q.underlineColor = "Blue";
  q.conditions.clear();
  const ClusterStyle& t = table.styles[cluster_style_index(table, set, q)];
  EXPECT_EQ(t.underlineColor, "Blue");
  EXPECT_EQ(t.underlineTint, 0.25f);
  EXPECT_FALSE(t.condition);
}

TEST(ClusterStyle, MissingFamiliesAreAskedOnce) {
  ClusterStyleTable table;
  FontSet set = bare_set();
  CharProps p;
  p.fontFamily = "No Such Family";
  EXPECT_TRUE(table.styles[cluster_style_index(table, set, p)].familyMissing);
  p.fontFamily = "Source Serif 4";
  EXPECT_FALSE(table.styles[cluster_style_index(table, set, p)].familyMissing);
  p.fontFamily = "";
  EXPECT_FALSE(table.styles[cluster_style_index(table, set, p)].familyMissing);
  EXPECT_EQ(table.family_missing.count(""), 0u);
  EXPECT_EQ(table.family_missing.size(), 2u);
}

}  // namespace
}  // namespace pm
