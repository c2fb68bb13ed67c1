#include "doc/text_attrs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/json_support.h"

namespace pm {
namespace {

using test::read_message;
using test::read_ok;

// The keys of the outermost object of a pretty text, in written order.
std::vector<std::string> top_keys(const std::string& text) {
  std::vector<std::string> keys;
  std::size_t pos = 0;
  while ((pos = text.find("\n  \"", pos)) != std::string::npos) {
    pos += 4;
    keys.push_back(text.substr(pos, text.find('"', pos) - pos));
  }
  return keys;
}

template <class R>
std::vector<std::string> declared_keys() {
  std::vector<std::string> keys;
  for (const auto& f : json::record_desc<R>().fields) keys.emplace_back(f.key);
  return keys;
}

// The array form of a record: its written object's values in declared order.
template <class R>
json::Value array_form(const R& r) {
  json::Value obj = json::to_value(r);
  json::Array arr;
  for (const auto& key : declared_keys<R>()) {
    const json::Value* v = obj.find(key);
    arr.push_back(v ? *v : json::Value());
  }
  return json::Value(std::move(arr));
}

TabStop tab(double position) {
  TabStop t;
  t.position = position;
  return t;
}
NestedStyle until(NestedUntil u) {
  NestedStyle n;
  n.until = std::move(u);
  return n;
}
Kinsoku kinsoku(std::string name, std::string no_start) {
  Kinsoku k;
  k.name = std::move(name);
  k.noStart = std::move(no_start);
  return k;
}

ParaAttrs full_para() {
  ParaAttrs p;
  p.align = Align::FullyJustified;
  p.direction = TextDirection::RightToLeft;
  p.leftIndent = 12.5;
  p.rightIndent = -3;
  p.firstLineIndent = 18;
  p.lastLineIndent = 0.25;
  p.spaceBefore = 6;
  p.spaceAfter = 4.5;
  p.dropCapLines = 3;
  p.dropCapChars = 1;
  p.nestedStyles = std::vector<NestedStyle>{{"Bold", false, 2, UntilChars{"-/"}}, {}};
  p.grepStyles = std::vector<GrepStyle>{{"Digits", "\\d+"}};
  p.nestedLineStyles = std::vector<NestedLineStyle>{{"Caps", 2}};
  p.gridAlign = GridAlign::FirstLineOnly;
  p.composer = Composer::SingleLine;
  p.hyphenate = false;
  p.hyphMinWord = 6;
  p.hyphAfterFirst = 3;
  p.hyphBeforeLast = 4;
  p.hyphLimit = 2;
  p.hyphZone = 24;
  p.hyphCapitalized = false;
  p.hyphLastWord = false;
  p.hyphAcrossColumn = false;
  p.hyphWeight = 0.75;
  p.wordSpaceMin = 0.7;
  p.wordSpaceDesired = 1.1;
  p.wordSpaceMax = 1.5;
  p.letterSpaceMin = -0.05;
  p.letterSpaceDesired = 0.01;
  p.letterSpaceMax = 0.1;
  p.glyphScaleMin = 0.98;
  p.glyphScaleDesired = 1.01;
  p.glyphScaleMax = 1.02;
  p.autoLeading = 1.25;
  p.singleWordJustify = Align::AwayFromSpine;
  p.kashidas = false;
  p.arabicJustification = "standard";
  p.paragraphKashidaWidth = std::optional<double>();  // set to no value
  p.koreanCharBreaks = true;
  p.keepWithNext = 2;
  p.keepLinesTogether = true;
  p.keepAllLines = false;
  p.keepFirst = 3;
  p.keepLast = 4;
  p.startParagraph = StartParagraph::NextOddPage;
  p.spanColumns = SpanSplit{3};
  p.ruleAbove = Rule{true, 0.5, "Red", 0.5f, false, 2, 1, 1};
  p.ruleBelow = Rule{};
  p.tabs = std::vector<TabStop>{{36, TabAlign::Char, ".", "."}, tab(72)};
  p.listType = ListType::Numbers;
  p.listName = "Steps";
  p.startAt = std::optional<std::uint32_t>(5);
  p.bulletChar = "\u2022";
  p.numberStyle = NumberStyle::LowerRoman;
  p.listSeparator = ". ";
  p.balanceRagged = true;
  p.opticalMargin = true;
  p.kinsoku = std::optional<Kinsoku>(Kinsoku{"Hard", "\u3001\u3002", "\u300C", "\u2014", "\u3002"});
  p.mojikumi = "Line End";
  p.kinsokuType = "pushInFirst";
  p.kinsokuHang = KinsokuHang::Force;
  p.bunriKinshi = true;
  p.rensuuji = false;
  p.treatIdeographicSpaceAsSpace = true;
  p.shadingOn = true;
  p.shadingColor = "Yellow";
  p.shadingTint = 0.3f;
  p.shadingOffsets = FourSides{1, 2, 3, 4};
  p.borderOn = true;
  p.borderWeights = FourSides{0.5, 0.5, 0.5, 0.5};
  p.borderColor = "Blue";
  p.borderTint = 0.8f;
  p.borderOffsets = FourSides{-1, 0, 1, 2};
  return p;
}

CharAttrs full_chars() {
  CharAttrs c;
  c.fontFamily = "Source Serif 4";
  c.fontStyle = "Bold Italic";
  c.size = 10.5;
  c.leading = LeadingPoints{14};
  c.kerning = KerningManual{-20};
  c.tracking = 5;
  c.leadingAki = std::optional<double>();  // set to no value
  c.trailingAki = std::optional<double>(0.25);
  c.tsume = 0.5;
  c.jidori = 4;
  c.characterAlignment = CharacterAlignment::IcfBottom;
  c.leadingModel = LeadingModel::AkiAbove;
  c.kentenCharacter = "\uFE45";
  c.hScale = 0.9;
  c.vScale = 1.1;
  c.baselineShift = -2;
  c.skew = 12;
  c.fill = "[Paper]";
  c.fillTint = 0.3f;
  c.stroke = "[Black]";
  c.strokeTint = 0.5f;
  c.strokeWeight = 0.25;
  c.capitalization = Capitalization::OpenTypeAllSmallCaps;
  c.position = Position::OtDenominator;
  c.underline = true;
  c.strikethrough = false;
  c.underlineWeight = std::optional<double>(1.5);
  c.underlineOffset = std::optional<double>();
  c.underlineColor = "Red";
  c.underlineTint = 0.75f;
  c.strikethroughWeight = std::optional<double>();
  c.strikethroughOffset = std::optional<double>(-3);
  c.strikethroughColor = "Green";
  c.strikethroughTint = 1;
  c.glyphForm = "JIS04Form";
  c.ligatures = false;
  c.noBreak = true;
  c.tateChuYoko = true;
  c.tateChuYokoXOffset = 1;
  c.tateChuYokoYOffset = -1;
  c.ruby = "\u3042";
  c.kenten = true;
  c.digits = Digits::Farsi;
  c.characterDirection = CharacterDirection::RightToLeft;
  c.allowKashidas = false;
  c.diacriticPosition = DiacriticPosition::OpenTypeFromBaseline;
  c.diacriticXOffset = 0.5;
  c.diacriticYOffset = -0.5;
  c.positionalForm = "Medial";
  c.language = "German: 2006 Reform";
  c.otfFeatures = std::vector<std::string>{"liga", "ss01"};
  c.conditions = std::vector<std::string>{};
  c.change = ChangeMark::Deleted;
  c.xmlTag = "em";
  return c;
}

TEST(TextAttrs, FullRecordsWriteEveryKeyInOrderAndReadBackFromBothForms) {
  const ParaAttrs p = full_para();
  const std::string pt = json::to_text(p);
  EXPECT_EQ(declared_keys<ParaAttrs>().size(), 74u);
  EXPECT_EQ(top_keys(pt), declared_keys<ParaAttrs>());
  EXPECT_EQ(read_ok<ParaAttrs>(pt), p);
  auto pa = json::read<ParaAttrs>(array_form(p));
  ASSERT_TRUE(pa) << pa.error().message;
  EXPECT_EQ(*pa, p);

  const CharAttrs c = full_chars();
  const std::string ct = json::to_text(c);
  EXPECT_EQ(declared_keys<CharAttrs>().size(), 54u);
  EXPECT_EQ(top_keys(ct), declared_keys<CharAttrs>());
  EXPECT_EQ(read_ok<CharAttrs>(ct), c);
  auto ca = json::read<CharAttrs>(array_form(c));
  ASSERT_TRUE(ca) << ca.error().message;
  EXPECT_EQ(*ca, c);
  // The run's overrides come through the buffered path.
  auto cb = json::read<CharAttrs>(array_form(c), json::kBuffered);
  ASSERT_TRUE(cb) << cb.error().message;
  EXPECT_EQ(*cb, c);
}

TEST(TextAttrs, WrittenSparsely) {
  EXPECT_EQ(json::to_text(ParaAttrs{}), "{}");
  EXPECT_EQ(json::to_text(CharAttrs{}), "{}");
  ParaAttrs p;
  p.align = Align::Center;
  p.tabs = std::vector<TabStop>{};
  p.startAt = std::optional<std::uint32_t>(1);
  EXPECT_EQ(json::to_text(p, json::JsonWriter::Style::Compact),
            R"({"align":"center","tabs":[],"startAt":1})");
  CharAttrs c;
  c.size = 12;
  c.leading = LeadingAuto{};
  c.underlineWeight = std::optional<double>();
  EXPECT_EQ(json::to_text(c, json::JsonWriter::Style::Compact),
            R"({"size":12.0,"leading":{"kind":"auto"},"underlineWeight":null})");
}

// The nine three-state attributes: null is "set to no value", absence unset.
TEST(TextAttrs, NullReadsBackAsSetToNoValue) {
  auto p = read_ok<ParaAttrs>(R"({"paragraphKashidaWidth": null, "startAt": null, "kinsoku": null})");
  EXPECT_EQ(p.paragraphKashidaWidth, std::optional<std::optional<double>>(std::optional<double>()));
  EXPECT_EQ(p.startAt, std::optional<std::optional<std::uint32_t>>(std::optional<std::uint32_t>()));
  EXPECT_EQ(p.kinsoku, std::optional<std::optional<Kinsoku>>(std::optional<Kinsoku>()));
  EXPECT_EQ(json::to_text(p, json::JsonWriter::Style::Compact),
            R"({"paragraphKashidaWidth":null,"startAt":null,"kinsoku":null})");

  CharAttrs c;
  c.leadingAki = c.trailingAki = c.underlineWeight = c.underlineOffset = c.strikethroughWeight =
      c.strikethroughOffset = std::optional<double>();
  EXPECT_EQ(read_ok<CharAttrs>(json::to_text(c)), c);
  EXPECT_EQ(read_ok<CharAttrs>("{}"), CharAttrs{});

  // Every other attribute: null is unset, as absence is.
  EXPECT_EQ(read_ok<ParaAttrs>(R"({"align": null, "tabs": null, "ruleAbove": null})"), ParaAttrs{});
  EXPECT_EQ(read_ok<CharAttrs>(R"({"fontFamily": null, "leading": null, "otfFeatures": null})"), CharAttrs{});
}

TEST(TextAttrs, ReadingEdges) {
  // Keys are exact: other spellings are skipped unread.
  EXPECT_EQ(read_ok<ParaAttrs>(R"({"Align": 5, "left_indent": "x"})"), ParaAttrs{});
  EXPECT_EQ(read_ok<CharAttrs>(R"({"FontFamily": 5, "font_family": []})"), CharAttrs{});
  // Integers for numbers; the nearest 32-bit float for tints.
  EXPECT_EQ(read_ok<ParaAttrs>(R"({"leftIndent": 12})").leftIndent, 12.0);
  EXPECT_EQ(read_ok<CharAttrs>(R"({"fillTint": 0.3})").fillTint, 0.3f);
  // An empty list is set; a one-key object names an enumeration value.
  EXPECT_EQ(read_ok<CharAttrs>(R"({"otfFeatures": []})").otfFeatures, std::vector<std::string>{});
  EXPECT_EQ(read_ok<CharAttrs>(R"({"position": {"superscript": null}})").position, Position::Superscript);
  // Tagged values in either key order, and in array form.
  EXPECT_EQ(read_ok<CharAttrs>(R"({"kerning": {"value": 20, "kind": "manual"}})").kerning,
            Kerning(KerningManual{20}));
  EXPECT_EQ(read_ok<CharAttrs>(R"({"kerning": ["metrics", null]})").kerning, Kerning(KerningMetrics{}));
  EXPECT_EQ(read_ok<ParaAttrs>(R"({"spanColumns": ["span", 2]})").spanColumns, SpanColumns(SpanSpan{2}));
  EXPECT_EQ(
      read_ok<ParaAttrs>(R"({"nestedStyles": [{"until": {"chars": "", "kind": "chars"}}]})").nestedStyles,
      std::vector<NestedStyle>{until(UntilChars{""})});
  // Sub-record defaults.
  EXPECT_EQ(read_ok<ParaAttrs>(R"({"ruleAbove": [true, 0.5]})").ruleAbove, (Rule{.on = true, .weight = 0.5}));
  EXPECT_EQ(read_ok<ParaAttrs>(R"({"tabs": [[36]]})").tabs, std::vector<TabStop>{tab(36)});
  EXPECT_EQ(read_ok<ParaAttrs>(R"({"kinsoku": ["Custom", "、。"]})").kinsoku,
            std::optional<std::optional<Kinsoku>>(kinsoku("Custom", "、。")));
  EXPECT_EQ(read_ok<ParaAttrs>(R"(["center"])").align, Align::Center);
  EXPECT_EQ(read_ok<ParaAttrs>("[]"), ParaAttrs{});
  // Non-finite numbers are written as null.
  CharAttrs c;
  c.size = std::numeric_limits<double>::infinity();
  EXPECT_EQ(json::to_text(c, json::JsonWriter::Style::Compact), R"({"size":null})");
}

TEST(TextAttrs, SubRecordsWriteTheirKeys) {
  NestedStyle n{"Bold", false, 2, UntilWords{}};
  EXPECT_EQ(json::to_text(n, json::JsonWriter::Style::Compact),
            R"({"style":"Bold","through":false,"count":2,"until":{"kind":"words"}})");
  EXPECT_EQ(json::to_text(NestedUntil(UntilChars{"-/"}), json::JsonWriter::Style::Compact),
            R"({"kind":"chars","chars":"-/"})");
  EXPECT_EQ(json::to_text(tab(36), json::JsonWriter::Style::Compact), R"({"position":36.0,"align":"left"})");
  EXPECT_EQ(json::to_text(Rule{}, json::JsonWriter::Style::Compact),
            R"({"on":false,"weight":1.0,"color":"[Black]","tint":1.0,"columnWidth":true,"offset":0.0,)"
            R"("leftIndent":0.0,"rightIndent":0.0})");
  EXPECT_EQ(json::to_text(SpanColumns(SpanSingle{}), json::JsonWriter::Style::Compact),
            R"({"kind":"single"})");
  EXPECT_EQ(json::to_text(SpanColumns(SpanSpan{2}), json::JsonWriter::Style::Compact),
            R"({"kind":"span","columns":2})");
}

TEST(TextAttrs, Messages) {
  const std::vector<std::pair<std::string, std::string>> para_cases = {
      {R"({"hyphenate": "true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"keepWithNext": true})", "invalid type: boolean `true`, expected u32"},
      {R"({"dropCapLines": 2.0})", "invalid type: floating point `2.0`, expected u32"},
      {R"({"dropCapLines": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"dropCapLines": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"listName": 3})", "invalid type: integer `3`, expected a string"},
      {R"({"shadingTint": "0.1"})", "invalid type: string \"0.1\", expected f32"},
      {R"({"shadingOffsets": [1, 2, 3]})", "invalid length 3, expected an array of length 4"},
      {R"({"shadingOffsets": [1, 2, 3, 4, 5]})", "invalid length 5, expected fewer elements in array"},
      {R"({"shadingOffsets": {"top": 1}})", "invalid type: map, expected an array of length 4"},
      {R"({"align": "middle"})",
       "unknown variant `middle`, expected one of `left`, `center`, `right`, `leftJustified`, "
       "`centerJustified`, "
       "`rightJustified`, `fullyJustified`, `towardsSpine`, `awayFromSpine`"},
      {R"({"direction": "ltr"})", "unknown variant `ltr`, expected `leftToRight` or `rightToLeft`"},
      {R"({"composer": 1})", "invalid type: integer `1`, expected string or map"},
      {R"({"gridAlign": {}})", "invalid value: map, expected map with a single key"},
      {R"({"gridAlign": {"none": 1}})", "invalid type: integer `1`, expected unit"},
      {R"({"tabs": {}})", "invalid type: map, expected a sequence"},
      {R"({"tabs": [{}]})", "missing field `position`"},
      {R"({"tabs": [[]]})", "invalid length 0, expected struct TabStop with 4 elements"},
      {R"({"tabs": [[36, "decimal"]]})",
       "unknown variant `decimal`, expected one of `left`, `center`, `right`, `char`"},
      {R"({"ruleAbove": 1})", "invalid type: integer `1`, expected struct Rule"},
      {R"({"ruleAbove": [true, 2, null]})", "invalid type: null, expected a string"},
      {R"({"kinsoku": 1})", "invalid type: integer `1`, expected struct Kinsoku"},
      {R"({"startAt": 1.5})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"spanColumns": "span"})",
       "invalid type: string \"span\", expected adjacently tagged enum SpanColumns"},
      {R"({"spanColumns": {"kind": "split"}})", "missing field `columns`"},
      {R"({"spanColumns": {"kind": "single", "columns": 2}})",
       "invalid type: integer `2`, expected unit variant SpanColumns::Single"},
      {R"({"spanColumns": {"kind": "span", "columns": 2.0}})",
       "invalid type: floating point `2.0`, expected u32"},
      {R"({"spanColumns": ["span", 3, 4]})", "invalid length 3, expected fewer elements in array"},
      {R"({"spanColumns": [3, "span"]})", "invalid type: integer `3`, expected variant identifier"},
      {R"({"nestedStyles": [{"count": 2.0}]})", "invalid type: floating point `2.0`, expected u32"},
      {R"({"nestedStyles": [{"until": "words"}]})",
       "invalid type: string \"words\", expected adjacently tagged enum NestedUntil"},
      {R"({"nestedStyles": [{"until": {"kind": "chars"}}]})", "missing field `chars`"},
      {R"({"nestedStyles": [{"until": {"kind": "bogus", "chars": 5}}]})",
       "unknown variant `bogus`, expected one of `sentences`, `words`, `characters`, `letters`, `digits`, "
       "`tab`, "
       "`forcedLineBreak`, `emSpace`, `enSpace`, `chars`"},
      {R"({"nestedStyles": [["Bold", null]]})", "invalid type: null, expected a boolean"},
      {R"({"nestedStyles": [{}, 5]})", "invalid type: integer `5`, expected struct NestedStyle"},
      {"\"x\"", "invalid type: string \"x\", expected struct ParaAttrs"},
  };
  for (const auto& [text, want] : para_cases) EXPECT_EQ(read_message<ParaAttrs>(text), want) << text;

  std::string long_array = "[";
  for (int i = 0; i < 75; ++i) long_array += i ? ",null" : "null";
  long_array += "]";
  EXPECT_EQ(read_message<ParaAttrs>(long_array), "invalid length 75, expected fewer elements in array");

  const std::vector<std::pair<std::string, std::string>> char_cases = {
      {R"({"size": "12"})", "invalid type: string \"12\", expected f64"},
      {R"({"fontFamily": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"jidori": 2.5})", "invalid type: floating point `2.5`, expected u32"},
      {R"({"otfFeatures": ["liga", 3]})", "invalid type: integer `3`, expected a string"},
      {R"({"otfFeatures": "liga"})", "invalid type: string \"liga\", expected a sequence"},
      {R"({"capitalization": "bold"})",
       "unknown variant `bold`, expected one of `normal`, `allCaps`, `smallCaps`, `openTypeAllSmallCaps`"},
      {R"({"diacriticPosition": "Loose"})",
       "unknown variant `Loose`, expected one of `default`, `openType`, `openTypeFromBaseline`, `loose`, "
       "`medium`, "
       "`tight`"},
      {R"({"kerning": "metrics"})",
       "invalid type: string \"metrics\", expected adjacently tagged enum Kerning"},
      {R"({"kerning": {"kind": "manual"}})", "missing field `value`"},
      {R"({"kerning": {"value": 3}})", "missing field `kind`"},
      {R"({"kerning": {"kind": "metrics", "value": 0}})",
       "invalid type: integer `0`, expected unit variant Kerning::Metrics"},
      {R"({"kerning": {"kind": 1}})", "invalid type: integer `1`, expected string or map"},
      {R"({"leading": "auto"})", "invalid type: string \"auto\", expected adjacently tagged enum Leading"},
      {R"({"leading": ["points"]})", "invalid length 1, expected adjacently tagged enum Leading"},
      {R"({"leading": {"kind": "points", "value": "12"}})", "invalid type: string \"12\", expected f64"},
      {R"({"underlineWeight": "1"})", "invalid type: string \"1\", expected f64"},
      {R"(["a", "b", 12, "d"])", "invalid type: string \"d\", expected adjacently tagged enum Leading"},
      {"true", "invalid type: boolean `true`, expected struct CharAttrs"},
  };
  for (const auto& [text, want] : char_cases) EXPECT_EQ(read_message<CharAttrs>(text), want) << text;

  // A kerning tag by index is a buffered-path form only.
  EXPECT_EQ(read_message<CharAttrs>(R"({"kerning": [3, 5]})"),
            "invalid type: integer `3`, expected variant identifier");
  auto buffered = json::read<CharAttrs>(*json::parse(R"({"kerning": [3, 5]})"), json::kBuffered);
  ASSERT_TRUE(buffered) << buffered.error().message;
  EXPECT_EQ(buffered->kerning, Kerning(KerningManual{5}));
}

}  // namespace
}  // namespace pm
