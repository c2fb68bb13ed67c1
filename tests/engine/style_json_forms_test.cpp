// The small JSON forms shared by many commands: id lists, the argument
// enumerations and texts in results.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/availability.h"
#include "engine/cmd/style/json_forms.h"
#include "engine/text_attrs_json.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

TEST(StyleJsonForms, IdListsReadLenientlyAndWriteBack) {
  EXPECT_EQ(json_array_u64s(test::parse(R"([3, "4", -1, 2.5, 3.0, null, 7, 1e2, [1], {}, true])")),
            (std::vector<Id>{3, 7}));
  EXPECT_TRUE(json_array_u64s(test::parse("[]")).empty());
  EXPECT_TRUE(json_array_u64s(test::parse(R"(["a"])")).empty());
  EXPECT_EQ(json_array_u64s(test::parse("[18446744073709551615, 18446744073709551616]")),
            (std::vector<Id>{18446744073709551615ull}));
  EXPECT_EQ(test::compact(json_array_from_u64s({5, 5})), "[5,5]");
  json::Object o;
  json_struct_field_ids(o, "items", {1, 2});
  EXPECT_EQ(test::compact(json::Value(std::move(o))), R"({"items":[1,2]})");
}

TEST(StyleJsonForms, ArgumentEnumerationsTakeANameOrAUnitObject) {
  auto dir = [](const char* j) {
    auto r = direction_variant_from_json(test::parse(j));
    return r ? std::string(json::EnumInfo<TextDirection>::wire[static_cast<std::size_t>(*r)])
             : r.error().message;
  };
  EXPECT_EQ(dir(R"("rightToLeft")"), "rightToLeft");
  EXPECT_EQ(dir(R"({"rightToLeft": null})"), "rightToLeft");
  EXPECT_EQ(dir(R"({"rightToLeft": 1})"), "invalid type: integer `1`, expected unit");
  EXPECT_EQ(dir(R"("RightToLeft")"),
            "unknown variant `RightToLeft`, expected `leftToRight` or `rightToLeft`");
  EXPECT_EQ(dir(R"({})"), "invalid value: map, expected map with a single key");
  EXPECT_EQ(dir("null"), "invalid type: null, expected string or map");

  auto number = [](const char* j) {
    auto r = numbering_style_from_json(test::parse(j));
    return r ? static_cast<int>(*r) : -1;
  };
  EXPECT_EQ(number(R"("arabicLeadingZero")"), 5);
  EXPECT_EQ(number(R"("arabicLeadingZeros")"), -1);
  EXPECT_EQ(number(R"({"symbols": null})"), 6);
  EXPECT_EQ(number(R"(["symbols"])"), -1);
  auto pos = position_variant_from_json(test::parse(R"({"otDenominator": null})"));
  ASSERT_TRUE(pos.has_value());
  EXPECT_EQ(*pos, Position::OtDenominator);
}

TEST(StyleJsonForms, WrittenValues) {
  EXPECT_EQ(test::compact(list_type_to_json(ListType::Numbers)), R"("numbers")");
  EXPECT_EQ(test::compact(change_mark_to_json(ChangeMark::Deleted)), R"("deleted")");
  EXPECT_EQ(test::compact(kinsoku_hang_to_json(KinsokuHang::Force)), R"("force")");
  ParaProps para = para_props_defaults();
  para.listType = ListType::Numbers;
  EXPECT_EQ(test::compact(*para_props_to_json(para).find("listType")), R"("numbers")");
  EXPECT_EQ(test::compact(json_value_from_string("a\"b")), R"("a\"b")");
  EXPECT_EQ(test::compact(json_value_from_string_ref("\u00e9")), "\"\u00e9\"");
  EXPECT_EQ(test::compact(json_value_from_opt_str(std::nullopt)), "null");
  EXPECT_EQ(test::compact(json_value_from_opt_str(std::string(""))), R"("")");
}

}  // namespace
}  // namespace pm
