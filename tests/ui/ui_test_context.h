#pragma once
// An ImGui context with no GL for interface tests: display size set, the
// interface fonts built, frames run with NewFrame/Render only.

#include <imgui.h>

#include "ui/lib/fonts.h"

namespace pm::ui::testing {

class UiTestContext {
 public:
  explicit UiTestContext(bool fonts = true) {
    previous_ = ImGui::GetCurrentContext();
    ctx_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1440, 900);
    io.DeltaTime = 1.0f / 60.0f;
    if (fonts) setup_ui_fonts(*ctx_, "fr");
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~UiTestContext() {
    if (in_frame_) end_frame();
    ImGui::DestroyContext(ctx_);
    ImGui::SetCurrentContext(previous_);
  }
  UiTestContext(const UiTestContext&) = delete;
  UiTestContext& operator=(const UiTestContext&) = delete;

  ImGuiContext& ctx() { return *ctx_; }
  // Starts a frame with one window filling the display.
  void begin_frame() {
    ImGui::SetCurrentContext(ctx_);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration);
    in_frame_ = true;
  }
  void end_frame() {
    ImGui::End();
    ImGui::Render();
    in_frame_ = false;
  }

 private:
  ImGuiContext* previous_ = nullptr;
  ImGuiContext* ctx_ = nullptr;
  bool in_frame_ = false;
};

}  // namespace pm::ui::testing
