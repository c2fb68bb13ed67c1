#include "ui/dialogs/task_bar_body.h"

#include "ui/app_state.h"
#include "ui/bars/task_bar.h"
#include "ui/i18n/translate.h"
#include "ui/icons/icon_painter.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/panel_helpers.h"
#include "ui/widgets/widget_core.h"

namespace pm {

void task_bar_body(UiApp& app, ImU32 icon_color, bool editing) {
  const ui::Response grip = widget::allocate(ImVec2(14, 18), 0, false);
  paint_icon(*ImGui::GetWindowDrawList(), grip.min, grip.max, "grip", icon_color);
  ImGui::SameLine();
  const std::optional<SelectionSummary> s = selection_summary(app);
  if (editing || (s && s->count == 1 && s->text_frame))
    show_task_bar(app, editing);
  else
    show_graphic_task_bar(app);
  ImGui::SameLine();
  task_bar_more_button(app);
}

void swatch_name_list(const Document& doc, const std::string& current, std::optional<std::string>& chosen) {
  const VerbatimTexts verbatim;  // the document's names
  for (std::size_t i = 0; i < doc.swatches.size(); ++i) {
    const std::string& name = doc.swatches[i].name;
    ImGui::PushID(int(i));
    if (ui::selectable(name, name == current).clicked) {
      chosen = name;
      ImGui::CloseCurrentPopup();
    }
    ImGui::PopID();
  }
}

}  // namespace pm
