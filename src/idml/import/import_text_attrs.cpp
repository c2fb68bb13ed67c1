// Character and paragraph formatting of IDML ranges and styles, with the
// nested, nested-line and GREP style lists and the paragraph rules.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/strings.h"
#include "compose/kinsoku.h"
#include "doc/opentype.h"
#include "doc/text/text_unicode.h"
#include "idml/idml_cjk.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"
#include "idml/import/idml_elements.h"
#include "idml/import/idml_readers.h"

namespace pm {

namespace {

// A property trimmed of white space.
std::optional<std::string> idml_trimmed(const XmlElement& e, std::string_view name) {
  auto v = xml_attr_owned(e, name);
  if (!v) return std::nullopt;
  return std::string(trim_unicode_white_space(*v));
}

// The swatch a property names: the id as written when the package holds
// it (a name may end in white space), else as trimmed.
std::optional<std::string> idml_swatch_attr(IdmlImportContext& ctx, const XmlElement& e,
                                            std::string_view name) {
  auto v = xml_attr_owned(e, name);
  if (!v) return std::nullopt;
  if (auto it = ctx.swatchIds.find(*v); it != ctx.swatchIds.end()) return it->second;
  return swatch_ref(ctx, trim_unicode_white_space(*v));
}

template <class T, std::size_t N>
std::optional<T> idml_word(const std::pair<std::string_view, T> (&table)[N],
                           std::optional<std::string> word) {
  if (!word) return std::nullopt;
  for (const auto& [w, v] : table)
    if (w == *word) return v;
  return std::nullopt;
}

// Tints of fills and strokes: negative gives 1, else a fraction.
std::optional<float> idml_tint(std::optional<double> percent) {
  if (!percent) return std::nullopt;
  return idml_percent_tint(*percent);
}

std::optional<double> idml_divided(std::optional<double> v, double by) {
  if (!v) return std::nullopt;
  return *v / by;
}

// An underline or strike-through weight or offset: above -9000, else unset.
TriState<double> idml_line_measure(std::optional<double> v) {
  if (!v || !(*v > -9000)) return std::nullopt;
  return TriState<double>(std::in_place, *v);
}

// A number of 0 or more as a saturated 32-bit count.
std::optional<std::uint32_t> idml_whole(std::optional<double> v) {
  if (!v) return std::nullopt;
  return static_cast<std::uint32_t>(std::clamp(*v, 0.0, 4294967295.0));
}

// An optional "+", then digits only, within 32 bits.
std::optional<std::uint32_t> idml_count_text(std::string_view t) {
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t n = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return n;
}

std::string strip_id_prefixes(std::string_view s) {
  while (s.starts_with("$ID/")) s.remove_prefix(4);
  return std::string(s);
}

void read_otf_features(const XmlElement& e, CharAttrs& a) {
  std::vector<std::string> list;
  bool touched = false;
  for (const SwitchableFeature& f : switchable_features())
    if (auto on = xml_attr_bool(e, f.idmlAttribute)) {
      otf_features_set(list, f.tag, *on);
      touched = true;
    }
  if (auto word = idml_trimmed(e, "OTFFigureStyle")) {
    for (const FigureStyle& f : figure_styles())
      if (f.idmlName == *word) touched |= otf_features_set_figure_style(list, f.name);
  }
  if (auto sets = xml_attr_f64(e, "OTFStylisticSets")) {
    otf_features_clear_stylistic_sets(list);
    otf_features_add_stylistic_sets(list, static_cast<std::uint32_t>(std::clamp(*sets, 0.0, 4294967295.0)), 1,
                                    20);
    touched = true;
  }
  if (touched) a.otfFeatures = std::move(list);
}

void read_kenten(const XmlElement& e, CharAttrs& a) {
  const auto kind = find_xml_attribute(e, "KentenKind");
  if (!kind) return;
  a.kenten = *kind != "None";
  if (auto mark = kenten_character_for_kind(*kind)) a.kentenCharacter = std::move(*mark);
  if (*kind == "Custom") a.kentenCharacter = xml_attr_owned(e, "KentenCustomCharacter");
}

}  // namespace

CharAttrs read_idml_char_attrs(IdmlImportContext& ctx, const XmlElement& e) {
  CharAttrs a;
  if (auto font = idml_trimmed(e, "AppliedFont")) {
    std::string family = font->substr(0, font->find('\t'));
    if (!family.empty() && family != "$ID/") a.fontFamily = std::move(family);
  }
  a.fontStyle = xml_attr_owned(e, "FontStyle");
  a.size = xml_attr_f64(e, "PointSize");
  if (auto v = idml_trimmed(e, "Leading")) {
    if (*v == "Auto")
      a.leading = LeadingAuto{};
    else if (auto n = parse_idml_f64(*v))
      a.leading = LeadingPoints{*n};
  }
  static constexpr std::pair<std::string_view, int> kKerning[] = {
      {"Metrics", 0}, {"Metrics - Roman Only", 0}, {"Optical", 1}, {"None", 2}};
  const auto method = idml_trimmed(e, "KerningMethod");
  switch (
      idml_word(kKerning, method ? std::optional(strip_id_prefixes(*method)) : std::nullopt).value_or(-1)) {
    case 0:
      a.kerning = KerningMetrics{};
      break;
    case 1:
      a.kerning = KerningOptical{};
      break;
    case 2:
      a.kerning = KerningNone{};
      break;
    default:
      if (auto v = xml_attr_f64(e, "KerningValue"); v && std::fabs(*v) < 1e10) a.kerning = KerningManual{*v};
  }
  a.tracking = xml_attr_f64(e, "Tracking");
  for (auto [name, field] :
       {std::pair{"LeadingAki", &CharAttrs::leadingAki}, {"TrailingAki", &CharAttrs::trailingAki}})
    if (auto v = xml_attr_f64(e, name))
      a.*field = *v >= 0 ? TriState<double>(std::in_place, *v) : TriState<double>(std::in_place);
  if (auto v = xml_attr_f64(e, "Tsume")) a.tsume = std::clamp(*v / 100, 0.0, 1.0);
  if (auto v = xml_attr_f64(e, "Jidori")) a.jidori = static_cast<std::uint32_t>(std::clamp(*v, 0.0, 10000.0));
  static constexpr std::pair<std::string_view, LeadingModel> kLeadingModels[] = {
      {"LeadingModelRoman", LeadingModel::Roman},
      {"LeadingModelAkiBelow", LeadingModel::AkiBelow},
      {"LeadingModelAkiAbove", LeadingModel::AkiAbove},
      {"LeadingModelCenter", LeadingModel::Center},
      {"LeadingModelCenterDown", LeadingModel::CenterDown}};
  a.leadingModel = idml_word(kLeadingModels, xml_attr_owned(e, "LeadingModel"));
  static constexpr std::pair<std::string_view, CharacterAlignment> kAlignments[] = {
      {"AlignBaseline", CharacterAlignment::Baseline}, {"AlignEmTop", CharacterAlignment::EmTop},
      {"AlignEmCenter", CharacterAlignment::EmCenter}, {"AlignEmBottom", CharacterAlignment::EmBottom},
      {"AlignIcfTop", CharacterAlignment::IcfTop},     {"AlignIcfBottom", CharacterAlignment::IcfBottom}};
  a.characterAlignment = idml_word(kAlignments, xml_attr_owned(e, "CharacterAlignment"));
  a.hScale = idml_divided(xml_attr_f64(e, "HorizontalScale"), 100);
  a.vScale = idml_divided(xml_attr_f64(e, "VerticalScale"), 100);
  a.baselineShift = xml_attr_f64(e, "BaselineShift");
  a.skew = xml_attr_f64(e, "Skew");
  if (auto v = idml_swatch_attr(ctx, e, "FillColor")) a.fill = std::move(*v);
  a.fillTint = idml_tint(xml_attr_f64(e, "FillTint"));
  if (auto v = idml_swatch_attr(ctx, e, "StrokeColor")) a.stroke = std::move(*v);
  a.strokeTint = idml_tint(xml_attr_f64(e, "StrokeTint"));
  a.strokeWeight = xml_attr_f64(e, "StrokeWeight");
  static constexpr std::pair<std::string_view, Capitalization> kCaps[] = {
      {"Normal", Capitalization::Normal},
      {"AllCaps", Capitalization::AllCaps},
      {"SmallCaps", Capitalization::SmallCaps},
      {"CapToSmallCap", Capitalization::OpenTypeAllSmallCaps}};
  a.capitalization = idml_word(kCaps, idml_trimmed(e, "Capitalization"));
  if (auto v = idml_trimmed(e, "Position")) a.position = position_from_idml(*v);
  a.underline = xml_attr_bool(e, "Underline");
  a.strikethrough = xml_attr_bool(e, "StrikeThru");
  a.ligatures = xml_attr_bool(e, "Ligatures");
  const auto line_color = [&](std::string_view name) -> std::optional<std::string> {
    auto v = idml_trimmed(e, name);
    if (!v || v->empty() || *v == "Text Color") return std::nullopt;
    return idml_swatch_attr(ctx, e, name);
  };
  const auto line_tint = [&](std::string_view name) -> std::optional<float> {
    auto v = xml_attr_f64(e, name);
    if (!v || *v < 0) return std::nullopt;
    return static_cast<float>(*v / 100);
  };
  a.underlineColor = line_color("UnderlineColor");
  a.underlineTint = line_tint("UnderlineTint");
  a.underlineWeight = idml_line_measure(xml_attr_f64(e, "UnderlineWeight"));
  a.underlineOffset = idml_line_measure(xml_attr_f64(e, "UnderlineOffset"));
  a.strikethroughColor = line_color("StrikeThruColor");
  a.strikethroughTint = line_tint("StrikeThruTint");
  a.strikethroughWeight = idml_line_measure(xml_attr_f64(e, "StrikeThruWeight"));
  a.strikethroughOffset = idml_line_measure(xml_attr_f64(e, "StrikeThruOffset"));
  read_otf_features(e, a);
  a.glyphForm = xml_attr_owned(e, "GlyphForm");
  a.noBreak = xml_attr_bool(e, "NoBreak");
  a.tateChuYoko = xml_attr_bool(e, "Tatechuyoko");
  a.tateChuYokoXOffset = xml_attr_f64(e, "TatechuyokoXOffset");
  a.tateChuYokoYOffset = xml_attr_f64(e, "TatechuyokoYOffset");
  if (auto ruby = xml_attr_bool(e, "RubyFlag"))
    a.ruby = *ruby ? xml_attr_owned(e, "RubyString").value_or("") : "";
  read_kenten(e, a);
  if (auto v = idml_trimmed(e, "DigitsType")) a.digits = digits_from_idml(*v);
  static constexpr std::pair<std::string_view, CharacterDirection> kDirections[] = {
      {"DefaultDirection", CharacterDirection::Default},
      {"LeftToRightDirection", CharacterDirection::LeftToRight},
      {"RightToLeftDirection", CharacterDirection::RightToLeft}};
  a.characterDirection = idml_word(kDirections, idml_trimmed(e, "CharacterDirection"));
  static constexpr std::pair<std::string_view, bool> kKashidas[] = {{"KashidasOff", false},
                                                                    {"DefaultKashidas", true}};
  a.allowKashidas = idml_word(kKashidas, idml_trimmed(e, "Kashidas"));
  if (auto v = idml_trimmed(e, "DiacriticPosition")) a.diacriticPosition = diacritic_position_from_idml(*v);
  a.diacriticXOffset = xml_attr_f64(e, "XOffsetDiacritic");
  a.diacriticYOffset = xml_attr_f64(e, "YOffsetDiacritic");
  a.positionalForm = xml_attr_owned(e, "PositionalForm");
  if (auto v = find_xml_attribute(e, "AppliedConditions"); v && !trim_unicode_white_space(*v).empty())
    if (auto names = ctx.conditionIds.map(*v); !names.empty()) a.conditions = std::move(names);
  if (auto v = idml_trimmed(e, "AppliedLanguage")) a.language = strip_id_prefixes(*v);
  return a;
}

// Nested, nested-line and GREP style lists.

namespace {

// The text of an item's first child of that local name; empty when none.
std::string idml_item_text(const XmlElement& item, std::string_view name) {
  for (const XmlElement* c : children_named(item.children, name)) return xml_text_content(*c);
  return {};
}

std::uint32_t idml_item_count(const XmlElement& item, std::string_view name) {
  return idml_count_text(trim_unicode_white_space(idml_item_text(item, name))).value_or(1);
}

std::string idml_item_style(const IdmlImportContext& ctx, const XmlElement& item) {
  return character_style_ref(ctx, trim_unicode_white_space(idml_item_text(item, "AppliedCharacterStyle")));
}

}  // namespace

std::vector<NestedStyle> read_nested_styles(std::span<const XmlNode> children, std::string_view item,
                                            const IdmlImportContext& ctx) {
  std::vector<NestedStyle> out;
  for (const XmlElement* i : children_named(children, item)) {
    NestedStyle s;
    s.style = idml_item_style(ctx, *i);
    const auto delimiters = children_named(i->children, "Delimiter");
    if (!delimiters.empty())
      s.until =
          nested_until_from_idml(find_xml_attribute(*delimiters.front(), "type").value_or("enumeration"),
                                 xml_text_content(*delimiters.front()));
    s.through = trim_unicode_white_space(idml_item_text(*i, "Inclusive")) != "false";
    s.count = idml_item_count(*i, "Repetition");
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<NestedLineStyle> read_nested_line_styles(std::span<const XmlNode> children, std::string_view item,
                                                     const IdmlImportContext& ctx) {
  std::vector<NestedLineStyle> out;
  for (const XmlElement* i : children_named(children, item))
    out.push_back(NestedLineStyle{idml_item_style(ctx, *i), idml_item_count(*i, "LineCount")});
  return out;
}

std::vector<GrepStyle> read_grep_styles(std::span<const XmlNode> children, std::string_view item,
                                        const IdmlImportContext& ctx) {
  std::vector<GrepStyle> out;
  for (const XmlElement* i : children_named(children, item))
    out.push_back(GrepStyle{idml_item_style(ctx, *i), idml_item_text(*i, "GrepExpression")});
  return out;
}

std::optional<Rule> read_idml_rule(IdmlImportContext& ctx, const XmlElement& e, std::string_view prefix) {
  const std::string p(prefix);
  const auto on = xml_attr_bool(e, p);
  const auto weight = xml_attr_f64(e, p + "LineWeight");
  if (!on && !weight) return std::nullopt;
  Rule r;
  r.on = on.value_or(false);
  r.weight = weight.value_or(1);
  if (auto c = idml_trimmed(e, p + "Color"); c && c->find('/') != std::string::npos)
    r.color = *idml_swatch_attr(ctx, e, p + "Color");
  r.tint = idml_tint(xml_attr_f64(e, p + "Tint")).value_or(1.0f);
  r.columnWidth = idml_trimmed(e, p + "Width") != "TextWidth";
  r.offset = xml_attr_f64(e, p + "Offset").value_or(0);
  r.leftIndent = xml_attr_f64(e, p + "LeftIndent").value_or(0);
  r.rightIndent = xml_attr_f64(e, p + "RightIndent").value_or(0);
  return r;
}

std::optional<Kinsoku> kinsoku_table_from_idml_name(std::string_view id) {
  static constexpr std::pair<std::string_view, std::string_view> kBuiltIn[] = {
      {"HardKinsoku", "Hard Kinsoku"},
      {"kHardKinsokuName", "Hard Kinsoku"},
      {"SoftKinsoku", "Soft Kinsoku"},
      {"kSoftKinsokuName", "Soft Kinsoku"},
      {"KoreanKinsoku", "Korean Kinsoku"},
      {"kKoreanKinsokuName", "Korean Kinsoku"},
      {"kSimpChineseKinsokuName", "Simplified Chinese Kinsoku"},
      {"SimplifiedChineseKinsoku", "Simplified Chinese Kinsoku"},
      {"kTradChineseKinsokuName", "Traditional Chinese Kinsoku"},
      {"TraditionalChineseKinsoku", "Traditional Chinese Kinsoku"}};
  const std::size_t at = id.find("KinsokuTable/");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = id.substr(at + 13);
  if (!rest.starts_with("$ID/")) return std::nullopt;
  rest.remove_prefix(4);
  for (const auto& [idml, name] : kBuiltIn)
    if (idml == rest)
      return Kinsoku{std::string(name), std::string(KINSOKU_NO_START), std::string(KINSOKU_NO_END), {}, {}};
  return std::nullopt;
}

namespace {

std::optional<SpanColumns> idml_span_columns(const XmlElement& e) {
  const auto type = idml_trimmed(e, "SpanColumnType");
  if (!type) return std::nullopt;
  std::uint32_t count = 0;
  if (auto c = idml_trimmed(e, "SpanSplitColumnCount")) count = idml_count_text(*c).value_or(0);
  if (*type == "SplitColumns") return SpanSplit{std::max(count, 2u)};
  if (*type == "SpanColumns") return SpanSpan{count};
  return SpanSingle{};
}

std::optional<std::vector<TabStop>> idml_tabs(const XmlElement& e) {
  const XmlElement* list = xml_child(e, "TabList");
  if (!list) return std::nullopt;
  std::vector<TabStop> tabs;
  for (const XmlElement* item : children_named(list->children, "ListItem")) {
    TabStop t;
    t.position = parse_idml_f64(trim_unicode_white_space(idml_item_text(*item, "Position"))).value_or(0);
    const std::string align(trim_unicode_white_space(idml_item_text(*item, "Alignment")));
    t.align = align == "RightAlign"       ? TabAlign::Right
              : align == "CharacterAlign" ? TabAlign::Char
              : align == "CenterAlign"    ? TabAlign::Center
                                          : TabAlign::Left;
    t.leader = idml_item_text(*item, "Leader");
    t.alignOn = idml_item_text(*item, "AlignmentCharacter");
    if (t.alignOn == ".") t.alignOn.clear();
    tabs.push_back(std::move(t));
  }
  return tabs;
}

std::optional<FourSides> idml_four_sides(const XmlElement& e, std::string_view head, std::string_view tail) {
  const auto sides = read_four_sides(e, [&](std::string_view side) { return cat(head, side, tail); });
  if (std::none_of(sides.begin(), sides.end(), [](const auto& s) { return s.has_value(); }))
    return std::nullopt;
  return FourSides{sides[0].value_or(0), sides[1].value_or(0), sides[2].value_or(0), sides[3].value_or(0)};
}

}  // namespace

ParaAttrs read_idml_para_attrs(IdmlImportContext& ctx, const XmlElement& e) {
  ParaAttrs a;
  if (auto v = idml_trimmed(e, "Justification")) a.align = align_from_idml(*v);
  static constexpr std::pair<std::string_view, KinsokuHang> kHang[] = {
      {"None", KinsokuHang::None},
      {"KinsokuHangRegular", KinsokuHang::Regular},
      {"KinsokuHangForce", KinsokuHang::Force}};
  a.kinsokuHang = idml_word(kHang, xml_attr_owned(e, "KinsokuHangType"));
  a.mojikumi = xml_attr_owned(e, "Mojikumi");
  a.kinsokuType = xml_attr_owned(e, "KinsokuType");
  a.bunriKinshi = xml_attr_bool(e, "BunriKinshi");
  a.rensuuji = xml_attr_bool(e, "Rensuuji");
  a.treatIdeographicSpaceAsSpace = xml_attr_bool(e, "TreatIdeographicSpaceAsSpace");
  if (auto set = xml_attr_owned(e, "KinsokuSet")) {
    if (*set == "None" || *set == "Nothing")
      a.kinsoku = TriState<Kinsoku>(std::in_place, Kinsoku{});
    else if (auto it = ctx.kinsokuSets.find(*set); it != ctx.kinsokuSets.end())
      a.kinsoku = TriState<Kinsoku>(std::in_place, it->second);
    else if (auto built_in = kinsoku_table_from_idml_name(*set))
      a.kinsoku = TriState<Kinsoku>(std::in_place, std::move(*built_in));
  }
  if (auto v = idml_trimmed(e, "ParagraphDirection"))
    a.direction = *v == "RightToLeftDirection" ? TextDirection::RightToLeft : TextDirection::LeftToRight;
  static constexpr std::pair<std::string_view, bool> kKashidas[] = {{"KashidasOff", false},
                                                                    {"DefaultKashidas", true}};
  a.kashidas = idml_word(kKashidas, idml_trimmed(e, "Kashidas"));
  a.arabicJustification = xml_attr_owned(e, "ParagraphJustification");
  if (auto v = xml_attr_f64(e, "ParagraphKashidaWidth"))
    a.paragraphKashidaWidth = TriState<double>(std::in_place, *v);
  a.leftIndent = xml_attr_f64(e, "LeftIndent");
  a.rightIndent = xml_attr_f64(e, "RightIndent");
  a.firstLineIndent = xml_attr_f64(e, "FirstLineIndent");
  a.lastLineIndent = xml_attr_f64(e, "LastLineIndent");
  a.spaceBefore = xml_attr_f64(e, "SpaceBefore");
  if (auto it = ctx.listNames.find(xml_attr_owned(e, "AppliedNumberingList").value_or(""));
      it != ctx.listNames.end()) {
    a.listName = it->second;  // the package's own list, by its id as written
  } else if (auto v = idml_trimmed(e, "AppliedNumberingList")) {
    std::string_view list = *v;
    while (list.starts_with("NumberingList/")) list.remove_prefix(14);
    a.listName = list.size() >= 4 && list.starts_with("$ID/") ? std::string() : unescape_idml_name(list);
  }
  if (auto cont = idml_trimmed(e, "NumberingContinue")) {
    if (*cont == "true") {
      a.startAt = TriState<std::uint32_t>(std::in_place);
    } else if (*cont == "false") {
      auto start = xml_attr_f64(e, "NumberingStartAt");
      a.startAt = start ? TriState<std::uint32_t>(std::in_place, *idml_whole(std::max(*start, 1.0)))
                        : TriState<std::uint32_t>(std::in_place);
    }
  }
  if (const XmlElement* p = xml_child(e, "AllNestedStyles"))
    a.nestedStyles = read_nested_styles(p->children, "ListItem", ctx);
  if (const XmlElement* p = xml_child(e, "AllNestedLineStyles"))
    a.nestedLineStyles = read_nested_line_styles(p->children, "ListItem", ctx);
  if (const XmlElement* p = xml_child(e, "AllGREPStyles"))
    a.grepStyles = read_grep_styles(p->children, "ListItem", ctx);
  a.spaceAfter = xml_attr_f64(e, "SpaceAfter");
  a.dropCapLines = idml_whole(xml_attr_f64(e, "DropCapLines"));
  a.dropCapChars = idml_whole(xml_attr_f64(e, "DropCapCharacters"));
  if (auto grid = xml_attr_owned(e, "GridAlignment")) {
    if (*grid == "None")
      a.gridAlign = GridAlign::None;
    else
      a.gridAlign = xml_attr_bool(e, "GridAlignFirstLineOnly").value_or(false) ? GridAlign::FirstLineOnly
                                                                               : GridAlign::AllLines;
  }
  if (auto v = xml_attr_owned(e, "Composer"))
    a.composer = v->find("Single") != std::string::npos ? Composer::SingleLine : Composer::Paragraph;
  a.hyphenate = xml_attr_bool(e, "Hyphenation");
  a.hyphMinWord = idml_whole(xml_attr_f64(e, "HyphenateWordsLongerThan"));
  a.hyphAfterFirst = idml_whole(xml_attr_f64(e, "HyphenateAfterFirst"));
  a.hyphBeforeLast = idml_whole(xml_attr_f64(e, "HyphenateBeforeLast"));
  a.hyphLimit = idml_whole(xml_attr_f64(e, "HyphenateLadderLimit"));
  a.hyphZone = xml_attr_f64(e, "HyphenationZone");
  a.hyphCapitalized = xml_attr_bool(e, "HyphenateCapitalizedWords");
  a.hyphLastWord = xml_attr_bool(e, "HyphenateLastWord");
  a.hyphAcrossColumn = xml_attr_bool(e, "HyphenateAcrossColumns");
  a.hyphWeight = idml_divided(xml_attr_f64(e, "HyphenWeight"), 10);
  a.wordSpaceMin = idml_divided(xml_attr_f64(e, "MinimumWordSpacing"), 100);
  a.wordSpaceDesired = idml_divided(xml_attr_f64(e, "DesiredWordSpacing"), 100);
  a.wordSpaceMax = idml_divided(xml_attr_f64(e, "MaximumWordSpacing"), 100);
  a.letterSpaceMin = idml_divided(xml_attr_f64(e, "MinimumLetterSpacing"), 100);
  a.letterSpaceDesired = idml_divided(xml_attr_f64(e, "DesiredLetterSpacing"), 100);
  a.letterSpaceMax = idml_divided(xml_attr_f64(e, "MaximumLetterSpacing"), 100);
  a.glyphScaleMin = idml_divided(xml_attr_f64(e, "MinimumGlyphScaling"), 100);
  a.glyphScaleDesired = idml_divided(xml_attr_f64(e, "DesiredGlyphScaling"), 100);
  a.glyphScaleMax = idml_divided(xml_attr_f64(e, "MaximumGlyphScaling"), 100);
  a.autoLeading = idml_divided(xml_attr_f64(e, "AutoLeading"), 100);
  if (auto v = idml_trimmed(e, "SingleWordJustification")) a.singleWordJustify = align_from_idml(*v);
  a.keepWithNext = idml_whole(xml_attr_f64(e, "KeepWithNext"));
  a.keepLinesTogether = xml_attr_bool(e, "KeepLinesTogether");
  a.keepAllLines = xml_attr_bool(e, "KeepAllLinesTogether");
  a.keepFirst = idml_whole(xml_attr_f64(e, "KeepFirstLines"));
  a.keepLast = idml_whole(xml_attr_f64(e, "KeepLastLines"));
  if (auto v = idml_trimmed(e, "StartParagraph")) a.startParagraph = start_paragraph_from_idml(*v);
  a.spanColumns = idml_span_columns(e);
  a.ruleAbove = read_idml_rule(ctx, e, "RuleAbove");
  a.ruleBelow = read_idml_rule(ctx, e, "RuleBelow");
  a.tabs = idml_tabs(e);
  if (auto v = idml_trimmed(e, "BulletsAndNumberingListType"))
    a.listType = *v == "NumberedList" ? ListType::Numbers
                 : *v == "BulletList" ? ListType::Bullets
                                      : ListType::None;
  if (auto v = idml_trimmed(e, "BalanceRaggedLines")) a.balanceRagged = *v != "NoBalancing" && *v != "false";
  a.shadingOn = xml_attr_bool(e, "ParagraphShadingOn");
  if (auto v = idml_swatch_attr(ctx, e, "ParagraphShadingColor")) a.shadingColor = std::move(*v);
  a.shadingTint = idml_tint(xml_attr_f64(e, "ParagraphShadingTint"));
  a.shadingOffsets = idml_four_sides(e, "ParagraphShading", "Offset");
  a.borderOn = xml_attr_bool(e, "ParagraphBorderOn");
  if (auto v = idml_swatch_attr(ctx, e, "ParagraphBorderColor")) a.borderColor = std::move(*v);
  a.borderTint = idml_tint(xml_attr_f64(e, "ParagraphBorderTint"));
  a.borderWeights = idml_four_sides(e, "ParagraphBorder", "LineWeight");
  a.borderOffsets = idml_four_sides(e, "ParagraphBorder", "Offset");
  return a;
}

}  // namespace pm
