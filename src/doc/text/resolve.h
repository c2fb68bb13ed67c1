#pragma once
// Resolved formatting: every paragraph and character attribute with a value,
// built from the built-in defaults and the attribute records of the style
// chains and overrides; and the reverse step, from two resolved sets back to
// the overrides that lead from one to the other.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/mapping.h"
#include "base/out_of_line.h"
#include "doc/enums.h"
#include "doc/story.h"
#include "doc/styles.h"
#include "doc/text_attrs.h"

// The fields shared by the attribute records and the resolved ones, in
// declared order.
// clang-format off
#define PM_PARA_FIELDS(X)                                                                                        \
  X(align) X(direction) X(leftIndent) X(rightIndent) X(firstLineIndent) X(lastLineIndent) X(spaceBefore)        \
  X(spaceAfter) X(dropCapLines) X(dropCapChars) X(nestedStyles) X(grepStyles) X(nestedLineStyles) X(gridAlign)  \
  X(composer) X(hyphenate) X(hyphMinWord) X(hyphAfterFirst) X(hyphBeforeLast) X(hyphLimit) X(hyphZone)          \
  X(hyphCapitalized) X(hyphLastWord) X(hyphAcrossColumn) X(hyphWeight) X(wordSpaceMin) X(wordSpaceDesired)      \
  X(wordSpaceMax) X(letterSpaceMin) X(letterSpaceDesired) X(letterSpaceMax) X(glyphScaleMin)                    \
  X(glyphScaleDesired) X(glyphScaleMax) X(autoLeading) X(singleWordJustify) X(kashidas) X(arabicJustification)  \
  X(paragraphKashidaWidth) X(koreanCharBreaks) X(keepWithNext) X(keepLinesTogether) X(keepAllLines)            \
  X(keepFirst) X(keepLast) X(startParagraph) X(spanColumns) X(ruleAbove) X(ruleBelow) X(tabs) X(listType)      \
  X(listName) X(startAt) X(bulletChar) X(numberStyle) X(listSeparator) X(balanceRagged) X(opticalMargin)       \
  X(kinsoku) X(mojikumi) X(kinsokuType) X(kinsokuHang) X(bunriKinshi) X(rensuuji)                               \
  X(treatIdeographicSpaceAsSpace) X(shadingOn) X(shadingColor) X(shadingTint) X(shadingOffsets) X(borderOn)    \
  X(borderWeights) X(borderColor) X(borderTint) X(borderOffsets)
// clang-format on

// clang-format off
#define PM_CHAR_FIELDS(X)                                                                                        \
  X(fontFamily) X(fontStyle) X(size) X(leading) X(kerning) X(tracking) X(leadingAki) X(trailingAki) X(tsume)    \
  X(jidori) X(characterAlignment) X(leadingModel) X(kentenCharacter) X(hScale) X(vScale) X(baselineShift)      \
  X(skew) X(fill) X(fillTint) X(stroke) X(strokeTint) X(strokeWeight) X(capitalization) X(position)            \
  X(underline) X(strikethrough) X(underlineWeight) X(underlineOffset) X(underlineColor) X(underlineTint)       \
  X(strikethroughWeight) X(strikethroughOffset) X(strikethroughColor) X(strikethroughTint) X(glyphForm)        \
  X(ligatures) X(noBreak) X(tateChuYoko) X(tateChuYokoXOffset) X(tateChuYokoYOffset) X(ruby) X(kenten)        \
  X(digits) X(characterDirection) X(allowKashidas) X(diacriticPosition) X(diacriticXOffset)                    \
  X(diacriticYOffset) X(positionalForm) X(language) X(otfFeatures) X(conditions) X(change) X(xmlTag)
// clang-format on

namespace pm {

struct ParaProps {
  Align align = Align::Left;
  TextDirection direction = TextDirection::LeftToRight;
  double leftIndent = 0;
  double rightIndent = 0;
  double firstLineIndent = 0;
  double lastLineIndent = 0;
  double spaceBefore = 0;
  double spaceAfter = 0;
  std::uint32_t dropCapLines = 0;
  std::uint32_t dropCapChars = 0;
  std::vector<NestedStyle> nestedStyles;
  std::vector<GrepStyle> grepStyles;
  std::vector<NestedLineStyle> nestedLineStyles;
  GridAlign gridAlign = GridAlign::None;
  Composer composer = Composer::Paragraph;
  bool hyphenate = true;
  std::uint32_t hyphMinWord = 5;
  std::uint32_t hyphAfterFirst = 2;
  std::uint32_t hyphBeforeLast = 2;
  std::uint32_t hyphLimit = 3;
  double hyphZone = 36.0;
  bool hyphCapitalized = true;
  bool hyphLastWord = true;
  bool hyphAcrossColumn = true;
  double hyphWeight = 0.5;
  double wordSpaceMin = 0.8;
  double wordSpaceDesired = 1.0;
  double wordSpaceMax = 1.33;
  double letterSpaceMin = 0;
  double letterSpaceDesired = 0;
  double letterSpaceMax = 0;
  double glyphScaleMin = 1.0;
  double glyphScaleDesired = 1.0;
  double glyphScaleMax = 1.0;
  double autoLeading = 1.2;
  Align singleWordJustify = Align::FullyJustified;
  bool kashidas = true;
  std::string arabicJustification;
  std::optional<double> paragraphKashidaWidth;
  bool koreanCharBreaks = false;
  std::uint32_t keepWithNext = 0;
  bool keepLinesTogether = false;
  bool keepAllLines = true;
  std::uint32_t keepFirst = 2;
  std::uint32_t keepLast = 2;
  StartParagraph startParagraph = StartParagraph::Anywhere;
  SpanColumns spanColumns = SpanSingle{};
  Rule ruleAbove;
  Rule ruleBelow;
  std::vector<TabStop> tabs;
  ListType listType = ListType::None;
  std::string listName;
  std::optional<std::uint32_t> startAt;
  std::string bulletChar = "\u2022";
  NumberStyle numberStyle = NumberStyle::Arabic;
  std::string listSeparator = "\t";
  bool balanceRagged = false;
  bool opticalMargin = false;
  std::optional<Kinsoku> kinsoku;
  std::string mojikumi;
  std::string kinsokuType;
  KinsokuHang kinsokuHang = KinsokuHang::None;
  bool bunriKinshi = false;
  bool rensuuji = true;
  bool treatIdeographicSpaceAsSpace = false;
  bool shadingOn = false;
  std::string shadingColor = "[Black]";
  float shadingTint = 0.2f;
  FourSides shadingOffsets{0, 0, 0, 0};
  bool borderOn = false;
  FourSides borderWeights{1.0, 1.0, 1.0, 1.0};
  std::string borderColor = "[Black]";
  float borderTint = 1.0f;
  FourSides borderOffsets{0, 0, 0, 0};

  PM_OUT_OF_LINE_COPY(ParaProps)
  static constexpr std::string_view type_name = "ParaProps";
  template <class V>
  static void fields(V& v) {
#define PM_PROPS_FIELD(f) v(#f, &ParaProps::f);
    PM_PARA_FIELDS(PM_PROPS_FIELD)
#undef PM_PROPS_FIELD
  }
  friend bool operator==(const ParaProps&, const ParaProps&);
};

struct CharProps {
  std::string fontFamily = "Source Serif 4";
  std::string fontStyle = "Regular";
  double size = 12.0;
  Leading leading = LeadingAuto{};
  Kerning kerning = KerningMetrics{};
  double tracking = 0;
  std::optional<double> leadingAki;  // none: automatic
  std::optional<double> trailingAki;
  double tsume = 0;
  std::uint32_t jidori = 0;
  CharacterAlignment characterAlignment = CharacterAlignment::Baseline;
  LeadingModel leadingModel = LeadingModel::Roman;
  std::string kentenCharacter;
  double hScale = 1.0;
  double vScale = 1.0;
  double baselineShift = 0;
  double skew = 0;
  std::string fill = "[Black]";
  float fillTint = 1.0f;
  std::string stroke = "[None]";
  float strokeTint = 1.0f;
  double strokeWeight = 1.0;
  Capitalization capitalization = Capitalization::Normal;
  Position position = Position::Normal;
  bool underline = false;
  bool strikethrough = false;
  std::optional<double> underlineWeight;
  std::optional<double> underlineOffset;
  std::string underlineColor;
  float underlineTint = 1.0f;
  std::optional<double> strikethroughWeight;
  std::optional<double> strikethroughOffset;
  std::string strikethroughColor;
  float strikethroughTint = 1.0f;
  std::string glyphForm;
  bool ligatures = true;
  bool noBreak = false;
  bool tateChuYoko = false;
  double tateChuYokoXOffset = 0;
  double tateChuYokoYOffset = 0;
  std::string ruby;
  bool kenten = false;
  Digits digits = Digits::Default;
  CharacterDirection characterDirection = CharacterDirection::Default;
  bool allowKashidas = true;
  DiacriticPosition diacriticPosition = DiacriticPosition::Default;
  double diacriticXOffset = 0;
  double diacriticYOffset = 0;
  std::string positionalForm;
  std::string language = "English: USA";
  std::vector<std::string> otfFeatures;
  std::vector<std::string> conditions;
  ChangeMark change = ChangeMark::None;
  std::string xmlTag;

  PM_OUT_OF_LINE_COPY(CharProps)
  static constexpr std::string_view type_name = "CharProps";
  template <class V>
  static void fields(V& v) {
#define PM_PROPS_FIELD(f) v(#f, &CharProps::f);
    PM_CHAR_FIELDS(PM_PROPS_FIELD)
#undef PM_PROPS_FIELD
  }
  friend bool operator==(const CharProps&, const CharProps&);
};

ParaProps para_props_defaults();
CharProps char_props_defaults();
// Every set field of the record replaces the property; set to none makes an
// optional property none.
void para_props_apply(ParaProps& props, const ParaAttrs& attrs);
void char_props_apply(CharProps& props, const CharAttrs& attrs);
// The record of the fields in which `target` differs from `base`, so that
// applying it to `base` gives `target`.
ParaAttrs para_props_diff(const ParaProps& base, const ParaProps& target);
CharAttrs char_props_diff(const CharProps& base, const CharProps& target);
bool nested_styles_equal(const std::vector<NestedStyle>& a, const std::vector<NestedStyle>& b);

// Style chains: the first style of the name, then its basedOn parents, until
// a style has none, a parent is missing, a name repeats or 32 are collected.
// Root first; empty when no style has the name.
inline constexpr std::size_t kMaxStyleChain = 32;
std::vector<const ParagraphStyle*> paragraph_style_chain(const std::vector<ParagraphStyle>& styles,
                                                         std::string_view name);
std::vector<const CharacterStyle*> character_style_chain(const std::vector<CharacterStyle>& styles,
                                                         std::string_view name);
// Whether basing `style` on `parent` would close a loop.
bool based_on_creates_cycle(const std::vector<ParagraphStyle>& styles, std::string_view style,
                            std::string_view parent);

struct ResolvedPara {
  ParaProps para;
  CharProps chars;  // what the paragraph's runs start from
};
// Defaults, then the paragraph style chain, then the paragraph's overrides.
ResolvedPara resolve_para_format(const Styles& styles, const ParaFormat& format);
// The paragraph's character properties, then the run's character style
// chain, then the run's overrides.
CharProps resolve_char_format(const Styles& styles, const CharProps& para_chars, const CharRun& run);
CharProps resolve_char_format(const Styles& styles, const CharProps& para_chars, const CharFormat& format);
// A paragraph style's own effective properties, without overrides.
ResolvedPara resolve_paragraph_style(const Styles& styles, std::string_view name);

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::ParaProps)
PM_JSON_EXTERN_RECORD(pm::CharProps)
