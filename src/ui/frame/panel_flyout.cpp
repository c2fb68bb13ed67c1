#include "ui/frame/panel_flyout.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ui/app_state.h"
#include "ui/frame/flyout_scroll.h"
#include "ui/frame/frame_layout.h"
#include "ui/lib/painter.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

constexpr float kFlyoutButtonSize = 18;
constexpr float kFlyoutMargin = 10;

struct FlyoutDragStart {
  ImVec2 pointer;
};

ImGuiID flyout_drag_key() { return ui::global_id("flyhead_press"); }

}  // namespace

float panel_flyout_max_height(float screen_bottom, float flyout_top) {
  return std::max(screen_bottom - flyout_top - 12, 80.0f);
}

ImVec2 panel_flyout_float_position(ImVec2 flyout, std::optional<ImVec2> pointer, bool dragged) {
  if (!dragged) return ImVec2(flyout.x - 30, flyout.y + 30);
  const ImVec2 from = pointer.value_or(flyout);
  return ImVec2(from.x - 20, from.y - 10);
}

void show_panel_flyout(const PanelFlyoutInputs& in) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float right = top.x + kPanelFlyoutWidth;
  const float bottom = top.y + kPanelFlyoutHeaderHeight;
  list.AddRectFilled(top, ImVec2(right, bottom), in.header_color);
  {
    const ui::GalleyRef title = widget::label_galley(in.title, 12, "semibold", in.title_color);
    widget::paint_galley_at(list, *title, ImVec2(top.x + 10, top.y + 13), 0, 0.5f);
  }

  // The drag area ends 2 points before the float button.
  ImGui::SetCursorScreenPos(top);
  const ui::Response head = widget::allocate(ImVec2(kPanelFlyoutWidth - 44 - 2, kPanelFlyoutHeaderHeight),
                                             widget::auto_id("flyhead"), true);
  const bool pointer_known = ImGui::IsMousePosValid();
  bool dragged_far = false;
  if (ImGui::IsItemActivated() && pointer_known)
    ui::memory_insert_temp(ctx, flyout_drag_key(), FlyoutDragStart{ImGui::GetIO().MousePos});
  if (ImGui::IsItemDeactivated()) {
    if (const std::optional<FlyoutDragStart> start =
            ui::memory_get_temp<FlyoutDragStart>(ctx, flyout_drag_key());
        start && pointer_known) {
      const ImVec2 now = ImGui::GetIO().MousePos;
      dragged_far = std::hypot(now.x - start->pointer.x, now.y - start->pointer.y) > kPanelFlyoutTearDistance;
    }
    ui::memory_remove_temp(ctx, flyout_drag_key());
  }
  (void)head;

  ImGui::SetCursorScreenPos(ImVec2(right - 44, top.y + 4));
  const ui::Response float_button =
      widget::allocate(ImVec2(kFlyoutButtonSize, kFlyoutButtonSize), widget::auto_id("flyfloat"), true);
  {
    const ImVec2 c = float_button.min;
    list.AddRect(ImVec2(c.x + 3.5f, c.y + 6.5f), ImVec2(c.x + 12.5f, c.y + 14.5f), in.button_color);
    list.AddRect(ImVec2(c.x + 6.5f, c.y + 3.5f), ImVec2(c.x + 15.5f, c.y + 11.5f), in.button_color);
  }
  ui::hover_text("Float panel");

  ImGui::SetCursorScreenPos(ImVec2(right - 4 - kFlyoutButtonSize, top.y + 4));
  const ui::Response close =
      widget::allocate(ImVec2(kFlyoutButtonSize, kFlyoutButtonSize), widget::auto_id("flyclose"), true);
  {
    const ui::GalleyRef cross = widget::plain_galley("\u00d7", 15, in.button_color);
    widget::paint_galley_at(
        list, *cross, ImVec2((close.min.x + close.max.x) / 2, (close.min.y + close.max.y) / 2), 0.5f, 0.5f);
  }
  if (close.clicked && in.open) *in.open = false;

  if ((float_button.clicked || dragged_far) && in.app) {
    const std::optional<ImVec2> pointer =
        pointer_known ? std::optional<ImVec2>(ImGui::GetIO().MousePos) : std::nullopt;
    const ImVec2 at = panel_flyout_float_position(in.position, pointer, dragged_far);
    frame::float_panel(*in.app, in.panel_id, at.x, at.y);
    if (in.open) *in.open = false;
    return;
  }
  if (!in.app || (in.open && !*in.open)) return;
  ImGui::SetCursorScreenPos(ImVec2(top.x + kFlyoutMargin, bottom + kFlyoutMargin));
  const float room =
      panel_flyout_max_height(in.screen_max.y, in.position.y) - kPanelFlyoutHeaderHeight - 2 * kFlyoutMargin;
  const frame::FrameRect area{in.screen_min.x, in.screen_min.y, in.screen_max.x,
                              std::min(in.screen_max.y, in.screen_min.y + room + 220)};
  ImGui::BeginGroup();
  frame::flyout_panel_scroll(area, *in.app, in.panel_id);
  ImGui::EndGroup();
  ImGui::SetCursorScreenPos(ImVec2(top.x, ImGui::GetItemRectMax().y + kFlyoutMargin));
  ImGui::Dummy(ImVec2(kPanelFlyoutWidth, 0));
}

}  // namespace pm
