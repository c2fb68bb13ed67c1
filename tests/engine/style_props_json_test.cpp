// A style's resolved values as JSON: every member present, the converters of
// the value types, the alignment reader, and values that go back through
// "style.paragraph.edit" unchanged.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "base/json/writer.h"
#include "doc/styles.h"
#include "doc/text/resolve.h"
#include "engine/text_attrs_json.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

TEST(StylePropsJson, EveryMemberIsPresent) {
  const json::Value para = para_props_to_json(ParaProps{});
  const json::Value chars = char_props_to_json(CharProps{});
  ASSERT_TRUE(para.is_object());
  ASSERT_TRUE(chars.is_object());
  EXPECT_EQ(para.as_object().size(), 74u);
  EXPECT_EQ(chars.as_object().size(), 54u);
  for (const char* key : {"align", "nestedStyles", "kinsoku", "startAt", "borderOffsets", "tabs"})
    EXPECT_NE(para.find(key), nullptr) << key;
  EXPECT_TRUE(para.find("kinsoku")->is_null());  // no kinsoku set
  EXPECT_EQ(json::to_compact(*para.find("shadingOffsets")), "[0.0,0.0,0.0,0.0]");
  for (const char* key : {"fontFamily", "leading", "underlineWeight", "otfFeatures", "xmlTag"})
    EXPECT_NE(chars.find(key), nullptr) << key;
}

TEST(StylePropsJson, NumbersTintsAndOptionalMembers) {
  CharProps c;
  c.size = std::numeric_limits<double>::quiet_NaN();
  c.tracking = std::numeric_limits<double>::infinity();
  c.fillTint = 0.1f;
  c.underlineWeight = 2.5;
  const json::Value v = char_props_to_json(c);
  EXPECT_TRUE(v.find("size")->is_null());
  EXPECT_TRUE(v.find("tracking")->is_null());
  EXPECT_TRUE(v.find("underlineOffset")->is_null());
  EXPECT_DOUBLE_EQ(v.find("underlineWeight")->as_f64(), 2.5);
  const double tint = v.find("fillTint")->as_f64();
  EXPECT_EQ(tint, static_cast<double>(0.1f));
  EXPECT_NE(tint, 0.1);
  EXPECT_EQ(static_cast<float>(tint), 0.1f);
}

TEST(StylePropsJson, ValueConverters) {
  struct Case {
    json::Value got;
    const char* want;
  };
  TabStop bare;
  bare.position = 36;
  bare.align = TabAlign::Char;
  TabStop dotted = bare;
  dotted.leader = ".";
  dotted.alignOn = ",";
  NestedStyle nested;
  nested.style = "Emphasis";
  nested.through = false;
  nested.count = 2;
  nested.until = UntilChars{":;"};
  const Case cases[] = {
      {align_to_json(Align::FullyJustified), R"("fullyJustified")"},
      {align_to_json(Align::AwayFromSpine), R"("awayFromSpine")"},
      {start_paragraph_to_json(StartParagraph::NextOddPage), R"("nextOddPage")"},
      {number_style_to_json(NumberStyle::ArabicLeadingZero), R"("arabicLeadingZero")"},
      {capitalization_to_json(Capitalization::OpenTypeAllSmallCaps), R"("openTypeAllSmallCaps")"},
      {position_to_json(Position::OtDenominator), R"("otDenominator")"},
      {digits_to_json(Digits::Farsi), R"("farsi")"},
      {tab_align_to_json(TabAlign::Char), R"("char")"},
      {leading_to_json(LeadingAuto{}), R"({"kind":"auto"})"},
      {leading_to_json(LeadingPoints{14}), R"({"kind":"points","value":14.0})"},
      {kerning_to_json(KerningOptical{}), R"({"kind":"optical"})"},
      {kerning_to_json(KerningManual{-20}), R"({"kind":"manual","value":-20.0})"},
      {span_columns_to_json(SpanSingle{}), R"({"kind":"single"})"},
      {span_columns_to_json(SpanSplit{3}), R"({"columns":3,"kind":"split"})"},
      {nested_until_to_json(UntilCharacters{}), R"({"kind":"characters"})"},
      {nested_until_to_json(UntilChars{":"}), R"({"chars":":","kind":"chars"})"},
      {nested_style_to_json(nested),
       R"({"count":2,"style":"Emphasis","through":false,"until":{"chars":":;","kind":"chars"}})"},
      {nested_line_style_to_json(NestedLineStyle{"Caps", 3}), R"({"lines":3,"style":"Caps"})"},
      {grep_style_to_json(GrepStyle{"Digits", "\\d+"}), R"({"pattern":"\\d+","style":"Digits"})"},
      {tab_stop_to_json(bare), R"({"align":"char","position":36.0})"},
      {tab_stop_to_json(dotted), R"({"align":"char","alignOn":",","leader":".","position":36.0})"},
      {rule_to_json(Rule{}),
       R"({"color":"[Black]","columnWidth":true,"leftIndent":0.0,"offset":0.0,"on":false,"rightIndent":0.0,"tint":1.0,"weight":1.0})"},
  };
  for (const Case& c : cases) EXPECT_EQ(json::to_compact(c.got), c.want);
}

TEST(StylePropsJson, AlignFromJsonTakesTheNineNamesOnly) {
  const char* names[] = {"left",           "center",          "right",
                         "leftJustified",  "centerJustified", "rightJustified",
                         "fullyJustified", "towardsSpine",    "awayFromSpine"};
  for (std::size_t i = 0; i < 9; ++i) {
    const Result<Align> a = align_from_json(json::Value(names[i]));
    ASSERT_TRUE(a.has_value()) << names[i];
    EXPECT_EQ(static_cast<std::size_t>(*a), i);
  }
  const Result<Align> justify = align_from_json(json::Value("justify"));
  ASSERT_FALSE(justify.has_value());
  const std::string message = justify.error().message;
  EXPECT_NE(message.find("justify"), std::string::npos) << message;
  for (const char* n : names) EXPECT_NE(message.find(std::string("`") + n + "`"), std::string::npos) << n;
  for (const char* bad : {"3", "null", R"({"left": null})", R"(["left"])", "true"}) {
    const Result<Align> r = align_from_json(*json::parse(bad));
    ASSERT_FALSE(r.has_value()) << bad;
    EXPECT_EQ(r.error().message.rfind("invalid type: ", 0), 0u) << r.error().message;
  }
  EXPECT_FALSE(align_from_json(json::Value("Left")).has_value());
}

// Random resolved values of the kinds the members hold.
struct RandomProps {
  explicit RandomProps(unsigned seed) : rng(seed) {}
  std::mt19937 rng;
  double num(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  std::uint32_t whole(std::uint32_t hi) { return std::uniform_int_distribution<std::uint32_t>(0, hi)(rng); }
  bool coin() { return whole(1) == 1; }
  float tint() { return static_cast<float>(whole(100)) / 100.0f + 0.001f * static_cast<float>(whole(9)); }
  std::string word() {
    static const char* words[] = {"",    "[Black]", "Pantone 185 C", "Caf\u00e9", "\u05e9\u05dc\u05d5\u05dd",
                                  "a\"b"};
    return words[whole(5)];
  }
  template <class E>
  E pick(std::uint32_t count) {
    return static_cast<E>(whole(count - 1));
  }

  ParaProps para() {
    ParaProps p;
    p.align = pick<Align>(9);
    p.leftIndent = num(-50, 200);
    p.firstLineIndent = num(-20, 20);
    p.spaceBefore = num(0, 72);
    p.dropCapLines = whole(5);
    p.hyphenate = coin();
    p.hyphMinWord = whole(20);
    p.hyphZone = num(0, 100);
    p.wordSpaceMin = num(0.5, 1);
    p.glyphScaleMax = num(1, 1.2);
    p.autoLeading = num(1, 2);
    p.singleWordJustify = pick<Align>(9);
    p.paragraphKashidaWidth = coin() ? std::optional<double>(num(0, 3)) : std::nullopt;
    p.keepWithNext = whole(5);
    p.startParagraph = pick<StartParagraph>(6);
    if (coin()) p.spanColumns = SpanSpan{whole(6)};
    p.ruleAbove.on = coin();
    p.ruleAbove.weight = num(0, 4);
    p.ruleAbove.color = word();
    p.ruleAbove.tint = tint();
    p.listType = pick<ListType>(3);
    p.startAt = coin() ? std::optional<std::uint32_t>(whole(99)) : std::nullopt;
    p.bulletChar = coin() ? "\u2022" : "\u2013";
    p.numberStyle = pick<NumberStyle>(7);
    p.shadingTint = tint();
    p.borderWeights = {num(0, 2), num(0, 2), num(0, 2), num(0, 2)};
    p.kinsokuHang = pick<KinsokuHang>(3);
    for (std::uint32_t i = 0, n = whole(3); i < n; ++i) {
      NestedStyle s;
      s.style = word();
      s.through = coin();
      s.count = whole(30);
      s.until = coin() ? NestedUntil(UntilChars{word()}) : NestedUntil(UntilWords{});
      p.nestedStyles.push_back(s);
      p.grepStyles.push_back(GrepStyle{word(), coin() ? "\\d+" : "("});
      p.nestedLineStyles.push_back(NestedLineStyle{word(), whole(9)});
      TabStop t;
      t.position = num(0, 400);
      t.align = pick<TabAlign>(4);
      t.leader = coin() ? "." : "";
      p.tabs.push_back(t);
    }
    return p;
  }

  CharProps chars() {
    CharProps c;
    c.fontFamily = coin() ? "Noto Serif" : "Caf\u00e9 Sans";
    c.fontStyle = coin() ? "Bold" : "Regular";
    c.size = num(4, 96);
    if (coin()) c.leading = LeadingPoints{num(4, 120)};
    if (coin()) c.kerning = KerningManual{num(-100, 100)};
    c.tracking = num(-50, 200);
    c.leadingAki = coin() ? std::optional<double>(num(0, 1)) : std::nullopt;
    c.jidori = whole(4);
    c.hScale = num(50, 200);
    c.fill = word();
    c.fillTint = tint();
    c.strokeTint = tint();
    c.capitalization = pick<Capitalization>(4);
    c.position = pick<Position>(7);
    c.underline = coin();
    c.underlineWeight = coin() ? std::optional<double>(num(0, 3)) : std::nullopt;
    c.digits = pick<Digits>(5);
    c.language = coin() ? "fr" : "en-GB";
    if (coin()) c.otfFeatures = {"ss03", "liga"};
    if (coin()) c.conditions = {word()};
    c.xmlTag = word();
    return c;
  }
};

TEST(StylePropsJson, ConvertedValuesSentBackLeaveTheStyleAsItWas) {
  test::TextDoc t = test::text_document("x");
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  RandomProps random(20261218);
  for (int i = 0; i < 200; ++i) {
    const std::string name = "Random " + std::to_string(i);
    {
      DocSlot& slot = *engine.active_slot();
      Document d = *slot.document;
      Styles styles = *d.styles;
      ParagraphStyle style;
      style.name = name;
      style.para = para_attrs_from_props(random.para());
      style.chars = char_attrs_from_props(random.chars());
      styles.paragraph.push_back(style);
      d.styles = share(std::move(styles));
      slot.document = share(std::move(d));
    }
    const ResolvedPara before = resolve_paragraph_style(*engine.active_slot()->document->styles, name);
    json::Object args;
    args.insert_or_assign("name", name);
    args.insert_or_assign("para", para_props_to_json(before.para));
    args.insert_or_assign("chars", char_props_to_json(before.chars));
    const CommandResult edited = run_command(engine, "style.paragraph.edit", json::Value(std::move(args)));
    ASSERT_TRUE(edited.has_value()) << i << ": " << fmt_command_error(edited.error());
    const ResolvedPara after = resolve_paragraph_style(*engine.active_slot()->document->styles, name);
    EXPECT_TRUE(after.para == before.para) << i << "\n"
                                           << json::to_compact(para_props_to_json(before.para)) << "\n"
                                           << json::to_compact(para_props_to_json(after.para));
    EXPECT_TRUE(after.chars == before.chars) << i << "\n"
                                             << json::to_compact(char_props_to_json(before.chars)) << "\n"
                                             << json::to_compact(char_props_to_json(after.chars));
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace pm
