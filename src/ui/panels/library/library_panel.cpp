#include "ui/panels/library/library_panel.h"

#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/strings.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

json::Value library_obj(std::string_view key, json::Value v) {
  json::Object o;
  o.insert_or_assign(std::string(key), std::move(v));
  return json::Value(std::move(o));
}

void library_failure_status(UiApp& app, const CommandResult& r) {
  if (!r) set_status_message(app, cat("Library: ", fmt_command_error(r.error())));
}

float library_small_button_width(std::string_view text) {
  const std::string shown = ui::widget_display_text(text);
  return ImGui::CalcTextSize(shown.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
}

void library_item_row(UiApp& app, const json::Value& item) {
  const json::Value* name_v = item.is_object() ? item.find("name") : nullptr;
  const json::Value* index_v = item.is_object() ? item.find("index") : nullptr;
  const json::Value index = index_v ? *index_v : json::Value();
  {
    const VerbatimTexts verbatim;  // the item's own name
    ui::label(name_v && name_v->is_string() ? name_v->as_string() : std::string());
  }
  // Right to left: "Delete" at the right end, "Place" to its left.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float del = library_small_button_width("Delete"), place = library_small_button_width("Place");
  const float right = ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), right - del - spacing - place));
  const bool placed = ui::small_button("Place").clicked;
  ImGui::SameLine();
  const bool deleted = ui::small_button("Delete").clicked;
  if (placed) library_failure_status(app, run_ui_command(app, "library.place", library_obj("index", index)));
  if (deleted) (void)run_ui_command(app, "library.remove", library_obj("index", index));
}

}  // namespace

void show_library_panel(UiApp& app) {
  const std::optional<UiPalette> stored = ui::ui_palette(*ImGui::GetCurrentContext());
  const ImU32 muted =
      stored ? ui::palette_color(*stored, palette_slot::text_muted) : IM_COL32(154, 163, 165, 255);
  const UiPalette palette = widget_palette();
  ImGui::PushID("library");
  std::vector<std::string> names;
  for (const ConveyorEntry& e : app.engine.conveyor) names.push_back(e.name);
  {
    const std::string heading = cat(localize_text(app.french, "Conveyor"), " (", names.size(), ")");
    const VerbatimTexts verbatim;
    ui::label_colored(heading, widget_color(palette, palette_slot::text_strong));
  }
  if (!names.empty()) {
    std::string joined;
    for (const std::string& n : names) joined += joined.empty() ? n : cat(", ", n);
    {
      widget::ScopedFont font("", 10.5f);
      const VerbatimTexts verbatim;
      ui::label_colored(joined, widget_color(palette, palette_slot::text));
    }
    if (ui::small_button("Clear").clicked)
      (void)run_ui_command(app, "conveyor.clear", json::Value(json::Object{}));
  } else {
    widget::ScopedFont font("", 10.5f);
    ui::label_wrapped_colored(
        "Collect objects with the Content Collector (B); place them with the Content Placer.", muted);
  }
  ImGui::Separator();
  if (ui::button("New Library…").clicked)
    (void)with_save_path(app, "Library.pmlib", [](UiApp& a, const std::string& path) {
      return run_ui_command(a, "library.new", library_obj("path", json::Value(path)));
    });
  ImGui::SameLine();
  if (ui::button("Open…").clicked)
    (void)with_picked_file(
        app, "library",
        [](UiApp& a, const std::string& path) {
          CommandResult r = run_ui_command(a, "library.open", library_obj("path", json::Value(path)));
          library_failure_status(a, r);
          return r;
        },
        false);

  const CommandResult list = run_command(app.engine, "library.list", json::Value(json::Object{}));
  if (!list) {
    widget::ScopedFont font("", 11);
    ui::label_colored("No library open.", muted);
    ImGui::PopID();
    return;
  }
  const DocSlot* slot = app.engine.active_slot();
  const bool items_selected = slot && !slot->selection.items.empty();
  ImGui::BeginDisabled(!items_selected);
  const bool add = ui::button("Add Selection").clicked;
  ImGui::EndDisabled();
  if (add) library_failure_status(app, run_ui_command(app, "library.add", json::Value(json::Object{})));
  ImGui::Separator();
  if (!list->is_array() || list->as_array().empty()) {
    widget::ScopedFont font("", 11);
    ui::label_wrapped_colored("The library is empty. Select objects and Add Selection.", muted);
  } else {
    const json::Array& items = list->as_array();
    for (std::size_t i = 0; i < items.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      library_item_row(app, items[i]);
      ImGui::PopID();
    }
  }
  ImGui::PopID();
}

}  // namespace pm
