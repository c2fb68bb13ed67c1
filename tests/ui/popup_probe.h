#pragma once
// Draws a menu body inside a popup opened in the first frame (and never
// reopened, so a body that closes its popup is seen closed), and finds and
// clicks its entries by the ids they have in the popup or in a submenu
// opened from it.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <initializer_list>
#include <optional>

#include "panel_probe.h"
#include "ui_finder.h"
#include "widget_harness.h"

namespace pm::test {

// The innermost open popup or menu window.
inline ImGuiWindow* top_popup_window() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
}
// A long list's popup stands inside a window `window_height` tall, shows
// more than a few rows and no more than `most` points.
inline void expect_long_list_inside_window(float window_height, float most) {
  const ImGuiWindow* popup = top_popup_window();
  ASSERT_TRUE(popup);
  EXPECT_GE(popup->Pos.y, 0);
  EXPECT_LE(popup->Pos.y + popup->Size.y, window_height);
  EXPECT_GE(popup->Size.y, 150);
  EXPECT_LE(popup->Size.y, most);
}
// The first child window (a scrolling list) of `parent`.
inline ImGuiWindow* first_child_window(const ImGuiWindow* parent) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  for (ImGuiWindow* w : g.Windows)
    if (w->ParentWindow == parent && (w->Flags & ImGuiWindowFlags_ChildWindow)) return w;
  return nullptr;
}
// The id of a widget in `window` through pushed ids, as probe_id does under
// the test window.
inline ImGuiID id_in_window(const ImGuiWindow* window, std::initializer_list<IdPart> path) {
  ImGuiID seed = window->ID;
  for (const IdPart& p : path)
    seed = p.text ? ImHashStr(p.text->c_str(), 0, seed) : ImHashData(&*p.number, sizeof(int), seed);
  return seed;
}
// Where the widget `id` is, found over `scan`'s area.
template <class Body>
std::optional<ImVec2> find_in_window(WidgetHarness& ui, const ImGuiWindow* scan, ImGuiID id, Body&& body) {
  const ImVec2 from(scan->Pos.x + 2, scan->Pos.y + 2),
      to(scan->Pos.x + scan->Size.x - 2, scan->Pos.y + scan->Size.y - 2);
  return find_hovered(ui, id, from, to, body, 4);
}

class PopupProbe {
 public:
  PopupProbe(WidgetHarness& ui, std::function<void()> menu) : ui_(ui), menu_(std::move(menu)) {}

  // One frame's body: the popup at (20, 20) holding the menu.
  void body() {
    if (!opened_) {
      ImGui::OpenPopup("probe_popup");
      opened_ = true;
    }
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    open_ = ImGui::BeginPopup("probe_popup");
    if (open_) {
      menu_();
      ImGui::EndPopup();
    }
  }
  std::function<void()> frame_body() {
    return [this] { body(); };
  }
  void draw(int frames = 2) { ui_.frames(frames, frame_body()); }
  // Whether the popup is still open, after one more frame.
  bool open() {
    ui_.frame(frame_body());
    return open_;
  }

  static ImGuiWindow* top_window() { return top_popup_window(); }
  // Where the widget is, found over the innermost open window; `in_list`:
  // inside that window's scrolling list.
  std::optional<ImVec2> find(std::initializer_list<IdPart> path, bool in_list = false) {
    ui_.frame(frame_body());  // this harness's context is the current one
    const ImGuiWindow* w = top_window();
    if (!w) return std::nullopt;
    const ImGuiWindow* owner = in_list ? first_child_window(w) : w;
    if (!owner) return std::nullopt;
    return find_in_window(ui_, w, id_in_window(owner, path), frame_body());
  }
  bool click(std::initializer_list<IdPart> path, bool in_list = false) {
    const std::optional<ImVec2> at = find(path, in_list);
    if (!at) return false;
    ui_.click(*at, frame_body());
    return true;
  }
  // Whether the widget is drawn disabled; none when it is not found.
  std::optional<bool> disabled(std::initializer_list<IdPart> path) {
    if (!find(path)) return std::nullopt;
    return ImGui::GetCurrentContext()->HoveredIdDisabled;
  }

 private:
  WidgetHarness& ui_;
  std::function<void()> menu_;
  bool opened_ = false;
  bool open_ = false;
};

}  // namespace pm::test
