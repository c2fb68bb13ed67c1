#include "ui/bars/app_bar.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>
#include <string>

#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/widgets/widgets.h"
#include "widget_harness.h"

namespace pm {
namespace {

class AppBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_icon_painter([this](ImDrawList&, ImVec2 min, ImVec2 max, std::string_view name, ImU32 color) {
      icons_[std::string(name)] = {ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2), color};
    });
  }
  void TearDown() override { install_icon_painter(nullptr); }

  // The bar: a child 30 points high across the window.
  auto cluster() {
    return [this] {
      ImGui::BeginChild("bar", ImVec2(780, 30));
      AppBarEndInputs inputs;
      inputs.left_edge = &left_edge_;
      show_app_bar_home_cluster(app_, right_edge_, inputs, {}, [this](UiApp&) {
        ++menu_bars_;
        ImGui::Dummy(ImVec2(200, 20));
      });
      ImGui::EndChild();
    };
  }

  struct Icon {
    ImVec2 centre;
    ImU32 color;
  };
  Engine engine_ = engine_new();
  UiApp app_{engine_};
  test::WidgetHarness ui_;
  std::map<std::string, Icon> icons_;
  float left_edge_ = 0, right_edge_ = 0;
  int menu_bars_ = 0;
};

TEST_F(AppBarTest, HomeIsSelectedOnlyWithoutADocument) {
  const ImU32 strong = IM_COL32(0xFF, 0xFF, 0xFF, 255), resting = IM_COL32(0xD0, 0xD2, 0xCC, 255);
  ui_.frame(cluster());
  EXPECT_EQ(icons_.at("home").color, strong);
  add_document(engine_, doc_slot_new(document_new({})));
  ui_.frame(cluster());
  EXPECT_EQ(icons_.at("home").color, resting);
}

TEST_F(AppBarTest, HomeOnlyReplacesTheStatusMessage) {
  add_document(engine_, doc_slot_new(document_new({})));
  app_.status_message = "Saved";
  ui_.frame(cluster());
  ui_.click(icons_.at("home").centre, cluster());
  EXPECT_EQ(app_.status_message, "Home");
  EXPECT_EQ(engine_.docs.size(), 1u);
}

// With a document open, Home shows the start screen in its place: the
// document stays open and active, and the Home button is drawn selected.
TEST_F(AppBarTest, HomeShowsTheStartScreenOverAnOpenDocument) {
  const ImU32 strong = IM_COL32(0xFF, 0xFF, 0xFF, 255);
  add_document(engine_, doc_slot_new(document_new({})));
  ui_.frame(cluster());
  EXPECT_FALSE(start_screen_shown(app_));
  ui_.click(icons_.at("home").centre, cluster());
  EXPECT_TRUE(start_screen_shown(app_));
  EXPECT_EQ(engine_.docs.size(), 1u);
  EXPECT_EQ(active_document_index(app_), std::optional<std::size_t>(0));
  ui_.frame(cluster());
  EXPECT_EQ(icons_.at("home").color, strong);
  // Another document made active is shown as usual.
  add_document(engine_, doc_slot_new(document_new({})));
  EXPECT_FALSE(start_screen_shown(app_));
}

TEST_F(AppBarTest, TheMenuBarCanBeHidden) {
  ui_.frame(cluster());
  EXPECT_EQ(menu_bars_, 1);
  EXPECT_GT(right_edge_, 200);
  app_.menu_bar_hidden = true;
  ui_.frame(cluster());
  EXPECT_EQ(menu_bars_, 1);
  EXPECT_TRUE(icons_.count("search"));  // the right end is still drawn
}

TEST_F(AppBarTest, TheSearchBoxOpensQuickApplyAndALongerWorkspaceNameMovesTheLeftEdge) {
  ui_.frame(cluster());
  const float short_edge = left_edge_;
  ui_.click(icons_.at("search").centre, cluster());
  EXPECT_EQ(app_.status_message, "");
  ASSERT_TRUE(app_.palette_query);
  EXPECT_EQ(*app_.palette_query, "");

  app_.state.customWorkspaces.emplace_back().name = "My very long workspace for books";
  app_.state.workspace = "My very long workspace for books";
  ui_.frame(cluster());
  EXPECT_LT(left_edge_, short_edge);
}

TEST(MenuBody, ShowAllMenuItemsOnlyWhileSomethingIsHidden) {
  Engine engine = engine_new();
  UiApp app{engine};
  test::WidgetHarness ui;
  std::size_t hidden = 0;
  bool button_shown = false;
  float width = 0;
  ImVec2 button_centre;
  auto body = [&] {
    ImGui::BeginGroup();
    show_menu_body(app, false, [&] { return hidden; });
    ImGui::EndGroup();
    width = ImGui::GetItemRectSize().x;
  };
  auto probe = [&] {
    show_menu_body(app, false, [&] { return hidden; });
    // Without the button, the last item is the body's zero-high width.
    button_shown = ImGui::GetItemRectSize().y > 0;
    button_centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                           (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
  };
  ui.frame(body);
  EXPECT_GE(width, 240);
  ui.frame(probe);
  EXPECT_FALSE(button_shown);

  hidden = 1;
  ui.frame(probe);
  ASSERT_TRUE(button_shown);
  ui.click(button_centre, probe);
  EXPECT_TRUE(app.state.showFullMenus);
  ui.frame(probe);
  EXPECT_FALSE(button_shown);
}

}  // namespace
}  // namespace pm
