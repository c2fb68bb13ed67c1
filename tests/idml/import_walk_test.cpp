// The designmap walk: preferences, colours, tints, gradients, colour groups,
// layers, footnote options and CJK resources into the import context, on
// small fixtures and on every corpus package.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "idml/idml_corpus.h"
#include "idml/import/idml_elements.h"
#include "idml/import/idml_readers.h"
#include "idml/import/import_context.h"

namespace pm {
namespace {

// The elements of a designmap-like text "<Document>…</Document>".
std::vector<XmlElement> elements_of(std::string_view xml) {
  auto root = parse_xml_dom(xml);
  EXPECT_TRUE(root.has_value()) << xml;
  std::vector<XmlElement> out;
  if (root)
    for (XmlNode& n : root->children)
      if (XmlElement* e = n.element()) out.push_back(std::move(*e));
  return out;
}

IdmlImportContext walked(std::string_view xml) {
  IdmlImportContext ctx = new_import_context(nullptr);
  const auto elements = elements_of(xml);
  EXPECT_TRUE(import_designmap(ctx, elements).has_value());
  return ctx;
}

std::vector<std::string> swatch_names(const IdmlImportContext& ctx) {
  std::vector<std::string> out;
  for (const Swatch& s : ctx.swatches) out.push_back(s.name);
  return out;
}

TEST(IdmlWalk, AnEmptyDesignmapGivesTheStartValues) {
  const IdmlImportContext ctx = walked("<Document/>");
  DocSettings start;
  start.glyphFallback = false;
  EXPECT_EQ(ctx.settings, start);
  EXPECT_FALSE(ctx.pageDefaults);
  EXPECT_EQ(swatch_names(ctx), (std::vector<std::string>{"[None]", "[Registration]", "[Paper]", "[Black]"}));
  ASSERT_EQ(ctx.layers.size(), 1u);
  EXPECT_EQ(ctx.layers[0].name, "Layer 1");
  EXPECT_EQ(ctx.layers[0].id, 1u);
  EXPECT_EQ(ctx.layers[0].color, (ScreenColor{43, 155, 255}));
  EXPECT_TRUE(ctx.layerIds.empty());
  EXPECT_EQ(ctx.lastId, 1u);
  EXPECT_EQ(ctx.swatchIds.at("Color/Black"), "[Black]");
  for (const ParagraphStyle& p : ctx.styles.paragraph) EXPECT_FALSE(p.basedOn) << p.name;
}

TEST(IdmlWalk, Preferences) {
  const IdmlImportContext ctx = walked(
      "<Document><Color Self=\"Color/u1\"/>"
      "<x:DocumentPreference PageWidth=\"nan\" PageHeight=\"-5\" FacingPages=\"false\" "
      "PageBinding=\"RightToLeft\" "
      "OverprintBlack=\"False\" Intent=\"WebIntent \" DocumentBleedTopOffset=\"inf\" SlugTopOffset=\"9\"/>"
      "<DocumentPreference PageBinding=\"LeftToRight\"><Properties><PageWidth>500</PageWidth>"
      "<PageBinding>RightToLeft</PageBinding></Properties></DocumentPreference>"
      "<ViewPreference HorizontalMeasurementUnits=\"Q\" VerticalMeasurementUnits=\"U\"/>"
      "<GridPreference BaselineViewThreshold=\"75\" HorizontalGridSubdivision=\"1e12\" "
      "BaselineGridRelativeOption=\"TopOfMarginOfBaselineGridRelativeOption\"/>"
      "<MarginPreference Top=\"10\" ColumnCount=\"-3\"/>"
      "<PasteboardPreference PasteboardMargins=\"72 -1\"/><PasteboardPreference PasteboardMargins=\"100 "
      "50\"/>"
      "<TransparencyPreference BlendingSpace=\"RGB\"/><TextPreference SuperscriptSize=\"60\"/></Document>");
  const DocSettings& s = ctx.settings;
  EXPECT_EQ(s.pageWidth, 500);
  EXPECT_EQ(s.pageHeight, 792);
  EXPECT_FALSE(s.facingPages);
  EXPECT_FALSE(s.rightToLeftBinding);
  EXPECT_TRUE(s.overprintBlack);
  EXPECT_EQ(s.intent, Intent::Print);
  EXPECT_EQ(s.bleed[0], 0);
  EXPECT_EQ(s.slug[0], 9);
  EXPECT_EQ(s.horizontalUnits, Unit::Points);
  EXPECT_EQ(s.verticalUnits, Unit::Q);
  EXPECT_EQ(s.baselineGrid.viewThreshold, 0.75);
  EXPECT_EQ(s.baselineGrid.relativeTo, GridRelative::TopMargin);
  EXPECT_EQ(s.grid.subdivisions, 4294967295u);
  EXPECT_EQ(s.pasteboard, (std::pair<double, double>{100, 50}));
  EXPECT_EQ(s.blendSpace, BlendSpace::Rgb);
  EXPECT_EQ(s.advancedType.superscriptSize, 60);
  ASSERT_TRUE(ctx.pageDefaults);
  EXPECT_EQ(ctx.pageDefaults->first, (Margins{10, 36, 36, 36}));
  EXPECT_EQ(ctx.pageDefaults->second, (Columns{1, 12, std::nullopt}));
}

TEST(IdmlWalk, ColoursTintsGradientsAndTheMerge) {
  const IdmlImportContext ctx = walked(
      "<Document>"
      "<Gradient Self=\"Gradient/g\" Name=\"G\" Type=\"radial\"><GradientStop StopColor=\"Color/o\" "
      "Location=\"0\" "
      "Midpoint=\"80\"/><GradientStop StopColor=\"Tint/t\" Location=\"50\" Midpoint=\"30\"/>"
      "<GradientStop StopColor=\"Color/nowhere\" Location=\"100\"/></Gradient>"
      "<Tint Self=\"Tint/t\" BaseColor=\"Color/o\" TintValue=\"40\"/>"
      "<Tint Self=\"Tint/h\" BaseColor=\"Color/hidden\"/><Tint Self=\"Tint/k\"/>"
      "<Color Self=\"Color/o\" Name=\"Orange\" Space=\"RGB\" ColorValue=\"255 128 0\"/>"
      "<Color Self=\"Color/r1\" Name=\"Red\" Model=\"Spot\" ColorValue=\"0 100 100 0\"/>"
      "<Color Self=\"Color/r2\" Name=\"Red\" Space=\"CMYK\" ColorValue=\"0 100 100 0\"/>"
      "<Color Self=\"Color/two\" Name=\"Two\" Space=\"RGB\" ColorValue=\"1 2\"/>"
      "<Color Self=\"Color/bk\" Name=\"[Black]\" ColorValue=\"0 0 0 100\"/>"
      "<Color Self=\"Color/c\" Name=\"C=1 M=0 Y=0 K=0\" ColorValue=\"1 0 0 0\"/>"
      "<Color Self=\"Color/hidden\" Name=\"H\" Visible=\"false\" Space=\"RGB\" ColorValue=\"255 127.5 0\"/>"
      "<Color Self=\"Color/Paper\" ColorValue=\"0 0 0 0\"/>"
      "<Color Self=\"Color/unnamed\" Name=\"$ID/\" ColorValue=\"0 0 0 0\"/>"
      "<ColorGroup Self=\"cg\" Name=\"Group\"><ColorGroupSwatch SwatchItemRef=\"Tint/t\"/>"
      "<ColorGroupSwatch SwatchItemRef=\"Color/r2\"/><ColorGroupSwatch "
      "SwatchItemRef=\"Color/gone\"/></ColorGroup>"
      "<ColorGroup IsRootColorGroup=\"true\"/><ColorGroup/></Document>");
  EXPECT_EQ(swatch_names(ctx),
            (std::vector<std::string>{"[None]", "[Registration]", "[Paper]", "[Black]", "R=255 G=128 B=0",
                                      "Orange 40%", "Red", "Orange", "Red 2", "[Black] 2", "C=1 M=0 Y=0 K=0",
                                      "R=255 G=128 B=0 100%", "[Black] 100%", "G"}));
  EXPECT_EQ(ctx.swatchIds.at("Color/r2"), "Red");
  EXPECT_EQ(ctx.swatchIds.at("Color/r1"), "Red 2");
  EXPECT_FALSE(ctx.swatchIds.contains("Color/two"));
  EXPECT_FALSE(ctx.swatchIds.contains("Color/unnamed"));
  EXPECT_EQ(ctx.swatches[2].value, SwatchValue(SwatchPaper{Rgb{1, 1, 1}}));
  const Color orange = Rgb{1, static_cast<float>(128.0 / 255), 0};
  EXPECT_EQ(ctx.swatches[7].value, SwatchValue(SwatchColor{orange, ColorType::Process}));
  EXPECT_EQ(ctx.swatches[8].value, SwatchValue(SwatchColor{Cmyk{0, 1, 1, 0}, ColorType::Spot}));
  EXPECT_EQ(ctx.swatches[6].value, SwatchValue(SwatchColor{Cmyk{0, 1, 1, 0}, ColorType::Process}));
  EXPECT_FALSE(ctx.swatches[10].named);
  EXPECT_TRUE(ctx.swatches[7].named);
  EXPECT_EQ(ctx.swatches[5].value, SwatchValue(SwatchTint{"Orange", 0.4f}));

  const auto& g = std::get<SwatchGradient>(ctx.swatches.back().value).gradient;
  EXPECT_EQ(g.kind, GradientKind::Linear);
  ASSERT_EQ(g.stops.size(), 3u);
  EXPECT_EQ(g.stops[1].offset, 0.5f);
  EXPECT_EQ(g.stops[0].midpoint, 0.3f);
  EXPECT_EQ(g.stops[1].midpoint, 0.5f);
  EXPECT_EQ(g.stops[0].color, orange);
  EXPECT_EQ(g.stops[1].color, tint_color(orange, 0.4f));
  EXPECT_EQ(g.stops[2].color, Color(Rgb{}));

  ASSERT_EQ(ctx.colorGroups.size(), 2u);
  EXPECT_EQ(ctx.colorGroups[0].swatches, (std::vector<std::string>{"Orange 40%", "Red"}));
  EXPECT_EQ(ctx.colorGroups[1].name, "Color Group");
}

TEST(IdmlWalk, LayersStrokeStylesInksAndCjk) {
  const IdmlImportContext ctx = walked(
      "<Document><Layer Self=\"ua\" Name=\"A\" Visible=\"False\" Locked=\"True\" Printable=\"false\"/>"
      "<Layer/><Layer Self=\"uc\"><Properties><LayerColor type=\"list\"><ListItem>300</ListItem>"
      "<ListItem>-5</ListItem><ListItem>12.9</ListItem></LayerColor></Properties></Layer>"
      "<Layer><Properties><LayerColor type=\"list\"><ListItem>1</ListItem></LayerColor></Properties></Layer>"
      "<Layer><Properties><LayerColor> Gold </LayerColor></Properties></Layer>"
      "<Layer><Properties><LayerColor>Nothing</LayerColor></Properties></Layer>"
      "<DashedStrokeStyle Self=\"d\" Name=\"Dash\" DashArray=\"12 6 3 6\"/><DashedStrokeStyle Name=\"x\"/>"
      "<StripedStrokeStyle Self=\"s\" Name=\"S\" StripeArray=\"0 20 40 60 80\"/><CustomStrokeStyle "
      "Self=\"c\" Name=\"C\"/>"
      "<Ink Name=\"Process Cyan\" ConvertToProcess=\"true\"/><Ink Name=\"Spot\" ConvertToProcess=\"true\" "
      "AliasInkName=\"Process Yellow\"/><Ink Name=\"Same\" AliasInkName=\"Same\" ConvertToProcess=\"True\"/>"
      "<CompositeFont Name=\"a%3ab\"><CompositeFontEntry Name=\"e\"/></CompositeFont>"
      "<KinsokuTable Self=\"k\" Name=\"n%3a\" CantEndLineChars=\"(\"/><KinsokuTable Self=\"k2\" "
      "HangingPunctuationChars=\"x\"/><MojikumiTable Name=\"m\" BasedOnMojikumiSet=\"M%3a\"><Properties>"
      "<OverrideMojikumiAkiList><OverrideMojikumiAkiType "
      "Minimum=\"1\"/></OverrideMojikumiAkiList></Properties>"
      "</MojikumiTable></Document>");
  ASSERT_EQ(ctx.layers.size(), 6u);
  EXPECT_EQ(ctx.layers[0].id, 1u);
  EXPECT_EQ(ctx.layers[5].id, 6u);
  EXPECT_TRUE(ctx.layers[0].visible);
  EXPECT_FALSE(ctx.layers[0].locked);
  EXPECT_FALSE(ctx.layers[0].printable);
  EXPECT_EQ(ctx.layers[1].name, "Layer");
  EXPECT_EQ(ctx.layers[1].color, (ScreenColor{255, 0, 0}));
  EXPECT_EQ(ctx.layers[2].color, (ScreenColor{255, 0, 12}));
  EXPECT_EQ(ctx.layers[3].color, (ScreenColor{43, 155, 255}));
  EXPECT_EQ(ctx.layers[4].color, (ScreenColor{255, 153, 0}));
  EXPECT_EQ(ctx.layers[5].color, (ScreenColor{255, 79, 255}));
  EXPECT_EQ(ctx.layerIds.at("uc"), 3u);
  EXPECT_EQ(ctx.layerIds.size(), 2u);

  ASSERT_EQ(ctx.strokeStyles.size(), 2u);
  EXPECT_EQ(ctx.strokeStyles[0].kind, StrokeType(StrokeDashed{{12, 6, 3, 6}}));
  const auto& bands = std::get<StrokeStripes>(ctx.strokeStyles[1].kind).bands;
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_DOUBLE_EQ(bands[1].first, 0.4);
  EXPECT_DOUBLE_EQ(bands[1].second, 0.2);
  EXPECT_EQ(ctx.inks.toProcess, std::vector<std::string>{"Spot"});
  EXPECT_EQ(ctx.inks.aliases, (std::vector<std::pair<std::string, std::string>>{{"Spot", "Process Yellow"}}));

  EXPECT_EQ(ctx.styles.compositeFonts.back().name, "a:b");
  EXPECT_EQ(ctx.styles.compositeFonts.back().entries.size(), 1u);
  EXPECT_EQ(ctx.kinsokuSets.size(), 1u);
  EXPECT_EQ(ctx.kinsokuSets.at("k").name, "n%3a");
  EXPECT_EQ(ctx.kinsokuSets.at("k").noEnd, "(");
  EXPECT_EQ(ctx.styles.mojikumiTables.back().basedOn, "M%3a");
  EXPECT_EQ(ctx.styles.mojikumiTables.back().overrides.size(), 1u);
}

TEST(IdmlWalk, FootnoteOptions) {
  const IdmlImportContext ctx = walked(
      "<Document><FootnoteOption StartAt=\"0\" SeparatorText=\" \" RestartNumbering=\" PageRestart \" "
      "RuleTint=\"250\" MarkerPositioning=\"Other\" FootnoteFirstBaselineOffset=\"Odd\" "
      "RuleColor=\"Color/Black\" "
      "FootnoteTextStyle=\"ParagraphStyle/$ID/NormalParagraphStyle\" FootnoteNumberingStyle=\"LowerRoman\"/>"
      "<FootnoteOption StartAt=\"7\"/></Document>");
  const FootnoteOptions& o = ctx.footnoteOptions;
  EXPECT_EQ(o.startAt, 0u);
  EXPECT_EQ(o.separator, " ");
  EXPECT_EQ(o.restart, NoteRestart::Page);
  EXPECT_EQ(o.rule.tint, 1.0f);
  EXPECT_EQ(o.refPosition, Position::Normal);
  EXPECT_EQ(o.firstBaseline, FirstBaseline::Ascent);
  EXPECT_EQ(o.rule.color, "[Black]");
  EXPECT_EQ(o.paraStyle, "[Basic Paragraph]");
  EXPECT_EQ(o.style, NumberStyle::LowerRoman);
  const IdmlImportContext plain = walked("<Document><FootnoteOption/></Document>");
  EXPECT_EQ(plain.footnoteOptions, walked("<Document/>").footnoteOptions);
  EXPECT_EQ(plain.footnoteOptions.firstBaseline, FirstBaseline::Leading);
}

// The designmap's elements with the element children of its resource
// parts in place of their references, as the package reader gathers them.
std::vector<XmlElement> designmap_with_resources(const zip::Reader& zip) {
  auto root = parse_xml_dom(*zip.read("designmap.xml"));
  std::vector<XmlNode> nodes;
  for (const XmlNode& n : root->children) {
    const XmlElement* e = n.element();
    if (!e) continue;
    const auto src = find_xml_attribute(*e, "src");
    if (!e->name.starts_with("idPkg:")) {
      nodes.emplace_back(*e);
    } else if (src && src->starts_with("Resources/")) {
      auto part = parse_xml_dom(*zip.read(*src));
      if (part) clone_element_children(nodes, part->children);
    }
  }
  std::vector<XmlElement> out;
  for (XmlNode& n : nodes) out.push_back(std::move(*n.element()));
  return out;
}

TEST(IdmlWalk, EveryCorpusDesignmap) {
  PM_REQUIRE_CORPUS(corpus);
  for (const auto& path : test::idml_corpus_packages(corpus)) {
    SCOPED_TRACE(path.filename().string());
    auto zip = zip::Reader::open(test::read_file(path));
    ASSERT_TRUE(zip.has_value());
    const auto elements = designmap_with_resources(*zip);
    IdmlImportContext ctx = new_import_context(nullptr);
    ASSERT_TRUE(import_designmap(ctx, elements).has_value());

    ASSERT_FALSE(ctx.layers.empty());
    for (std::size_t i = 0; i < ctx.layers.size(); ++i) EXPECT_EQ(ctx.layers[i].id, i + 1);
    std::unordered_set<std::string> names;
    for (const Swatch& s : ctx.swatches) EXPECT_TRUE(names.insert(s.name).second) << s.name;
    // The merged swatches named by colour groups come in the groups' order.
    std::vector<std::size_t> positions;
    std::unordered_set<std::string> seen;
    for (const std::string& ref : color_group_member_refs(elements)) {
      const auto it = ctx.swatchIds.find(ref);
      if (it == ctx.swatchIds.end() || !seen.insert(it->second).second || it->second.starts_with("["))
        continue;
      const auto at = std::find_if(ctx.swatches.begin(), ctx.swatches.end(),
                                   [&](const Swatch& s) { return s.name == it->second; });
      if (at != ctx.swatches.end() && !ctx.hiddenColors.contains(ref))
        positions.push_back(static_cast<std::size_t>(at - ctx.swatches.begin()));
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));

    if (path.filename() == "jung-math-1.idml") {
      EXPECT_EQ(ctx.layers.size(), 7u);
      EXPECT_EQ(ctx.layers[0].name, "헤드");
      EXPECT_EQ(ctx.layers[6].name, "조판지시서");
      EXPECT_DOUBLE_EQ(ctx.settings.pageWidth, 637.7952755905512);
      EXPECT_DOUBLE_EQ(ctx.settings.pageHeight, 850.3937007874);
      EXPECT_TRUE(ctx.settings.facingPages);
      EXPECT_EQ(ctx.settings.horizontalUnits, Unit::Millimeters);
      EXPECT_EQ(ctx.settings.verticalUnits, Unit::Millimeters);
      EXPECT_GT(ctx.swatches.size(), 4u);
    }
  }
}

}  // namespace
}  // namespace pm
