#include "ui/bars/task_bar_body.h"

#include "ui/app_state.h"
#include "ui/bars/task_bar.h"
#include "ui/icons/icon_painter.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/panel_helpers.h"
#include "ui/shared/pick_lists.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

void task_bar_body(UiApp& app, ImU32 icon_color, bool editing) { task_bar_strip(app, icon_color, editing); }

void task_bar_strip(UiApp& app, ImU32 icon_color, bool text) {
  const ui::Response grip = widget::allocate(ImVec2(12, 20), 0, false);
  paint_icon(*ImGui::GetWindowDrawList(), grip.min, grip.max, "grip", icon_color);
  ImGui::SameLine(0, 6);
  const std::optional<SelectionSummary> s = selection_summary(app);
  if (text || (s && s->count == 1 && s->text_frame))
    show_task_bar(app, text);
  else
    show_graphic_task_bar(app);
  ImGui::SameLine(0, 6);
  task_bar_more_button(app);
}

void swatch_name_list(const Document& doc, const std::string& current, std::optional<std::string>& chosen) {
  std::vector<std::string> names;
  names.reserve(doc.swatches.size());
  for (const Swatch& s : doc.swatches) names.push_back(s.name);
  pick_name_list(names, current, chosen);
}

}  // namespace pm
