#pragma once
// An ImGui context without a window or GL for widget tests: frames are run
// by hand, input is synthetic (pointer position and buttons, typed
// characters, keys), and each frame's body draws into one full-screen window.

#include <imgui.h>

#include <string>
#include <string_view>

namespace pm::test {

class WidgetHarness {
 public:
  WidgetHarness() : ctx_(ImGui::CreateContext()) {
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // Key indices are the ImGuiKey_ values themselves.
    for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
  }
  ~WidgetHarness() { ImGui::DestroyContext(ctx_); }
  WidgetHarness(const WidgetHarness&) = delete;
  WidgetHarness& operator=(const WidgetHarness&) = delete;

  ImGuiContext& context() { return *ctx_; }

  // One frame: `body` runs inside a window covering the display, its layout
  // cursor at (10, 10).
  template <class Body>
  void frame(Body&& body) {
    ImGui::SetCurrentContext(ctx_);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 10));
    ImGui::Begin("test", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar();
    body();
    ImGui::End();
    ImGui::Render();
  }
  // Runs `n` frames with no new input.
  template <class Body>
  void frames(int n, Body&& body) {
    for (int i = 0; i < n; ++i) frame(body);
  }

  void move_to(ImVec2 p) { ImGui::GetIO().MousePos = p; }
  void mouse_down(bool down) { ImGui::GetIO().MouseDown[0] = down; }
  void shift(bool down) { ImGui::GetIO().KeyShift = down; }
  void key(ImGuiKey k, bool down) { ImGui::GetIO().KeysDown[k] = down; }
  void type(std::string_view utf8) {
    std::string text(utf8);
    ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
  }

  // A full click at `p`: hover, press, release, one frame each.
  template <class Body>
  void click(ImVec2 p, Body&& body) {
    move_to(p);
    frame(body);
    mouse_down(true);
    frame(body);
    mouse_down(false);
    frame(body);
  }
  // A key pressed in one frame and released in the next.
  template <class Body>
  void press(ImGuiKey k, Body&& body) {
    key(k, true);
    frame(body);
    key(k, false);
    frame(body);
  }

 private:
  ImGuiContext* ctx_;
};

}  // namespace pm::test
