#include "ui/widgets/panel_rows.h"

#include <imgui.h>

#include <utility>

#include "base/strings.h"
#include "ui/i18n/translate.h"
#include "ui/widgets/widgets.h"

namespace pm {

bool spot_ink_row_ui(bool enabled, std::string_view ink, bool& process, const PanelCommandRunner& run) {
  if (!enabled) ImGui::BeginDisabled();
  bool changed = false;
  {
    const VerbatimTexts verbatim;  // an ink's name, and an arrow that stays as it is
    ImGui::PushID(ink.data(), ink.data() + ink.size());
    changed = ui::checkbox(cat(ink, " \u2192 process"), &process).changed && enabled;
    ImGui::PopID();
  }
  if (!enabled) ImGui::EndDisabled();
  if (changed && run) {
    json::Object args;
    args.insert_or_assign("ink", std::string(ink));
    args.insert_or_assign("toProcess", process);
    run("ink.options", json::Value(std::move(args)));
  }
  return changed;
}

ui::Response text_wrap_invert_ui(bool enabled, bool& invert, bool french) {
  if (!enabled) ImGui::BeginDisabled();
  const bool before = invert;
  ui::Response r = themed_checkbox(invert, localize_text(french, "Invert"));
  if (!enabled) {
    invert = before;  // a disabled box never flips
    r.changed = false;
    ImGui::EndDisabled();
  }
  return r;
}

void record_navigation_group_ui(bool enabled, const std::function<void()>& row) {
  if (!enabled) ImGui::BeginDisabled();
  ImGui::BeginGroup();
  if (row) row();
  ImGui::EndGroup();
  if (!enabled) ImGui::EndDisabled();
}

std::optional<std::string> stroke_kind_name(const json::Value& stroke_type) {
  if (stroke_type.is_string()) return stroke_type.as_string();
  if (stroke_type.is_object())
    if (const json::Value* kind = stroke_type.find("kind"); kind && kind->is_string())
      return kind->as_string();
  return std::nullopt;
}

std::string stroke_kind_name_or_solid(const std::optional<json::Value>& stroke_type) {
  if (stroke_type)
    if (std::optional<std::string> name = stroke_kind_name(*stroke_type)) return *name;
  return "solid";
}

}  // namespace pm
