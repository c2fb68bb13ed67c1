// The shared IDML readers: swatch references, strokes and the object-style
// chain, style references, character and paragraph attributes.

#include <gtest/gtest.h>

#include <filesystem>

#include "idml/idml_fixtures.h"
#include "idml/import/idml_readers.h"
#include "idml/import/import_context.h"

namespace pm {
namespace {

using test::parsed_xml;

TEST(IdmlReaders, SwatchReferences) {
  IdmlImportContext ctx = new_import_context(nullptr);
  ctx.hiddenColors["Color/h"] = Rgb{1, 0.5f, 0};
  ctx.hiddenColors["Color/k"] = Cmyk{0, 0, 0, 1};
  ctx.hiddenGradients["Gradient/g"] = Swatch{"Gradient", SwatchGradient{}};
  ctx.swatches.push_back(Swatch{"C=0 M=0 Y=0 K=100", SwatchNone{}});
  ctx.swatches.push_back(Swatch{"Gradient", SwatchNone{}});
  const std::size_t before = ctx.swatches.size();
  EXPECT_EQ(swatch_ref(ctx, "Color/Black"), "[Black]");
  EXPECT_EQ(swatch_ref(ctx, "n"), "[None]");
  EXPECT_EQ(swatch_ref(ctx, ""), "[None]");
  EXPECT_EQ(swatch_ref(ctx, "Color/nowhere"), "[None]");
  EXPECT_EQ(swatch_ref(ctx, "Color/h"), "R=255 G=128 B=0");
  EXPECT_EQ(swatch_ref(ctx, "Color/h"), "R=255 G=128 B=0");
  EXPECT_EQ(swatch_ref(ctx, "Color/k"), "C=0 M=0 Y=0 K=100");  // already a swatch: nothing added
  EXPECT_EQ(swatch_ref(ctx, "Gradient/g"), "Gradient 2");
  EXPECT_EQ(swatch_ref(ctx, "Gradient/g"), "Gradient 2");
  ASSERT_EQ(ctx.swatches.size(), before + 2);
  EXPECT_EQ(ctx.swatches[before].name, "R=255 G=128 B=0");
  EXPECT_FALSE(ctx.swatches[before].named);
  EXPECT_TRUE(ctx.hiddenGradients.empty());
}

TEST(IdmlReaders, CellStrokeFittingAndLinkedFiles) {
  IdmlImportContext ctx = new_import_context(nullptr);
  const CellStroke start;
  EXPECT_EQ(read_idml_cell_stroke(ctx, parsed_xml("<Cell/>"), "TopEdge", start), start);
  const CellStroke s = read_idml_cell_stroke(
      ctx,
      parsed_xml(
          "<Cell TopEdgeStrokeWeight=\"-1\" TopEdgeStrokeTint=\"-1\" TopEdgeStrokeColor=\" Color/Black\" "
          "TopEdgeStrokeType=\"StrokeStyle/$ID/Dotted\"/>"),
      "TopEdge", start);
  EXPECT_EQ(s.weight, 0);
  EXPECT_EQ(s.tint, 1.0f);
  EXPECT_EQ(s.color, "[None]");
  EXPECT_EQ(s.kind, StrokeType(StrokeDotted{}));
  EXPECT_EQ(fitting_from_idml(std::nullopt), Fitting::FillProportionally);
  EXPECT_EQ(fitting_from_idml("fillProportionally"), Fitting::None);
  EXPECT_EQ(fitting_from_idml("CenterContent"), Fitting::CenterContent);
  EXPECT_EQ(read_linked_file("/nonexistent/h61/file.png"), std::nullopt);
  EXPECT_EQ(read_linked_file(std::filesystem::temp_directory_path().string()), std::nullopt);
  EXPECT_EQ(xml_part_error("Stories/Story_u1.xml", "unbalanced end tag").text(),
            "IDML part Stories/Story_u1.xml: unbalanced end tag");
  EXPECT_EQ(invalid_document_error(Error("two layers share id 1")).text(),
            "invalid IDML document: two layers share id 1");
}

TEST(IdmlReaders, StrokesAndTheObjectStyleChain) {
  IdmlImportContext ctx = new_import_context(nullptr);
  ctx.objectStyleElements["ObjectStyle/a"] = parsed_xml("<ObjectStyle BasedOn=\"b:c%\"/>");
  ctx.objectStyleElements["ObjectStyle/b%3ac%25"] = parsed_xml(
      "<ObjectStyle><Properties><BasedOn>ObjectStyle/$ID/[None]</BasedOn></Properties></ObjectStyle>");
  ctx.objectStyleElements["ObjectStyle/$ID/[None]"] =
      parsed_xml("<ObjectStyle StrokeColor=\"Color/Black\"/>");
  ctx.objectStyleElements["ObjectStyle/loop"] = parsed_xml("<ObjectStyle BasedOn=\"ObjectStyle/loop\"/>");

  const XmlElement item =
      parsed_xml("<Rectangle StrokeWeight=\"2\" StrokeTint=\"150\" AppliedObjectStyle=\"ObjectStyle/a\"/>");
  Stroke direct = read_idml_stroke(ctx, item.attributes, false);
  Stroke want = no_stroke();
  want.weight = 2;
  want.tint = 1;
  EXPECT_EQ(direct, want);
  EXPECT_EQ(read_idml_stroke(ctx, item.attributes, true).swatch, "[Black]");
  EXPECT_EQ(
      object_style_attribute(ctx, parsed_xml("<R AppliedObjectStyle=\"ObjectStyle/loop\"/>").attributes, "X"),
      std::nullopt);

  const Stroke s = read_idml_stroke(
      ctx,
      parsed_xml(
          "<R StrokeWeight=\" 3\" StrokeTint=\"40\" GapTint=\"-1\" EndCap=\"RoundEndCap\" EndJoin=\"odd\" "
          "StrokeAlignment=\"OutsideAlignment\" LeftLineEnd=\"BarArrowHead\" OverprintStroke=\"True\" "
          "StrokeType=\"StrokeStyle/$ID/ThickThin\" MiterLimit=\"nan\"/>")
          .attributes,
      false);
  EXPECT_EQ(s.weight, 1);
  EXPECT_EQ(s.tint, 0.4f);
  EXPECT_EQ(s.gapTint, 1.0f);
  EXPECT_EQ(s.cap, Cap::Round);
  EXPECT_EQ(s.join, Join::Miter);
  EXPECT_EQ(s.align, StrokeAlign::Outside);
  EXPECT_EQ(s.start, Arrowhead::Bar);
  EXPECT_FALSE(s.overprint);
  EXPECT_EQ(s.type, StrokeType(StrokeThickThin{}));
  EXPECT_EQ(s.miterLimit, 4);

  EXPECT_EQ(character_style_ref(ctx, "CharacterStyle/$ID/[No character style]"), "[None]");
  EXPECT_EQ(paragraph_style_ref(ctx, "ParagraphStyle/$ID/NormalParagraphStyle"), "[Basic Paragraph]");
  EXPECT_EQ(paragraph_style_ref(ctx, "ParagraphStyle/Heads%3aMain"), "Heads/Main");
  ctx.paragraphStyleNames["ParagraphStyle/$ID/NormalParagraphStyle"] = "Mapped";
  EXPECT_EQ(paragraph_style_ref(ctx, "ParagraphStyle/$ID/NormalParagraphStyle"), "Mapped");
}

// A mended name another record of its kind bears takes the first free
// number, each twin numbered on from the last: one the package bears, or an
// earlier twin took, is skipped.
TEST(IdmlReaders, TwinsOfAMendedNameAreNumberedOn) {
  IdmlImportContext ctx = new_import_context(nullptr);
  XmlElement mended = parsed_xml("<Condition/>");
  mended.mendedValues = 1;
  const XmlElement plain = parsed_xml("<Condition/>");
  const std::string r = "X\uFFFD";
  EXPECT_EQ(ctx.own_name("condition", plain, r), r);
  EXPECT_EQ(ctx.own_name("condition", plain, r + " 3"), r + " 3");
  EXPECT_EQ(ctx.own_name("condition", mended, r), r + " 2");
  EXPECT_EQ(ctx.own_name("condition", mended, r), r + " 4");
  EXPECT_EQ(ctx.own_name("condition", mended, r + " 2"), r + " 2 2");
  EXPECT_EQ(ctx.own_name("condition", mended, r), r + " 5");
  EXPECT_EQ(ctx.own_name("swatch", mended, r), r);  // each kind its own
  EXPECT_EQ(ctx.renamedRecords.size(), 4u);
}

TEST(IdmlReaders, CharacterAttributes) {
  IdmlImportContext ctx = new_import_context(nullptr);
  ctx.conditionIds = IdListMatcher(IdListMatcher::Names{{"Condition/a", "A"}});
  const CharAttrs a = read_idml_char_attrs(
      ctx,
      parsed_xml("<CharacterStyleRange AppliedFont=\"Minion\tBold\" PointSize=\"12\" Leading=\" 14 \" "
                 "KerningMethod=\"$ID/Optical\" KerningValue=\"20\" LeadingAki=\"-1\" TrailingAki=\"0\" "
                 "Tsume=\"150\" Jidori=\"3.7\" FillColor=\" Color/Black \" FillTint=\"-1\" StrokeTint=\"40\" "
                 "UnderlineColor=\"Text Color\" UnderlineTint=\"-1\" UnderlineWeight=\"-9000\" "
                 "UnderlineOffset=\"-8999\" StrikeThruColor=\"n\" OTFDiscretionaryLigature=\"true\" "
                 "OTFFigureStyle=\"TabularOldstyle\" OTFStylisticSets=\"5\" RubyFlag=\"true\" "
                 "KentenKind=\"None\" AppliedConditions=\"Condition/a Condition/b\" "
                 "AppliedLanguage=\"$ID/English: USA\" LeadingModel=\" LeadingModelRoman\" "
                 "Capitalization=\" AllCaps \" XOffsetDiacritic=\"inf\"><Properties>"
                 "<KentenKind>Custom</KentenKind></Properties></CharacterStyleRange>"));
  EXPECT_EQ(a.fontFamily, "Minion");
  EXPECT_EQ(a.size, 12);
  EXPECT_EQ(a.leading, Leading(LeadingPoints{14}));
  EXPECT_EQ(a.kerning, Kerning(KerningOptical{}));
  EXPECT_EQ(a.leadingAki, TriState<double>(std::in_place));
  EXPECT_EQ(a.trailingAki, TriState<double>(std::in_place, 0.0));
  EXPECT_EQ(a.tsume, 1);
  EXPECT_EQ(a.jidori, 3u);
  EXPECT_EQ(a.fill, "[Black]");
  EXPECT_EQ(a.fillTint, 1.0f);
  EXPECT_EQ(a.strokeTint, 0.4f);
  EXPECT_EQ(a.underlineColor, std::nullopt);
  EXPECT_EQ(a.underlineTint, std::nullopt);
  EXPECT_EQ(a.underlineWeight, std::nullopt);
  EXPECT_EQ(a.underlineOffset, TriState<double>(std::in_place, -8999.0));
  EXPECT_EQ(a.strikethroughColor, "[None]");
  EXPECT_EQ(a.otfFeatures, (std::vector<std::string>{"dlig", "tnum", "onum", "ss01", "ss03"}));
  EXPECT_EQ(a.ruby, "");
  EXPECT_EQ(a.kenten, false);
  EXPECT_EQ(a.kentenCharacter, "");
  EXPECT_EQ(a.conditions, std::vector<std::string>{"A"});
  EXPECT_EQ(a.language, "English: USA");
  EXPECT_EQ(a.leadingModel, std::nullopt);
  EXPECT_EQ(a.capitalization, Capitalization::AllCaps);
  EXPECT_EQ(a.diacriticXOffset, std::nullopt);
  EXPECT_EQ(a.change, std::nullopt);

  const CharAttrs b = read_idml_char_attrs(
      ctx, parsed_xml("<C AppliedFont=\"$ID/\" Leading=\"auto\" KerningMethod=\"Odd\" KerningValue=\"-25\" "
                      "OTFContextualAlternate=\"false\" KentenKind=\"Custom\" KentenCustomCharacter=\"*\" "
                      "RubyString=\"r\" AppliedConditions=\"Condition/z\"/>"));
  EXPECT_EQ(b.fontFamily, std::nullopt);
  EXPECT_EQ(b.leading, std::nullopt);
  EXPECT_EQ(b.kerning, Kerning(KerningManual{-25}));
  EXPECT_EQ(b.otfFeatures, std::vector<std::string>{"-calt"});
  EXPECT_EQ(b.kenten, true);
  EXPECT_EQ(b.kentenCharacter, "*");
  EXPECT_EQ(b.ruby, std::nullopt);
  EXPECT_EQ(b.conditions, std::nullopt);

  const CharAttrs c =
      read_idml_char_attrs(ctx, parsed_xml("<C KerningValue=\"1e12\" OTFFigureStyle=\"Odd\"/>"));
  EXPECT_EQ(c.kerning, std::nullopt);
  EXPECT_EQ(c.otfFeatures, std::nullopt);
  EXPECT_EQ(read_idml_char_attrs(ctx, parsed_xml("<C OTFStylisticSets=\"0\"/>")).otfFeatures,
            std::vector<std::string>{});
}

TEST(IdmlReaders, ParagraphAttributes) {
  IdmlImportContext ctx = new_import_context(nullptr);
  ctx.kinsokuSets["KinsokuTable/k"] = Kinsoku{"K", "a", "b", "", ""};
  ctx.characterStyleNames["CharacterStyle/u1"] = "Bold";
  const ParaAttrs p = read_idml_para_attrs(
      ctx,
      parsed_xml(
          "<ParagraphStyleRange Justification=\"LeftAlign \" KinsokuHangType=\"KinsokuHangForce \" "
          "KinsokuSet=\"KinsokuTable/k\" ParagraphDirection=\"Odd\" "
          "AppliedNumberingList=\"NumberingList/a%3ab\" NumberingContinue=\"false\" NumberingStartAt=\"7.9\" "
          "DropCapLines=\"-2\" DropCapCharacters=\"3.9\" GridAlignment=\"AlignToBaseline\" "
          "Composer=\"HL Single\" HyphenWeight=\"5\" DesiredWordSpacing=\"100\" "
          "SpanColumnType=\"SplitColumns\" "
          "SpanSplitColumnCount=\"-1\" RuleAbove=\"true\" RuleBelowLineWeight=\"2\" RuleBelowColor=\"Black\" "
          "BalanceRaggedLines=\"FullyBalanced\" ParagraphShadingLeftOffset=\"3\" ParagraphShadingTint=\"-1\">"
          "<Properties><AllNestedStyles/><AllNestedLineStyles><ListItem><AppliedCharacterStyle> "
          "CharacterStyle/u1 "
          "</AppliedCharacterStyle><LineCount>+3</LineCount></ListItem></AllNestedLineStyles>"
          "<AllGREPStyles><ListItem><GrepExpression> \\d+ </GrepExpression></ListItem></AllGREPStyles>"
          "<TabList><ListItem><Alignment>CharacterAlign</Alignment><AlignmentCharacter>.</AlignmentCharacter>"
          "</ListItem><ListItem><Position>36</Position><AlignmentCharacter>,</AlignmentCharacter></ListItem>"
          "</TabList></Properties></ParagraphStyleRange>"));
  EXPECT_EQ(p.align, Align::Left);
  EXPECT_EQ(p.kinsokuHang, std::nullopt);
  EXPECT_EQ(p.kinsoku, TriState<Kinsoku>(std::in_place, Kinsoku{"K", "a", "b", "", ""}));
  EXPECT_EQ(p.direction, TextDirection::LeftToRight);
  EXPECT_EQ(p.listName, "a:b");
  EXPECT_EQ(p.startAt, TriState<std::uint32_t>(std::in_place, 7u));
  EXPECT_EQ(p.dropCapLines, 0u);
  EXPECT_EQ(p.dropCapChars, 3u);
  EXPECT_EQ(p.gridAlign, GridAlign::AllLines);
  EXPECT_EQ(p.composer, Composer::SingleLine);
  EXPECT_EQ(p.hyphWeight, 0.5);
  EXPECT_EQ(p.wordSpaceDesired, 1);
  EXPECT_EQ(p.spanColumns, SpanColumns(SpanSplit{2}));
  ASSERT_TRUE(p.ruleAbove);
  EXPECT_TRUE(p.ruleAbove->on);
  EXPECT_EQ(p.ruleAbove->color, "[Black]");
  ASSERT_TRUE(p.ruleBelow);
  EXPECT_FALSE(p.ruleBelow->on);
  EXPECT_EQ(p.ruleBelow->weight, 2);
  EXPECT_EQ(p.balanceRagged, true);
  EXPECT_EQ(p.shadingOffsets, (FourSides{0, 3, 0, 0}));
  EXPECT_EQ(p.shadingTint, 1.0f);
  EXPECT_EQ(p.nestedStyles, std::vector<NestedStyle>{});
  EXPECT_EQ(p.nestedLineStyles, (std::vector<NestedLineStyle>{{"Bold", 3}}));
  EXPECT_EQ(p.grepStyles, (std::vector<GrepStyle>{{"", " \\d+ "}}));
  ASSERT_TRUE(p.tabs);
  ASSERT_EQ(p.tabs->size(), 2u);
  EXPECT_EQ((*p.tabs)[0].align, TabAlign::Char);
  EXPECT_EQ((*p.tabs)[0].alignOn, "");
  EXPECT_EQ((*p.tabs)[1].position, 36);
  EXPECT_EQ((*p.tabs)[1].alignOn, ",");

  const ParaAttrs q = read_idml_para_attrs(
      ctx, parsed_xml("<P KinsokuSet=\"Nothing\" AppliedNumberingList=\"NumberingList/$ID/[Default]\" "
                      "NumberingContinue=\"FALSE\" GridAlignment=\"None\" GridAlignFirstLineOnly=\"true\" "
                      "SpanColumnType=\"SpanColumns\"/>"));
  EXPECT_EQ(q.kinsoku, TriState<Kinsoku>(std::in_place, Kinsoku{}));
  EXPECT_EQ(q.listName, "");
  EXPECT_EQ(q.startAt, std::nullopt);
  EXPECT_EQ(q.gridAlign, GridAlign::None);
  EXPECT_EQ(q.spanColumns, SpanColumns(SpanSpan{0}));
  EXPECT_EQ(q.ruleAbove, std::nullopt);
  EXPECT_EQ(read_idml_para_attrs(ctx, parsed_xml("<P KinsokuSet=\"KinsokuTable/x\"/>")).kinsoku,
            std::nullopt);
  EXPECT_EQ(read_idml_para_attrs(ctx, parsed_xml("<P KinsokuSet=\"KinsokuTable/$ID/kHardKinsokuName\"/>"))
                .kinsoku->value()
                .name,
            "Hard Kinsoku");
}

TEST(IdmlReaders, NestedStyles) {
  IdmlImportContext ctx = new_import_context(nullptr);
  const XmlElement list = parsed_xml(
      "<AllNestedStyles><ListItem><AppliedCharacterStyle>CharacterStyle/A</AppliedCharacterStyle>"
      "<AppliedCharacterStyle>CharacterStyle/B</AppliedCharacterStyle><Inclusive>False</Inclusive>"
      "<Repetition>0</Repetition><Delimiter type=\"string\"> , </Delimiter></ListItem>"
      "<x:ListItem><Inclusive> false </Inclusive><Repetition>4294967296</Repetition>"
      "<Delimiter> Tabs "
      "</Delimiter></x:ListItem><ListItem><Repetition>2.0</Repetition></ListItem></AllNestedStyles>");
  const auto nested = read_nested_styles(list.children, "ListItem", ctx);
  ASSERT_EQ(nested.size(), 3u);
  EXPECT_EQ(nested[0], (NestedStyle{"A", true, 0, UntilChars{" , "}}));
  EXPECT_EQ(nested[1], (NestedStyle{"", false, 1, UntilTab{}}));
  EXPECT_EQ(nested[2], (NestedStyle{"", true, 1, UntilWords{}}));
}

}  // namespace
}  // namespace pm
