// Character attributes as IDML attributes and properties, in the fixed
// order IDML readers meet them.

#include "doc/opentype.h"
#include "idml/export/idml_export.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"

namespace pm {

namespace {

std::string char_percent(double f) { return format_idml_number(f * 100); }

std::string char_tristate(const TriState<double>& v, double automatic) {
  return format_idml_number(v->value_or(automatic));
}

}  // namespace

void write_char_attributes(IdmlExportContext& context, XmlElement& e, std::vector<XmlNode>& props,
                           const CharAttrs& a) {
  static constexpr std::array<std::string_view, 5> kLeadingModel{"LeadingModelRoman", "LeadingModelAkiBelow",
                                                                 "LeadingModelAkiAbove", "LeadingModelCenter",
                                                                 "LeadingModelCenterDown"};
  static constexpr std::array<std::string_view, 6> kAlignment{
      "AlignBaseline", "AlignEmTop", "AlignEmCenter", "AlignEmBottom", "AlignIcfTop", "AlignIcfBottom"};
  static constexpr std::array<std::string_view, 4> kCaps{"Normal", "AllCaps", "SmallCaps", "CapToSmallCap"};
  static constexpr std::array<std::string_view, 7> kPosition{
      "Normal", "Superscript", "Subscript", "OTSuperscript", "OTSubscript", "OTNumerator", "OTDenominator"};
  static constexpr std::array<std::string_view, 5> kDigits{"DefaultDigits", "ArabicDigits", "HindiDigits",
                                                           "FarsiDigits", "NativeDigits"};
  static constexpr std::array<std::string_view, 3> kDirection{"DefaultDirection", "LeftToRightDirection",
                                                              "RightToLeftDirection"};
  static constexpr std::array<std::string_view, 6> kDiacritic{
      "DefaultPosition", "OpentypePosition", "OpentypePositionFromBaseline",
      "LoosePosition",   "MediumPosition",   "TightPosition"};
  auto bool_attr = [&](std::string_view name, const std::optional<bool>& v) {
    if (v) xml_set_attr(e, name, *v ? "true" : "false");
  };
  auto number = [&](std::string_view name, const std::optional<double>& v) {
    if (v) xml_set_attr(e, name, format_idml_number(*v));
  };
  auto percent = [&](std::string_view name, const auto& v) {
    if (v) xml_set_attr(e, name, char_percent(static_cast<double>(*v)));
  };
  auto swatch = [&](std::string_view name, const std::optional<std::string>& v) {
    if (v) xml_set_attr(e, name, idml_swatch_id(context, *v));
  };

  if (a.leadingAki) xml_set_attr(e, "LeadingAki", char_tristate(a.leadingAki, -1));
  if (a.trailingAki) xml_set_attr(e, "TrailingAki", char_tristate(a.trailingAki, -1));
  percent("Tsume", a.tsume);
  if (a.jidori) xml_set_attr_u32(e, "Jidori", *a.jidori);
  if (a.leadingModel) xml_set_attr(e, "LeadingModel", idml_word(kLeadingModel, *a.leadingModel));
  if (a.characterAlignment)
    xml_set_attr(e, "CharacterAlignment", idml_word(kAlignment, *a.characterAlignment));
  if (a.fontFamily) {
    XmlElement font("AppliedFont");
    xml_set_attr(font, "type", "string");
    props.emplace_back(xml_push_text_str(std::move(font), *a.fontFamily));
    context.fonts[*a.fontFamily].insert(a.fontStyle.value_or("Regular"));
  }
  if (a.fontStyle) xml_set_attr(e, "FontStyle", *a.fontStyle);
  number("PointSize", a.size);
  if (a.leading) {
    XmlElement leading("Leading");
    if (const auto* points = std::get_if<LeadingPoints>(&*a.leading)) {
      xml_set_attr(leading, "type", "unit");
      leading = xml_push_text(std::move(leading), format_idml_number(points->value));
    } else {
      xml_set_attr(leading, "type", "enumeration");
      leading = xml_push_text_str(std::move(leading), "Auto");
    }
    props.emplace_back(std::move(leading));
  }
  if (a.kerning) {
    if (const auto* manual = std::get_if<KerningManual>(&*a.kerning))
      xml_set_attr(e, "KerningValue", format_idml_number(manual->value));
    else
      xml_set_attr(e, "KerningMethod",
                   std::holds_alternative<KerningMetrics>(*a.kerning)   ? "$ID/Metrics"
                   : std::holds_alternative<KerningOptical>(*a.kerning) ? "$ID/Optical"
                                                                        : "None");
  }
  number("Tracking", a.tracking);
  percent("HorizontalScale", a.hScale);
  percent("VerticalScale", a.vScale);
  number("BaselineShift", a.baselineShift);
  number("Skew", a.skew);
  swatch("FillColor", a.fill);
  percent("FillTint", a.fillTint);
  swatch("StrokeColor", a.stroke);
  percent("StrokeTint", a.strokeTint);
  number("StrokeWeight", a.strokeWeight);
  if (a.capitalization) xml_set_attr(e, "Capitalization", idml_word(kCaps, *a.capitalization));
  if (a.position) xml_set_attr(e, "Position", idml_word(kPosition, *a.position));
  bool_attr("Underline", a.underline);
  bool_attr("StrikeThru", a.strikethrough);
  bool_attr("Ligatures", a.ligatures);
  struct LineAttrs {
    std::string_view prefix;
    const TriState<double>& weight;
    const TriState<double>& offset;
    const std::optional<std::string>& color;
    const std::optional<float>& tint;
  };
  for (const LineAttrs& line :
       {LineAttrs{"Underline", a.underlineWeight, a.underlineOffset, a.underlineColor, a.underlineTint},
        LineAttrs{"StrikeThru", a.strikethroughWeight, a.strikethroughOffset, a.strikethroughColor,
                  a.strikethroughTint}}) {
    const std::string p(line.prefix);
    if (line.weight) xml_set_attr(e, p + "Weight", char_tristate(line.weight, -9999));
    if (line.offset) xml_set_attr(e, p + "Offset", char_tristate(line.offset, -9999));
    if (line.color && !line.color->empty())
      xml_set_attr(e, p + "Color", idml_swatch_id(context, *line.color));
    if (line.tint) xml_set_attr(e, p + "Tint", char_percent(static_cast<double>(*line.tint)));
  }
  if (a.otfFeatures) {
    const auto& list = *a.otfFeatures;
    for (const SwitchableFeature& f : switchable_features())
      xml_set_attr(e, f.idmlAttribute, otf_feature_enabled(list, f.tag) ? "true" : "false");
    const std::string_view figure = otf_figure_style(list);
    std::string_view figure_word = "Default";
    for (const FigureStyle& style : figure_styles())
      if (style.name == figure) figure_word = style.idmlName;
    xml_set_attr(e, "OTFFigureStyle", figure_word);
    xml_set_attr_u32(e, "OTFStylisticSets", otf_stylistic_set_mask(list));
  }
  if (a.glyphForm) xml_set_attr(e, "GlyphForm", *a.glyphForm);
  bool_attr("NoBreak", a.noBreak);
  if (a.digits) xml_set_attr(e, "DigitsType", idml_word(kDigits, *a.digits));
  if (a.characterDirection)
    xml_set_attr(e, "CharacterDirection", idml_word(kDirection, *a.characterDirection));
  if (a.allowKashidas) xml_set_attr(e, "Kashidas", *a.allowKashidas ? "DefaultKashidas" : "KashidasOff");
  if (a.diacriticPosition) xml_set_attr(e, "DiacriticPosition", idml_word(kDiacritic, *a.diacriticPosition));
  number("XOffsetDiacritic", a.diacriticXOffset);
  number("YOffsetDiacritic", a.diacriticYOffset);
  if (a.positionalForm) xml_set_attr(e, "PositionalForm", *a.positionalForm);
  if (a.ruby) {
    xml_set_attr(e, "RubyFlag", a.ruby->empty() ? "false" : "true");
    xml_set_attr(e, "RubyString", *a.ruby);
  }
  // One KentenKind says both whether the marks are on and which they are:
  // a character is written only with the marks on, as a reader would
  // otherwise switch them on for it (char_attrs_left_out names the rest).
  if (a.kenten && *a.kenten && a.kentenCharacter && !a.kentenCharacter->empty()) {
    xml_set_attr(e, "KentenKind", "Custom");
    xml_set_attr(e, "KentenCustomCharacter", *a.kentenCharacter);
  } else if (a.kenten) {
    xml_set_attr(e, "KentenKind", *a.kenten ? "KentenSesameDot" : "None");
  }
  number("TatechuyokoXOffset", a.tateChuYokoXOffset);
  number("TatechuyokoYOffset", a.tateChuYokoYOffset);
  bool_attr("Tatechuyoko", a.tateChuYoko);
  if (a.conditions) {
    std::vector<std::string> ids;
    ids.reserve(a.conditions->size());
    for (const std::string& name : *a.conditions) ids.push_back(context.record_id("Condition", name));
    xml_set_attr(e, "AppliedConditions", idml_reference_list(ids));
  }
  if (a.language) xml_set_attr(e, "AppliedLanguage", "$ID/" + *a.language);
}

}  // namespace pm
