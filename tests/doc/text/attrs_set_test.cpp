#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/json/value.h"
#include "doc/text/attrs_ops.h"

namespace pm {
namespace {

json::Value parse(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? std::move(*v) : json::Value();
}

// The message of a failed set, or "ok".
std::string set_para(ParaAttrs& a, std::string_view key, std::string_view value) {
  auto r = para_attrs_set(a, key, parse(value));
  return r ? std::string("ok") : r.error().message;
}
std::string set_char(CharAttrs& a, std::string_view key, std::string_view value) {
  auto r = char_attrs_set(a, key, parse(value));
  return r ? std::string("ok") : r.error().message;
}

TEST(AttrKeys, NormalisingDropsUnderscoresOnly) {
  EXPECT_EQ(normalize_attr_key("__Left_Indent_"), "LeftIndent");
  EXPECT_EQ(normalize_attr_key("font-family"), "font-family");
  EXPECT_EQ(normalize_attr_key("Ä_x"), "Äx");
  EXPECT_EQ(strip_underscores("treat_ideographic_space_as_space"), "treatideographicspaceasspace");
}

TEST(ParaAttrsSet, KeysMatchIgnoringUnderscoresAndAsciiCase) {
  for (const char* key : {"leftIndent", "left_indent", "LEFT_INDENT", "l_e_f_t_indent__", "LeftIndent"}) {
    ParaAttrs a;
    EXPECT_EQ(set_para(a, key, "7"), "ok") << key;
    EXPECT_EQ(a.leftIndent, 7.0) << key;
    EXPECT_EQ(para_attrs_count_set(a), 1u);
  }
  ParaAttrs a;
  EXPECT_EQ(set_para(a, "left-indent", "7"), "unknown attribute `left-indent`");
  EXPECT_EQ(set_para(a, "left indent", "7"), "unknown attribute `left indent`");
  EXPECT_TRUE(para_attrs_is_empty(a));
  EXPECT_EQ(set_para(a, "Space_Before", "\"x\""), "Space_Before: invalid type: string \"x\", expected f64");
  EXPECT_EQ(set_para(a, "Space_Before", "3"), "ok");
  EXPECT_EQ(a.spaceBefore, 3.0);
}

// Each bad value gives the key as written, ": " and the mapping's message,
// and leaves the field as it was.
TEST(ParaAttrsSet, BadValuesGiveExactMessages) {
  struct Case {
    const char* key;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"dropCapLines", "2.0", "dropCapLines: invalid type: floating point `2.0`, expected u32"},
      {"dropCapLines", "-1", "dropCapLines: invalid value: integer `-1`, expected u32"},
      {"drop_cap_lines", "4294967296", "drop_cap_lines: invalid value: integer `4294967296`, expected u32"},
      {"hyphenate", "\"true\"", "hyphenate: invalid type: string \"true\", expected a boolean"},
      {"shadingOffsets", "[1,2,3]", "shadingOffsets: invalid length 3, expected an array of length 4"},
      {"shadingOffsets", "[1,2,3,4,5]", "shadingOffsets: invalid length 5, expected fewer elements in array"},
      {"shadingOffsets", "[1,2,\"3\",4]", "shadingOffsets: invalid type: string \"3\", expected f64"},
      {"shadingOffsets", "{\"top\":1}", "shadingOffsets: invalid type: map, expected an array of length 4"},
      {"shadingTint", "true", "shadingTint: invalid type: boolean `true`, expected f32"},
      {"listName", "5", "listName: invalid type: integer `5`, expected a string"},
      {"tabs", "{}", "tabs: invalid type: map, expected a sequence"},
      {"tabs", "[{\"position\":1},{}]", "tabs: missing field `position`"},
      {"tabs", "[[]]", "tabs: invalid length 0, expected struct TabStop with 4 elements"},
      // clang-format off
      {"nestedStyles", "[{\"style\":\"Bold\",\"count\":2.0}]",
       "nestedStyles: invalid type: floating point `2.0`, expected u32"},
      {"nestedStyles", "[{}, 3]", "nestedStyles: invalid type: integer `3`, expected struct NestedStyle"},
      {"align", "\"Left\"",
       "align: unknown variant `Left`, expected one of `left`, `center`, `right`, `leftJustified`, "
       "`centerJustified`, `rightJustified`, `fullyJustified`, `towardsSpine`, `awayFromSpine`"},
      {"composer", "\"multiLine\"", "composer: unknown variant `multiLine`, expected `paragraph` or `singleLine`"},
      {"align", "3", "align: invalid type: integer `3`, expected string or map"},
      {"align", "{}", "align: invalid value: map, expected map with a single key"},
      {"align", "{\"left\":true}", "align: invalid type: boolean `true`, expected unit"},
      {"spanColumns", "{\"kind\":\"span\",\"columns\":2.0}",
       "spanColumns: invalid type: floating point `2.0`, expected u32"},
      {"spanColumns", "{\"kind\":\"single\",\"columns\":2}",
       "spanColumns: invalid type: integer `2`, expected unit variant SpanColumns::Single"},
      {"spanColumns", "[\"span\"]", "spanColumns: invalid length 1, expected adjacently tagged enum SpanColumns"},
      {"spanColumns", "[\"span\",3,4]", "spanColumns: invalid length 3, expected fewer elements in array"},
      {"spanColumns", "[3,\"span\"]", "spanColumns: invalid type: integer `3`, expected variant identifier"},
      {"spanColumns", "\"single\"",
       "spanColumns: invalid type: string \"single\", expected adjacently tagged enum SpanColumns"},
      {"ruleAbove", "7", "ruleAbove: invalid type: integer `7`, expected struct Rule"},
      {"kinsoku", "\"x\"", "kinsoku: invalid type: string \"x\", expected struct Kinsoku"},
      {"startAt", "-3", "startAt: invalid value: integer `-3`, expected u32"},
  };
  // clang-format on
  for (const Case& c : cases) {
    ParaAttrs a;
    a.leftIndent = 1.0;
    ParaAttrs before = a;
    EXPECT_EQ(set_para(a, c.key, c.value), c.message) << c.key << " = " << c.value;
    EXPECT_EQ(a, before) << c.key;
  }
}

TEST(ParaAttrsSet, StoresValuesAndNullClears) {
  ParaAttrs a;
  EXPECT_EQ(set_para(a, "leftIndent", "12"), "ok");
  EXPECT_EQ(set_para(a, "leftIndent", "12.5"), "ok");
  EXPECT_EQ(a.leftIndent, 12.5);
  EXPECT_EQ(set_para(a, "dropCapLines", "2"), "ok");
  EXPECT_EQ(set_para(a, "dropCapChars", "4294967295"), "ok");
  EXPECT_EQ(a.dropCapChars, 4294967295u);
  EXPECT_EQ(set_para(a, "shadingOffsets", "[1,2,3,4]"), "ok");
  EXPECT_EQ(a.shadingOffsets, (FourSides{1, 2, 3, 4}));
  EXPECT_EQ(set_para(a, "shading_tint", "1"), "ok");
  EXPECT_EQ(a.shadingTint, 1.0f);
  EXPECT_EQ(set_para(a, "spanColumns", "{\"kind\":{\"span\":null},\"columns\":2}"), "ok");
  EXPECT_EQ(a.spanColumns, SpanColumns(SpanSpan{2}));
  EXPECT_EQ(set_para(a, "startParagraph", "{\"nextPage\":null}"), "ok");
  EXPECT_EQ(a.startParagraph, StartParagraph::NextPage);
  EXPECT_EQ(set_para(a, "kinsoku", "[\"Custom\", \"、。\"]"), "ok");
  ASSERT_TRUE(a.kinsoku && *a.kinsoku);
  EXPECT_EQ((*a.kinsoku)->noStart, "、。");
  EXPECT_EQ((*a.kinsoku)->noEnd, "");
  EXPECT_EQ(set_para(a, "ruleBelow", "[true, 0.5]"), "ok");
  EXPECT_TRUE(a.ruleBelow->on);
  EXPECT_EQ(a.ruleBelow->weight, 0.5);
  EXPECT_EQ(a.ruleBelow->color, "[Black]");

  // An empty list is set: it hides inherited stops and counts.
  std::size_t n = para_attrs_count_set(a);
  EXPECT_EQ(set_para(a, "tabs", "[]"), "ok");
  EXPECT_EQ(para_attrs_count_set(a), n + 1);
  EXPECT_EQ(set_para(a, "tabs", "null"), "ok");
  EXPECT_FALSE(a.tabs.has_value());

  // Null leaves the three-state fields unset, not set to none.
  a.startAt.emplace(std::nullopt);
  a.paragraphKashidaWidth.emplace(2.0);
  EXPECT_EQ(set_para(a, "startAt", "null"), "ok");
  EXPECT_EQ(set_para(a, "paragraph_kashida_width", "null"), "ok");
  EXPECT_EQ(set_para(a, "kinsoku", "null"), "ok");
  EXPECT_FALSE(a.startAt.has_value());
  EXPECT_FALSE(a.paragraphKashidaWidth.has_value());
  EXPECT_FALSE(a.kinsoku.has_value());
  EXPECT_EQ(set_para(a, "startAt", "3"), "ok");
  EXPECT_EQ(a.startAt, TriState<std::uint32_t>(std::in_place, 3u));
  ParaAttrs empty;
  EXPECT_EQ(set_para(empty, "align", "null"), "ok");
  EXPECT_TRUE(para_attrs_is_empty(empty));
}

// A record with every field set, through the field table.
template <class R>
R all_set() {
  R r;
  detail::for_each_member<R>([&](auto mp) { (r.*mp).emplace(); });
  return r;
}

TEST(ParaAttrsOverlay, SetFieldsReplaceWholeValues) {
  EXPECT_EQ(para_attrs_count_set(ParaAttrs{}), 0u);
  EXPECT_EQ(para_attrs_count_set(all_set<ParaAttrs>()), 74u);
  EXPECT_EQ(char_attrs_count_set(all_set<CharAttrs>()), 54u);

  ParaAttrs a;
  a.tabs = std::vector<TabStop>{{10, TabAlign::Left, "", ""}, {20, TabAlign::Right, ".", ""}};
  a.startAt.emplace(3u);
  a.leftIndent = 4;
  ParaAttrs before = a;
  para_attrs_overlay(a, ParaAttrs{});
  EXPECT_EQ(a, before);
  para_attrs_overlay(a, before);
  EXPECT_EQ(a, before);

  ParaAttrs b;
  b.tabs = std::vector<TabStop>{{5, TabAlign::Center, "", ""}};
  b.startAt.emplace(std::nullopt);
  para_attrs_overlay(a, b);
  ASSERT_EQ(a.tabs->size(), 1u);
  EXPECT_EQ((*a.tabs)[0].position, 5.0);
  ASSERT_TRUE(a.startAt.has_value());
  EXPECT_FALSE(a.startAt->has_value());
  EXPECT_EQ(a.leftIndent, 4.0);
  EXPECT_EQ(para_attrs_count_set(a), 3u);

  // A NaN makes a record unequal to itself.
  ParaAttrs nan;
  nan.hyphZone = std::nan("");
  EXPECT_FALSE(nan == nan);
}

TEST(CharAttrsSet, KeysValuesAndMessages) {
  for (const char* key : {"fontFamily", "font_family", "FONT_FAMILY", "FontFamily"}) {
    CharAttrs a;
    EXPECT_EQ(set_char(a, key, "\"Inter\""), "ok") << key;
    EXPECT_EQ(a.fontFamily, "Inter");
  }
  struct Case {
    const char* key;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"font-family", "\"x\"", "unknown attribute `font-family`"},
      {"size", "\"12\"", "size: invalid type: string \"12\", expected f64"},
      {"jidori", "-1", "jidori: invalid value: integer `-1`, expected u32"},
      {"jidori", "4294967296", "jidori: invalid value: integer `4294967296`, expected u32"},
      {"jidori", "2.5", "jidori: invalid type: floating point `2.5`, expected u32"},
      {"jidori", "3.0", "jidori: invalid type: floating point `3.0`, expected u32"},
      {"otfFeatures", "[\"liga\", 3]", "otfFeatures: invalid type: integer `3`, expected a string"},
      {"conditions", "\"x\"", "conditions: invalid type: string \"x\", expected a sequence"},
      {"underline", "1", "underline: invalid type: integer `1`, expected a boolean"},
      {"fillTint", "\"x\"", "fillTint: invalid type: string \"x\", expected f32"},
      {"kerning", "{\"kind\":\"manual\"}", "kerning: missing field `value`"},
      // clang-format off
      {"kerning", "{\"kind\":\"metrics\",\"value\":0}",
       "kerning: invalid type: integer `0`, expected unit variant Kerning::Metrics"},
      {"kerning", "{\"kind\":1}", "kerning: invalid type: integer `1`, expected string or map"},
      {"kerning", "{}", "kerning: missing field `kind`"},
      {"leading", "\"auto\"", "leading: invalid type: string \"auto\", expected adjacently tagged enum Leading"},
      {"leading", "{\"kind\":\"points\",\"value\":\"12\"}", "leading: invalid type: string \"12\", expected f64"},
      {"position", "[\"normal\"]", "position: invalid type: sequence, expected string or map"},
      {"capitalization", "{\"allCaps\":null,\"smallCaps\":null}",
       "capitalization: invalid value: map, expected map with a single key"},
  };
  // clang-format on
  for (const Case& c : cases) {
    CharAttrs a;
    a.size = 9;
    CharAttrs before = a;
    EXPECT_EQ(set_char(a, c.key, c.value), c.message) << c.key << " = " << c.value;
    EXPECT_EQ(a, before) << c.key;
  }
}

TEST(CharAttrsSet, StoresAndOverlaysAutomaticValues) {
  CharAttrs a;
  EXPECT_TRUE(char_attrs_is_empty(a));
  EXPECT_EQ(set_char(a, "size", "12"), "ok");
  EXPECT_EQ(set_char(a, "jidori", "4294967295"), "ok");
  EXPECT_EQ(set_char(a, "fill_tint", "1"), "ok");
  EXPECT_EQ(a.fillTint, 1.0f);
  EXPECT_EQ(set_char(a, "kerning", "{\"value\":-25,\"kind\":\"manual\"}"), "ok");
  EXPECT_EQ(a.kerning, Kerning(KerningManual{-25}));
  EXPECT_EQ(set_char(a, "kerning", "{\"kind\":\"metrics\",\"note\":1}"), "ok");
  EXPECT_EQ(a.kerning, Kerning(KerningMetrics{}));
  EXPECT_EQ(set_char(a, "otfFeatures", "[]"), "ok");
  EXPECT_TRUE(a.otfFeatures && a.otfFeatures->empty());
  EXPECT_EQ(char_attrs_count_set(a), 5u);
  EXPECT_EQ(set_char(a, "size", "null"), "ok");
  EXPECT_EQ(set_char(a, "ruby", "null"), "ok");
  EXPECT_EQ(char_attrs_count_set(a), 4u);

  CharAttrs aki;
  EXPECT_EQ(set_char(aki, "leadingAki", "0.25"), "ok");
  CharAttrs unset;
  char_attrs_overlay(aki, unset);
  EXPECT_EQ(aki.leadingAki, TriState<double>(std::in_place, 0.25));
  CharAttrs automatic;
  automatic.leadingAki.emplace(std::nullopt);
  char_attrs_overlay(aki, automatic);
  ASSERT_TRUE(aki.leadingAki.has_value());
  EXPECT_FALSE(aki.leadingAki->has_value());
  EXPECT_EQ(set_char(aki, "leading_aki", "null"), "ok");
  EXPECT_FALSE(aki.leadingAki.has_value());
}

TEST(SubRecordReaders, DefaultsAndForms) {
  auto rule = rule_from_json(parse("{}"));
  ASSERT_TRUE(rule);
  EXPECT_EQ(*rule, Rule{});
  auto nested = nested_style_from_json(parse("{}"));
  ASSERT_TRUE(nested);
  EXPECT_TRUE(nested->through);
  EXPECT_EQ(nested->count, 1u);
  EXPECT_EQ(nested->until, NestedUntil(UntilWords{}));
  auto tab = tab_stop_from_json(parse("{\"position\":72}"));
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->align, TabAlign::Left);
  EXPECT_EQ(tab_stop_from_json(parse("{}")).error().message, "missing field `position`");
  auto skipped = grep_style_from_json(parse("{\"style\":\"A\",\"colour\":\"red\"}"));
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->style, "A");
  EXPECT_EQ(four_sides_from_json(parse("[1,2,3]")).error().message,
            "invalid length 3, expected an array of length 4");
  auto until = tagged_enum_from_json<NestedUntil>(parse("{\"kind\":\"bogus\",\"chars\":5}"));
  EXPECT_EQ(
      until.error().message,
      "unknown variant `bogus`, expected one of `sentences`, `words`, `characters`, `letters`, `digits`, "
      "`tab`, `forcedLineBreak`, `emSpace`, `enSpace`, `chars`");
  EXPECT_EQ(tagged_enum_from_json<NestedUntil>(parse("{\"kind\":\"chars\",\"chars\":5}")).error().message,
            "invalid type: integer `5`, expected a string");
  EXPECT_EQ(*tagged_enum_from_json<NestedUntil>(parse("{\"kind\":\"chars\",\"chars\":\"\"}")),
            NestedUntil(UntilChars{""}));
  EXPECT_EQ(*enum_from_json<Capitalization>(parse("{\"allCaps\":null}")), Capitalization::AllCaps);
  EXPECT_EQ(variant_from_name<Composer>("multiLine").error().message,
            "unknown variant `multiLine`, expected `paragraph` or `singleLine`");
  EXPECT_EQ(*variant_from_name<Align>("fullyJustified"), Align::FullyJustified);
}

}  // namespace
}  // namespace pm
