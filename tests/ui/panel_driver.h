#pragma once
// Drives a panel body in the widget harness by the ids its widgets get:
// finds where a widget was drawn by moving the pointer until the toolkit
// reports it hovered, then clicks, types or drags there as a user would.
// Every text a widget passes to the text hook is recorded, so a test can
// ask what the panel showed.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/lib/toolkit.h"
#include "widget_harness.h"

namespace pm::test {

class PanelDriver {
 public:
  PanelDriver(WidgetHarness& ui, std::function<void()> body) : ui_(ui), body_(std::move(body)) {
    ImGui::GetIO().DisplaySize = ImVec2(440, 600);
    ui::install_text_hook([this](std::string_view t) -> std::optional<std::string> {
      shown_.emplace_back(t);
      return std::nullopt;
    });
    // The window exists from here on, so widget ids can be worked out.
    ui_.frame(body_);
  }
  ~PanelDriver() { ui::install_text_hook({}); }
  PanelDriver(const PanelDriver&) = delete;
  PanelDriver& operator=(const PanelDriver&) = delete;

  // One frame; answers the texts the widgets showed in it.
  const std::vector<std::string>& frame() {
    shown_.clear();
    ui_.frame(body_);
    return shown_;
  }
  bool showed(std::string_view text) {
    frame();
    return std::find(shown_.begin(), shown_.end(), text) != shown_.end();
  }

  // The id a toolkit wrapper (button, checkbox, selectable) gives `label`
  // under the integer ids pushed, in the named window.
  static ImGuiID wrapper_id(std::string_view label, std::initializer_list<int> pushed = {},
                            const char* window = "test") {
    return raw_id("###" + std::string(label), pushed, window);
  }
  // The id ImGui gives `str_id` itself (fields, drop-downs).
  static ImGuiID raw_id(std::string_view str_id, std::initializer_list<int> pushed = {},
                        const char* window = "test") {
    ImGuiWindow* w = ImGui::FindWindowByName(window);
    if (w == nullptr) return 0;
    ImGuiID seed = w->ID;
    for (int n : pushed) seed = ImHashData(&n, sizeof n, seed);
    return ImHashStr(str_id.data(), str_id.size(), seed);
  }
  // The name of a child area opened with `str_id` in the harness window.
  static std::string child_window(std::string_view str_id) {
    ImGuiWindow* w = ImGui::FindWindowByName("test");
    char name[256];
    ImFormatString(name, sizeof name, "test/%.*s_%08X", int(str_id.size()), str_id.data(),
                   w->GetID(str_id.data(), str_id.data() + str_id.size()));
    return name;
  }

  std::optional<ImVec2> locate(ImGuiID id) {
    if (id == 0) return std::nullopt;
    for (float y = 4; y < 600; y += 4)
      for (float x = 14; x < 440; x += 30) {
        ui_.move_to(ImVec2(x, y));
        ui_.frame(body_);
        if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
      }
    return std::nullopt;
  }
  bool click(ImGuiID id) {
    const std::optional<ImVec2> at = locate(id);
    if (!at) return false;
    ui_.click(*at, body_);
    return true;
  }
  // Opens a drop-down and picks the entry with the label.
  bool pick(std::string_view combo, std::string_view entry) {
    if (!click(raw_id(combo))) return false;
    ui_.frame(body_);
    return click(wrapper_id(entry, {}, "##Combo_00"));
  }
  // Clicks into a text field (with Ctrl held for a number field), replaces
  // its text and leaves it with Enter.
  bool type_into(ImGuiID id, std::string_view text, bool ctrl_click = false) {
    const std::optional<ImVec2> at = locate(id);
    if (!at) return false;
    ImGui::GetIO().KeyCtrl = ctrl_click;
    ui_.click(*at, body_);
    ImGui::GetIO().KeyCtrl = true;
    ui_.press(ImGuiKey_A, body_);
    ImGui::GetIO().KeyCtrl = false;
    ui_.press(ImGuiKey_Backspace, body_);
    ui_.type(text);
    ui_.frame(body_);
    ui_.press(ImGuiKey_Enter, body_);
    return true;
  }
  // Presses on the widget, moves the pointer by `dx` in `steps` frames and
  // releases; `during` runs after every frame of the drag.
  bool drag(ImGuiID id, float dx, int steps, const std::function<void()>& during = {}) {
    const std::optional<ImVec2> at = locate(id);
    if (!at) return false;
    ui_.mouse_down(true);
    ui_.frame(body_);
    for (int i = 1; i <= steps; ++i) {
      ui_.move_to(ImVec2(at->x + dx * float(i) / float(steps), at->y));
      ui_.frame(body_);
      if (during) during();
    }
    ui_.mouse_down(false);
    ui_.frame(body_);
    ui_.move_to(ImVec2(0, 0));
    ui_.frame(body_);
    return true;
  }

 private:
  WidgetHarness& ui_;
  std::function<void()> body_;
  std::vector<std::string> shown_;
};

}  // namespace pm::test
