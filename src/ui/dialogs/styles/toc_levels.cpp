#include "ui/dialogs/styles/toc_levels.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/strings.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"

namespace pm {

std::uint64_t toc_level_of(const json::Value& level) {
  return level.kind() == json::Kind::U64 ? level.as_u64() : 0;
}

void toc_levels_rows(json::Object& levels, bool& changed) {
  static constexpr std::array<std::string_view, 4> kLevelLabels{"\u2014", "1", "2", "3"};
  std::size_t row = 0;
  for (auto& [style, level] : levels) {
    const VerbatimTexts verbatim;  // style names as typed, and digits
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ui::label(style);
    ImGui::TableNextColumn();
    const std::uint64_t current = toc_level_of(level);
    for (std::uint64_t l = 0; l < kLevelLabels.size(); ++l) {
      if (l > 0) ImGui::SameLine();
      const std::string label =
          cat(kLevelLabels[l], "##toc_level", std::to_string(row), "_", std::to_string(l));
      const ImVec2 size(ImGui::CalcTextSize(std::string(kLevelLabels[l]).c_str()).x + 8, 0);
      if (ui::selectable(label, current == l, size).clicked) {
        level = json::Value(l);
        changed = true;
      }
    }
    ++row;
  }
}

void toc_dialog_body(UiApp& app, OpenDialog& dialog) {
  ImGui::Dummy(ImVec2(std::max(420.0f, ImGui::GetContentRegionAvail().x), 0));
  dialog_label(app, "Title:");
  ImGui::SameLine();
  dialog_field_text_edit(dialog.values, "title", 260);
  dialog_field_checkbox(dialog.values, "pageNumbers", dialog_text(app, "Page numbers"));
  dialog_heading(app, "Paragraph styles in the table of contents");
  json::Object levels;
  if (const json::Value* field = dialog.values.is_object() ? dialog.values.find("levels") : nullptr;
      field && field->is_object())
    levels = field->as_object();
  bool changed = false;
  const float rows = float(levels.size()) * (ImGui::GetFrameHeight() + 4);
  ImGui::BeginChild("kv_toc_scroll", ImVec2(0, std::min(300.0f, rows + 8)));
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8, 2));
  if (ImGui::BeginTable("kv_toc_levels", 2, ImGuiTableFlags_SizingFixedFit)) {
    toc_levels_rows(levels, changed);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
  if (changed) set_dialog_field(dialog.values, "levels", json::Value(std::move(levels)));
  ImGui::Dummy(ImVec2(0, 4));
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420);
  ui::label_wrapped_colored(
      "Level 1, 2 or 3 for the styles to list (\u2014 leaves a style out). The table of contents goes in the "
      "selected text frame, or in a new frame on the current page.",
      IM_COL32(154, 163, 165, 255));
  ImGui::PopTextWrapPos();
}

}  // namespace pm
