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

// The declared field orders, which the array forms follow.
#define PM_KEY(f) #f,
const std::vector<std::string_view> kParaKeys = {PM_PARA_FIELDS(PM_KEY)};
const std::vector<std::string_view> kCharKeys = {PM_CHAR_FIELDS(PM_KEY)};
#undef PM_KEY

json::Value in_field_order(const json::Value& object, const std::vector<std::string_view>& keys) {
  json::Array a;
  for (std::string_view k : keys) a.push_back(*object.find(k));
  return json::Value(std::move(a));
}

// Each case reads one value through the record readers; "" means refused,
// anything else is the compact form of `key` in the record read back.
struct FormCase {
  const char* json;
  const char* key;
  const char* want;
};

template <class Read, class Write>
void check_forms(const std::vector<FormCase>& cases, Read read, Write write) {
  for (const FormCase& c : cases) {
    auto r = read(test::parse(c.json));
    if (std::string_view(c.want).empty()) {
      EXPECT_FALSE(r.has_value()) << c.json;
      continue;
    }
    ASSERT_TRUE(r.has_value()) << c.json << ": " << r.error().message;
    EXPECT_EQ(test::compact(*write(*r).find(c.key)), c.want) << c.json;
  }
}

TEST(TextAttrsJson, ParagraphFormsAcceptedAndRefused) {
  const std::vector<FormCase> cases = {
      {"{}", "leftIndent", "0.0"},
      {"[]", "bulletChar", "\"\u2022\""},
      {R"({"leftIndent": 12})", "leftIndent", "12.0"},
      {R"({"LeftIndent": 12, "left_indent": 13, "other": [null]})", "leftIndent", "0.0"},
      {R"({"hyphMinWord": 5.0})", "", ""},
      {R"({"hyphMinWord": 2e0})", "", ""},
      {R"({"hyphMinWord": -1})", "", ""},
      {R"({"keepWithNext": 4294967295})", "keepWithNext", "4294967295"},
      {R"({"keepWithNext": 4294967296})", "", ""},
      {R"({"startAt": null, "paragraphKashidaWidth": null, "kinsoku": null})", "startAt", "null"},
      {R"({"startAt": 0})", "startAt", "0"},
      {R"({"leftIndent": null})", "", ""},
      {R"({"ruleAbove": null})", "", ""},
      {R"({"tabs": null})", "", ""},
      {R"({"align": null})", "", ""},
      {R"({"shadingTint": 0.3})", "shadingTint", "0.30000001192092896"},
      {R"({"borderWeights": [1, 2, 3]})", "", ""},
      {R"({"borderWeights": [1, 2, 3, 4, 5]})", "", ""},
      {R"({"borderWeights": [1, 2, 3, 4]})", "borderWeights", "[1.0,2.0,3.0,4.0]"},
      {R"(["center", "rightToLeft"])", "direction", "\"rightToLeft\""},
      {R"(["center", "rightToLeft"])", "leftIndent", "0.0"},
      {R"(["left", "leftToRight", null])", "", ""},
      {R"("left")", "", ""},
      {"null", "", ""},
      {"true", "", ""},
      {"3", "", ""},
      // Enumerations: a wire name or a one-member object with null.
      {R"({"align": "center"})", "align", "\"center\""},
      {R"({"align": {"center": null}})", "align", "\"center\""},
      {R"({"align": "Center"})", "", ""},
      {R"({"align": " center"})", "", ""},
      {R"({"align": 1})", "", ""},
      {R"({"align": ["left"]})", "", ""},
      {R"({"direction": {"rightToLeft": true}})", "", ""},
      {R"({"direction": {"leftToRight": null, "rightToLeft": null}})", "", ""},
      {R"({"direction": {}})", "", ""},
      {R"({"listType": "none"})", "listType", "\"none\""},
      {R"({"numberStyle": "arabicLeadingZero"})", "numberStyle", "\"arabicLeadingZero\""},
      {R"({"numberStyle": "arabicLeadingZeros"})", "", ""},
      // Sub-records, object and array forms.
      {R"({"tabs": [{"position": 36}]})", "tabs", R"([{"align":"left","position":36.0}])"},
      {R"({"tabs": [[36, "right"]]})", "tabs", R"([{"align":"right","position":36.0}])"},
      {R"({"tabs": [{}]})", "", ""},
      {R"({"tabs": [[]]})", "", ""},
      {R"({"tabs": [["36"]]})", "", ""},
      {R"({"tabs": [{"position": 12, "Position": 24}]})", "tabs", R"([{"align":"left","position":12.0}])"},
      {R"({"tabs": [{"position": 12, "leader": null}]})", "", ""},
      {R"({"tabs": [{"position": 72}, {}, {"position": 36}]})", "", ""},
      {R"({"tabs": [{"position": 72}, [36]]})", "tabs",
       R"([{"align":"left","position":72.0},{"align":"left","position":36.0}])"},
      {R"({"nestedStyles": [{}]})", "nestedStyles",
       R"([{"count":1,"style":"","through":true,"until":{"kind":"words"}}])"},
      {R"({"nestedStyles": [{"count": 2.0}]})", "", ""},
      {R"({"nestedStyles": [{"count": -1}]})", "", ""},
      {R"({"nestedStyles": [{"count": 0}]})", "nestedStyles",
       R"([{"count":0,"style":"","through":true,"until":{"kind":"words"}}])"},
      {R"({"nestedStyles": [{"until": "words"}]})", "", ""},
      {R"({"nestedStyles": [{"until": {"kind": "chars", "chars": ""}}]})", "nestedStyles",
       R"([{"count":1,"style":"","through":true,"until":{"chars":"","kind":"chars"}}])"},
      {R"({"nestedStyles": [{"until": {"kind": "chars", "chars": 3}}]})", "", ""},
      {R"({"nestedStyles": [{"until": {"kind": "tab", "chars": null}}]})", "nestedStyles",
       R"([{"count":1,"style":"","through":true,"until":{"kind":"tab"}}])"},
      {R"({"nestedStyles": [{"until": {"kind": "tab", "chars": {}}}]})", "", ""},
      {R"({"nestedLineStyles": [{"lines": 4294967295}]})", "nestedLineStyles",
       R"([{"lines":4294967295,"style":""}])"},
      {R"({"nestedLineStyles": [{"lines": 4294967296}]})", "", ""},
      {R"({"grepStyles": [["Em", "\\d+", 1]]})", "", ""},
      {R"({"ruleAbove": []})", "ruleAbove",
       R"({"color":"[Black]","columnWidth":true,"leftIndent":0.0,"offset":0.0,"on":false,"rightIndent":0.0,"tint":1.0,"weight":1.0})"},
      {R"({"ruleAbove": [true, 0.5]})", "ruleAbove",
       R"({"color":"[Black]","columnWidth":true,"leftIndent":0.0,"offset":0.0,"on":true,"rightIndent":0.0,"tint":1.0,"weight":0.5})"},
      {R"({"ruleAbove": [true, 1, "x", 1, true, 0, 0, 0, 0]})", "", ""},
      {R"({"ruleAbove": {"tint": 2, "weight": 1}})", "ruleAbove",
       R"({"color":"[Black]","columnWidth":true,"leftIndent":0.0,"offset":0.0,"on":false,"rightIndent":0.0,"tint":2.0,"weight":1.0})"},
      {R"({"ruleAbove": {"on": 1}})", "", ""},
      {R"({"kinsoku": {}})", "kinsoku",
       R"({"hanging":"","inseparable":"","name":"","noEnd":"","noStart":""})"},
      {R"({"kinsoku": ["a", "b", "c"]})", "kinsoku",
       R"({"hanging":"","inseparable":"","name":"a","noEnd":"c","noStart":"b"})"},
      {R"({"kinsoku": ["a", "b", "c", "d", "e", "f"]})", "", ""},
      // SpanColumns, a tagged value.
      {R"({"spanColumns": {"kind": "span", "columns": 2}})", "spanColumns", R"({"columns":2,"kind":"span"})"},
      {R"({"spanColumns": {"columns": 4294967295, "kind": "split"}})", "spanColumns",
       R"({"columns":4294967295,"kind":"split"})"},
      {R"({"spanColumns": {"kind": "span", "columns": 0}})", "spanColumns", R"({"columns":0,"kind":"span"})"},
      {R"({"spanColumns": {"kind": "span", "columns": 4294967296}})", "", ""},
      {R"({"spanColumns": {"kind": "span", "columns": -1}})", "", ""},
      {R"({"spanColumns": {"kind": "span", "columns": 2.0}})", "", ""},
      {R"({"spanColumns": {"kind": "single"}})", "spanColumns", R"({"kind":"single"})"},
      {R"({"spanColumns": {"kind": "split"}})", "", ""},
      {R"({"spanColumns": "single"})", "", ""},
      {R"({"spanColumns": ["span", 3]})", "spanColumns", R"({"columns":3,"kind":"span"})"},
  };
  check_forms(cases, read_para_props_json, para_props_to_json);
  EXPECT_EQ(read_para_props_json(test::parse(R"("left")")).error().message,
            "invalid type: string \"left\", expected struct ParaProps");
  json::Value full = in_field_order(para_props_to_json(para_props_defaults()), kParaKeys);
  EXPECT_EQ(read_para_props_json(full).value(), para_props_defaults());
  full.as_array().push_back(json::Value(false));
  EXPECT_FALSE(read_para_props_json(full).has_value());  // 75 elements
}

TEST(TextAttrsJson, CharacterFormsAcceptedAndRefused) {
  const std::vector<FormCase> cases = {
      {"{}", "fontFamily", "\"Source Serif 4\""},
      {"[]", "language", "\"English: USA\""},
      {R"({"size": 9})", "size", "9.0"},
      {R"({"size": "9"})", "", ""},
      {R"({"fontFamily": null})", "", ""},
      {R"({"leadingAki": null})", "leadingAki", "null"},
      {R"({"leadingAki": 0})", "leadingAki", "0.0"},
      {R"({"leadingAki": "0"})", "", ""},
      {R"({"FontFamily": "X", "font_family": "X", "fontSize": 12})", "fontFamily", "\"Source Serif 4\""},
      {R"({"jidori": 3})", "jidori", "3"},
      {R"({"jidori": 3.0})", "", ""},
      {R"({"jidori": -1})", "", ""},
      {R"({"jidori": 4294967296})", "", ""},
      {R"({"fillTint": 0.3})", "fillTint", "0.30000001192092896"},
      {R"({"fillTint": 2})", "fillTint", "2.0"},
      {R"({"ligatures": 0})", "", ""},
      {R"({"ligatures": false})", "ligatures", "false"},
      {R"({"otfFeatures": []})", "otfFeatures", "[]"},
      {R"({"otfFeatures": ["liga", 1]})", "", ""},
      {R"({"otfFeatures": "liga"})", "", ""},
      {R"({"diacriticPosition": "openTypeFromBaseline"})", "diacriticPosition", "\"openTypeFromBaseline\""},
      {R"({"diacriticPosition": {"openTypeFromBaseline": null}})", "diacriticPosition",
       "\"openTypeFromBaseline\""},
      {R"({"diacriticPosition": {"loose": 1}})", "", ""},
      {R"({"diacriticPosition": "Loose"})", "", ""},
      {R"({"characterDirection": {}})", "", ""},
      {R"({"characterDirection": {"leftToRight": null, "rightToLeft": null}})", "", ""},
      {R"(["Source Sans 3", "Bold", 14])", "size", "14.0"},
      {R"(["Source Sans 3", "Bold", 14])", "fontStyle", "\"Bold\""},
      {R"([null])", "", ""},
      {"null", "", ""},
      {"false", "", ""},
      {"12", "", ""},
      {R"("x")", "", ""},
      // Kerning and Leading, tagged values in object and array form.
      {R"({"kerning": {"kind": "manual", "value": -12.5}})", "kerning", R"({"kind":"manual","value":-12.5})"},
      {R"({"kerning": {"value": -12.5, "kind": "manual"}})", "kerning", R"({"kind":"manual","value":-12.5})"},
      {R"({"kerning": {"kind": "metrics"}})", "kerning", R"({"kind":"metrics"})"},
      {R"({"kerning": {"kind": "metrics", "value": null}})", "kerning", R"({"kind":"metrics"})"},
      {R"({"kerning": {"kind": "metrics", "value": 0}})", "", ""},
      {R"({"kerning": {"kind": "manual"}})", "", ""},
      {R"({"kerning": {"value": 3}})", "", ""},
      {R"({"kerning": {}})", "", ""},
      {R"({"kerning": "metrics"})", "", ""},
      {R"({"kerning": ["metrics"]})", "", ""},
      {R"({"kerning": []})", "", ""},
      {R"({"kerning": ["metrics", null, 0]})", "", ""},
      {R"({"kerning": ["metrics", null]})", "kerning", R"({"kind":"metrics"})"},
      {R"({"kerning": {"kind": "none"}})", "kerning", R"({"kind":"none"})"},
      {R"({"leading": {"kind": {"points": null}, "value": 14}})", "leading",
       R"({"kind":"points","value":14.0})"},
      {R"({"leading": ["points", 14]})", "leading", R"({"kind":"points","value":14.0})"},
      {R"({"leading": [{"points": null}, 14]})", "", ""},
      {R"({"leading": {"kind": "auto", "other": [1, 2]}})", "leading", R"({"kind":"auto"})"},
      {R"({"leading": {"kind": "points", "value": "14"}})", "", ""},
  };
  check_forms(cases, read_char_props_json, char_props_to_json);
  EXPECT_EQ(read_char_props_json(json::Value()).error().message,
            "invalid type: null, expected struct CharProps");
  json::Value full = in_field_order(char_props_to_json(char_props_defaults()), kCharKeys);
  EXPECT_EQ(read_char_props_json(full).value(), char_props_defaults());
  full.as_array().push_back(json::Value(""));
  EXPECT_FALSE(read_char_props_json(full).has_value());  // 55 elements
}

TEST(TextAttrsJson, ArrayFormsReadBackInFieldOrder) {
  std::mt19937 rng(41);
  for (int i = 0; i < 100; ++i) {
    CharProps chars;
    ParaProps para;
    randomize(chars, rng);
    randomize(para, rng);
    EXPECT_EQ(read_char_props_json(in_field_order(char_props_to_json(chars), kCharKeys)).value(), chars);
    EXPECT_EQ(read_para_props_json(in_field_order(para_props_to_json(para), kParaKeys)).value(), para);
  }
}

TEST(TextAttrsJson, AttributesFromPropertiesSetEveryField) {
  EXPECT_EQ(para_attrs_count_set(para_attrs_from_props(para_props_defaults())), 71u);  // three absent
  EXPECT_EQ(char_attrs_count_set(char_attrs_from_props(char_props_defaults())), 48u);  // six absent
  std::mt19937 rng(7);
  for (int i = 0; i < 50; ++i) {
    ParaProps para;
    CharProps chars;
    randomize(para, rng);
    randomize(chars, rng);
    // Laid over the defaults, the attributes give back the properties.
    ParaProps p = para_props_defaults();
    para_props_apply(p, para_attrs_from_props(para));
    CharProps c = char_props_defaults();
    char_props_apply(c, char_attrs_from_props(chars));
    EXPECT_EQ(p, para);
    EXPECT_EQ(c, chars);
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
