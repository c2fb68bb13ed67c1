#include "ui/widgets/widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"
#include "popup_probe.h"
#include "widget_harness.h"

namespace pm {
namespace {

TEST(SegmentedControl, AnswersTheClickedSegment) {
  test::WidgetHarness ui;
  const std::string_view options[] = {"Left", "Middle", "Right"};
  // The control spans (10, 10)-(110, 30): segments of 33.33 points.
  for (std::size_t selected : {0u, 1u, 2u}) {
    std::vector<std::size_t> clicks;
    auto body = [&] {
      if (std::optional<std::size_t> i = segmented_control(options, selected, 100)) clicks.push_back(*i);
    };
    ui.click(ImVec2(60, 20), body);
    ui.click(ImVec2(108, 20), body);
    ui.click(ImVec2(11, 20), body);
    EXPECT_EQ(clicks, (std::vector<std::size_t>{1, 2, 0})) << "selected " << selected;
  }
}

TEST(SegmentedControl, NoOptionsAnswersNothing) {
  test::WidgetHarness ui;
  bool answered = false;
  auto body = [&] { answered |= segmented_control({}, 0, 100).has_value(); };
  ui.click(ImVec2(60, 20), body);
  EXPECT_FALSE(answered);
}

TEST(ThemedCheckbox, EachClickInvertsAndMarksChanged) {
  test::WidgetHarness ui;
  bool flag = false;
  int changes = 0;
  auto body = [&] { changes += themed_checkbox(flag, "Hyphenate").changed ? 1 : 0; };
  ui.click(ImVec2(16, 20), body);
  EXPECT_TRUE(flag);
  ui.click(ImVec2(16, 20), body);
  EXPECT_FALSE(flag);
  EXPECT_EQ(changes, 2);
}

TEST(ButtonPair, NeverNarrowerThanItsMinimum) {
  test::WidgetHarness ui;
  float width = 0;
  ui.frame([&] {
    ImGui::BeginChild("narrow", ImVec2(50, 40));
    button_pair("OK", "Cancel");
    width = ImGui::GetItemRectSize().x;
    ImGui::EndChild();
  });
  EXPECT_FLOAT_EQ(width, 25);  // (60 - 10) / 2 each
}

TEST(GradientChip, TwelveOverlappingStripsFromFirstToLast) {
  const Rgba8 c0{10, 200, 30, 255}, c1{250, 0, 130, 255};
  const auto strips = gradient_chip_strips(100, 112, c0, c1);
  for (std::size_t i = 0; i < strips.size(); ++i) {
    EXPECT_FLOAT_EQ(strips[i].x0, 100 + static_cast<float>(i));
    EXPECT_FLOAT_EQ(strips[i].x1 - strips[i].x0, 1.5f);
  }
  EXPECT_EQ(strips.front().color, c0);
  EXPECT_EQ(strips.back().color, c1);
  EXPECT_EQ(strips[6].color, (Rgba8{140, 90, 84, 255}));  // t = 6/11, truncated
}

TEST(SwatchChipFill, ByKindOfSwatch) {
  Document doc;
  doc.swatches = {
      {"Red", SwatchColor{Rgb{1, 0, 0}, ColorType::Process}},
      {"Ramp", SwatchGradient{Gradient{GradientKind::Linear, {{0, Rgb{0, 0, 0}}, {1, Rgb{1, 1, 1}}}}}},
      {"Empty ramp", SwatchGradient{Gradient{GradientKind::Linear, {}}}},
      {"[None]", SwatchNone{}},
  };
  EXPECT_EQ(swatch_chip_fill(doc, "Red", 1), ChipFill(ChipSolid{{255, 0, 0, 255}}));
  EXPECT_EQ(swatch_chip_fill(doc, "Ramp", 1), ChipFill(ChipGradient{{0, 0, 0, 255}, {255, 255, 255, 255}}));
  // A gradient without stops is resolved as a colour, which it has none of.
  EXPECT_EQ(swatch_chip_fill(doc, "Empty ramp", 1), ChipFill(ChipNone{}));
  EXPECT_EQ(swatch_chip_fill(doc, "[None]", 1), ChipFill(ChipNone{}));
  EXPECT_EQ(swatch_chip_fill(doc, "Blue", 1), ChipFill(ChipNone{}));
  EXPECT_EQ(swatch_chip_fill(doc, "red", 1), ChipFill(ChipNone{}));  // names compare byte for byte
}

TEST(IconButton, IconSquareIsCappedAt17) {
  test::WidgetHarness ui;
  std::vector<std::pair<ImVec2, ImVec2>> drawn;
  install_icon_painter(
      [&](ImDrawList&, ImVec2 min, ImVec2 max, std::string_view, ImU32) { drawn.emplace_back(min, max); });
  ui.frame([] {
    tooltip_icon_button("home", false, "", 24, 18);
    tooltip_icon_button("home", true, "", 40, 30);
  });
  install_icon_painter(nullptr);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_FLOAT_EQ(drawn[0].second.x - drawn[0].first.x, 14);
  EXPECT_FLOAT_EQ(drawn[1].second.y - drawn[1].first.y, 17);
}

TEST(MoreButton, RowsOfOneListHaveTheirOwnIds) {
  test::WidgetHarness ui;
  std::vector<ImGuiID> ids;
  ui.frame([&] {
    for (int i = 0; i < 3; ++i) ids.push_back(more_button("More").id);
  });
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
}

TEST(DropdownButton, AClickOnTheFaceOpensAndClosesItsPopup) {
  test::WidgetHarness ui;
  std::optional<int> shown;
  float popup_width = 0;
  auto body = [&] {
    shown = dropdown_button("Style", 150, [&] {
      popup_width = ImGui::GetWindowWidth();
      return 7;
    });
  };
  ui.frame(body);
  EXPECT_FALSE(shown);
  ui.click(ImVec2(60, 20), body);  // the face spans (10, 10)-(160, 31)
  EXPECT_EQ(shown, 7);
  EXPECT_GE(popup_width, 150);
  ui.click(ImVec2(60, 20), body);
  ui.frame(body);
  EXPECT_FALSE(shown);
}

// A long list (the task bar's fonts) stays inside the window: below the
// face, shorter when the room there is short, or above it near the bottom
// edge.
TEST(DropdownButton, ALongListOpensInsideTheWindow) {
  struct Case {
    float window_height;
    float face_y;
  };
  for (const Case c : {Case{600, 30}, Case{600, 540}, Case{300, 100}, Case{450, 60}}) {
    SCOPED_TRACE(std::to_string(c.window_height) + " " + std::to_string(c.face_y));
    test::WidgetHarness ui;
    ImGui::GetIO().DisplaySize = ImVec2(800, c.window_height);
    auto body = [&] {
      ImGui::SetCursorScreenPos(ImVec2(20, c.face_y));
      (void)dropdown_button("Fonts", 150, [&] {
        for (int i = 0; i < 80; ++i) ImGui::Selectable(("Family " + std::to_string(i)).c_str());
        return 0;
      });
    };
    ui.click(ImVec2(60, c.face_y + 10), body);
    ui.frames(3, body);
    test::expect_long_list_inside_window(c.window_height, 320);
  }
}

}  // namespace
}  // namespace pm
