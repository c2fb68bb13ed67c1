// Paragraph attributes as IDML attributes and properties, in the fixed
// order IDML readers meet them.

#include <cmath>

#include "idml/export/idml_export.h"
#include "idml/idml_names.h"

namespace pm {

namespace {

constexpr std::array<std::string_view, 9> kParaAlignWords{
    "LeftAlign",      "CenterAlign",    "RightAlign",    "LeftJustified",      "CenterJustified",
    "RightJustified", "FullyJustified", "ToBindingSide", "AwayFromBindingSide"};

XmlElement para_typed(std::string_view name, std::string_view type, std::string text) {
  XmlElement e{std::string(name)};
  xml_set_attr(e, "type", type);
  return xml_push_text(std::move(e), std::move(text));
}

}  // namespace

void write_para_attributes(IdmlExportContext& context, XmlElement& e, std::vector<XmlNode>& props,
                           const ParaAttrs& a) {
  auto bool_attr = [&](std::string_view name, const std::optional<bool>& v) {
    if (v) xml_set_attr(e, name, *v ? "true" : "false");
  };
  auto number = [&](std::string_view name, const std::optional<double>& v) {
    if (v) xml_set_attr(e, name, format_idml_number(*v));
  };
  auto integer = [&](std::string_view name, const std::optional<std::uint32_t>& v) {
    if (v) xml_set_attr_u32(e, name, *v);
  };
  auto percent = [&](std::string_view name, const auto& v) {
    if (v) xml_set_attr(e, name, format_idml_number(static_cast<double>(*v) * 100));
  };

  if (a.mojikumi)
    props.emplace_back(para_typed(
        "Mojikumi", a.mojikumi->starts_with("MojikumiTable/") ? "object" : "enumeration", *a.mojikumi));
  if (a.kinsokuType) xml_set_attr(e, "KinsokuType", *a.kinsokuType);
  if (a.kinsokuHang) {
    static constexpr std::array<std::string_view, 3> kHang{"None", "KinsokuHangRegular", "KinsokuHangForce"};
    xml_set_attr(e, "KinsokuHangType", idml_word(kHang, *a.kinsokuHang));
  }
  bool_attr("BunriKinshi", a.bunriKinshi);
  bool_attr("Rensuuji", a.rensuuji);
  bool_attr("TreatIdeographicSpaceAsSpace", a.treatIdeographicSpaceAsSpace);
  if (a.kinsoku && *a.kinsoku) {
    const Kinsoku& k = **a.kinsoku;
    props.emplace_back(
        k.name.empty() ? para_typed("KinsokuSet", "enumeration", "Nothing")
                       : para_typed("KinsokuSet", "object", "KinsokuTable/" + escape_idml_name_part(k.name)));
  }
  if (a.listName)
    xml_set_attr(e, "AppliedNumberingList",
                 a.listName->empty() ? std::string("NumberingList/$ID/[Default]")
                                     : context.record_id("NumberingList", *a.listName));
  if (a.startAt) {
    xml_set_attr(e, "NumberingContinue", *a.startAt ? "false" : "true");
    if (*a.startAt) xml_set_attr_u32(e, "NumberingStartAt", **a.startAt);
  }
  // The nested, nested-line and GREP styles: lists of records naming a
  // character style.
  auto style_list = [&](std::string_view name, const auto& entries, auto&& fill) {
    XmlElement list{std::string(name)};
    xml_set_attr(list, "type", "list");
    for (const auto& entry : entries) {
      XmlElement item("ListItem");
      xml_set_attr(item, "type", "record");
      item.children.emplace_back(
          para_typed("AppliedCharacterStyle", "object",
                     context.style_id("CharacterStyle", kIdmlCharacterStyleNames, entry.style)));
      fill(item, entry);
      list.children.emplace_back(std::move(item));
    }
    props.emplace_back(std::move(list));
  };
  if (a.nestedStyles)
    style_list("AllNestedStyles", *a.nestedStyles, [](XmlElement& item, const NestedStyle& n) {
      IdmlDelimiter d = nested_until_to_idml(n.until);
      item.children.emplace_back(para_typed("Delimiter", d.type, std::move(d.value)));
      item.children.emplace_back(para_typed("Repetition", "long", std::to_string(n.count)));
      item.children.emplace_back(para_typed("Inclusive", "boolean", n.through ? "true" : "false"));
    });
  if (a.nestedLineStyles)
    style_list("AllNestedLineStyles", *a.nestedLineStyles, [](XmlElement& item, const NestedLineStyle& n) {
      item.children.emplace_back(para_typed("LineCount", "long", std::to_string(n.lines)));
    });
  if (a.grepStyles)
    style_list("AllGREPStyles", *a.grepStyles, [](XmlElement& item, const GrepStyle& g) {
      item.children.emplace_back(para_typed("GrepExpression", "string", g.pattern));
    });
  if (a.align) xml_set_attr(e, "Justification", idml_word(kParaAlignWords, *a.align));
  if (a.direction)
    xml_set_attr(
        e, "ParagraphDirection",
        *a.direction == TextDirection::RightToLeft ? "RightToLeftDirection" : "LeftToRightDirection");
  if (a.kashidas) xml_set_attr(e, "Kashidas", *a.kashidas ? "DefaultKashidas" : "KashidasOff");
  if (a.arabicJustification) xml_set_attr(e, "ParagraphJustification", *a.arabicJustification);
  if (a.paragraphKashidaWidth && *a.paragraphKashidaWidth)
    xml_set_attr(e, "ParagraphKashidaWidth", format_idml_number(**a.paragraphKashidaWidth));
  number("LeftIndent", a.leftIndent);
  number("RightIndent", a.rightIndent);
  number("FirstLineIndent", a.firstLineIndent);
  number("LastLineIndent", a.lastLineIndent);
  number("SpaceBefore", a.spaceBefore);
  number("SpaceAfter", a.spaceAfter);
  integer("DropCapLines", a.dropCapLines);
  integer("DropCapCharacters", a.dropCapChars);
  if (a.gridAlign) {
    xml_set_attr(e, "GridAlignment", *a.gridAlign == GridAlign::None ? "None" : "AlignToBaseline");
    if (*a.gridAlign != GridAlign::None)
      xml_set_attr(e, "GridAlignFirstLineOnly", *a.gridAlign == GridAlign::FirstLineOnly ? "true" : "false");
  }
  if (a.composer)
    xml_set_attr(e, "Composer", *a.composer == Composer::SingleLine ? "HL Single" : "HL Composer");
  bool_attr("Hyphenation", a.hyphenate);
  integer("HyphenateWordsLongerThan", a.hyphMinWord);
  integer("HyphenateAfterFirst", a.hyphAfterFirst);
  integer("HyphenateBeforeLast", a.hyphBeforeLast);
  integer("HyphenateLadderLimit", a.hyphLimit);
  number("HyphenationZone", a.hyphZone);
  bool_attr("HyphenateCapitalizedWords", a.hyphCapitalized);
  bool_attr("HyphenateLastWord", a.hyphLastWord);
  bool_attr("HyphenateAcrossColumns", a.hyphAcrossColumn);
  if (a.hyphWeight) xml_set_attr(e, "HyphenWeight", format_idml_number(std::round(*a.hyphWeight * 10)));
  percent("MinimumWordSpacing", a.wordSpaceMin);
  percent("DesiredWordSpacing", a.wordSpaceDesired);
  percent("MaximumWordSpacing", a.wordSpaceMax);
  percent("MinimumLetterSpacing", a.letterSpaceMin);
  percent("DesiredLetterSpacing", a.letterSpaceDesired);
  percent("MaximumLetterSpacing", a.letterSpaceMax);
  percent("MinimumGlyphScaling", a.glyphScaleMin);
  percent("DesiredGlyphScaling", a.glyphScaleDesired);
  percent("MaximumGlyphScaling", a.glyphScaleMax);
  percent("AutoLeading", a.autoLeading);
  if (a.singleWordJustify)
    xml_set_attr(e, "SingleWordJustification", idml_word(kParaAlignWords, *a.singleWordJustify));
  integer("KeepWithNext", a.keepWithNext);
  bool_attr("KeepLinesTogether", a.keepLinesTogether);
  bool_attr("KeepAllLinesTogether", a.keepAllLines);
  integer("KeepFirstLines", a.keepFirst);
  integer("KeepLastLines", a.keepLast);
  if (a.startParagraph) {
    static constexpr std::array<std::string_view, 6> kStart{"Anywhere", "NextColumn",  "NextFrame",
                                                            "NextPage", "NextOddPage", "NextEvenPage"};
    xml_set_attr(e, "StartParagraph", idml_word(kStart, *a.startParagraph));
  }
  if (a.spanColumns) {
    const SpanColumns& span = *a.spanColumns;
    if (std::holds_alternative<SpanSingle>(span)) {
      xml_set_attr(e, "SpanColumnType", "SingleColumn");
    } else {
      const auto* across = std::get_if<SpanSpan>(&span);
      const std::uint32_t count = across ? across->value : std::get<SpanSplit>(span).value;
      xml_set_attr(e, "SpanColumnType", across ? "SpanColumns" : "SplitColumns");
      props.emplace_back(count > 0 ? para_typed("SpanSplitColumnCount", "long", std::to_string(count))
                                   : para_typed("SpanSplitColumnCount", "enumeration", "All"));
    }
  }
  for (const auto& [prefix, rule] :
       {std::pair<std::string_view, const std::optional<Rule>*>{"RuleAbove", &a.ruleAbove},
        {"RuleBelow", &a.ruleBelow}}) {
    if (!*rule) continue;
    const Rule& r = **rule;
    const std::string p(prefix);
    xml_set_attr(e, p, r.on ? "true" : "false");
    xml_set_attr(e, p + "LineWeight", format_idml_number(r.weight));
    xml_set_attr(e, p + "Tint", format_idml_number(static_cast<double>(r.tint) * 100));
    xml_set_attr(e, p + "Width", r.columnWidth ? "ColumnWidth" : "TextWidth");
    xml_set_attr(e, p + "Offset", format_idml_number(r.offset));
    xml_set_attr(e, p + "LeftIndent", format_idml_number(r.leftIndent));
    xml_set_attr(e, p + "RightIndent", format_idml_number(r.rightIndent));
    props.emplace_back(para_typed(p + "Color", "object", idml_swatch_id(context, r.color)));
  }
  if (a.tabs) {
    static constexpr std::array<std::string_view, 4> kTabAlign{"LeftAlign", "CenterAlign", "RightAlign",
                                                               "CharacterAlign"};
    XmlElement list("TabList");
    xml_set_attr(list, "type", "list");
    for (const TabStop& tab : *a.tabs) {
      XmlElement item("ListItem");
      xml_set_attr(item, "type", "record");
      item.children.emplace_back(
          para_typed("Alignment", "enumeration", std::string(idml_word(kTabAlign, tab.align))));
      item.children.emplace_back(
          para_typed("AlignmentCharacter", "string", tab.alignOn.empty() ? std::string(".") : tab.alignOn));
      item.children.emplace_back(para_typed("Leader", "string", tab.leader));
      item.children.emplace_back(para_typed("Position", "unit", format_idml_number(tab.position)));
      list.children.emplace_back(std::move(item));
    }
    props.emplace_back(std::move(list));
  }
  if (a.listType) {
    static constexpr std::array<std::string_view, 3> kList{"NoList", "BulletList", "NumberedList"};
    xml_set_attr(e, "BulletsAndNumberingListType", idml_word(kList, *a.listType));
  }
  if (a.balanceRagged)
    props.emplace_back(
        para_typed("BalanceRaggedLines", "enumeration", *a.balanceRagged ? "FullyBalanced" : "NoBalancing"));
  static constexpr std::array<std::string_view, 4> kSides{"Top", "Left", "Bottom", "Right"};
  bool_attr("ParagraphShadingOn", a.shadingOn);
  if (a.shadingColor)
    props.emplace_back(
        para_typed("ParagraphShadingColor", "object", idml_swatch_id(context, *a.shadingColor)));
  percent("ParagraphShadingTint", a.shadingTint);
  if (a.shadingOffsets)
    for (std::size_t i = 0; i < 4; ++i)
      xml_set_attr(e, "ParagraphShading" + std::string(kSides[i]) + "Offset",
                   format_idml_number((*a.shadingOffsets)[i]));
  bool_attr("ParagraphBorderOn", a.borderOn);
  if (a.borderColor)
    props.emplace_back(para_typed("ParagraphBorderColor", "object", idml_swatch_id(context, *a.borderColor)));
  percent("ParagraphBorderTint", a.borderTint);
  if (a.borderWeights)
    for (std::size_t i = 0; i < 4; ++i)
      xml_set_attr(e, "ParagraphBorder" + std::string(kSides[i]) + "LineWeight",
                   format_idml_number((*a.borderWeights)[i]));
  if (a.borderOffsets)
    for (std::size_t i = 0; i < 4; ++i)
      xml_set_attr(e, "ParagraphBorder" + std::string(kSides[i]) + "Offset",
                   format_idml_number((*a.borderOffsets)[i]));
}

}  // namespace pm
