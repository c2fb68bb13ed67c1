#include <gtest/gtest.h>

#include <string>

#include "base/json/writer.h"
#include "doc/enums.h"
#include "geom/units.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/shared/json_helpers.h"
#include "ui/shared/property_rows.h"
#include "ui/shared/style_names.h"

namespace pm {
namespace {

std::string text_of(const json::Value& v) { return json::to_compact(v); }

TEST(JsonHelpers, CopiesKeepKindsAndKeyOrder) {
  json::Object o;
  o.emplace("width", json::Value(5));
  o.emplace("height", json::Value(-5));
  o.emplace("bleed", json::Value(5.0));
  json::Value copy = json_value_to_value(json::Value(std::move(o)));
  EXPECT_EQ(text_of(copy), R"({"bleed":5.0,"height":-5,"width":5})");
  EXPECT_EQ(copy.as_object().at("width").kind(), json::Kind::U64);
  EXPECT_EQ(copy.as_object().at("height").kind(), json::Kind::I64);
  EXPECT_EQ(copy.as_object().at("bleed").kind(), json::Kind::F64);
}

TEST(JsonHelpers, MeasurementTexts) {
  struct Case {
    json::Value value;
    Unit unit;
    const char* want;
  } cases[] = {
      {json::Value(595.2756), Unit::Millimeters, "210 mm"},
      {json::Value(72), Unit::Inches, "1 in"},
      {json::Value(-18), Unit::Picas, "-1p6"},
      {json::Value(), Unit::Millimeters, "0 mm"},
      {json::Value("12"), Unit::Points, "0 pt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(measurement_text_value(c.value, c.unit), json::Value(c.want)) << c.want;
}

json::Value object(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.emplace(k, v);
  return json::Value(std::move(o));
}

TEST(JsonHelpers, EnumerationsFromTextOrOneKeyMaps) {
  EXPECT_EQ(*json_enum_from_value<Align>(json::Value("center")), Align::Center);
  EXPECT_EQ(*json_enum_from_single_key_map<Align>(object({{"center", json::Value()}})), Align::Center);
  EXPECT_EQ(*json_enum_from_value<Unit>(object({{"millimeters", json::Value()}})), Unit::Millimeters);

  struct Case {
    json::Value value;
    const char* message_part;
  } failures[] = {
      {object({{"center", json::Value(true)}}), "invalid type"},
      {object({{"left", json::Value()}, {"right", json::Value()}}), "map with a single key"},
      {object({}), "map with a single key"},
      {json::Value("Center"), "unknown variant `Center`"},
      {json::Value(3), "string or map"},
  };
  for (const Case& f : failures) {
    Result<Align> r = json_enum_from_value<Align>(f.value);
    ASSERT_FALSE(r) << text_of(f.value);
    EXPECT_NE(r.error().message.find(f.message_part), std::string::npos) << r.error().message;
  }
  EXPECT_FALSE(json_enum_from_single_key_map<Align>(json::Value("center")));
}

TEST(JsonHelpers, OpenDialogForm) {
  OpenDialog dialog;
  dialog.dialog = "documentSetup";
  dialog.values = object({{"width", json::Value(595.2756)},
                          {"bleed", object({{"top", json::Value(9)}, {"bottom", json::Value(0)}})},
                          {"pages", json::Value(json::Array{json::Value(1), json::Value("x")})}});
  const json::Value before = dialog.values;
  json::Value form = open_dialog_to_json(dialog);
  EXPECT_EQ(
      text_of(form),
      R"({"fields":{"bleed":{"bottom":0,"top":9},"pages":[1,"x"],"width":595.2756},"id":"documentSetup"})");
  EXPECT_EQ(open_dialog_to_json(dialog), form);
  EXPECT_EQ(dialog.values, before);

  OpenDialog empty;
  empty.dialog = "about";
  EXPECT_EQ(text_of(open_dialog_to_json(empty)), R"({"fields":{},"id":"about"})");
}

TEST(StyleNames, OnlyTheBuiltInNamesAreLocalized) {
  struct Case {
    const char* language;
    const char* name;
    const char* want;
  } cases[] = {
      {"fr", "[None]", "[Sans]"},
      {"", "[None]", "[None]"},
      {"fr", "[No Paragraph Style]", "[Aucun style de paragraphe]"},
      {"de", "[None]", "[Sans]"},  // any language but English is French
      {"fr", "[Basic Paragraph]", "[Basic Paragraph]"},
      {"fr", "[none]", "[none]"},
      {"fr", " [None]", " [None]"},
      {"fr", "Paragraph Style 1", "Paragraph Style 1"},
      {"fr", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(localize_style_name(c.language, c.name), c.want) << c.name;
  // A user's name comes back as the very same text.
  const std::string mine = "Body";
  EXPECT_EQ(localize_style_name("fr", mine).data(), mine.data());
}

TEST(SmallHelpers, Identifiers) {
  for (const char* yes : {"count", "_x", "x1", "ids", "A_b9"}) EXPECT_TRUE(is_identifier(yes)) << yes;
  for (const char* no : {"", "1x", "x-y", " ", "x?", "é", "na\u00efve"})
    EXPECT_FALSE(is_identifier(no)) << no;
}

}  // namespace
}  // namespace pm
