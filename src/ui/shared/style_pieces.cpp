#include "ui/shared/style_pieces.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "base/strings.h"
#include "doc/text/text_unicode.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/json_helpers.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pick_lists.h"
#include "ui/shared/style_names.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

void run_style_piece(UiApp& app, std::string_view id, json::Value args) {
  (void)run_ui_command(app, id, std::move(args));
}

ImGuiID new_style_group_key(TextStyleKind kind) {
  return ui::ahash_str_seeded(ui::global_id("new_style_group"), text_style_kind_name(kind));
}

}  // namespace

std::string_view text_style_kind_name(TextStyleKind kind) {
  return kind == TextStyleKind::paragraph ? "paragraph" : "character";
}

std::string_view style_group_of(std::string_view full_name) {
  const std::size_t slash = full_name.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : full_name.substr(0, slash);
}

json::Value style_group_args(TextStyleKind kind, std::string_view full_name, std::string_view group) {
  return json_object_of({{"kind", json::Value(std::string(text_style_kind_name(kind)))},
                         {"names", json::Array{json::Value(std::string(full_name))}},
                         {"group", json::Value(std::string(group))}});
}

void style_header_buttons(UiApp& app, TextStyleKind kind, std::string_view current) {
  const bool paragraph = kind == TextStyleKind::paragraph;
  if (tooltip_icon_button("style-new", false, "Create new style", 23, 21).clicked)
    run_style_piece(app, paragraph ? "style.paragraph.create" : "style.character.create", json::Object{});
  ImGui::SameLine(0, 12);
  if (tooltip_icon_button("style-clear", false, "Clear overrides", 23, 21).clicked && paragraph &&
      !current.empty())
    run_style_piece(
        app, "style.paragraph.apply",
        json_object_of({{"name", json::Value(std::string(current))}, {"clearOverrides", json::Value(true)}}));
  ImGui::SameLine(0, 12);
  if (tooltip_icon_button("style-load", false, "Styles panel", 23, 21).clicked)
    app.state.openPanel = paragraph ? "paragraphStyles" : "characterStyles";
}

void new_style_from_selection_button(UiApp& app, TextStyleKind kind) {
  if (!icon_button("plus", 20, false, "Create New Style from Selection").clicked) return;
  const bool paragraph = kind == TextStyleKind::paragraph;
  run_style_piece(
      app, paragraph ? "style.paragraph.create" : "style.character.create",
      json_object_of({{"name", json::Value(paragraph ? "Paragraph Style 1" : "Character Style 1")},
                      {"fromSelection", json::Value(true)}}));
}

void style_row_context_menu(UiApp& app, std::string_view full_name, std::string_view shown, bool paragraph,
                            const std::optional<std::string>& current, std::span<const std::string> groups) {
  const TextStyleKind kind = paragraph ? TextStyleKind::paragraph : TextStyleKind::character;
  // The built-in names come untranslated from some lists; a grouped style
  // shows its own (user-given) last part.
  const std::string_view label_name = full_name.find('/') == std::string_view::npos
                                          ? localize_style_name(app.french ? "fr" : "", shown)
                                          : shown;
  bool apply = false;
  {
    const VerbatimTexts verbatim;  // the word is translated here, the name is the user's
    apply = ui::menu_item(cat(localize_text(app.french, "Apply"), " \"", label_name, "\"")).clicked;
  }
  props::note_control("Apply");
  if (apply)
    run_style_piece(app, paragraph ? "style.paragraph.apply" : "style.character.apply",
                    json_object_of({{"name", json::Value(std::string(full_name))}}));
  if (current && *current == full_name) {
    if (ui::menu_item("Break Link to Style").clicked)
      run_style_piece(app, "style.breakLink",
                      json_object_of({{"kind", json::Value(std::string(text_style_kind_name(kind)))}}));
    props::note_control("Break Link to Style");
  }
  if (full_name.starts_with("[")) return;
  if (ui::begin_menu("Move to Group")) {
    style_group_menu(app, full_name, kind, groups);
    ui::end_menu();
  }
  props::note_control("Move to Group");
}

void style_group_menu(UiApp& app, std::string_view full_name, TextStyleKind kind,
                      std::span<const std::string> groups) {
  const std::string_view own_group = style_group_of(full_name);
  if (!own_group.empty()) {
    if (ui::menu_item("[No Group]").clicked)
      run_style_piece(app, "style.group", style_group_args(kind, full_name, ""));
    props::note_control("[No Group]");
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] == own_group) continue;
    ImGui::PushID(static_cast<int>(i));
    bool picked = false;
    {
      const VerbatimTexts verbatim;  // the user's group name
      picked = ui::menu_item(groups[i]).clicked;
    }
    props::note_control("group:" + groups[i]);
    if (picked) run_style_piece(app, "style.group", style_group_args(kind, full_name, groups[i]));
    ImGui::PopID();
  }
  ImGui::Separator();
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID key = new_style_group_key(kind);
  std::string text = ui::memory_get_temp_string(ctx, key).value_or("");
  ImGui::SetNextItemWidth(140);
  const std::string hint = ui::widget_display_text("New group…");
  ImGui::InputTextWithHint("##new_style_group", hint.c_str(), &text);
  props::note_control("new_style_group");
  const bool entered = ImGui::IsItemDeactivated() &&
                       (widget::key_pressed(ImGuiKey_Enter) || widget::key_pressed(ImGuiKey_KeyPadEnter));
  const std::string group(trim_unicode_white_space(text));
  if (entered && !group.empty()) {
    run_style_piece(app, "style.group", style_group_args(kind, full_name, group));
    text.clear();
    close_enclosing_popup();
  }
  ui::memory_insert_temp_string(ctx, key, std::move(text));
}

}  // namespace pm
