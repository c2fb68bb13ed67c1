// The selection-attribute report and the JSON form of resolved attributes:
// a golden report for a new document, exact value forms, and randomised
// round trips through the reader.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <variant>
#include <vector>

#include "base/json/mapping.h"
#include "doc/text/attrs_ops.h"
#include "engine/text_attrs_json.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsVariant : std::false_type {};
template <class... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};

// Any value of the field's type, so that every form the writer knows is met.
template <class T>
void randomize(T& x, std::mt19937& rng) {
  static const char* const strings[] = {"",        "[Black]", "Gar\u00e7on", "\u65e5\u672c",
                                        "a\"b\\c", "ss01",    "\t"};
  if constexpr (std::is_same_v<T, bool>) {
    x = (rng() & 1) != 0;
  } else if constexpr (std::is_same_v<T, double>) {
    x = std::uniform_real_distribution<double>(-2000, 2000)(rng);
  } else if constexpr (std::is_same_v<T, float>) {
    x = std::uniform_real_distribution<float>(0, 2)(rng);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    x = static_cast<std::uint32_t>(rng());
  } else if constexpr (std::is_same_v<T, std::string>) {
    x = strings[rng() % std::size(strings)];
  } else if constexpr (std::is_enum_v<T>) {
    x = static_cast<T>(rng() % json::EnumInfo<T>::wire.size());
  } else if constexpr (IsOptional<T>::value) {
    if (rng() % 3 == 0) {
      x.reset();
    } else {
      typename T::value_type v{};
      randomize(v, rng);
      x = std::move(v);
    }
  } else if constexpr (IsVector<T>::value) {
    x.resize(rng() % 4);
    for (auto& e : x) randomize(e, rng);
  } else if constexpr (IsArray<T>::value) {
    for (auto& e : x) randomize(e, rng);
  } else if constexpr (IsVariant<T>::value) {
    const std::size_t pick = rng() % std::variant_size_v<T>;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((I == pick ? (x.template emplace<I>(), randomize(std::get<I>(x), rng), 0) : 0), ...);
    }
    (std::make_index_sequence<std::variant_size_v<T>>{});
  } else if constexpr (std::is_empty_v<T>) {
  } else if constexpr (requires { x.value; }) {
    randomize(x.value, rng);
  } else {
    detail::for_each_member<T>([&](auto member) { randomize(x.*member, rng); });
  }
}

TEST(TextAttrsJson, RandomPropertiesReadBackUnchanged) {
  std::mt19937 rng(29);
  for (int i = 0; i < 300; ++i) {
    CharProps chars;
    ParaProps para;
    randomize(chars, rng);
    randomize(para, rng);
    const json::Value c = char_props_to_json(chars);
    const json::Value p = para_props_to_json(para);
    ASSERT_EQ(c.as_object().size(), 54u);
    ASSERT_EQ(p.as_object().size(), 74u);
    EXPECT_EQ(read_char_props_json(c).value(), chars);
    EXPECT_EQ(read_para_props_json(p).value(), para);
    // And through the text the automation clients receive.
    EXPECT_EQ(read_char_props_json(*json::parse(json::to_compact(c))).value(), chars);
    EXPECT_EQ(read_para_props_json(*json::parse(json::to_compact(p))).value(), para);
  }
}

TEST(TextAttrsJson, ValueForms) {
  ParaProps para = para_props_defaults();
  para.tabs = {TabStop{36, TabAlign::Left, "", ""}, TabStop{72, TabAlign::Char, ".", ","}};
  para.nestedStyles = {NestedStyle{"Em", false, 2, UntilChars{".!"}}};
  para.shadingTint = 0.2f;
  para.shadingOffsets = {1, std::numeric_limits<double>::infinity(), 0, 0};
  const json::Value p = para_props_to_json(para);
  const struct {
    const char* key;
    const char* form;
  } para_cases[] = {
      {"tabs",
       R"([{"align":"left","position":36.0},{"align":"char","alignOn":",","leader":".","position":72.0}])"},
      {"nestedStyles", R"([{"count":2,"style":"Em","through":false,"until":{"chars":".!","kind":"chars"}}])"},
      {"shadingTint", "0.20000000298023224"},
      {"borderTint", "1.0"},
      {"shadingOffsets", "[1.0,null,0.0,0.0]"},
      {"kinsoku", "null"},
      {"startAt", "null"},
      {"paragraphKashidaWidth", "null"},
      {"ruleAbove", R"({"color":"[Black]","columnWidth":true,"leftIndent":0.0,"offset":0.0,"on":false,)"
                    R"("rightIndent":0.0,"tint":1.0,"weight":1.0})"},
      {"spanColumns", R"({"kind":"single"})"},
      {"dropCapLines", "0"},
  };
  for (const auto& c : para_cases) EXPECT_EQ(test::compact(*p.find(c.key)), c.form) << c.key;
  CharProps chars = char_props_defaults();
  chars.kerning = KerningManual{-20};
  chars.leading = LeadingPoints{14.5};
  const json::Value c = char_props_to_json(chars);
  const struct {
    const char* key;
    const char* form;
  } char_cases[] = {
      {"kerning", R"({"kind":"manual","value":-20.0})"},
      {"leading", R"({"kind":"points","value":14.5})"},
      {"size", "12.0"},
      {"underlineWeight", "null"},
      {"underline", "false"},
      {"otfFeatures", "[]"},
      {"position", R"("normal")"},
      {"change", R"("none")"},
  };
  for (const auto& k : char_cases) EXPECT_EQ(test::compact(*c.find(k.key)), k.form) << k.key;
  EXPECT_EQ(test::compact(*char_props_to_json(char_props_defaults()).find("kerning")),
            R"({"kind":"metrics"})");
}

TEST(TextAttrsJson, PositionReaderAcceptsNameOrUnitObject) {
  const struct {
    const char* json;
    const char* result;
  } cases[] = {
      {R"("otNumerator")", "otNumerator"},
      {R"({"otNumerator": null})", "otNumerator"},
      {R"("Superscript")",
       "unknown variant `Superscript`, expected one of `normal`, `superscript`, `subscript`, "
       "`otSuperscript`, `otSubscript`, `otNumerator`, `otDenominator`"},
      {"2", "invalid type: integer `2`, expected string or map"},
      {R"({"superscript": 1})", "invalid type: integer `1`, expected unit"},
      {R"({"superscript": null, "subscript": null})", "invalid value: map, expected map with a single key"},
  };
  for (const auto& c : cases) {
    auto r = position_from_json(test::parse(c.json));
    EXPECT_EQ(
        r ? std::string(json::EnumInfo<Position>::wire[static_cast<std::size_t>(*r)]) : r.error().message,
        c.result)
        << c.json;
  }
}

// What the interface shows for the empty text frame of a new document.
constexpr std::string_view kNewDocumentAttrs =
    R"({"charOverrides":0,"characterStyle":"[None]","chars":{"allowKashidas":true,"baselineShift":0.0,"capitalization":"normal",)"
    R"("change":"none","characterAlignment":"baseline","characterDirection":"default","conditions":[],"diacriticPosition":"default",)"
    R"("diacriticXOffset":0.0,"diacriticYOffset":0.0,"digits":"default","fill":"[Black]","fillTint":1.0,)"
    R"("fontFamily":"Source Serif 4","fontStyle":"Regular","glyphForm":"","hScale":1.0,"jidori":0,"kenten":false,)"
    R"("kentenCharacter":"","kerning":{"kind":"metrics"},"language":"English: USA","leading":{"kind":"auto"},)"
    R"("leadingAki":null,"leadingModel":"roman","ligatures":true,"noBreak":false,"otfFeatures":[],"position":"normal",)"
    R"("positionalForm":"","ruby":"","size":12.0,"skew":0.0,"strikethrough":false,"strikethroughColor":"",)"
    R"("strikethroughOffset":null,"strikethroughTint":1.0,"strikethroughWeight":null,"stroke":"[None]",)"
    R"("strokeTint":1.0,"strokeWeight":1.0,"tateChuYoko":false,"tateChuYokoXOffset":0.0,"tateChuYokoYOffset":0.0,)"
    R"("tracking":0.0,"trailingAki":null,"tsume":0.0,"underline":false,"underlineColor":"","underlineOffset":null,)"
    R"("underlineTint":1.0,"underlineWeight":null,"vScale":1.0,"xmlTag":""},"para":{"align":"left","arabicJustification":"",)"
    R"("autoLeading":1.2,"balanceRagged":false,"borderColor":"[Black]","borderOffsets":[0.0,0.0,0.0,0.0],)"
    R"("borderOn":false,"borderTint":1.0,"borderWeights":[1.0,1.0,1.0,1.0],"bulletChar":"•","bunriKinshi":false,)"
    R"("composer":"paragraph","direction":"leftToRight","dropCapChars":0,"dropCapLines":0,"firstLineIndent":0.0,)"
    R"("glyphScaleDesired":1.0,"glyphScaleMax":1.0,"glyphScaleMin":1.0,"grepStyles":[],"gridAlign":"none",)"
    R"("hyphAcrossColumn":true,"hyphAfterFirst":2,"hyphBeforeLast":2,"hyphCapitalized":true,"hyphLastWord":true,)"
    R"("hyphLimit":3,"hyphMinWord":5,"hyphWeight":0.5,"hyphZone":36.0,"hyphenate":true,"kashidas":true,)"
    R"("keepAllLines":true,"keepFirst":2,"keepLast":2,"keepLinesTogether":false,"keepWithNext":0,"kinsoku":null,)"
    R"("kinsokuHang":"none","kinsokuType":"","koreanCharBreaks":false,"lastLineIndent":0.0,"leftIndent":0.0,)"
    R"("letterSpaceDesired":0.0,"letterSpaceMax":0.0,"letterSpaceMin":0.0,"listName":"","listSeparator":"\t",)"
    R"("listType":"none","mojikumi":"","nestedLineStyles":[],"nestedStyles":[],"numberStyle":"arabic","opticalMargin":false,)"
    R"("paragraphKashidaWidth":null,"rensuuji":true,"rightIndent":0.0,"ruleAbove":{"color":"[Black]","columnWidth":true,)"
    R"("leftIndent":0.0,"offset":0.0,"on":false,"rightIndent":0.0,"tint":1.0,"weight":1.0},"ruleBelow":{"color":"[Black]",)"
    R"("columnWidth":true,"leftIndent":0.0,"offset":0.0,"on":false,"rightIndent":0.0,"tint":1.0,"weight":1.0},)"
    R"("shadingColor":"[Black]","shadingOffsets":[0.0,0.0,0.0,0.0],"shadingOn":false,"shadingTint":0.20000000298023224,)"
    R"("singleWordJustify":"fullyJustified","spaceAfter":0.0,"spaceBefore":0.0,"spanColumns":{"kind":"single"},)"
    R"("startAt":null,"startParagraph":"anywhere","tabs":[],"treatIdeographicSpaceAsSpace":false,"wordSpaceDesired":1.0,)"
    R"("wordSpaceMax":1.33,"wordSpaceMin":0.8},"paraOverrides":0,"paragraphStyle":"[Basic Paragraph]","story":8})";

TEST(TextSelectionAttrs, NewDocumentReportsTheGoldenAttributesAndReadsBack) {
  Document doc = document_new(new_document_options_default());
  const auto made =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 300, 300}, std::nullopt, "", para_format_default());
  ASSERT_TRUE(made.has_value());
  Engine engine = test::engine_with(test::text_command_table(), doc);
  EXPECT_EQ(run(engine, "type.selectionAttrs"), "null");  // nothing selected
  engine.active_slot()->selection.items = {made->first};
  const std::string report = run(engine, "type.selectionAttrs");
  EXPECT_EQ(report, kNewDocumentAttrs);
  const json::Value value = test::parse(report);
  const ResolvedPara resolved = resolve_para_format(*doc.styles, para_format_default());
  EXPECT_EQ(read_para_props_json(*value.find("para")).value(), resolved.para);
  EXPECT_EQ(read_char_props_json(*value.find("chars")).value(),
            resolve_char_format(*doc.styles, resolved.chars, char_format_default()));
}

TEST(TextSelectionAttrs, ReportsTheRunAndParagraphAtTheSelection) {
  test::TextDoc t = test::text_document("abcdef\nghi");
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  auto select = [&](std::size_t a, std::size_t f) {
    engine.active_slot()->selection = Selection{};
    engine.active_slot()->selection.text = TextSelection{t.frame, text_ref_story(t.story), a, f};
  };
  select(0, 3);
  run(engine, "type.char", R"({"size": 20, "tracking": 5})");
  select(0, 10);
  run(engine, "type.para", R"({"align": "center"})");
  const struct {
    std::size_t anchor, focus;
    const char* size;
    std::uint64_t char_overrides;
  } cases[] = {{3, 3, "20.0", 2}, {0, 0, "20.0", 2}, {3, 5, "12.0", 0}, {2, 5, "20.0", 2}, {7, 7, "12.0", 0}};
  for (const auto& c : cases) {
    select(c.anchor, c.focus);
    const json::Value r = test::parse(run(engine, "type.selectionAttrs"));
    EXPECT_EQ(test::compact(*r.find("chars")->find("size")), c.size) << c.anchor << "-" << c.focus;
    EXPECT_EQ(r.find("charOverrides")->as_u64(), c.char_overrides) << c.anchor << "-" << c.focus;
    EXPECT_EQ(r.find("paraOverrides")->as_u64(), 1u);
    EXPECT_EQ(r.find("story")->as_u64(), t.story);
  }
  engine.active_slot()->selection.text->ref.story = 777;
  EXPECT_EQ(run(engine, "type.selectionAttrs"), "no such story 777");
}

}  // namespace
}  // namespace pm
