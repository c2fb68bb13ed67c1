// The dock's tab strip and a floating panel's title bar in a toolkit
// context without a window: which tab is chosen, what a click changes, and
// where the tabs and buttons lie.

#include "ui/frame/dock_chrome.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>
#include <string>

#include "ui/i18n/translate.h"
#include "ui/lib/themes.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/widget_core.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

class DockChromeTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  DockChromeTest() {
    props::install_control_rect_recorder([this](std::string_view salt, ImVec2 min, ImVec2 max) {
      rects[std::string(salt)] = ImRect(min, max);
    });
  }
  ~DockChromeTest() override {
    props::install_control_rect_recorder({});
    set_french_interface(false);
  }
  void strip() {
    dock_tab_strip(palette, app, [&] { ++bodies; });
  }
  // Whether the chosen-tab fill lies under the tab's centre.
  bool drawn_chosen(const std::string& tab) {
    const ImU32 fill = ui::palette_color(palette, palette_slot::panel_fill);
    const ImVector<ImDrawVert>& v = ImGui::FindWindowByName("test")->DrawList->VtxBuffer;
    const ImVec2 c = rects.at("docktab" + tab).GetCenter();
    for (int i = 0; i + 3 < v.Size; ++i) {
      if (v[i].col != fill || v[i + 3].col != fill) continue;
      ImRect q(v[i].pos, v[i].pos);
      for (int k = 1; k < 4; ++k) q.Add(v[i + k].pos);
      if (q.Contains(c)) return true;
    }
    return false;
  }

  test::WidgetHarness ui;
  UiPalette palette = palette_for_brightness(Brightness::Dark);
  std::map<std::string, ImRect> rects;
  int bodies = 0;
};

TEST_F(DockChromeTest, TabsChooseTheDockTab) {
  app.state.dockTab = "styles";  // none of the three
  ui.frame([&] { strip(); });
  for (const char* tab : {"properties", "pages", "layers"}) EXPECT_FALSE(drawn_chosen(tab)) << tab;
  EXPECT_EQ(bodies, 1) << "the shell's panel is drawn below";
  // Properties, Pages, Layers from left to right.
  EXPECT_LT(rects["docktabproperties"].Max.x, rects["docktabpages"].Max.x);
  EXPECT_LT(rects["docktabpages"].Max.x, rects["docktablayers"].Max.x);
  ui.click(rects["docktabpages"].GetCenter(), [&] { strip(); });
  EXPECT_EQ(app.state.dockTab, "pages");
  ui.frame([&] { strip(); });
  EXPECT_TRUE(drawn_chosen("pages"));
  EXPECT_FALSE(drawn_chosen("properties"));
  EXPECT_TRUE(test::fake_calls().empty());
}

TEST_F(DockChromeTest, TabsAreTheirTranslatedLabelsWide) {
  ui::install_text_hook(ui_text_hook);
  for (const bool french : {false, true}) {
    set_french_interface(french);
    ui.frame([&] { strip(); });
    for (const DockTab& tab : kDockTabs) {
      float label = 0;
      ui.frame([&] {
        strip();
        label = widget::label_galley(tab.label, 11.5f, "semibold", 0)->size().x;
      });
      EXPECT_FLOAT_EQ(rects["docktab" + std::string(tab.id)].GetWidth(), label + 26) << tab.label;
    }
  }
  // The French labels are not the English ones: "Calques" is wider than "Layers".
  set_french_interface(false);
  ui.frame([&] { strip(); });
  const float english = rects["docktablayers"].GetWidth();
  set_french_interface(true);
  ui.frame([&] { strip(); });
  EXPECT_NE(rects["docktablayers"].GetWidth(), english);
  ui::install_text_hook({});
}

// The ≡ beside the tabs opens the chosen tab's menu; its entries run their
// commands on the page in view.
TEST_F(DockChromeTest, TheMenuIconOpensTheTabsMenu) {
  open_document(4);
  command("layout.pages.insert");
  app.state.dockTab = "pages";
  ui.frame([&] { strip(); });
  const ImVec2 icon = rects.at("dockmenu").GetCenter();
  ui.click(icon, [&] { strip(); });
  ui.frame([&] { strip(); });
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ASSERT_EQ(g.OpenPopupStack.Size, 1);
  // The first entry the pointer finds below the icon is "Insert Page".
  bool clicked = false;
  for (float y = icon.y + 6; y < icon.y + 80 && !clicked; y += 2) {
    ui.move_to(ImVec2(icon.x - 20, y));
    ui.frame([&] { strip(); });
    if (g.HoveredId != 0 && g.HoveredWindow && g.HoveredWindow->Flags & ImGuiWindowFlags_Popup) {
      ui.click(ImVec2(icon.x - 20, y), [&] { strip(); });
      clicked = true;
    }
  }
  ASSERT_TRUE(clicked);
  ASSERT_EQ(calls_of("layout.pages.insert").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("layout.pages.insert")[0]), R"({"after":0,"count":1})");
}

TEST_F(DockChromeTest, TitleBarButtonsCloseOrAskToDock) {
  struct Case {
    float panel_width;
    const char* button;
    bool open_after;
    bool dock_after;
  };
  // A host narrower than the bar clips it here (the floating window grows
  // to fit it): its buttons are checked for place only.
  for (const Case& c :
       {Case{300, "fclose", false, false}, Case{300, "fdock", true, true}, Case{120, "", true, false}}) {
    bool open = true;
    bool dock = false;
    int bodies_drawn = 0;
    auto body = [&] {
      ImGui::BeginChild("narrow", ImVec2(c.panel_width, 200));
      floating_panel_title_bar(FloatingTitleColors{}, "Stroke", app, open, dock, [&] { ++bodies_drawn; });
      ImGui::EndChild();
    };
    ui.frame(body);
    // The bar is at least 200 wide; its buttons are placed from its right edge.
    const ImVec2 origin = ImGui::FindWindowByName("test")->DC.CursorStartPos;
    const float right = origin.x + std::max(c.panel_width, 200.0f);
    EXPECT_FLOAT_EQ(rects["fclose"].Min.x, right - 22) << c.panel_width;
    EXPECT_FLOAT_EQ(rects["fdock"].Min.x, right - 44) << c.panel_width;
    EXPECT_FLOAT_EQ(rects["fclose"].Min.y, origin.y + 3);
    if (*c.button) ui.click(rects[c.button].GetCenter(), body);
    EXPECT_EQ(open, c.open_after) << c.button << " " << c.panel_width;
    EXPECT_EQ(dock, c.dock_after) << c.button << " " << c.panel_width;
    EXPECT_GT(bodies_drawn, 0);
  }
}

}  // namespace
}  // namespace pm
