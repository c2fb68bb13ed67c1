// A right click on the canvas selects the item under the pointer and opens
// the canvas's context menu on it.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/item.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/canvas/view_transform.h"
#include "ui/lib/toolkit.h"
#include "ui/menus/menu_bar.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm::canvas {
namespace {

class CanvasContextMenuTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  CanvasContextMenuTest() {
    command("selection.set");
    NewDocumentOptions o;
    o.width = 300;
    o.height = 400;
    Document doc = document_new(o);
    rect_ = issue_id(doc);
    Item item = new_item(rect_, doc.layers.front().id, Shape::Rectangle, rect_path({60, 80, 240, 200}));
    EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(item)).has_value());
    add_document(engine, doc_slot_new(std::move(doc)));
    app.state.rulers = false;
  }
  void frame() {
    ui_.frame([&] { show_canvas(app, host_); });
  }
  // The screen point of a point of the first page.
  ImVec2 on_page(double x, double y) {
    const CanvasFrame& f = *host_.last_frame;
    const Point q = f.layout->placements.at(0).transform.apply({x, y});
    return view_to_screen(f.transform, q.x, q.y);
  }
  void right_click(ImVec2 at) {
    ui_.move_to(at);
    frame();
    ImGui::GetIO().MouseDown[1] = true;
    frame();
    ImGui::GetIO().MouseDown[1] = false;
    frame();
    frame();
  }

  test::WidgetHarness ui_;
  CanvasHost host_;
  Id rect_ = 0;
};

TEST_F(CanvasContextMenuTest, ARightClickOnAnItemSelectsItAndOpensTheMenu) {
  int shown = 0;
  host_.context_menu = [&](UiApp& a) {
    show_canvas_context_menu(a);
    ++shown;
  };
  frame();
  ASSERT_TRUE(host_.last_frame);
  right_click(on_page(150, 140));
  const auto sets = calls_of("selection.set");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(json::to_compact(sets.back()), "{\"ids\":[" + std::to_string(rect_) + "]}");
  EXPECT_GT(shown, 0);
  EXPECT_FALSE(ImGui::GetCurrentContext()->OpenPopupStack.empty());
}

// The menu's label column ends before its shortcut column starts, with a
// clear gap, and the window holds both: "Tout déverrouiller sur la planche"
// does not run into "Alt+Ctrl+L".
TEST_F(CanvasContextMenuTest, LabelsStopWellBeforeTheirShortcutsAndTheMenuHoldsBoth) {
  constexpr const char* kLongest = "Tout d\u00e9verrouiller sur la planche";
  host_.context_menu = [](UiApp&) {
    ui::menu_item("Couper", "Ctrl+X");
    ui::menu_item(kLongest, "Alt+Ctrl+L");
  };
  frame();
  ASSERT_TRUE(host_.last_frame);
  right_click(on_page(150, 140));
  frame();
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ASSERT_FALSE(g.OpenPopupStack.empty());
  const ImGuiWindow* menu = g.OpenPopupStack.back().Window;
  ASSERT_NE(menu, nullptr);
  const ImGuiMenuColumns& columns = menu->DC.MenuColumns;
  const float label = ImGui::CalcTextSize(kLongest).x;
  const float keys = ImGui::CalcTextSize("Alt+Ctrl+L").x;
  EXPECT_GE(float(columns.OffsetShortcut), float(columns.OffsetLabel) + label + ui::kMenuColumnGap);
  EXPECT_GE(menu->ContentSize.x, float(columns.OffsetShortcut) + keys);
  EXPECT_GE(menu->Size.x, menu->ContentSize.x + 2 * ui::kMenuPadding.x);
}

}  // namespace
}  // namespace pm::canvas
