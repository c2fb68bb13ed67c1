#include "ui/panels/interactive/hyperlinks_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "base/json/writer.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/panel_common.h"

namespace pm {

namespace {

constexpr std::string_view kMailPrefix = "mailto:";

// Text with two different ends, or at least one frame.
bool hyperlink_source_selected(const UiApp& app) {
  const DocSlot* slot = interactive::active_doc_slot(app);
  if (slot == nullptr) return false;
  const Selection& s = slot->selection;
  return (s.text && !s.text->is_caret()) || !s.items.empty();
}

}  // namespace

json::Value hyperlink_create_args(std::string_view address) {
  json::Object args;
  if (address.substr(0, kMailPrefix.size()) == kMailPrefix)
    args.insert_or_assign("email", json::Value(address.substr(kMailPrefix.size())));
  else
    args.insert_or_assign("url", json::Value(address));
  return args;
}

std::string hyperlink_destination_text(const json::Value& dest) {
  if (dest.is_object()) {
    const std::string kind = interactive::string_member(dest, "kind");
    const json::Value* value = dest.find("value");
    if (value && value->is_string() && kind == "url") return value->as_string();
    if (value && value->is_string() && kind == "email") return std::string(kMailPrefix) + value->as_string();
    if (kind == "page")
      if (std::optional<std::uint64_t> page = interactive::index_member(dest, "value"))
        return "Page " + std::to_string(*page + 1);
  }
  return json::to_compact(dest);
}

void show_hyperlinks_panel(UiApp& app) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID url_id = ui::global_id("new_hyperlink_url");
  std::string address = ui::memory_get_temp_string(ctx, url_id).value_or("https://");
  const bool selected = hyperlink_source_selected(app);
  ImGui::SetNextItemWidth(170);
  ImGui::InputText("##new_hyperlink_url", &address);
  ImGui::SameLine();
  if (!selected) ImGui::BeginDisabled();
  const bool create = ui::button("New").clicked;
  // Shown on the disabled button too: it says what the button needs.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ui::show_tooltip("Hyperlink from the selected text or frames");
  if (!selected) ImGui::EndDisabled();
  if (create) {
    CommandResult r = run_ui_command(app, "hyperlink.create", hyperlink_create_args(address));
    if (!r) set_status_message(app, "Hyperlinks: " + fmt_command_error(r.error()));
  }
  ui::memory_insert_temp_string(ctx, url_id, address);
  ImGui::Separator();
  const json::Array links = interactive::query_array(app, "hyperlink.list");
  if (links.empty()) {
    interactive::hint_label("No hyperlinks. Select text or a frame, type a URL and click New.", 11);
    return;
  }
  for (std::size_t i = 0; i < links.size(); ++i) {
    const json::Value& link = links[i];
    const json::Value id = interactive::member_or_null(link, "id");
    ImGui::PushID(int(i));
    {
      const VerbatimTexts verbatim;
      const std::string name = interactive::string_member(link, "name");
      const float room = std::max(ImGui::GetContentRegionAvail().x - 70, 40.0f);
      if (ui::selectable(name + "##link", false, ImVec2(room, 0)).clicked)
        (void)run_ui_command(app, "hyperlink.goToSource", interactive::panel_args({{"id", id}}));
      ui::hover_text(hyperlink_destination_text(interactive::member_or_null(link, "dest")));
    }
    interactive::same_line_right_for_small_buttons({"Delete"});
    if (ui::small_button("Delete").clicked)
      (void)run_ui_command(app, "hyperlink.delete", interactive::panel_args({{"id", id}}));
    ImGui::PopID();
  }
}

}  // namespace pm
