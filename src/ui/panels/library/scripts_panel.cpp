#include "ui/panels/library/scripts_panel.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <array>
#include <optional>
#include <string>

#include "base/strings.h"
#include "base/utf8.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "platform/file_dialogs.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/library/book_panel.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr std::string_view kScriptTemplate = "# command.id {json} per line\n";

ImGuiID scripts_sel_key() { return ui::global_id("scripts_sel"); }

Result<std::string> scripts_read_file(UiApp& app, const std::string& path) {
  Result<std::string> bytes =
      app.services.read_file_bytes ? app.services.read_file_bytes(path) : platform::read_file_bytes(path);
  if (!bytes) return bytes;
  if (!utf8::is_valid(*bytes)) return Err(Error(cat(path, ": stream did not contain valid UTF-8")));
  return bytes;
}

void scripts_run(UiApp& app, std::size_t position) {
  if (position >= app.state.scripts.size()) return;
  const std::string name = app.state.scripts[position].first;
  const std::string text = app.state.scripts[position].second;
  json::Object args;
  args.insert_or_assign("text", text);
  const CommandResult r = run_ui_command(app, "script.run", json::Value(std::move(args)));
  if (r) {
    const json::Value* steps = r->is_object() ? r->find("steps") : nullptr;
    set_status_message(app,
                       localize_format(app.french, "{}: {} step(s) done",
                                       std::array{name, json::to_compact(steps ? *steps : json::Value())}));
  } else {
    set_status_message(app, cat(name, ": ", fmt_command_error(r.error())));
  }
}

}  // namespace

void show_scripts_panel(UiApp& app) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const std::optional<UiPalette> stored = ui::ui_palette(ctx);
  const ImU32 muted =
      stored ? ui::palette_color(*stored, palette_slot::text_muted) : IM_COL32(154, 163, 165, 255);
  std::size_t selected = ui::memory_get_temp<std::size_t>(ctx, scripts_sel_key()).value_or(0);
  std::optional<std::size_t> run;
  std::vector<ScriptEntry>& scripts = app.state.scripts;
  ImGui::PushID("scripts");

  if (scripts.empty()) {
    widget::ScopedFont font("", 11);
    ui::label_colored("No scripts. Add one below.", muted);
  }
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    ui::Response row;
    {
      const VerbatimTexts verbatim;  // the user's names
      row = ui::selectable(cat(scripts[i].first, "##script"), i == selected, ImVec2(0, 0),
                           ImGuiSelectableFlags_AllowDoubleClick);
    }
    if (row.clicked) selected = i;
    if (row.clicked && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) run = i;
    ImGui::PopID();
  }
  ImGui::Separator();

  ImGui::BeginDisabled(scripts.empty());
  if (ui::button("Run").clicked) run = selected;
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ui::button("New").clicked) {
    scripts.emplace_back(cat("Script ", scripts.size() + 1), std::string(kScriptTemplate));
    selected = scripts.size() - 1;
  }
  ImGui::SameLine();
  const std::size_t before_load = scripts.size();
  if (ui::button("Load…").clicked)
    (void)with_picked_file(
        app, "script",
        [](UiApp& a, const std::string& path) -> CommandResult {
          Result<std::string> text = scripts_read_file(a, path);
          if (!text) {
            set_status_message(a, cat("Scripts: ", text.error().message));
            return json::Value();
          }
          std::string name = book_file_stem(path);
          if (name.empty()) name = "Script";
          a.state.scripts.emplace_back(std::move(name), std::move(*text));
          // An answer that comes on a later frame selects it from there.
          ui::memory_insert_temp(*ImGui::GetCurrentContext(), scripts_sel_key(), a.state.scripts.size() - 1);
          return json::Value();
        },
        false);
  if (scripts.size() > before_load) selected = scripts.size() - 1;
  ImGui::SameLine();
  ImGui::BeginDisabled(scripts.empty());
  if (ui::button("Delete").clicked && selected < scripts.size()) {
    scripts.erase(scripts.begin() + static_cast<std::ptrdiff_t>(selected));
    if (selected > 0) --selected;
  }
  ImGui::EndDisabled();

  if (selected < scripts.size()) {
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputText("##script_name", &scripts[selected].first);
    widget::ScopedFont font("mono", 12);
    ImGui::InputTextMultiline(
        "##script_text", &scripts[selected].second,
        ImVec2(-FLT_MIN, ImGui::GetTextLineHeight() * 8 + ImGui::GetStyle().FramePadding.y * 2));
  }
  if (run) scripts_run(app, *run);
  ui::memory_insert_temp(ctx, scripts_sel_key(), selected);
  ImGui::PopID();
}

}  // namespace pm
