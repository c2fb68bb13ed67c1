#pragma once
// Paragraph and character attributes: every field is optional (unset means
// inherited through the style chain), so both records are written sparsely.
// Also their tagged values (Leading, Kerning, NestedUntil, SpanColumns) and
// the paragraph sub-records.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "base/json/mapping.h"
#include "base/out_of_line.h"
#include "doc/composite_font.h"
#include "doc/enums.h"

namespace pm {

// A few attributes have a third state besides unset and set to a value:
// set to no value, which hides an inherited value. The outer optional is
// "set", the inner one the value.
template <class T>
using TriState = std::optional<std::optional<T>>;

}  // namespace pm

namespace pm::json {

// Null is "set to no value" rather than unset, so that a written record
// reads back equal; absence stays unset.
template <class T, class Inner = Codec<T>>
struct TriStateCodec {
  static Result<TriState<T>> read(Value&& v, const Ctx& c) {
    if (v.is_null()) return TriState<T>(std::in_place);
    auto r = Inner::read(std::move(v), c);
    if (!r) return Err(std::move(r).error());
    return TriState<T>(std::in_place, std::move(*r));
  }
  static void write(JsonWriter& w, const TriState<T>& x) {
    if (x && *x)
      Inner::write(w, **x);
    else
      w.null();
  }
  static Value to_value(const TriState<T>& x) { return x && *x ? Inner::to_value(**x) : Value(); }
};

}  // namespace pm::json

namespace pm {

// ---------------------------------------------------------------------------
// Tagged values

struct LeadingAuto {
  friend bool operator==(const LeadingAuto&, const LeadingAuto&) = default;
};
struct LeadingPoints {
  double value = 0;
  friend bool operator==(const LeadingPoints&, const LeadingPoints&) = default;
};
using Leading = std::variant<LeadingAuto, LeadingPoints>;

struct KerningMetrics {
  friend bool operator==(const KerningMetrics&, const KerningMetrics&) = default;
};
struct KerningOptical {
  friend bool operator==(const KerningOptical&, const KerningOptical&) = default;
};
struct KerningNone {
  friend bool operator==(const KerningNone&, const KerningNone&) = default;
};
struct KerningManual {
  double value = 0;  // thousandths of an em
  friend bool operator==(const KerningManual&, const KerningManual&) = default;
};
using Kerning = std::variant<KerningMetrics, KerningOptical, KerningNone, KerningManual>;

// What ends the stretch of a nested style.
struct UntilSentences {
  friend bool operator==(const UntilSentences&, const UntilSentences&) = default;
};
struct UntilWords {
  friend bool operator==(const UntilWords&, const UntilWords&) = default;
};
struct UntilCharacters {
  friend bool operator==(const UntilCharacters&, const UntilCharacters&) = default;
};
struct UntilLetters {
  friend bool operator==(const UntilLetters&, const UntilLetters&) = default;
};
struct UntilDigits {
  friend bool operator==(const UntilDigits&, const UntilDigits&) = default;
};
struct UntilTab {
  friend bool operator==(const UntilTab&, const UntilTab&) = default;
};
struct UntilForcedLineBreak {
  friend bool operator==(const UntilForcedLineBreak&, const UntilForcedLineBreak&) = default;
};
struct UntilEmSpace {
  friend bool operator==(const UntilEmSpace&, const UntilEmSpace&) = default;
};
struct UntilEnSpace {
  friend bool operator==(const UntilEnSpace&, const UntilEnSpace&) = default;
};
struct UntilChars {
  std::string value;  // any one of these characters
  friend bool operator==(const UntilChars&, const UntilChars&) = default;
};
using NestedUntil = std::variant<UntilSentences, UntilWords, UntilCharacters, UntilLetters, UntilDigits,
                                 UntilTab, UntilForcedLineBreak, UntilEmSpace, UntilEnSpace, UntilChars>;

struct SpanSingle {
  friend bool operator==(const SpanSingle&, const SpanSingle&) = default;
};
struct SpanSpan {
  std::uint32_t value = 0;  // columns
  friend bool operator==(const SpanSpan&, const SpanSpan&) = default;
};
struct SpanSplit {
  std::uint32_t value = 0;  // columns
  friend bool operator==(const SpanSplit&, const SpanSplit&) = default;
};
using SpanColumns = std::variant<SpanSingle, SpanSpan, SpanSplit>;

}  // namespace pm

namespace pm::json {

template <>
struct VariantInfo<Leading> {
  static constexpr std::string_view name = "Leading";
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view content = "value";
  static constexpr Tagging tagging = Tagging::Adjacent;
  static constexpr auto wire = variant_names<Leading>("auto", "points");
};
template <>
struct VariantInfo<Kerning> {
  static constexpr std::string_view name = "Kerning";
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view content = "value";
  static constexpr Tagging tagging = Tagging::Adjacent;
  static constexpr auto wire = variant_names<Kerning>("metrics", "optical", "none", "manual");
};
template <>
struct VariantInfo<NestedUntil> {
  static constexpr std::string_view name = "NestedUntil";
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view content = "chars";
  static constexpr Tagging tagging = Tagging::Adjacent;
  static constexpr auto wire =
      variant_names<NestedUntil>("sentences", "words", "characters", "letters", "digits", "tab",
                                 "forcedLineBreak", "emSpace", "enSpace", "chars");
};
template <>
struct VariantInfo<SpanColumns> {
  static constexpr std::string_view name = "SpanColumns";
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view content = "columns";
  static constexpr Tagging tagging = Tagging::Adjacent;
  static constexpr auto wire = variant_names<SpanColumns>("single", "span", "split");
};

}  // namespace pm::json

namespace pm {

// ---------------------------------------------------------------------------
// Paragraph sub-records

struct NestedStyle {
  std::string style;
  bool through = true;
  std::uint32_t count = 1;
  NestedUntil until = UntilWords{};

  static constexpr std::string_view type_name = "NestedStyle";
  template <class V>
  static void fields(V& v) {
    v("style", &NestedStyle::style);
    v("through", &NestedStyle::through);
    v("count", &NestedStyle::count);
    v("until", &NestedStyle::until);
  }
  friend bool operator==(const NestedStyle&, const NestedStyle&) = default;
};

struct NestedLineStyle {
  std::string style;
  std::uint32_t lines = 1;

  static constexpr std::string_view type_name = "NestedLineStyle";
  template <class V>
  static void fields(V& v) {
    v("style", &NestedLineStyle::style);
    v("lines", &NestedLineStyle::lines);
  }
  friend bool operator==(const NestedLineStyle&, const NestedLineStyle&) = default;
};

struct GrepStyle {
  std::string style;
  std::string pattern;

  static constexpr std::string_view type_name = "GrepStyle";
  template <class V>
  static void fields(V& v) {
    v("style", &GrepStyle::style);
    v("pattern", &GrepStyle::pattern);
  }
  friend bool operator==(const GrepStyle&, const GrepStyle&) = default;
};

struct TabStop {
  double position = 0;
  TabAlign align = TabAlign::Left;
  std::string leader;
  std::string alignOn;

  static constexpr std::string_view type_name = "TabStop";
  template <class V>
  static void fields(V& v) {
    v("position", &TabStop::position, json::required);
    v("align", &TabStop::align);
    v("leader", &TabStop::leader).when(json::if_not_empty);
    v("alignOn", &TabStop::alignOn).when(json::if_not_empty);
  }
  friend bool operator==(const TabStop&, const TabStop&) = default;
};

// A paragraph rule above or below.
struct Rule {
  bool on = false;
  double weight = 1.0;
  std::string color = "[Black]";
  float tint = 1.0f;
  bool columnWidth = true;
  double offset = 0;
  double leftIndent = 0;
  double rightIndent = 0;

  static constexpr std::string_view type_name = "Rule";
  template <class V>
  static void fields(V& v) {
    v("on", &Rule::on);
    v("weight", &Rule::weight);
    v("color", &Rule::color);
    v("tint", &Rule::tint);
    v("columnWidth", &Rule::columnWidth);
    v("offset", &Rule::offset);
    v("leftIndent", &Rule::leftIndent);
    v("rightIndent", &Rule::rightIndent);
  }
  friend bool operator==(const Rule&, const Rule&) = default;
};

// Top, left, bottom, right, in points.
using FourSides = std::array<double, 4>;

// ---------------------------------------------------------------------------
// Paragraph attributes: 74 optional fields.

struct ParaAttrs {
  std::optional<Align> align;
  std::optional<TextDirection> direction;
  std::optional<double> leftIndent;
  std::optional<double> rightIndent;
  std::optional<double> firstLineIndent;
  std::optional<double> lastLineIndent;
  std::optional<double> spaceBefore;
  std::optional<double> spaceAfter;
  std::optional<std::uint32_t> dropCapLines;
  std::optional<std::uint32_t> dropCapChars;
  std::optional<std::vector<NestedStyle>> nestedStyles;
  std::optional<std::vector<GrepStyle>> grepStyles;
  std::optional<std::vector<NestedLineStyle>> nestedLineStyles;
  std::optional<GridAlign> gridAlign;
  std::optional<Composer> composer;
  std::optional<bool> hyphenate;
  std::optional<std::uint32_t> hyphMinWord;
  std::optional<std::uint32_t> hyphAfterFirst;
  std::optional<std::uint32_t> hyphBeforeLast;
  std::optional<std::uint32_t> hyphLimit;
  std::optional<double> hyphZone;
  std::optional<bool> hyphCapitalized;
  std::optional<bool> hyphLastWord;
  std::optional<bool> hyphAcrossColumn;
  std::optional<double> hyphWeight;
  std::optional<double> wordSpaceMin;
  std::optional<double> wordSpaceDesired;
  std::optional<double> wordSpaceMax;
  std::optional<double> letterSpaceMin;
  std::optional<double> letterSpaceDesired;
  std::optional<double> letterSpaceMax;
  std::optional<double> glyphScaleMin;
  std::optional<double> glyphScaleDesired;
  std::optional<double> glyphScaleMax;
  std::optional<double> autoLeading;
  std::optional<Align> singleWordJustify;
  std::optional<bool> kashidas;
  std::optional<std::string> arabicJustification;
  TriState<double> paragraphKashidaWidth;
  std::optional<bool> koreanCharBreaks;
  std::optional<std::uint32_t> keepWithNext;
  std::optional<bool> keepLinesTogether;
  std::optional<bool> keepAllLines;
  std::optional<std::uint32_t> keepFirst;
  std::optional<std::uint32_t> keepLast;
  std::optional<StartParagraph> startParagraph;
  std::optional<SpanColumns> spanColumns;
  std::optional<Rule> ruleAbove;
  std::optional<Rule> ruleBelow;
  std::optional<std::vector<TabStop>> tabs;
  std::optional<ListType> listType;
  std::optional<std::string> listName;
  TriState<std::uint32_t> startAt;
  std::optional<std::string> bulletChar;
  std::optional<NumberStyle> numberStyle;
  std::optional<std::string> listSeparator;
  std::optional<bool> balanceRagged;
  std::optional<bool> opticalMargin;
  TriState<Kinsoku> kinsoku;
  std::optional<std::string> mojikumi;
  std::optional<std::string> kinsokuType;
  std::optional<KinsokuHang> kinsokuHang;
  std::optional<bool> bunriKinshi;
  std::optional<bool> rensuuji;
  std::optional<bool> treatIdeographicSpaceAsSpace;
  std::optional<bool> shadingOn;
  std::optional<std::string> shadingColor;
  std::optional<float> shadingTint;
  std::optional<FourSides> shadingOffsets;
  std::optional<bool> borderOn;
  std::optional<FourSides> borderWeights;
  std::optional<std::string> borderColor;
  std::optional<float> borderTint;
  std::optional<FourSides> borderOffsets;

  PM_OUT_OF_LINE_COPY(ParaAttrs)
  static constexpr std::string_view type_name = "ParaAttrs";
  template <class V>
  static void fields(V& v);
  friend bool operator==(const ParaAttrs&, const ParaAttrs&);
};

// ---------------------------------------------------------------------------
// Character attributes: 54 optional fields.

struct CharAttrs {
  std::optional<std::string> fontFamily;
  std::optional<std::string> fontStyle;
  std::optional<double> size;
  std::optional<Leading> leading;
  std::optional<Kerning> kerning;
  std::optional<double> tracking;
  TriState<double> leadingAki;
  TriState<double> trailingAki;
  std::optional<double> tsume;
  std::optional<std::uint32_t> jidori;
  std::optional<CharacterAlignment> characterAlignment;
  std::optional<LeadingModel> leadingModel;
  std::optional<std::string> kentenCharacter;
  std::optional<double> hScale;
  std::optional<double> vScale;
  std::optional<double> baselineShift;
  std::optional<double> skew;
  std::optional<std::string> fill;
  std::optional<float> fillTint;
  std::optional<std::string> stroke;
  std::optional<float> strokeTint;
  std::optional<double> strokeWeight;
  std::optional<Capitalization> capitalization;
  std::optional<Position> position;
  std::optional<bool> underline;
  std::optional<bool> strikethrough;
  TriState<double> underlineWeight;
  TriState<double> underlineOffset;
  std::optional<std::string> underlineColor;
  std::optional<float> underlineTint;
  TriState<double> strikethroughWeight;
  TriState<double> strikethroughOffset;
  std::optional<std::string> strikethroughColor;
  std::optional<float> strikethroughTint;
  std::optional<std::string> glyphForm;
  std::optional<bool> ligatures;
  std::optional<bool> noBreak;
  std::optional<bool> tateChuYoko;
  std::optional<double> tateChuYokoXOffset;
  std::optional<double> tateChuYokoYOffset;
  std::optional<std::string> ruby;
  std::optional<bool> kenten;
  std::optional<Digits> digits;
  std::optional<CharacterDirection> characterDirection;
  std::optional<bool> allowKashidas;
  std::optional<DiacriticPosition> diacriticPosition;
  std::optional<double> diacriticXOffset;
  std::optional<double> diacriticYOffset;
  std::optional<std::string> positionalForm;
  std::optional<std::string> language;
  std::optional<std::vector<std::string>> otfFeatures;
  std::optional<std::vector<std::string>> conditions;
  std::optional<ChangeMark> change;
  std::optional<std::string> xmlTag;

  PM_OUT_OF_LINE_COPY(CharAttrs)
  static constexpr std::string_view type_name = "CharAttrs";
  template <class V>
  static void fields(V& v);
  friend bool operator==(const CharAttrs&, const CharAttrs&);
};

// An optional attribute: absent and null are unset, written only when set.
#define PM_ATTR(R, key) v(#key, &R::key, json::optional).when(json::if_some)
// A three-state attribute: absent is unset, null (through its codec) is set
// to no value.
#define PM_ATTR3(R, key, T) \
  v(#key, &R::key, json::optional).when(json::if_some).template with<json::TriStateCodec<T>>()

template <class V>
void ParaAttrs::fields(V& v) {
  PM_ATTR(ParaAttrs, align);
  PM_ATTR(ParaAttrs, direction);
  PM_ATTR(ParaAttrs, leftIndent);
  PM_ATTR(ParaAttrs, rightIndent);
  PM_ATTR(ParaAttrs, firstLineIndent);
  PM_ATTR(ParaAttrs, lastLineIndent);
  PM_ATTR(ParaAttrs, spaceBefore);
  PM_ATTR(ParaAttrs, spaceAfter);
  PM_ATTR(ParaAttrs, dropCapLines);
  PM_ATTR(ParaAttrs, dropCapChars);
  PM_ATTR(ParaAttrs, nestedStyles);
  PM_ATTR(ParaAttrs, grepStyles);
  PM_ATTR(ParaAttrs, nestedLineStyles);
  PM_ATTR(ParaAttrs, gridAlign);
  PM_ATTR(ParaAttrs, composer);
  PM_ATTR(ParaAttrs, hyphenate);
  PM_ATTR(ParaAttrs, hyphMinWord);
  PM_ATTR(ParaAttrs, hyphAfterFirst);
  PM_ATTR(ParaAttrs, hyphBeforeLast);
  PM_ATTR(ParaAttrs, hyphLimit);
  PM_ATTR(ParaAttrs, hyphZone);
  PM_ATTR(ParaAttrs, hyphCapitalized);
  PM_ATTR(ParaAttrs, hyphLastWord);
  PM_ATTR(ParaAttrs, hyphAcrossColumn);
  PM_ATTR(ParaAttrs, hyphWeight);
  PM_ATTR(ParaAttrs, wordSpaceMin);
  PM_ATTR(ParaAttrs, wordSpaceDesired);
  PM_ATTR(ParaAttrs, wordSpaceMax);
  PM_ATTR(ParaAttrs, letterSpaceMin);
  PM_ATTR(ParaAttrs, letterSpaceDesired);
  PM_ATTR(ParaAttrs, letterSpaceMax);
  PM_ATTR(ParaAttrs, glyphScaleMin);
  PM_ATTR(ParaAttrs, glyphScaleDesired);
  PM_ATTR(ParaAttrs, glyphScaleMax);
  PM_ATTR(ParaAttrs, autoLeading);
  PM_ATTR(ParaAttrs, singleWordJustify);
  PM_ATTR(ParaAttrs, kashidas);
  PM_ATTR(ParaAttrs, arabicJustification);
  PM_ATTR3(ParaAttrs, paragraphKashidaWidth, double);
  PM_ATTR(ParaAttrs, koreanCharBreaks);
  PM_ATTR(ParaAttrs, keepWithNext);
  PM_ATTR(ParaAttrs, keepLinesTogether);
  PM_ATTR(ParaAttrs, keepAllLines);
  PM_ATTR(ParaAttrs, keepFirst);
  PM_ATTR(ParaAttrs, keepLast);
  PM_ATTR(ParaAttrs, startParagraph);
  PM_ATTR(ParaAttrs, spanColumns);
  PM_ATTR(ParaAttrs, ruleAbove);
  PM_ATTR(ParaAttrs, ruleBelow);
  PM_ATTR(ParaAttrs, tabs);
  PM_ATTR(ParaAttrs, listType);
  PM_ATTR(ParaAttrs, listName);
  PM_ATTR3(ParaAttrs, startAt, std::uint32_t);
  PM_ATTR(ParaAttrs, bulletChar);
  PM_ATTR(ParaAttrs, numberStyle);
  PM_ATTR(ParaAttrs, listSeparator);
  PM_ATTR(ParaAttrs, balanceRagged);
  PM_ATTR(ParaAttrs, opticalMargin);
  PM_ATTR3(ParaAttrs, kinsoku, Kinsoku);
  PM_ATTR(ParaAttrs, mojikumi);
  PM_ATTR(ParaAttrs, kinsokuType);
  PM_ATTR(ParaAttrs, kinsokuHang);
  PM_ATTR(ParaAttrs, bunriKinshi);
  PM_ATTR(ParaAttrs, rensuuji);
  PM_ATTR(ParaAttrs, treatIdeographicSpaceAsSpace);
  PM_ATTR(ParaAttrs, shadingOn);
  PM_ATTR(ParaAttrs, shadingColor);
  PM_ATTR(ParaAttrs, shadingTint);
  PM_ATTR(ParaAttrs, shadingOffsets);
  PM_ATTR(ParaAttrs, borderOn);
  PM_ATTR(ParaAttrs, borderWeights);
  PM_ATTR(ParaAttrs, borderColor);
  PM_ATTR(ParaAttrs, borderTint);
  PM_ATTR(ParaAttrs, borderOffsets);
}

template <class V>
void CharAttrs::fields(V& v) {
  PM_ATTR(CharAttrs, fontFamily);
  PM_ATTR(CharAttrs, fontStyle);
  PM_ATTR(CharAttrs, size);
  PM_ATTR(CharAttrs, leading);
  PM_ATTR(CharAttrs, kerning);
  PM_ATTR(CharAttrs, tracking);
  PM_ATTR3(CharAttrs, leadingAki, double);
  PM_ATTR3(CharAttrs, trailingAki, double);
  PM_ATTR(CharAttrs, tsume);
  PM_ATTR(CharAttrs, jidori);
  PM_ATTR(CharAttrs, characterAlignment);
  PM_ATTR(CharAttrs, leadingModel);
  PM_ATTR(CharAttrs, kentenCharacter);
  PM_ATTR(CharAttrs, hScale);
  PM_ATTR(CharAttrs, vScale);
  PM_ATTR(CharAttrs, baselineShift);
  PM_ATTR(CharAttrs, skew);
  PM_ATTR(CharAttrs, fill);
  PM_ATTR(CharAttrs, fillTint);
  PM_ATTR(CharAttrs, stroke);
  PM_ATTR(CharAttrs, strokeTint);
  PM_ATTR(CharAttrs, strokeWeight);
  PM_ATTR(CharAttrs, capitalization);
  PM_ATTR(CharAttrs, position);
  PM_ATTR(CharAttrs, underline);
  PM_ATTR(CharAttrs, strikethrough);
  PM_ATTR3(CharAttrs, underlineWeight, double);
  PM_ATTR3(CharAttrs, underlineOffset, double);
  PM_ATTR(CharAttrs, underlineColor);
  PM_ATTR(CharAttrs, underlineTint);
  PM_ATTR3(CharAttrs, strikethroughWeight, double);
  PM_ATTR3(CharAttrs, strikethroughOffset, double);
  PM_ATTR(CharAttrs, strikethroughColor);
  PM_ATTR(CharAttrs, strikethroughTint);
  PM_ATTR(CharAttrs, glyphForm);
  PM_ATTR(CharAttrs, ligatures);
  PM_ATTR(CharAttrs, noBreak);
  PM_ATTR(CharAttrs, tateChuYoko);
  PM_ATTR(CharAttrs, tateChuYokoXOffset);
  PM_ATTR(CharAttrs, tateChuYokoYOffset);
  PM_ATTR(CharAttrs, ruby);
  PM_ATTR(CharAttrs, kenten);
  PM_ATTR(CharAttrs, digits);
  PM_ATTR(CharAttrs, characterDirection);
  PM_ATTR(CharAttrs, allowKashidas);
  PM_ATTR(CharAttrs, diacriticPosition);
  PM_ATTR(CharAttrs, diacriticXOffset);
  PM_ATTR(CharAttrs, diacriticYOffset);
  PM_ATTR(CharAttrs, positionalForm);
  PM_ATTR(CharAttrs, language);
  PM_ATTR(CharAttrs, otfFeatures);
  PM_ATTR(CharAttrs, conditions);
  PM_ATTR(CharAttrs, change);
  PM_ATTR(CharAttrs, xmlTag);
}

#undef PM_ATTR
#undef PM_ATTR3

}  // namespace pm

PM_JSON_EXTERN_VARIANT(pm::Leading)
PM_JSON_EXTERN_VARIANT(pm::Kerning)
PM_JSON_EXTERN_VARIANT(pm::NestedUntil)
PM_JSON_EXTERN_VARIANT(pm::SpanColumns)
PM_JSON_EXTERN_RECORD(pm::NestedStyle)
PM_JSON_EXTERN_RECORD(pm::NestedLineStyle)
PM_JSON_EXTERN_RECORD(pm::GrepStyle)
PM_JSON_EXTERN_RECORD(pm::TabStop)
PM_JSON_EXTERN_RECORD(pm::Rule)
PM_JSON_EXTERN_RECORD(pm::ParaAttrs)
PM_JSON_EXTERN_RECORD(pm::CharAttrs)
