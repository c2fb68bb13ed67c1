#include "ui/panels/properties/style_row_menu.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include "base/strings.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/properties/panel_support.h"

namespace pm {

namespace {

void send_style_group(UiApp& app, std::string_view kind, std::string_view full_name, std::string_view group) {
  json::Value args = props::obj1("kind", kind);
  args["names"] = json::Array{json::Value(std::string(full_name))};
  args["group"] = std::string(group);
  props::send(app, "style.group", std::move(args));
}

// "Move to Group": out of the group, into another one, or into a new one
// typed in the field (kept per kind until sent).
void style_row_group_menu(UiApp& app, std::string_view full_name, std::string_view kind,
                          std::span<const std::string> groups) {
  const std::size_t slash = full_name.rfind('/');
  const std::string_view own =
      slash == std::string_view::npos ? std::string_view() : full_name.substr(0, slash);
  if (!own.empty()) {
    if (ui::button("[No Group]").clicked) {
      send_style_group(app, kind, full_name, "");
      ImGui::CloseCurrentPopup();
    }
    props::note_control("[No Group]");
  }
  {
    const VerbatimTexts verbatim;  // the user's group names
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i] == own) continue;
      ImGui::PushID(static_cast<int>(i));
      if (ui::button(groups[i]).clicked) {
        send_style_group(app, kind, full_name, groups[i]);
        ImGui::CloseCurrentPopup();
      }
      ImGui::PopID();
      props::note_control("group:" + groups[i]);
    }
  }
  ImGui::Separator();
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID key = ui::ahash_str_seeded(ui::global_id("new_style_group"), kind);
  std::string typed = ui::memory_get_temp_string(ctx, key).value_or("");
  ImGui::SetNextItemWidth(140);
  const std::string hint(localize_text(french_interface(), "New group…"));
  ImGui::InputTextWithHint("##new_style_group", hint.c_str(), &typed);
  props::note_control("new_style_group");
  bool sent = false;
  if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGuiKey_Enter, false)) {
    const std::string group(trim_unicode_space(typed));
    if (!group.empty()) {
      send_style_group(app, kind, full_name, group);
      sent = true;
    }
  }
  if (sent) {
    ui::memory_remove_temp(ctx, key);
    ImGui::CloseCurrentPopup();
  } else {
    ui::memory_insert_temp_string(ctx, key, typed);
  }
}

}  // namespace

void style_row_context_menu(UiApp& app, std::string_view full_name, std::string_view shown, bool paragraph,
                            const std::optional<std::string>& current, std::span<const std::string> groups) {
  const std::string_view kind = paragraph ? "paragraph" : "character";
  {
    const VerbatimTexts verbatim;  // the word is translated here, the name is the list's
    const std::string label = cat(localize_text(french_interface(), "Apply"), " \"", shown, "\"");
    if (ui::menu_item(label).clicked) {
      props::send(app, paragraph ? "style.paragraph.apply" : "style.character.apply",
                  props::obj1("name", full_name));
      ImGui::CloseCurrentPopup();
    }
    props::note_control("Apply");
  }
  if (current && *current == full_name) {
    if (ui::menu_item("Break Link to Style").clicked) {
      props::send(app, "style.breakLink", props::obj1("kind", kind));
      ImGui::CloseCurrentPopup();
    }
    props::note_control("Break Link to Style");
  }
  if (!full_name.starts_with("[")) {
    if (ui::begin_menu("Move to Group")) {
      style_row_group_menu(app, full_name, kind, groups);
      ui::end_menu();
    }
    props::note_control("Move to Group");
  }
}

}  // namespace pm
