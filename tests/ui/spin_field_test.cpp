#include "ui/widgets/spin_field.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cfloat>
#include <vector>

#include "ui/i18n/translate.h"
#include "widget_harness.h"

namespace pm {
namespace {

constexpr double kMm = 2.834645669291339;

SpinFormat custom(std::string suffix, std::uint32_t decimals) {
  return SpinCustom{std::move(suffix), decimals};
}

TEST(SpinText, Formats) {
  struct Case {
    SpinFormat format;
    double value;
    const char* want;
  };
  const Case cases[] = {
      {custom(" pt", 2), 12.5, "12.5 pt"},
      {custom(" pt", 2), 3, "3 pt"},
      {custom(" pt", 2), -0.001, "0 pt"},  // a negative zero loses its sign
      {custom(" pt", 0), 100, "100 pt"},   // zeros go only after a point
      {custom("%", 0), 49.6, "50%"},
      {custom("°", 3), -12.3456, "-12.346°"},
      {custom("", 0), 1e21, "1000000000000000000000"},
      {Unit::Millimeters, 10 * kMm, "10 mm"},
      {Unit::Picas, 18, "1p6"},
      {Unit::Points, 0.1234, "0.123 pt"},
      {Unit::Millimeters, 595.2756, "210 mm"},  // 210.000003 at three decimals
  };
  for (const Case& c : cases) EXPECT_EQ(format_spin_value(c.format, c.value), c.want) << c.want;

  SpinField request;
  request.format = custom(" pt", 2);
  request.parenthesised = true;
  EXPECT_EQ(format_spin_display(request, 14.4), "(14.4 pt)");

  // A French interface shows a decimal comma, and reads back what it shows.
  set_french_interface(true);
  SpinField mm;
  mm.format = Unit::Millimeters;
  EXPECT_EQ(format_spin_display(mm, 148.5 * kMm), "148,5 mm");
  EXPECT_EQ(format_spin_display(request, 14.4), "(14,4 pt)");
  EXPECT_NEAR(*parse_spin_text(mm.format, format_spin_display(mm, 148.5 * kMm), true), 148.5 * kMm, 1e-9);
  set_french_interface(false);
  EXPECT_EQ(format_spin_display(mm, 148.5 * kMm), "148.5 mm");
  EXPECT_EQ(with_decimal_comma("1.5. 2.x .5"), "1,5. 2.x .5");
}

TEST(SpinText, Reads) {
  struct Case {
    SpinFormat format;
    const char* text;
    bool decimal_comma;
    std::optional<double> want;
  };
  const Case cases[] = {
      {custom(" pt", 2), "12.5", false, 12.5},
      {custom(" pt", 2), "12,5", false, 125},  // an English comma groups thousands
      {custom(" pt", 2), "12,5", true, 12.5},  // a French comma is the decimal point
      {custom(" pt", 2), "14.4 pt", false, 14.4},
      {custom(" pt", 2), "10+5", false, 15},
      {custom(" pt", 2), "(2+3)*2", false, 10},
      {custom("%", 0), "50 %", false, 50},
      {custom(" pt", 2), "1/0", false, std::nullopt},
      {custom(" pt", 2), "abc", false, std::nullopt},
      {custom(" pt", 2), "", false, std::nullopt},
      {custom(" pt", 2), "1..2", false, std::nullopt},
      {Unit::Millimeters, "12", false, 12 * kMm},
      {Unit::Millimeters, "12,5", true, 12.5 * kMm},
      {Unit::Millimeters, "12,5", false, std::nullopt},
      {Unit::Millimeters, "10+5", false, 15 * kMm},
      {Unit::Millimeters, "1cm", false, 10 * kMm},
      {Unit::Points, "1/0", false, std::nullopt},
      {Unit::Points, "1e999", false, std::nullopt},
      // The stroke-weight field: the suffix and any letters typed are dropped.
      {custom(" pt", 2), "2", false, 2},
      {custom(" pt", 2), "2 pt", false, 2},
      {custom(" pt", 2), "2pt", false, 2},
      {custom(" pt", 2), "2mm", false, 2},
      {custom(" pt", 2), "2*3", false, 6},
      {custom(" pt", 2), "1,5", true, 1.5},  // French: never 15
      {custom(" pt", 2), "1,5", false, 15},
      {custom(" pt", 2), "1.5", true, 1.5},
      {custom(" pt", 2), "pt", false, std::nullopt},
      {Unit::Millimeters, "10", false, 10 * kMm},
      {Unit::Millimeters, "1in", false, 72},
      {Unit::Millimeters, "1,5", true, 1.5 * kMm},
      {Unit::Millimeters, "abc", false, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<double> got = parse_spin_text(c.format, c.text, c.decimal_comma);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_NEAR(*got, *c.want, 1e-9) << c.text;
    }
  }
  EXPECT_EQ(clean_spin_text("  ((14.4 pt)) "), "14.4 pt");
}

TEST(SpinText, DefaultStepsAndClamp) {
  EXPECT_EQ(default_spin_step(custom("%", 0)), 1);
  EXPECT_EQ(default_spin_step(Unit::Points), 1);
  EXPECT_EQ(default_spin_step(Unit::Inches), 4.5);
  EXPECT_EQ(default_spin_step(Unit::Ha), kMm);
  EXPECT_EQ(clamp_spin(50, 1, 10), 10);
  EXPECT_EQ(clamp_spin(0, 1, 10), 1);
  EXPECT_EQ(clamp_spin(5, 1, 10), 5);
}

// A caller that keeps the value and takes every reported one.
struct FieldHost {
  SpinField request;
  std::vector<double> reports;
  void operator()() {
    if (std::optional<double> v = spin_field(request)) {
      reports.push_back(*v);
      request.value = *v;
    }
  }
};

class SpinFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.request.width = 100;
    host_.request.min = -DBL_MAX;
    host_.request.max = DBL_MAX;
  }
  void TearDown() override { set_french_interface(false); }

  auto body() {
    return [this] { host_(); };
  }
  // The field spans (10, 10)-(110, 31).
  void focus() { ui_.click(ImVec2(60, 20), body()); }
  void select_all() {
    ImGui::GetIO().KeyCtrl = true;
    ui_.press(ImGuiKey_A, body());
    ImGui::GetIO().KeyCtrl = false;
  }
  // Focuses the field, replaces its text and presses Enter.
  void commit(std::string_view text) {
    focus();
    select_all();
    ui_.type(text);
    ui_.frame(body());
    ui_.press(ImGuiKey_Enter, body());
  }

  test::WidgetHarness ui_;
  FieldHost host_;
};

TEST_F(SpinFieldTest, ArrowKeysStepInTheUnit) {
  host_.request.format = Unit::Millimeters;
  host_.request.value = 10 * kMm;
  focus();
  ui_.press(ImGuiKey_UpArrow, body());
  ASSERT_EQ(host_.reports.size(), 1u);
  EXPECT_NEAR(host_.reports[0], 11 * kMm, 1e-9);

  // Shift steps ten at a time, from what the field shows.
  host_.request.value = 10 * kMm;
  ui_.shift(true);
  ui_.press(ImGuiKey_UpArrow, body());
  ui_.shift(false);
  ASSERT_EQ(host_.reports.size(), 2u);
  EXPECT_NEAR(host_.reports[1], 21 * kMm, 1e-9);

  ui_.press(ImGuiKey_DownArrow, body());
  ASSERT_EQ(host_.reports.size(), 3u);
  EXPECT_NEAR(host_.reports[2], 20 * kMm, 1e-9);
}

TEST_F(SpinFieldTest, ArrowOnAnEmptyFieldCountsFromZero) {
  host_.request.format = custom(" pt", 2);
  host_.request.min = 2;
  host_.request.max = 100;
  focus();
  ui_.press(ImGuiKey_UpArrow, body());
  ASSERT_EQ(host_.reports.size(), 1u);
  EXPECT_EQ(host_.reports[0], 2);  // clamp(0 + 1, 2, 100)
}

TEST_F(SpinFieldTest, TypedValuesAreClampedOnCommit) {
  struct Case {
    const char* typed;
    double want;
  };
  for (const Case& c : {Case{"50", 10}, Case{"0", 1}, Case{"7", 7}}) {
    host_.request.format = custom("", 0);
    host_.request.value = 5;
    host_.request.min = 1;
    host_.request.max = 10;
    host_.reports.clear();
    commit(c.typed);
    ASSERT_EQ(host_.reports.size(), 1u) << c.typed;
    EXPECT_EQ(host_.reports[0], c.want) << c.typed;
  }
}

TEST_F(SpinFieldTest, FrenchDecimalComma) {
  set_french_interface(true);
  host_.request.format = custom(" pt", 2);
  host_.request.value = 3;
  commit("12,5");
  ASSERT_EQ(host_.reports.size(), 1u);
  EXPECT_EQ(host_.reports[0], 12.5);
}

TEST_F(SpinFieldTest, UnreadableOrUnchangedTextReportsNothing) {
  host_.request.format = custom(" pt", 2);
  host_.request.value = 14.4;
  commit("1/0");
  EXPECT_TRUE(host_.reports.empty());
  EXPECT_EQ(host_.request.value, 14.4);

  // Leaving the shown text as it is: the same value, not reported again.
  host_.request.parenthesised = true;
  focus();
  ui_.press(ImGuiKey_Enter, body());
  EXPECT_TRUE(host_.reports.empty());

  // An empty field left empty.
  host_.request.value.reset();
  focus();
  ui_.press(ImGuiKey_Enter, body());
  EXPECT_TRUE(host_.reports.empty());
}

TEST_F(SpinFieldTest, StepArrows) {
  host_.request.format = custom("", 0);
  host_.request.value = 5;
  host_.request.show_stepper = true;
  ui_.click(ImVec2(19, 15), body());  // upper half
  ui_.click(ImVec2(19, 26), body());  // lower half
  ui_.shift(true);
  ui_.click(ImVec2(19, 15), body());
  ui_.shift(false);
  EXPECT_EQ(host_.reports, (std::vector<double>{6, 5, 15}));

  host_.request.enabled = false;
  ui_.click(ImVec2(19, 15), body());
  EXPECT_EQ(host_.reports.size(), 3u);
}

TEST_F(SpinFieldTest, PresetsReportTheOnePicked) {
  host_.request.format = custom("%", 0);
  host_.request.value = 100;
  host_.request.presets = {50, 100, 200};
  host_.request.enabled = false;  // the presets still work
  ui_.click(ImVec2(101, 20), body());
  ImGuiWindow* popup = nullptr;
  for (ImGuiWindow* w : ui_.context().Windows)
    if ((w->Flags & ImGuiWindowFlags_Popup) && w->Active) popup = w;
  ASSERT_NE(popup, nullptr);
  EXPECT_GE(popup->Size.x, 100);
  // The third entry.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row = ImGui::GetFontSize() + style.ItemSpacing.y;
  ui_.click(ImVec2(popup->Pos.x + 30, popup->Pos.y + style.WindowPadding.y + 2 * row + 4), body());
  EXPECT_EQ(host_.reports, (std::vector<double>{200}));
}

}  // namespace
}  // namespace pm
