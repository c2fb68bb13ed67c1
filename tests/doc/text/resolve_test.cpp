#include "doc/text/resolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "doc/text/attrs_ops.h"

namespace pm {
namespace {

ParagraphStyle pstyle(std::string name, std::optional<std::string> based_on = std::nullopt) {
  ParagraphStyle s;
  s.name = std::move(name);
  s.basedOn = std::move(based_on);
  return s;
}
CharacterStyle cstyle(std::string name, std::optional<std::string> based_on = std::nullopt) {
  CharacterStyle s;
  s.name = std::move(name);
  s.basedOn = std::move(based_on);
  return s;
}

std::vector<std::string> names(const std::vector<const ParagraphStyle*>& chain) {
  std::vector<std::string> out;
  for (const ParagraphStyle* s : chain) out.push_back(s->name);
  return out;
}

TEST(PropsDefaults, BuiltInValues) {
  ParaProps p = para_props_defaults();
  EXPECT_EQ(p.hyphMinWord, 5u);
  EXPECT_EQ(p.hyphAfterFirst, 2u);
  EXPECT_EQ(p.hyphBeforeLast, 2u);
  EXPECT_EQ(p.hyphLimit, 3u);
  EXPECT_EQ(p.hyphZone, 36.0);
  EXPECT_EQ(p.wordSpaceMax, 1.33);
  EXPECT_EQ(p.autoLeading, 1.2);
  EXPECT_EQ(p.keepFirst, 2u);
  EXPECT_EQ(p.keepLast, 2u);
  EXPECT_TRUE(p.keepAllLines);
  EXPECT_TRUE(p.rensuuji);
  EXPECT_EQ(p.singleWordJustify, Align::FullyJustified);
  EXPECT_EQ(p.bulletChar, "\xE2\x80\xA2");
  EXPECT_EQ(p.listSeparator, "\t");
  EXPECT_EQ(p.shadingTint, 0.2f);
  EXPECT_EQ(p.borderTint, 1.0f);
  EXPECT_EQ(p.ruleAbove, Rule{});
  EXPECT_FALSE(p.startAt.has_value());

  CharProps c = char_props_defaults();
  EXPECT_EQ(c.fontFamily, "Source Serif 4");
  EXPECT_EQ(c.fontStyle, "Regular");
  EXPECT_EQ(c.size, 12.0);
  EXPECT_EQ(c.fill, "[Black]");
  EXPECT_EQ(c.stroke, "[None]");
  EXPECT_EQ(c.strokeWeight, 1.0);
  EXPECT_TRUE(c.ligatures);
  EXPECT_TRUE(c.allowKashidas);
  EXPECT_EQ(c.language, "English: USA");
  EXPECT_EQ(c.leading, Leading(LeadingAuto{}));
  EXPECT_FALSE(c.underlineWeight.has_value());
}

TEST(PropsJson, WrittenWithEveryKeyAndReadWithDefaults) {
  EXPECT_EQ(json::record_desc<ParaProps>().fields.size(), 74u);
  EXPECT_EQ(json::record_desc<CharProps>().fields.size(), 54u);
  // The same keys in the same order as the attribute records.
  for (std::size_t i = 0; i < 74; ++i)
    EXPECT_EQ(json::record_desc<ParaProps>().fields[i].key, json::record_desc<ParaAttrs>().fields[i].key);
  for (std::size_t i = 0; i < 54; ++i)
    EXPECT_EQ(json::record_desc<CharProps>().fields[i].key, json::record_desc<CharAttrs>().fields[i].key);

  EXPECT_EQ(*json::read_text<ParaProps>("{}"), para_props_defaults());
  CharProps nine = char_props_defaults();
  nine.size = 9;
  EXPECT_EQ(*json::read_text<CharProps>("{\"size\": 9}"), nine);
  EXPECT_EQ(json::read_text<CharProps>("[\"Inter\"]")->fontFamily, "Inter");
  EXPECT_EQ(json::read_text<CharProps>("[\"Inter\"]")->size, 12.0);

  json::Value v = json::to_value(para_props_defaults());
  EXPECT_EQ(v.as_object().size(), 74u);
  EXPECT_TRUE(v.find("startAt")->is_null());
  EXPECT_EQ(*json::read<ParaProps>(v), para_props_defaults());
}

TEST(PropsApply, SetFieldsReplaceAndNoneSwitchesOff) {
  ParaProps p = para_props_defaults();
  para_props_apply(p, ParaAttrs{});
  EXPECT_EQ(p, para_props_defaults());

  p.startAt = 5;
  ParaAttrs keep;
  para_props_apply(p, keep);
  EXPECT_EQ(p.startAt, 5u);
  ParaAttrs none;
  none.startAt.emplace(std::nullopt);
  para_props_apply(p, none);
  EXPECT_FALSE(p.startAt.has_value());

  ParaAttrs tabs;
  tabs.tabs = std::vector<TabStop>{{72, TabAlign::Right, ".", ""}};
  para_props_apply(p, tabs);
  EXPECT_EQ(p.tabs, *tabs.tabs);

  CharProps c = char_props_defaults();
  c.underlineWeight = 2;
  CharAttrs automatic;
  automatic.underlineWeight.emplace(std::nullopt);
  automatic.kerning = KerningManual{-20};
  char_props_apply(c, automatic);
  EXPECT_FALSE(c.underlineWeight.has_value());
  EXPECT_EQ(c.kerning, Kerning(KerningManual{-20}));
}

TEST(PropsDiff, GivesExactlyTheDifferingFields) {
  ParaProps d = para_props_defaults();
  EXPECT_TRUE(para_attrs_is_empty(para_props_diff(d, d)));
  EXPECT_TRUE(char_attrs_is_empty(char_props_diff(char_props_defaults(), char_props_defaults())));

  ParaProps t = d;
  t.tabs = {{10, TabAlign::Left, "", ""}, {20, TabAlign::Left, "", ""}};
  ParaAttrs diff = para_props_diff(d, t);
  EXPECT_EQ(para_attrs_count_set(diff), 1u);
  EXPECT_EQ(diff.tabs, t.tabs);

  ParaProps swapped = t;
  std::swap(swapped.tabs[0], swapped.tabs[1]);
  EXPECT_TRUE(para_props_diff(t, swapped).tabs.has_value());

  ParaProps kashida = d;
  kashida.paragraphKashidaWidth = 2.0;
  ParaAttrs off = para_props_diff(kashida, d);
  ASSERT_TRUE(off.paragraphKashidaWidth.has_value());
  EXPECT_FALSE(off.paragraphKashidaWidth->has_value());
  EXPECT_EQ(para_props_diff(d, kashida).paragraphKashidaWidth, TriState<double>(std::in_place, 2.0));

  // A NaN always becomes an override, even against itself.
  ParaProps nan = d;
  nan.hyphZone = std::nan("");
  EXPECT_TRUE(para_props_diff(nan, nan).hyphZone.has_value());

  // Applying the difference to the base gives the target.
  CharProps base = char_props_defaults();
  CharProps target = base;
  target.fontFamily = "Inter";
  target.leadingAki = 0.5;
  target.otfFeatures = {"dlig"};
  target.kerning = KerningOptical{};
  target.fillTint = 0.5f;
  CharProps rebuilt = base;
  char_props_apply(rebuilt, char_props_diff(base, target));
  EXPECT_EQ(rebuilt, target);
  EXPECT_EQ(char_attrs_count_set(char_props_diff(base, target)), 5u);
}

TEST(NestedStyles, EqualElementByElement) {
  NestedStyle a{"Bold", true, 1, UntilChars{":"}};
  NestedStyle b = a;
  EXPECT_TRUE(nested_styles_equal({a}, {b}));
  b.until = UntilChars{";"};
  EXPECT_FALSE(nested_styles_equal({a}, {b}));
  b = a;
  b.through = false;
  EXPECT_FALSE(nested_styles_equal({a, a}, {a, b}));
}

TEST(StyleChains, RootFirstStoppingAtCyclesMissingParentsAndDepth) {
  std::vector<ParagraphStyle> list{pstyle("Body", "Base"), pstyle("Base"), pstyle("Body", "Other"),
                                   pstyle("Note", "Body"), pstyle("Orphan", "Missing"), pstyle("A", "B"),
                                   // clang-format off
                                   pstyle("B", "C"),       pstyle("C", "A"), pstyle("Self", "Self")};
  // clang-format on
  EXPECT_EQ(names(paragraph_style_chain(list, "Note")), (std::vector<std::string>{"Base", "Body", "Note"}));
  EXPECT_EQ(names(paragraph_style_chain(list, "Orphan")), (std::vector<std::string>{"Orphan"}));
  EXPECT_EQ(names(paragraph_style_chain(list, "A")), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(names(paragraph_style_chain(list, "Self")), (std::vector<std::string>{"Self"}));
  EXPECT_TRUE(paragraph_style_chain(list, "Nothing").empty());
  EXPECT_TRUE(paragraph_style_chain(list, "body").empty());

  // 40 styles each based on the next: the chain holds the named style and
  // its 31 nearest ancestors.
  std::vector<ParagraphStyle> deep;
  for (int i = 0; i < 40; ++i) deep.push_back(pstyle("S" + std::to_string(i), "S" + std::to_string(i + 1)));
  auto chain = paragraph_style_chain(deep, "S0");
  ASSERT_EQ(chain.size(), 32u);
  EXPECT_EQ(chain.front()->name, "S31");
  EXPECT_EQ(chain.back()->name, "S0");

  EXPECT_TRUE(based_on_creates_cycle(list, "Base", "Base"));
  EXPECT_TRUE(based_on_creates_cycle(list, "Base", "Note"));
  EXPECT_FALSE(based_on_creates_cycle(list, "Note", "Base"));
  EXPECT_FALSE(based_on_creates_cycle(list, "Base", "Nothing"));

  std::vector<CharacterStyle> chars{cstyle("Strong", "Em"), cstyle("Em", "Strong")};
  auto cchain = character_style_chain(chars, "Strong");
  ASSERT_EQ(cchain.size(), 2u);
  EXPECT_EQ(cchain[0]->name, "Em");
}

TEST(Resolve, DefaultsThenChainThenOverrides) {
  Styles styles;
  ParagraphStyle base = pstyle("Base");
  base.para.leftIndent = 10;
  base.para.spaceAfter = 6;
  base.chars.size = 10;
  base.chars.fontFamily = "Inter";
  ParagraphStyle body = pstyle("Body", "Base");
  body.para.leftIndent = 20;
  body.chars.size = 11;
  styles.paragraph = {base, body};
  CharacterStyle em = cstyle("Em");
  em.chars.fontStyle = "Italic";
  em.chars.size = 14;
  CharacterStyle strong = cstyle("Strong", "Em");
  strong.chars.fontStyle = "Bold Italic";
  styles.character = {em, strong};

  ParaFormat format;
  format.style = "Body";
  format.para.spaceAfter = 3;
  format.chars.tracking = 5;
  ResolvedPara r = resolve_para_format(styles, format);
  EXPECT_EQ(r.para.leftIndent, 20.0);
  EXPECT_EQ(r.para.spaceAfter, 3.0);
  EXPECT_EQ(r.para.hyphMinWord, 5u);
  EXPECT_EQ(r.chars.size, 11.0);
  EXPECT_EQ(r.chars.fontFamily, "Inter");
  EXPECT_EQ(r.chars.tracking, 5.0);

  CharRun run;
  run.format.style = "Strong";
  run.format.over.fill = "Red";
  CharProps c = resolve_char_format(styles, r.chars, run);
  EXPECT_EQ(c.fontStyle, "Bold Italic");
  EXPECT_EQ(c.size, 14.0);
  EXPECT_EQ(c.fill, "Red");
  EXPECT_EQ(c.fontFamily, "Inter");

  // Unknown names: only defaults and the overrides count.
  format.style = "Missing";
  ResolvedPara unknown = resolve_para_format(styles, format);
  EXPECT_EQ(unknown.para.leftIndent, 0.0);
  EXPECT_EQ(unknown.para.spaceAfter, 3.0);
  run.format.style = "[None]";
  EXPECT_EQ(resolve_char_format(styles, unknown.chars, run).fontStyle, "Regular");

  ResolvedPara style_only = resolve_paragraph_style(styles, "Body");
  EXPECT_EQ(style_only.para.spaceAfter, 6.0);
  EXPECT_EQ(style_only.chars.tracking, 0.0);
}

TEST(Resolve, CyclicChainsResolveOnce) {
  Styles styles;
  ParagraphStyle a = pstyle("A", "B");
  a.para.leftIndent = 1;
  ParagraphStyle b = pstyle("B", "A");
  b.para.leftIndent = 2;
  b.para.rightIndent = 7;
  styles.paragraph = {a, b};
  ParaFormat f;
  f.style = "A";
  ResolvedPara r = resolve_para_format(styles, f);
  EXPECT_EQ(r.para.leftIndent, 1.0);
  EXPECT_EQ(r.para.rightIndent, 7.0);
}

}  // namespace
}  // namespace pm
