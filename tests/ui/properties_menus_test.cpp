// The properties panel's menus against a recording command table: the
// command and arguments of every entry, the align-to choice they edit, and
// the frame of the long drop-down lists.

#include "ui/shared/properties_menus.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <map>
#include <string>

#include "ui/shared/panel_support.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

class PropertiesMenusTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  PropertiesMenusTest() {
    for (const char* id : {"type.char", "object.bringToFront", "object.bringForward", "object.sendBackward",
                           "object.sendToBack", "object.convertShape"})
      command(id);
    props::install_control_rect_recorder([this](std::string_view salt, ImVec2 min, ImVec2 max) {
      rects[std::string(salt)] = ImRect(min, max);
    });
  }
  ~PropertiesMenusTest() override { props::install_control_rect_recorder({}); }

  // `menu` inside a popup opened on the first frame.
  void draw(const std::function<void()>& menu) {
    rects.clear();
    ui.frame([&] {
      if (!opened) ImGui::OpenPopup("props_menu");
      opened = true;
      ImGui::SetNextWindowPos(ImVec2(20, 20));
      open = ImGui::BeginPopup("props_menu", ImGuiWindowFlags_AlwaysAutoResize);
      if (open) {
        menu();
        ImGui::EndPopup();
      }
    });
  }
  void click(const std::string& label, const std::function<void()>& menu) {
    draw(menu);
    draw(menu);
    ASSERT_TRUE(rects.count(label)) << label;
    const ImVec2 at = rects[label].GetCenter();
    ui.move_to(at);
    draw(menu);
    ui.mouse_down(true);
    draw(menu);
    ui.mouse_down(false);
    draw(menu);
  }

  test::WidgetHarness ui;
  std::map<std::string, ImRect> rects;
  bool opened = false;
  bool open = false;
};

TEST_F(PropertiesMenusTest, EveryEntrySendsItsCommandAndClosesTheMenu) {
  struct Case {
    std::function<void(UiApp&)> menu;
    std::string label;
    std::string id;
    std::string args;
  };
  const std::vector<Case> cases{
      {change_case_menu, "UPPERCASE", "type.char", R"({"attrs":{"capitalization":"allCaps"}})"},
      {change_case_menu, "Small Caps", "type.char", R"({"attrs":{"capitalization":"smallCaps"}})"},
      {change_case_menu, "Normal", "type.char", R"({"attrs":{"capitalization":"normal"}})"},
      {arrange_menu, "Bring to Front", "object.bringToFront", "{}"},
      {arrange_menu, "Bring Forward", "object.bringForward", "{}"},
      {arrange_menu, "Send Backward", "object.sendBackward", "{}"},
      {arrange_menu, "Send to Back", "object.sendToBack", "{}"},
      {convert_shape_menu, "Rectangle", "object.convertShape", R"({"to":"rectangle"})"},
      {convert_shape_menu, "Rounded Rectangle", "object.convertShape", R"({"to":"roundedRectangle"})"},
      {convert_shape_menu, "Beveled Rectangle", "object.convertShape", R"({"to":"beveledRectangle"})"},
      {convert_shape_menu, "Inverse Rounded Rectangle", "object.convertShape",
       R"({"to":"inverseRoundedRectangle"})"},
      {convert_shape_menu, "Ellipse", "object.convertShape", R"({"to":"ellipse"})"},
      {convert_shape_menu, "Triangle", "object.convertShape", R"({"to":"triangle"})"},
      {convert_shape_menu, "Polygon", "object.convertShape", R"({"to":"polygon"})"},
      {convert_shape_menu, "Line", "object.convertShape", R"({"to":"line"})"},
      {convert_shape_menu, "Orthogonal Line", "object.convertShape", R"({"to":"orthogonalLine"})"},
  };
  for (const Case& c : cases) {
    test::fake_calls().clear();
    opened = false;
    const std::function<void()> menu = [&] { c.menu(app); };
    click(c.label, menu);
    ASSERT_EQ(test::fake_calls().size(), 1u) << c.label;
    EXPECT_EQ(test::fake_calls()[0].id, c.id) << c.label;
    EXPECT_EQ(json::to_compact(test::fake_calls()[0].args), c.args) << c.label;
    draw(menu);
    EXPECT_FALSE(open) << c.label << " leaves the menu open";
  }
}

TEST_F(PropertiesMenusTest, AlignToEditsTheChoiceAlone) {
  std::string choice = "keyObject";
  const std::function<void()> menu = [&] { align_to_menu(app, choice); };
  draw(menu);
  draw(menu);
  // The chosen row is drawn selected: the toolkit's selection fill under it.
  ImGuiWindow* popup = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
  const ImU32 header = ImGui::GetColorU32(ImGuiCol_Header);
  auto filled_rows = [&] {
    // Each selection fill is one quad; a row is chosen when its centre lies
    // in one.
    const ImVector<ImDrawVert>& v = popup->DrawList->VtxBuffer;
    std::vector<std::string> out;
    for (const auto& [label, r] : rects)
      for (int i = 0; i + 3 < v.Size; ++i) {
        if (v[i].col != header || v[i + 3].col != header) continue;
        ImRect q(v[i].pos, v[i].pos);
        for (int k = 1; k < 4; ++k) q.Add(v[i + k].pos);
        if (q.Contains(r.GetCenter())) {
          out.push_back(label);
          break;
        }
      }
    return out;
  };
  EXPECT_EQ(filled_rows(), std::vector<std::string>{"Align to Key Object"});
  click("Align to Page", menu);
  EXPECT_EQ(choice, "page");
  EXPECT_TRUE(test::fake_calls().empty()) << "the document is not changed";
  draw(menu);
  EXPECT_FALSE(open);
}

TEST_F(PropertiesMenusTest, WideListsTakeTheButtonWidthAndScrollWhenLong) {
  struct Case {
    int rows;
    float button_width;
    float max_height;
    bool scrolls;
  };
  for (const Case& c :
       {Case{3, 260, kFontFamilyListMaxHeight, false}, Case{60, 260, kFontFamilyListMaxHeight, true},
        Case{60, 0, kStyleListMaxHeight, true}}) {
    opened = false;
    ImGuiWindow* child = nullptr;
    const std::function<void()> menu = [&] {
      wide_list_popup(c.button_width, c.max_height, [&] {
        child = ImGui::GetCurrentWindow();
        for (int i = 0; i < c.rows; ++i) ui::selectable("Row " + std::to_string(i), false);
      });
    };
    // No frame shows a short list's popup at another height than its last:
    // it never flashes at the scroll limit while it is being measured.
    std::vector<float> shown;
    for (int i = 0; i < 4; ++i) {
      draw(menu);
      const ImGuiWindow* p = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
      if (p && !p->Hidden) shown.push_back(p->Size.y);
    }
    ASSERT_NE(child, nullptr);
    ImGuiWindow* popup = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    ASSERT_FALSE(shown.empty());
    if (!c.scrolls) {
      for (float h : shown) EXPECT_FLOAT_EQ(h, popup->Size.y) << c.rows << " rows";
    }
    if (c.button_width > 0) {
      EXPECT_GE(popup->Size.x, c.button_width) << "widened to its button";
    }
    EXPECT_LE(child->Size.y, c.max_height);
    if (!c.scrolls) {
      EXPECT_LT(child->Size.y, c.rows * 30.0f) << "a short list makes a short popup";
      EXPECT_LT(popup->Size.y, c.rows * 30.0f + 30);
    }
    EXPECT_EQ(child->ScrollMax.y > 0, c.scrolls) << c.rows << " rows";
  }
}

}  // namespace
}  // namespace pm
