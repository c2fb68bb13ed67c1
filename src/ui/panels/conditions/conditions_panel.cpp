#include "ui/panels/conditions/conditions_panel.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "base/strings.h"
#include "doc/text/text_unicode.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/control_strip.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr float kConditionRowHeight = 22;

json::Value condition_args(std::initializer_list<std::pair<std::string_view, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(std::string(k), v);
  return json::Value(std::move(o));
}

ui::Response condition_hit(const ImRect& bb, ImGuiID id) {
  ui::Response r;
  r.id = id;
  r.min = bb.Min;
  r.max = bb.Max;
  if (!ImGui::ItemAdd(bb, id)) return r;
  bool hovered = false, held = false;
  r.clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  r.hovered = hovered;
  r.active = held;
  r.secondary_clicked = ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  return r;
}

void condition_row(UiApp& app, const Condition& condition, bool text_selected,
                   const std::vector<std::string>& carried, const UiPalette& palette) {
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float width = std::max(widget::available_width(), 1.0f);
  ImGui::ItemSize(ImVec2(width, kConditionRowHeight));
  const float x = p.x, y = p.y, r = p.x + width;
  const ImU32 muted = ui::palette_color(palette, palette_slot::text_muted);

  const ui::Response eye = condition_hit(ImRect(x + 2, y + 3, x + 18, y + 19),
                                         ImGui::GetID(cat("cond_eye", condition.name).c_str()));
  if (condition.visible) paint_icon_slot(list, eye.min, eye.max, "eye", muted);
  if (eye.hovered) ui::show_tooltip("Show / hide text with this condition");

  const bool has = std::find(carried.begin(), carried.end(), condition.name) != carried.end();
  list.AddRect(ImVec2(x + 24, y + 5), ImVec2(x + 36, y + 17), muted, 2, 0, 1);
  if (has) {
    const ImU32 tick = ui::palette_color(palette, palette_slot::text_strong);
    list.AddLine(ImVec2(x + 26, y + 11), ImVec2(x + 30, y + 14), tick, 1.5f);
    list.AddLine(ImVec2(x + 30, y + 14), ImVec2(x + 34, y + 8), tick, 1.5f);
  }

  const ui::Response name =
      condition_hit(ImRect(x + 42, y, std::max(r - 24, x + 43), y + kConditionRowHeight),
                    ImGui::GetID(cat("cond_name", condition.name).c_str()));
  if (name.hovered)
    list.AddRectFilled(name.min, name.max, ui::palette_color(palette, palette_slot::hover_fill));
  {
    // Long names are clipped at the name area's end.
    const VerbatimTexts verbatim;
    const ui::GalleyRef g =
        widget::plain_galley(condition.name, 12.5f, ui::palette_color(palette, palette_slot::text));
    list.PushClipRect(name.min, name.max, true);
    widget::paint_galley_at(list, *g, ImVec2(x + 46, y + 11), 0, 0.5f);
    list.PopClipRect();
  }
  list.AddRectFilled(ImVec2(r - 20, y + 5), ImVec2(r - 6, y + 17),
                     IM_COL32(condition.color[0], condition.color[1], condition.color[2], 255), 2);

  if (eye.clicked) {
    (void)run_ui_command(app, "condition.options",
                         condition_args({{"name", json::Value(condition.name)},
                                         {"visible", json::Value(!condition.visible)}}));
  }
  if (name.clicked) {
    if (!text_selected) {
      set_status_message(app, std::string(localize_text(app.french, "Select text to apply a condition")));
    } else {
      const CommandResult r2 =
          run_ui_command(app, "condition.apply",
                         condition_args({{"name", json::Value(condition.name)}, {"on", json::Value(!has)}}));
      if (!r2) set_status_message(app, cat("Conditional Text: ", fmt_command_error(r2.error())));
    }
  }
  const std::string menu_id = cat("cond_menu", condition.name);
  if (name.secondary_clicked) ImGui::OpenPopup(menu_id.c_str());
  if (ImGui::BeginPopup(menu_id.c_str())) {
    condition_context_menu(app, condition);
    ImGui::EndPopup();
  }
}

}  // namespace

std::vector<std::string> selected_text_conditions(UiApp& app) {
  std::vector<std::string> names;
  const std::optional<json::Value> attrs = selection_text_attrs(app);
  if (!attrs || !attrs->is_object()) return names;
  const json::Value* chars = attrs->find("chars");
  if (!chars || !chars->is_object()) return names;
  const json::Value* list = chars->find("conditions");
  if (!list || !list->is_array()) return names;
  for (const json::Value& v : list->as_array())
    if (v.is_string()) names.push_back(v.as_string());
  return names;
}

void condition_context_menu(UiApp& app, const Condition& condition) {
  if (ui::menu_item("Delete Condition").clicked) {
    (void)run_ui_command(app, "condition.delete", condition_args({{"name", json::Value(condition.name)}}));
    ImGui::CloseCurrentPopup();
  }
}

void new_condition_row(std::string& text, UiApp& app) {
  ImGui::SetNextItemWidth(150);
  const std::string hint = ui::widget_display_text("New condition name");
  ImGui::InputTextWithHint("##new_condition_name", hint.c_str(), &text);
  ImGui::SameLine();
  if (ui::button("New").clicked) {
    const std::string name(trim_unicode_white_space(text));
    if (name.empty()) return;
    const CommandResult r =
        run_ui_command(app, "condition.new", condition_args({{"name", json::Value(name)}}));
    if (r)
      text.clear();
    else
      set_status_message(app, cat("Conditional Text: ", fmt_command_error(r.error())));
  }
}

void show_conditions_panel(UiApp& app) {
  const UiPalette palette = widget_palette();
  const DocSlot* slot = app.engine.active_slot();
  if (!slot) return;
  const std::vector<Condition> conditions = slot->document->conditions;
  const bool text_selected = slot->selection.text.has_value();
  const std::vector<std::string> carried =
      text_selected ? selected_text_conditions(app) : std::vector<std::string>{};
  ImGui::PushID("conditions");
  if (conditions.empty()) {
    widget::ScopedFont font("", 11);
    ui::label_wrapped_colored("No conditions. Create one, then select text and click it to apply.",
                              ui::palette_color(palette, palette_slot::text_muted));
  }
  for (const Condition& c : conditions) condition_row(app, c, text_selected, carried, palette);
  ImGui::Dummy(ImVec2(0, 6));
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID key = ui::global_id("new_condition_name");
  std::string text = ui::memory_get_temp_string(ctx, key).value_or("");
  new_condition_row(text, app);
  ui::memory_insert_temp_string(ctx, key, text);
  if (text_selected && !carried.empty() && ui::button("Remove Conditions from Selection").clicked)
    (void)run_ui_command(app, "condition.apply",
                         condition_args({{"name", json::Value()}, {"only", json::Value(true)}}));
  ImGui::PopID();
}

}  // namespace pm
