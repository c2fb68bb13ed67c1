#include <gtest/gtest.h>

#include <cmath>

#include "base/json/mapping.h"
#include "doc/edit/options_default.h"
#include "doc/edit/presets.h"
#include "doc/identifiers.h"
#include "doc/opentype.h"
#include "doc/text/digits.h"
#include "geom/shapes.h"

namespace pm {
namespace {

using List = std::vector<std::string>;

TEST(OpenType, SwitchingFeatures) {
  List l;
  otf_features_set(l, "calt", false);
  EXPECT_EQ(l, List{"-calt"});
  EXPECT_FALSE(otf_feature_enabled(l, "calt"));
  otf_features_set(l, "calt", true);
  EXPECT_EQ(l, List{});
  l = {"dlig", "frac"};
  otf_features_set(l, "dlig", true);
  EXPECT_EQ(l, (List{"frac", "dlig"}));
  otf_features_set(l, "dlig", false);
  EXPECT_EQ(l, List{"frac"});
  l = {"-mark", "mark"};
  otf_features_set(l, "mark", true);
  EXPECT_EQ(l, List{});
  EXPECT_TRUE(otf_feature_enabled({}, "locl"));
  EXPECT_FALSE(otf_feature_enabled({"+dlig"}, "dlig"));
  EXPECT_TRUE(otf_feature_enabled({"dlig"}, "dlig"));
}

TEST(OpenType, StylisticSetsAndFigureStyles) {
  List l{"ss01", "ss+5", "ss1", "-ss02", "ss020", "liga"};
  otf_features_clear_stylistic_sets(l);
  EXPECT_EQ(l, (List{"ss1", "-ss02", "ss020", "liga"}));
  EXPECT_EQ(otf_stylistic_set_mask({"ss01", "ss20", "ss21", "ss+3", "ss0", "ss99999999999"}), 0x80005u);
  EXPECT_EQ(otf_stylistic_set_mask({"ss020"}), 1u << 19);
  List added;
  otf_features_add_stylistic_sets(added, (1u << 0) | (1u << 11) | (1u << 25), 1, 20);
  EXPECT_EQ(added, (List{"ss01", "ss12"}));

  l = {"pnum", "lnum", "liga"};
  EXPECT_TRUE(otf_features_set_figure_style(l, "tabularOldstyle"));
  EXPECT_EQ(l, (List{"liga", "tnum", "onum"}));
  EXPECT_FALSE(otf_features_set_figure_style(l, "TabularOldstyle"));
  EXPECT_EQ(l, (List{"liga", "tnum", "onum"}));
  EXPECT_TRUE(otf_features_set_figure_style(l, "default"));
  EXPECT_EQ(l, List{"liga"});
  EXPECT_EQ(otf_figure_style({"tnum", "pnum", "lnum"}), "tabularLining");
  EXPECT_EQ(otf_figure_style({"onum"}), "default");
  EXPECT_EQ(otf_figure_style({"lnum", "pnum"}), "proportionalLining");
  ASSERT_EQ(figure_styles().size(), 5u);
  EXPECT_EQ(figure_styles()[4].label, "Default Figure Style");
  EXPECT_EQ(switchable_features()[8].idmlAttribute, "OTFHVKana");
}

TEST(Digits, Substitution) {
  EXPECT_EQ(substitute_digit(Digits::Arabic, U'\u0663', ""), U'3');
  EXPECT_EQ(substitute_digit(Digits::Arabic, U'\u06F3', ""), U'3');
  EXPECT_EQ(substitute_digit(Digits::Farsi, U'3', ""), U'\u06F3');
  EXPECT_EQ(substitute_digit(Digits::Hindi, U'\u06F7', ""), U'\u0667');
  EXPECT_EQ(substitute_digit(Digits::Default, U'\u06F7', "ar"), U'\u06F7');
  for (Digits d : {Digits::Default, Digits::Arabic, Digits::Hindi, Digits::Farsi, Digits::Native})
    for (char32_t c : {U'a', U'\u0967', U'\uFF13'}) EXPECT_EQ(substitute_digit(d, c, "Arabic"), c);
  struct Case {
    const char* language;
    char32_t zero;
  };
  // clang-format off
  const Case cases[] = {{"Arabic", 0x660},  {"ar", 0x660},    {"AR", 0x660},   {"ar-EG", 0x660},
                        {"fa", 0x6F0},      {"Persian", 0x6F0}, {"UR", 0x6F0}, {"Hindi", 0x966},
                        {"Nepali", 0x966},  {"Sanskrit", 0x966}, {"Thai", 0xE50}, {"Khmer", 0x17E0},
                        {"Bengali (India)", 0x9E6}, {"English: USA", '0'}, {"arx", '0'}, {"a", '0'},
                        {"", '0'},          {"French", '0'},  {"Beng", '0'}};
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(substitute_digit(Digits::Native, U'0', c.language), c.zero) << c.language;
  EXPECT_EQ(substitute_digit(Digits::Native, U'7', "Tamil"), char32_t{0xBE6 + 7});
}

TEST(OptionDefaults, RecordsAndReading) {
  FootnoteOptions f = footnote_options_default();
  EXPECT_EQ(*json::read_text<FootnoteOptions>("{}"), f);
  EXPECT_TRUE(f.rule.on);
  EXPECT_EQ(f.rule.width, 72.0);
  EXPECT_EQ(f.separator, "\t");
  EXPECT_EQ(f.refPosition, Position::Superscript);
  EXPECT_EQ(f.firstBaseline, FirstBaseline::Leading);
  FootnoteOptions off = *json::read_text<FootnoteOptions>("{\"rule\": {\"on\": false}}");
  FootnoteOptions expect = f;
  expect.rule.on = false;
  EXPECT_EQ(off, expect);
  EndnoteOptions e = *json::read_text<EndnoteOptions>("{\"heading\": \"Notes\"}");
  EXPECT_EQ(e.heading, "Notes");
  EXPECT_EQ(e.paraStyle, "[Basic Paragraph]");
  EXPECT_EQ(e.headingStyle, "[Basic Paragraph]");
  EXPECT_EQ(e.startAt, 1u);
  IndexSpec i = *json::read_text<IndexSpec>("{\"runIn\": true}");
  EXPECT_EQ(i.title, "Index");
  EXPECT_TRUE(i.sectionHeadings);
  EXPECT_EQ(i.pageRange, "\u2013");
  EXPECT_EQ(i.followingTopic, "  ");
  EXPECT_EQ(composite_font_entry_default().style, "Regular");

  MergeOptions m = merge_options_default();
  EXPECT_TRUE(merge_options_is_default(m));
  EXPECT_EQ(m.insets, (std::array<double, 4>{36, 36, 36, 36}));
  m.limit = 1;
  EXPECT_FALSE(merge_options_is_default(m));
  m = merge_options_default();
  m.center = true;
  EXPECT_FALSE(merge_options_is_default(m));
  m = merge_options_default();
  m.rowSpacing = std::nan("");
  EXPECT_FALSE(merge_options_is_default(m));
}

TEST(Presets, LookupAndOptions) {
  for (const char* name : {"Letter", "letter", "LETTER"}) {
    auto o = document_preset_options(name);
    ASSERT_TRUE(o) << name;
    EXPECT_EQ(o->width, 612.0);
    EXPECT_EQ(o->height, 792.0);
  }
  EXPECT_FALSE(document_preset_options("Letter "));
  auto a4 = document_preset_options("a4");
  ASSERT_TRUE(a4);
  EXPECT_EQ(a4->width, 595.2755905511812);
  EXPECT_EQ(a4->height, 841.8897637795277);
  EXPECT_EQ(a4->units, Unit::Millimeters);
  EXPECT_EQ(a4->intent, Intent::Print);
  EXPECT_TRUE(a4->facingPages);
  EXPECT_EQ(a4->title, "Untitled-1");
  EXPECT_EQ(a4->margins, (Margins{36, 36, 36, 36}));
  EXPECT_EQ(a4->gutter, 12.0);
  auto web = document_preset_options("web 1920 \u00D7 1080");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->intent, Intent::Web);
  EXPECT_EQ(web->units, Unit::Pixels);
  EXPECT_FALSE(web->facingPages);
  EXPECT_FALSE(document_preset_options("Web 1920 x 1080"));
  EXPECT_EQ(document_preset_options("Tablet 1024 \u00D7 1366")->intent, Intent::Mobile);
  EXPECT_EQ(document_preset_options("Mobile 390 \u00D7 844")->intent, Intent::Mobile);
  EXPECT_EQ(new_document_options_default(), *document_preset_options("Letter"));
  EXPECT_EQ(new_document_options_default().units, Unit::Picas);
  EXPECT_EQ(document_presets().size(), 16u);
}

TEST(Identifiers, PrefixedTexts) {
  EXPECT_EQ(story_id_text(0), "s0");
  EXPECT_EQ(item_id_text(9007199254740991u), "i9007199254740991");
  EXPECT_EQ(spread_id_text(12), "sp12");
  EXPECT_EQ(layer_id_text(12), "l12");
  EXPECT_EQ(page_id_text(12), "p12");
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

Shared<Item> box(Id id, double x0, double x1) {
  return share(new_item(id, std::nullopt, Shape::Rectangle, rect_path(Rect{x0, 0, x1, 10})));
}

TEST(Presets, ItemsStayWithThePageUnderTheirCentre) {
  std::vector<Shared<Item>> items{box(1, 500, 700), box(2, 550, 700), box(3, 600, 624), box(4, -10, 10)};
  auto [on, off] = split_items_by_page(items, 0, 612);
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[0]->id, 1u);
  EXPECT_EQ(on[1]->id, 4u);
  ASSERT_EQ(off.size(), 2u);
  EXPECT_EQ(off[0]->id, 2u);
  EXPECT_EQ(off[1]->id, 3u);  // centred on the right edge: the next page's
}

}  // namespace
}  // namespace pm
