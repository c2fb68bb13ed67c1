// Composite font definitions: reading, checking, setting and listing.

#include <gtest/gtest.h>

#include "engine/cmd/style/color_rows.h"
#include "engine/cmd/style/composite_font_commands.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::parse;
using test::run;

std::span<const CommandSpec> composite_font_rows() {
  static const std::vector<CommandSpec> r = color_style_rows();
  return r;
}

const std::vector<CompositeFont>& fonts_of(const Engine& e) {
  return e.active_slot()->document->styles->compositeFonts;
}

TEST(CompositeFont, EntryForms) {
  auto one = composite_font_entry_from_json(parse(R"({"family": "Noto Serif", "relativeSize": 2, "x": 1})"));
  ASSERT_TRUE(one.has_value()) << one.error().message;
  CompositeFontEntry want;
  want.family = "Noto Serif";
  want.relativeSize = 2.0;
  EXPECT_EQ(*one, want);
  auto arr = composite_font_entry_from_json(parse(R"(["Kana", "あい", "Noto Sans"])"));
  ASSERT_TRUE(arr.has_value()) << arr.error().message;
  EXPECT_EQ(arr->name, "Kana");
  EXPECT_EQ(arr->characters, "あい");
  EXPECT_EQ(arr->family, "Noto Sans");
  EXPECT_EQ(arr->style, "Regular");
  EXPECT_TRUE(arr->scaleOption);
  for (const char* bad : {R"({"relativeSize": "2"})", R"({"family": null})", R"({"scaleOption": 1})",
                          R"(["a", "b", "c", "d", 1, 1, 1, 0, true, "extra"])", R"("Noto")"})
    EXPECT_FALSE(composite_font_entry_from_json(parse(bad)).has_value()) << bad;
  EXPECT_FALSE(composite_font_from_json(parse(R"({"name": "X", "entries": null})")).has_value());
  EXPECT_FALSE(composite_font_from_json(parse(R"(["X", [], 3])")).has_value());
  auto not_record = composite_font_from_json(parse("7"));
  ASSERT_FALSE(not_record.has_value());
  EXPECT_NE(not_record.error().message.find("struct CompositeFont"), std::string::npos)
      << not_record.error().message;
}

TEST(CompositeFont, SetChecksTheDefinition) {
  Engine e = test::engine_with(composite_font_rows());
  const std::string bad =
      "invalid parameters for `style.compositeFont.set`: invalid name, base entry, font, scale or "
      "baseline shift";
  const std::string entries_1025 = [] {
    std::string s = R"({"name": "Big", "entries": [)";
    for (int i = 0; i < 1025; ++i) s += std::string(i ? "," : "") + R"({"family": "F"})";
    return s + "]}";
  }();
  const std::string refused[] = {
      R"({"name": "Mix", "entries": [{"family": "F", "characters": "a"}]})",
      R"({"name": "Mix", "entries": [{"family": "F", "characters": " "}]})",
      R"({"name": " \u3000 ", "entries": [{"family": "F"}]})",
      R"({"name": "Mix", "entries": []})",
      R"({"name": "Mix"})",
      entries_1025,
      R"({"name": "Mix", "entries": [{"characters": ""}]})",
      R"({"name": "Mix", "entries": [{"family": " "}]})",
      R"({"name": "Mix", "entries": [{"family": "F", "relativeSize": 0}]})",
      R"({"name": "Mix", "entries": [{"family": "F", "relativeSize": 100.5}]})",
      R"({"name": "Mix", "entries": [{"family": "F", "horizontalScale": -1}]})",
      R"({"name": "Mix", "entries": [{"family": "F", "verticalScale": 100.0001}]})",
      R"({"name": "Mix", "entries": [{"family": "F", "baselineShift": 101}]})",
  };
  const std::uint64_t rev = e.active_slot()->revision;
  for (const std::string& args : refused) EXPECT_EQ(run(e, "style.compositeFont.set", args), bad) << args;
  const std::string reader =
      run(e, "style.compositeFont.set", R"({"name": "Mix", "entries": [{"relativeSize": "2"}]})");
  EXPECT_EQ(reader.rfind("invalid parameters for `style.compositeFont.set`: ", 0), 0u);
  EXPECT_NE(reader, bad);
  EXPECT_EQ(e.active_slot()->revision, rev);

  EXPECT_EQ(
      run(e, "style.compositeFont.set",
          R"({"name": "Mix", "entries": [{"family": "F", "relativeSize": 100, "baselineShift": -100}]})"),
      R"({"name":"Mix"})");
  EXPECT_EQ(fonts_of(e).size(), 1u);
}

TEST(CompositeFont, SetReplacesInPlaceAndListWritesEveryKey) {
  Engine e = test::engine_with(composite_font_rows());
  EXPECT_EQ(run(e, "style.compositeFont.list"), "[]");
  run(e, "style.compositeFont.set", R"({"name": "A", "entries": [{"family": "F"}]})");
  run(e, "style.compositeFont.set", R"(["B", [{"family": "G"}]])");
  // Two base entries and repeated characters all stay, in order.
  EXPECT_EQ(
      run(e, "style.compositeFont.set",
          R"({"name": "A", "entries": [{"family": "H", "characters": "ab"}, {"family": "I"},)"
          R"( {"family": "J", "characters": "b", "scaleOption": false}, {"family": "K"}], "extra": 1})"),
      R"({"name":"A"})");
  run(e, "style.compositeFont.set", R"({"name": "a", "entries": [{"family": "F"}]})");
  run(e, "style.compositeFont.set", R"({"name": " A", "entries": [{"family": "F"}]})");
  ASSERT_EQ(fonts_of(e).size(), 4u);
  EXPECT_EQ(fonts_of(e)[0].name, "A");
  EXPECT_EQ(fonts_of(e)[0].entries.size(), 4u);
  EXPECT_EQ(fonts_of(e)[1].name, "B");
  EXPECT_EQ(fonts_of(e)[2].name, "a");
  EXPECT_EQ(fonts_of(e)[3].name, " A");
  const std::string listed = run(e, "style.compositeFont.list");
  EXPECT_EQ(
      listed.substr(0, listed.find(R"(],"name":"A"})")),
      R"([{"entries":[{"baselineShift":0.0,"characters":"ab","family":"H","horizontalScale":1.0,"name":"",)"
      R"("relativeSize":1.0,"scaleOption":true,"style":"Regular","verticalScale":1.0},)"
      R"({"baselineShift":0.0,"characters":"","family":"I","horizontalScale":1.0,"name":"",)"
      R"("relativeSize":1.0,"scaleOption":true,"style":"Regular","verticalScale":1.0},)"
      R"({"baselineShift":0.0,"characters":"b","family":"J","horizontalScale":1.0,"name":"",)"
      R"("relativeSize":1.0,"scaleOption":false,"style":"Regular","verticalScale":1.0},)"
      R"({"baselineShift":0.0,"characters":"","family":"K","horizontalScale":1.0,"name":"",)"
      R"("relativeSize":1.0,"scaleOption":true,"style":"Regular","verticalScale":1.0})");
}

}  // namespace
}  // namespace pm
