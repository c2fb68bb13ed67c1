// Where the keys go after a click in a panel: back to the canvas after a
// button, kept by a text field while it is edited and by a popup while it
// is open; never taken from the story editor.

#include "ui/canvas/pointer/keyboard_home.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "ui_test_context.h"

namespace pm {
namespace {

class KeyboardHomeTest : public ::testing::Test {
 protected:
  // One frame: the canvas on the left (it notes that it has the keys while
  // its window is focused), a panel with a button, a field and a pick list
  // on the right, and the story editor below.
  void frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 600));
    ImGui::Begin("central_panel", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::InvisibleButton("canvas", ImVec2(780, 580));
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows))
      canvas::note_canvas_has_keys(ui.ctx(), *ImGui::GetCurrentWindow());
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(800, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 400));
    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::SetCursorScreenPos(ImVec2(810, 10));
    if (ImGui::Button("Align center", ImVec2(100, 20))) ++clicks;
    ImGui::SetCursorScreenPos(ImVec2(810, 50));
    ImGui::SetNextItemWidth(100);
    ImGui::InputText("##size", size, sizeof size);
    ImGui::SetCursorScreenPos(ImVec2(810, 90));
    if (ImGui::Button("Style", ImVec2(100, 20))) ImGui::OpenPopup("styles");
    if (ImGui::BeginPopup("styles")) {
      ImGui::TextUnformatted("[Basic Paragraph]");
      ImGui::EndPopup();
    }
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(800, 420));
    ImGui::SetNextWindowSize(ImVec2(300, 150));
    ImGui::Begin("Story###story_editor", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorScreenPos(ImVec2(810, 430));
    ImGui::Button("Close", ImVec2(100, 20));
    ImGui::End();
    canvas::return_keys_to_canvas(ui.ctx());
    ImGui::Render();
  }
  void click(ImVec2 at) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    frame();
  }
  std::string focused() {
    const ImGuiWindow* w = ui.ctx().NavWindow;
    return w != nullptr ? std::string(w->RootWindow->Name) : std::string();
  }

  KeyboardHomeTest() {
    ImGuiIO& io = ImGui::GetIO();
    for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;  // key indices are the ImGuiKey_ values
  }

  ui::testing::UiTestContext ui{false};
  int clicks = 0;
  char size[16] = "12 pt";
};

TEST_F(KeyboardHomeTest, AButtonGivesTheKeysBackAFieldKeepsThemWhileEdited) {
  click(ImVec2(100, 100));  // into the canvas: it has the keys
  EXPECT_EQ(focused(), "central_panel");
  click(ImVec2(850, 20));  // a panel button
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(focused(), "central_panel");

  click(ImVec2(850, 60));  // a field: edited, it keeps the keys
  EXPECT_EQ(focused(), "panel");
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
  ImGui::GetIO().KeysDown[ImGuiKey_Enter] = true;  // left with Enter
  frame();
  ImGui::GetIO().KeysDown[ImGuiKey_Enter] = false;
  frame();
  frame();
  EXPECT_EQ(focused(), "central_panel");

  click(ImVec2(850, 100));  // the pick list keeps them while it is open
  EXPECT_TRUE(ImGui::IsPopupOpen("styles", ImGuiPopupFlags_AnyPopupId));
  EXPECT_NE(focused(), "central_panel");
  ImGui::GetIO().MousePos = ImVec2(850, 300);  // a click in the panel closes it
  frame();
  ImGui::GetIO().MouseDown[0] = true;
  frame();
  ImGui::GetIO().MouseDown[0] = false;
  frame();
  frame();
  EXPECT_EQ(focused(), "central_panel");
}

TEST_F(KeyboardHomeTest, TheStoryEditorKeepsTheKeys) {
  click(ImVec2(100, 100));
  click(ImVec2(850, 440));  // the story editor's button
  EXPECT_EQ(focused(), "Story###story_editor");
  click(ImVec2(850, 20));  // then a panel's: not back to the canvas
  EXPECT_EQ(focused(), "panel");
  // Without a canvas that had the keys, nothing moves them.
  click(ImVec2(850, 20));
  EXPECT_EQ(focused(), "panel");
}

}  // namespace
}  // namespace pm
