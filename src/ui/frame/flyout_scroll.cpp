#include "ui/frame/flyout_scroll.h"

#include <imgui.h>

#include <algorithm>

namespace pm::frame {

float flyout_scroll_max_height(float area_height) {
  // A window shorter than the flyout's chrome leaves no room, not a negative
  // height (which the toolkit would read as "fill what is left").
  if (!(area_height > 220)) return 0;
  return area_height - 220;
}

void flyout_panel_scroll(const FrameRect& area, UiApp& app, std::string_view id) {
  const float height = std::min(240.0f, flyout_scroll_max_height(area.height()));
  if (height <= 0) return;
  if (ImGui::BeginChild("flyout_body", ImVec2(kFlyoutOffset - 22, height), false)) show_panel_body(app, id);
  ImGui::EndChild();
}

}  // namespace pm::frame
