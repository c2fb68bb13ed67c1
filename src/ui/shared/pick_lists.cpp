#include "ui/shared/pick_lists.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/strings.h"
#include "ui/i18n/translate.h"
#include "ui/lib/painter.h"
#include "ui/shared/style_names.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

// A row that records its value and closes the popup when clicked.
bool pick_row_clicked(std::string_view label, bool selected) {
  if (!ui::selectable(label, selected).clicked) return false;
  close_enclosing_popup();
  return true;
}

}  // namespace

void close_enclosing_popup() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.BeginPopupStack.Size == 0) return;
  ImGui::CloseCurrentPopup();
}

void popup_list_frame(std::optional<float> width, float max_height, const std::function<void()>& list) {
  float w = width.value_or(0);
  if (!width && ImGui::GetContentRegionAvail().x > 0) w = ImGui::GetContentRegionAvail().x;
  if (w > 0) ImGui::Dummy(ImVec2(w, 0));
  // The list's own height from the frame before, so that a short list
  // makes a short popup and a long one scrolls.
  const ImGuiID id = ImGui::GetID("##pick_frame");
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const float content = storage->GetFloat(id, max_height);
  const float height = std::clamp(content, 1.0f, max_height);
  ImGuiWindow* host = ImGui::GetCurrentWindow();
  const ImGuiID measured_at = ImGui::GetID("##pick_frame_measured");
  const int frame = ImGui::GetFrameCount();
  const bool first_measure = storage->GetInt(measured_at, -2) < frame - 1;
  float measured = height;
  if (ImGui::BeginChild(id, ImVec2(w, height), false)) {
    if (list) list();
    measured = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + ImGui::GetStyle().WindowPadding.y;
    storage->SetFloat(id, measured);
    storage->SetInt(measured_at, frame);
  }
  ImGui::EndChild();
  // A popup fits its content a frame late: when a list just opened measures
  // another height than it was laid out at, its popup stays hidden this frame
  // and the next, so that it never shows at the old height first (a short
  // list drawn at the scroll limit). A list that changes while it is open
  // (a search narrowing it) follows at once.
  if (first_measure && (host->Flags & ImGuiWindowFlags_Popup) &&
      std::abs(std::clamp(measured, 1.0f, max_height) - height) > 0.5f) {
    host->Hidden = true;
    host->HiddenFramesCannotSkipItems =
        std::max<ImS8>(host->HiddenFramesCannotSkipItems, 2);  // counted down first
  }
}

void pick_name_list(std::span<const std::string> names, std::string_view current,
                    std::optional<std::string>& slot) {
  const VerbatimTexts verbatim;  // the names are the user's
  for (std::size_t i = 0; i < names.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (pick_row_clicked(names[i], names[i] == current)) slot = names[i];
    ImGui::PopID();
  }
}

void pick_index_list(std::span<const std::string> labels, std::optional<std::size_t> current,
                     std::optional<std::size_t>& slot) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (pick_row_clicked(labels[i], current == i)) slot = i;
    ImGui::PopID();
  }
}

void pick_style_list(std::span<const std::string> names, std::string_view current, std::string_view language,
                     std::optional<std::string>& slot) {
  const VerbatimTexts verbatim;  // built-in names are localised here, the others are the user's
  for (std::size_t i = 0; i < names.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (pick_row_clicked(localize_style_name(language, names[i]), names[i] == current)) slot = names[i];
    ImGui::PopID();
  }
}

ui::Response swatch_pick_row(const ChipFill& fill, ImU32 frame, std::string_view name,
                             std::string_view current) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(14, 14));
  ImDrawList& list = *ImGui::GetWindowDrawList();
  paint_swatch_chip(list, at, ImVec2(at.x + 14, at.y + 14), fill);
  if (frame != 0) ui::painter_add_rect(list, at, ImVec2(at.x + 14, at.y + 14), 0, 0, frame);
  ImGui::SameLine();
  const VerbatimTexts verbatim;  // swatch names are the user's
  return ui::selectable(name, name == current);
}

void swatch_pick_list(std::span<const SwatchPickEntry> swatches, ImU32 frame, std::string_view current,
                      std::optional<std::string>& slot) {
  for (std::size_t i = 0; i < swatches.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (swatch_pick_row(swatches[i].fill, frame, swatches[i].name, current).clicked) {
      slot = swatches[i].name;
      close_enclosing_popup();
    }
    ImGui::PopID();
  }
}

void swatch_dropdown_button(std::string_view id, std::string_view current, const ChipFill& fill, ImU32 frame,
                            std::span<const SwatchPickEntry> swatches, std::optional<std::string>& slot,
                            const std::function<void()>& on_button) {
  const ui::Response r = widget::allocate(ImVec2(30, 18), widget::auto_id(id), true);
  if (on_button) on_button();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImVec2 chip_max(r.min.x + 18, r.min.y + 18);
  paint_swatch_chip(list, r.min, chip_max,
                    current.empty() ? ChipFill(ChipSolid{Rgba8{160, 160, 160, 255}}) : fill);
  if (frame != 0) ui::painter_add_rect(list, r.min, chip_max, 0, 0, frame);
  paint_icon_slot(list, ImVec2(chip_max.x, r.min.y + 3), ImVec2(chip_max.x + 12, r.min.y + 15),
                  "chevron-down", widget_color(widget_palette(), palette_slot::icon));
  const std::string popup = cat(id, "##swatch_popup");
  if (r.clicked) ImGui::OpenPopup(popup.c_str());
  ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y));
  if (ImGui::BeginPopup(popup.c_str())) {
    popup_list_frame(kSwatchPopupWidth, kSwatchPopupMaxHeight,
                     [&] { swatch_pick_list(swatches, frame, current, slot); });
    ImGui::EndPopup();
  }
}

}  // namespace pm
