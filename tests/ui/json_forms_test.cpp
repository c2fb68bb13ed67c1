#include "ui/shared/json_forms.h"

#include <gtest/gtest.h>

#include "base/json/value.h"
#include "base/json/writer.h"

namespace pm {
namespace {

json::Value parse_form(std::string_view text) { return json::parse(text).value(); }

TEST(UiJsonForms, ThirteenStrokeKindsRoundTrip) {
  const StrokeType kinds[] = {
      StrokeSolid{},       StrokeDashed{{3, 2}},  StrokeDotted{},
      StrokeThickThin{},   StrokeThinThick{},     StrokeThinThin{},
      StrokeThickThick{},  StrokeThinThickThin{}, StrokeThickThinThick{},
      StrokeWavy{},        StrokeHashed{},        StrokeStripes{{{0, 0.25}, {0.75, 0.25}}},
      StrokeStyle{"Rough"}};
  for (const StrokeType& k : kinds) {
    const Result<StrokeType> back = ui_json::stroke_type_from_json(ui_json::stroke_type_to_json(k));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, k);
  }
  EXPECT_EQ(json::to_compact(ui_json::stroke_type_to_json(StrokeSolid{})), R"({"kind":"solid"})");
  EXPECT_EQ(json::to_compact(ui_json::stroke_type_to_json(StrokeStripes{{{0, 0.25}, {0.75, 0.25}}})),
            R"({"bands":[[0.0,0.25],[0.75,0.25]],"kind":"stripes"})");
}

TEST(UiJsonForms, StrokeTypeReaderForms) {
  struct Case {
    const char* json;
    bool ok;
  };
  const Case cases[] = {
      {R"({"pattern": [3, 2], "kind": "dashed"})", true},
      {R"({"kind": "dashed"})", false},
      {R"({"kind": "Solid"})", false},
      {R"({"kind": "dotted", "pattern": [1]})", true},
      {R"(["wavy"])", true},
      {R"(["dashed", [4, 1]])", true},
      {R"("wavy")", false},
      {R"({"pattern": [1]})", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui_json::stroke_type_from_json(parse_form(c.json)).has_value(), c.ok) << c.json;
  EXPECT_EQ(*ui_json::stroke_type_from_json(parse_form(R"({"kind": "dotted", "pattern": [1]})")),
            StrokeType{StrokeDotted{}});
}

TEST(UiJsonForms, EnumerationTexts) {
  EXPECT_EQ(ui_json::fitting_to_json(Fitting::FitContentToFrame).as_string(), "fitContentToFrame");
  EXPECT_EQ(ui_json::arrowhead_to_json(Arrowhead::CircleSolid).as_string(), "circleSolid");
  EXPECT_EQ(ui_json::first_baseline_to_json(FirstBaseline::CapHeight).as_string(), "capHeight");
  EXPECT_EQ(ui_json::field_kind_to_json(FieldKind::ListBox).as_string(), "listBox");
}

}  // namespace
}  // namespace pm
