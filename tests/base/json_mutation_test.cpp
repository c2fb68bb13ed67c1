// Damaged JSON text: each mutant of a document-like text parses to a value
// that writes back and reads again unchanged, or gives a clear error.

#include <gtest/gtest.h>

#include <cmath>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "support/mutate.h"

namespace pm::json {
namespace {

// Every kind of value, escapes and surrogate pairs, deep-ish nesting and the
// number forms at the edges of their kinds.
constexpr std::string_view kValid = R"({
  "format": "pressmere",
  "nextId": 120,
  "settings": {"pageWidth": 419.52755905511816, "pageHeight": 595.2755905511812, "facingPages": true,
               "bleed": [9.0, 9.0, 0, 0], "slug": null, "unit": "millimeters"},
  "stories": [
    {"id": 3, "text": "Caf\u00e9 \"quoted\" \\ back\/slash \ud83c\udfa8 tab\t end\n",
     "chars": [{"len": 12, "format": {"style": "[None]", "size": 10.5, "tracking": -25}}],
     "paras": [{"style": "[Basic Paragraph]", "over": {"spaceAfter": 6e0, "leftIndent": 1.5E-3}}]},
    {"id": 4, "text": "ω → 中文 \u0000 \u001f", "chars": [], "paras": [[], [[]], [[[{}]]]]}
  ],
  "numbers": [0, -0, -1, 18446744073709551615, -9223372036854775808, 18446744073709551616,
              1.7976931348623157e308, -2.2250738585072014e-308, 5e-324, 0.1, 123456789012345678901234567890],
  "flags": [true, false, null],
  "empty": {"": "", "a": [], "b": {}}
}
)";

// What a parsed value may hold: finite numbers and UTF-8 texts.
void expect_finite(const Value& v, std::size_t index) {
  switch (v.kind()) {
    case Kind::F64:
      EXPECT_TRUE(std::isfinite(v.as_f64())) << "mutant " << index;
      break;
    case Kind::Array:
      for (const Value& e : v.as_array()) expect_finite(e, index);
      break;
    case Kind::Object:
      for (const auto& [k, e] : v.as_object()) {
        EXPECT_TRUE(utf8::is_valid(k)) << "mutant " << index;
        expect_finite(e, index);
      }
      break;
    case Kind::String:
      EXPECT_TRUE(utf8::is_valid(v.as_string())) << "mutant " << index;
      break;
    default:
      break;
  }
}

TEST(JsonMutation, EachMutantGivesAValueOrAClearError) {
  ASSERT_TRUE(parse(kValid).has_value());
  std::size_t values = 0;
  test::for_each_mutant(kValid, 0x15A, [&](std::string_view text, std::size_t i) {
    auto v = parse(text);
    if (!v) {
      EXPECT_TRUE(test::is_clear_error(v.error().message)) << "mutant " << i;
      return;
    }
    ++values;
    expect_finite(*v, i);
    for (const std::string& written : {to_compact(*v), to_pretty(*v)}) {
      auto back = parse(written);
      ASSERT_TRUE(back.has_value()) << "mutant " << i << ": " << back.error().message << "\n" << written;
      EXPECT_TRUE(*back == *v) << "mutant " << i << "\n" << written;
    }
  });
  // Most damage breaks the text, but some mutants stay well-formed.
  EXPECT_GT(values, 20u);
}

}  // namespace
}  // namespace pm::json
