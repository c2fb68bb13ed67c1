// Cell, table and object styles of a package, and how a page item looks:
// fill, corners, transparency, shadow, feather and text wrap.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "base/strings.h"
#include "doc/effects.h"
#include "idml/idml_fixtures.h"
#include "idml/import/idml_import.h"
#include "idml/import/idml_readers.h"

namespace pm {
namespace {

using test::parsed_xml;

IdmlImportContext styles_of(std::string_view groups) {
  const XmlElement root = parsed_xml(std::string("<Document>") + std::string(groups) + "</Document>");
  std::vector<XmlElement> elements;
  for (const XmlNode& n : root.children)
    if (const XmlElement* e = n.element()) elements.push_back(*e);
  IdmlImportContext ctx = new_import_context(nullptr);
  import_styles(ctx, elements);
  return ctx;
}

template <class Style>
Style just_named(std::string_view name) {
  Style s;
  s.name = std::string(name);
  return s;
}

template <class Style>
const Style& named(const std::vector<Style>& list, std::string_view name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Style& s) { return s.name == name; });
  EXPECT_NE(it, list.end()) << name;
  static const Style none{};
  return it == list.end() ? none : *it;
}

TEST(IdmlStyles, CellStyles) {
  const IdmlImportContext ctx = styles_of(
      "<RootCellStyleGroup>"
      "<CellStyle Self=\"CellStyle/$ID/[None]\" Name=\"$ID/[None]\" FillColor=\"Color/Black\"/>"
      "<CellStyle Self=\"c1\" Name=\"Three\" TopInset=\"4\" LeftInset=\"4\" BottomInset=\"4\" "
      "VerticalJustification=\"TopAlign\" TopEdgeStrokeColor=\"Color/Paper\" FillTint=\"-1\"/>"
      "<CellStyleGroup><CellStyle Self=\"c2\" Name=\"Group:Four\" TopInset=\"1\" LeftInset=\"2\" "
      "BottomInset=\"3\" RightInset=\"4\" VerticalJustification=\"Sideways\" TopEdgeStrokeWeight=\"-2\" "
      "FillColor=\"Color/Paper\" FillTint=\"150\" AppliedParagraphStyle=\"ParagraphStyle/Body\"/>"
      "</CellStyleGroup>"
      "<CellStyle Self=\"c3\" Name=\"Plain\" VerticalJustification=\"JustifyAlign\" "
      "AppliedParagraphStyle=\"ParagraphStyle/$ID/[No paragraph style]\"/>"
      "</RootCellStyleGroup>");
  ASSERT_EQ(ctx.styles.cell.size(), 4u);
  EXPECT_EQ(ctx.styles.cell[0], just_named<CellStyle>("[None]"));  // the document keeps its own

  const CellStyle& three = named(ctx.styles.cell, "Three");
  EXPECT_FALSE(three.insets);
  EXPECT_EQ(three.vj, VerticalJustification::Top);
  EXPECT_EQ(three.fillTint, 1.0f);
  EXPECT_EQ(three.stroke, (CellStroke{1.0, "[Paper]", 1.0f, {}}));
  EXPECT_FALSE(three.paragraphStyle);

  const CellStyle& four = named(ctx.styles.cell, "Group/Four");
  EXPECT_EQ(four.insets, (std::array<double, 4>{1, 2, 3, 4}));
  EXPECT_EQ(four.vj, VerticalJustification::Top);
  EXPECT_EQ(four.stroke, (CellStroke{0.0, "[Black]", 1.0f, {}}));
  EXPECT_EQ(four.fill, "[Paper]");
  EXPECT_EQ(four.fillTint, 1.0f);  // 150 % held to full
  EXPECT_EQ(four.paragraphStyle, "Body");

  const CellStyle& plain = named(ctx.styles.cell, "Plain");
  EXPECT_EQ(plain.vj, VerticalJustification::Justify);
  EXPECT_FALSE(plain.stroke);
  EXPECT_FALSE(plain.fill);
  EXPECT_FALSE(plain.fillTint);
  EXPECT_FALSE(plain.paragraphStyle);
}

TEST(IdmlStyles, TableStyles) {
  const IdmlImportContext ctx = styles_of(
      "<RootTableStyleGroup>"
      "<TableStyle Self=\"t0\" Name=\"$ID/[Basic Table]\" SpaceBefore=\"9\"/>"
      "<TableStyle Self=\"t1\" Name=\"$ID/[No table style]\"/>"
      "<TableStyle Self=\"t2\" Name=\"Striped\" StartRowFillCount=\"2\" TopBorderStrokeColor=\"Color/Paper\" "
      "HeaderRegionCellStyle=\"CellStyle/$ID/[None]\" BodyRegionCellStyle=\"CellStyle/Group%3aHead\" "
      "SpaceAfter=\"6\"/>"
      "<TableStyle Self=\"t3\" Name=\"Tinted\" StartRowFillCount=\"3.7\" StartRowFillTint=\"50\" "
      "EndRowFillCount=\"1e12\" EndRowFillTint=\"-10\" StartRowFillColor=\"Color/Black\" "
      "TopBorderStrokeWeight=\"x\"/>"
      "<TableStyle Self=\"t4\" Name=\"None\" StartRowFillCount=\"0\" TopBorderStrokeWeight=\"-3\" "
      "FooterRegionCellStyle=\"CellStyle/CellStyle/Foot\"/>"
      "</RootTableStyleGroup>");
  ASSERT_EQ(ctx.styles.table.size(), 4u);
  EXPECT_EQ(ctx.styles.table[0], just_named<TableStyle>("[Basic Table]"));
  EXPECT_FALSE(std::any_of(ctx.styles.table.begin(), ctx.styles.table.end(),
                           [](const TableStyle& t) { return t.name == "[No table style]"; }));

  const TableStyle& striped = named(ctx.styles.table, "Striped");
  EXPECT_FALSE(striped.header);
  EXPECT_EQ(striped.body, "Group/Head");
  EXPECT_FALSE(striped.border);  // a colour alone gives no border
  EXPECT_EQ(striped.altRows, (AltFills{2, "[None]", 1.0f, 1, "[None]", 1.0f, 0, 0}));
  EXPECT_FALSE(striped.spaceBefore);
  EXPECT_EQ(striped.spaceAfter, 6);

  const TableStyle& tinted = named(ctx.styles.table, "Tinted");
  EXPECT_EQ(tinted.altRows, (AltFills{3, "[Black]", 0.5f, 4294967295u, "[None]", 1.0f, 0, 0}));
  EXPECT_EQ(tinted.border, (CellStroke{1.0, "[Black]", 1.0f, {}}));

  const TableStyle& none = named(ctx.styles.table, "None");
  EXPECT_FALSE(none.altRows);
  EXPECT_EQ(none.border, (CellStroke{0.0, "[Black]", 1.0f, {}}));
  EXPECT_EQ(none.footer, "Foot");
}

TEST(IdmlStyles, ObjectStyles) {
  const IdmlImportContext ctx = styles_of(
      "<RootObjectStyleGroup>"
      "<ObjectStyle Self=\"ObjectStyle/$ID/[None]\" Name=\"$ID/[None]\"/>"
      "<ObjectStyle Self=\"ObjectStyle/$ID/[Normal Text Frame]\" Name=\"$ID/[Normal Text Frame]\" "
      "BasedOn=\"ObjectStyle/$ID/[None]\" EnableTextFrameGeneralOptions=\"true\"/>"
      "<ObjectGroup/>"
      "<ObjectStyleGroup><ObjectStyle Self=\"ObjectStyle/Box\" Name=\"Box\" BasedOn=\"ObjectStyle/Box\" "
      "EnableFill=\"false\" FillColor=\"Color/Black\" StrokeColor=\"Color/Black\" StrokeWeight=\"3\" "
      "AppliedParagraphStyle=\"ParagraphStyle/$ID/[No paragraph style]\">"
      "<TextFramePreference TextColumnCount=\"2\"/></ObjectStyle></ObjectStyleGroup>"
      "<ObjectStyle Self=\"o2\" Name=\"Kid\" BasedOn=\"ObjectStyle/Box\" EnableFill=\"true\" "
      "EnableStroke=\"false\" StrokeColor=\"Color/Black\" EnableParagraphStyle=\"true\" "
      "EnableTextFrameGeneralOptions=\"true\">"
      "<TextFramePreference TextColumnCount=\"3\"/></ObjectStyle>"
      "<ObjectStyle Self=\"o3\" Name=\"Orphan\" BasedOn=\"ObjectStyle/Far%3aAway\" FillColor=\"Color/Paper\" "
      "FillTint=\"40\"/>"
      "</RootObjectStyleGroup>");
  EXPECT_EQ(ctx.styles.object.size(), 6u);
  EXPECT_EQ(ctx.styles.object[0], just_named<ObjectStyle>("[None]"));  // replaced by the package's own
  const ObjectStyle& text = ctx.styles.object[2];
  EXPECT_EQ(text.name, "[Basic Text Frame]");
  EXPECT_FALSE(text.basedOn);
  EXPECT_FALSE(text.fill);
  EXPECT_FALSE(text.textFrame);  // switched on, but no preference child

  const ObjectStyle& box = named(ctx.styles.object, "Box");
  EXPECT_FALSE(box.basedOn);
  EXPECT_FALSE(box.fill);
  ASSERT_TRUE(box.stroke);
  EXPECT_EQ(box.stroke->weight, 3);
  EXPECT_EQ(box.stroke->swatch, "[Black]");
  EXPECT_EQ(box.paragraphStyle, "[No Paragraph Style]");
  EXPECT_FALSE(box.textFrame);

  const ObjectStyle& kid = named(ctx.styles.object, "Kid");
  EXPECT_EQ(kid.basedOn, "Box");
  EXPECT_EQ(kid.fill, fill_with_swatch("[None]"));
  EXPECT_FALSE(kid.stroke);
  EXPECT_FALSE(kid.paragraphStyle);
  ASSERT_TRUE(kid.textFrame);
  EXPECT_EQ(kid.textFrame->columns, 3u);

  const ObjectStyle& orphan = named(ctx.styles.object, "Orphan");
  EXPECT_EQ(orphan.basedOn, "Far/Away");
  ASSERT_TRUE(orphan.fill);
  EXPECT_EQ(orphan.fill->swatch, "[Paper]");
  EXPECT_FLOAT_EQ(orphan.fill->tint, 0.4f);
}

Item appearance_of(std::string_view xml, IdmlImportContext ctx = new_import_context(nullptr)) {
  Item item = new_item(1, std::nullopt, Shape::Rectangle, {});
  read_item_appearance(ctx, parsed_xml(xml), item, false);
  return item;
}

TEST(IdmlAppearance, FillAndStroke) {
  const struct {
    std::string_view attributes;
    float tint;
  } tints[] = {
      {"FillTint=\"-1\"", 1}, {"FillTint=\"50\"", 0.5f}, {"FillTint=\"150\"", 1}, {"FillTint=\" 50\"", 1}};
  for (const auto& t : tints)
    EXPECT_FLOAT_EQ(appearance_of(cat("<Rectangle ", t.attributes, "/>")).fill.tint, t.tint) << t.attributes;

  IdmlImportContext ctx = new_import_context(nullptr);
  ctx.objectStyleNames["ObjectStyle/kid"] = "Kid";
  ctx.objectStyleElements["ObjectStyle/kid"] = parsed_xml("<ObjectStyle BasedOn=\"ObjectStyle/mum\"/>");
  ctx.objectStyleElements["ObjectStyle/mum"] = parsed_xml("<ObjectStyle FillColor=\"Color/Paper\"/>");
  const Item styled =
      appearance_of("<Rectangle AppliedObjectStyle=\"ObjectStyle/kid\" StrokeWeight=\"0\"/>", ctx);
  EXPECT_EQ(styled.objectStyle, "Kid");
  EXPECT_EQ(styled.fill.swatch, "[Paper]");
  EXPECT_EQ(styled.stroke.swatch, "[None]");
  EXPECT_EQ(styled.stroke.weight, 1);
  EXPECT_EQ(appearance_of("<Rectangle/>").objectStyle, "[None]");
  EXPECT_EQ(appearance_of("<Rectangle AppliedObjectStyle=\"ObjectStyle/$ID/[Normal Graphics Frame]\"/>")
                .objectStyle,
            "[Basic Graphics Frame]");

  EXPECT_FALSE(appearance_of("<Rectangle GradientFillAngle=\"0\"/>").fill.gradientAngle);
  const Fill flat = appearance_of("<Rectangle GradientFillStart=\"10 20\" GradientFillLength=\"100\"/>").fill;
  EXPECT_EQ(flat.gradientVector, (std::array<double, 4>{10, 20, 110, 20}));
  const Fill up =
      appearance_of(
          "<Rectangle GradientFillStart=\"10 20\" GradientFillLength=\"100\" GradientFillAngle=\"90\"/>")
          .fill;
  EXPECT_EQ(up.gradientAngle, 90);
  ASSERT_TRUE(up.gradientVector);
  EXPECT_NEAR((*up.gradientVector)[2], 10, 1e-9);
  EXPECT_NEAR((*up.gradientVector)[3], -80, 1e-9);
  EXPECT_FALSE(appearance_of("<Rectangle GradientFillStart=\"10 20 30\" GradientFillLength=\"100\"/>")
                   .fill.gradientVector);
}

TEST(IdmlAppearance, Corners) {
  const CornerOptions round12{{Corner{CornerShape::Rounded, 12}, Corner{CornerShape::Rounded, 12},
                               Corner{CornerShape::Rounded, 12}, Corner{CornerShape::Rounded, 12}}};
  EXPECT_EQ(appearance_of("<Rectangle CornerOption=\"RoundedCorner\" CornerRadius=\"12\"/>").corners,
            round12);
  EXPECT_EQ(appearance_of("<Rectangle TopLeftCornerOption=\"RoundedCorner\" CornerRadius=\"12\"/>").corners,
            CornerOptions{});
  EXPECT_EQ(appearance_of("<Rectangle CornerRadius=\"5\"/>").corners, CornerOptions{});
  const CornerOptions one = appearance_of(
                                "<Rectangle TopRightCornerOption=\"BevelCorner\" TopRightCornerRadius=\"3\" "
                                "CornerOption=\"RoundedCorner\" CornerRadius=\"12\"/>")
                                .corners;
  EXPECT_EQ(one.corners[1], (Corner{CornerShape::Bevel, 3}));
  EXPECT_EQ(one.corners[0], (Corner{CornerShape::None, 0}));
}

TEST(IdmlAppearance, TransparencyEffectsAndWrap) {
  const auto transparency = [](std::string_view inner) {
    return appearance_of(
        cat("<Rectangle><TransparencySetting>", inner, "</TransparencySetting></Rectangle>"));
  };
  EXPECT_EQ(transparency("<BlendingSetting Opacity=\"150\"/>").opacity, 1.0f);
  EXPECT_EQ(transparency("<BlendingSetting Opacity=\"-20\"/>").opacity, 0.0f);
  EXPECT_EQ(transparency("<BlendingSetting BlendMode=\"multiply\"/>").blend, BlendMode::Normal);
  EXPECT_EQ(transparency("<BlendingSetting BlendMode=\"Multiply\"/>").blend, BlendMode::Multiply);

  const DropShadow plain = transparency("<DropShadowSetting Mode=\"Drop\"/>").effects.dropShadow;
  EXPECT_TRUE(plain.on);
  EXPECT_DOUBLE_EQ(plain.angle, 135);
  EXPECT_NEAR(plain.distance, 7.000357, 1e-6);
  EXPECT_EQ(plain.size, 5);
  EXPECT_EQ(plain.spread, 0);
  EXPECT_FLOAT_EQ(plain.opacity, 0.75f);
  EXPECT_EQ(plain.color, "[Black]");
  const struct {
    std::string_view offsets;
    double angle;
  } angles[] = {{"XOffset=\"5\" YOffset=\"0\"", 180},
                {"XOffset=\"-5\" YOffset=\"0\"", 0},
                {"XOffset=\"0\" YOffset=\"-5\"", 270}};
  for (const auto& a : angles)
    EXPECT_NEAR(
        transparency(cat("<DropShadowSetting Mode=\"Drop\" ", a.offsets, "/>")).effects.dropShadow.angle,
        a.angle, 1e-9)
        << a.offsets;
  EXPECT_EQ(transparency("<DropShadowSetting Mode=\"Drop\" Opacity=\"300\"/>").effects.dropShadow.opacity,
            1.0f);
  EXPECT_EQ(transparency("<DropShadowSetting Mode=\"None\"/>").effects.dropShadow, DropShadow{});
  EXPECT_EQ(transparency("<FeatherSetting Mode=\"Standard\"/>").effects.feather, 9);
  EXPECT_EQ(transparency("<FeatherSetting Width=\"4\"/>").effects.feather, 0);

  EXPECT_EQ(appearance_of("<Rectangle><TextWrapPreference TextWrapMode=\"Contour\"/></Rectangle>").wrap,
            (TextWrap{WrapMode::Contour, {}, false, WrapSide::BothSides}));
  EXPECT_EQ(appearance_of("<Rectangle><TextWrapPreference TextWrapMode=\"None\" Inverse=\"true\" "
                          "TextWrapSide=\"LeftSide\"><Properties><TextWrapOffset Top=\"6\" Left=\"6\" "
                          "Bottom=\"6\" Right=\"x\"/></Properties></TextWrapPreference></Rectangle>")
                .wrap,
            (TextWrap{WrapMode::None, {6, 6, 6, 0}, true, WrapSide::LeftSide}));
}

TEST(IdmlAppearance, TheOtherEffectsAreCarriedWhenApplied) {
  const Effects fx =
      appearance_of(
          "<Rectangle><TransparencySetting>"
          "<InnerShadowSetting Applied=\"true\" EffectColor=\"Color/Paper\" Opacity=\"40\" Angle=\"30\" "
          "Distance=\"4\" UseGlobalLight=\"true\" ChokeAmount=\"20\" Size=\"6\"/>"
          "<OuterGlowSetting Applied=\"true\" Opacity=\"150\" Size=\"9\" Spread=\"10\"/>"
          "<InnerGlowSetting Applied=\"true\" Size=\"3\" Spread=\"5\" Source=\"CenterSourced\"/>"
          "<BevelAndEmbossSetting Applied=\"true\" Size=\"2\" Depth=\"50\" Angle=\"60\" "
          "UseGlobalLight=\"false\" ShadowOpacity=\"25\"/>"
          "<SatinSetting Applied=\"true\" Angle=\"45\" Distance=\"2\" Size=\"8\" InvertEffect=\"true\"/>"
          "<DirectionalFeatherSetting Applied=\"true\" LeftWidth=\"1\" RightWidth=\"2\" TopWidth=\"3\" "
          "BottomWidth=\"-4\"/>"
          "<GradientFeatherSetting Applied=\"true\" Type=\"Radial\" GradientStart=\"10 20\" Length=\"100\">"
          "<OpacityGradientStop Opacity=\"80\" Location=\"0\"/><OpacityGradientStop Opacity=\"10\" "
          "Location=\"100\"/></GradientFeatherSetting>"
          "</TransparencySetting></Rectangle>")
          .effects;
  EXPECT_EQ(fx.innerShadow, (InnerShadow{true, "[Paper]", 0.4f, 30, true, 4, 6, 20}));
  EXPECT_EQ(fx.outerGlow, (OuterGlow{true, "[Black]", 1.0f, 9, 10}));
  EXPECT_EQ(fx.innerGlow, (InnerGlow{true, "[Paper]", 0.75f, 3, 5, true}));
  EXPECT_EQ(fx.bevel, (Bevel{true, 2, 50, 60, false, "[Paper]", 0.75f, "[Black]", 0.25f}));
  EXPECT_EQ(fx.satin, (Satin{true, "[Black]", 0.5f, 45, 2, 8, true}));
  EXPECT_EQ(fx.directionalFeather, (DirectionalFeather{true, {3, 1, 0, 2}}));
  EXPECT_EQ(fx.gradientFeather,
            (GradientFeather{true, true, 0, 0.8f, 0.1f, std::array<double, 4>{10, 20, 110, 20}}));
  // Settings not applied, as the peer writes them for every item, change nothing.
  EXPECT_EQ(appearance_of("<Rectangle><TransparencySetting><InnerShadowSetting Applied=\"false\" Size=\"3\"/>"
                          "<GradientFeatherSetting Length=\"245\" GradientStart=\"56 -1\"/>"
                          "</TransparencySetting></Rectangle>")
                .effects,
            default_effects());
}

TEST(IdmlAppearance, RuleTintsAreHeldToFull) {
  IdmlImportContext ctx = new_import_context(nullptr);
  const XmlElement e = parsed_xml(
      "<ParagraphStyle RuleBelow=\"true\" RuleBelowTint=\"250\" RuleAboveLineWeight=\"2\" "
      "RuleAboveTint=\"-1\"/>");
  EXPECT_EQ(read_idml_rule(ctx, e, "RuleBelow")->tint, 1.0f);
  EXPECT_EQ(read_idml_rule(ctx, e, "RuleAbove")->tint, 1.0f);
  EXPECT_FALSE(read_idml_rule(ctx, e, "RuleAbove")->on);
}

}  // namespace
}  // namespace pm
