#include "ui/bars/popup_menus.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"
#include "ui/rtl/rtl_text.h"

namespace pm {

namespace {

bool menus_french(const UiApp& app) { return !app.state.language.empty(); }

json::Value one_member(std::string key, json::Value value) {
  json::Object o;
  o.emplace(std::move(key), std::move(value));
  return o;
}

MenuEntry item(std::string label, std::string command, json::Value args) {
  MenuEntry e;
  e.label = std::move(label);
  e.command = std::move(command);
  e.args = std::move(args);
  return e;
}

// "5", "12.5", "1600": the factor in percent without a needless decimal.
std::string percent_label(double factor) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g%%", factor * 100.0);
  return buf;
}

// One selectable row. A user's name is shown as typed, and right to left
// where its script needs it.
bool entry_row(const MenuEntry& entry, std::size_t index) {
  std::string id = "##menu-entry-" + std::to_string(index);
  if (entry.users_name && ui::needs_rtl_layout(entry.label)) {
    ImGuiContext& ctx = *ImGui::GetCurrentContext();
    ui::TextFormat format;
    format.size = ImGui::GetFontSize();
    format.color = ImGui::GetColorU32(ImGuiCol_Text);
    ui::GalleyRef galley = ui::layout_rtl_text(ctx, ui::LayoutJob::single(entry.label, format));
    ImVec2 size = galley->size();
    ui::Response r =
        ui::selectable(id, entry.selected, {std::max(size.x, ImGui::GetContentRegionAvail().x), size.y});
    ui::painter_galley(*ImGui::GetWindowDrawList(), r.min, *galley);
    return r.clicked;
  }
  if (entry.users_name) {
    VerbatimTexts verbatim;
    return ui::selectable(entry.label + id, entry.selected).clicked;
  }
  // Already localized: a French text meets the hook unchanged.
  return ui::selectable(entry.label + id, entry.selected).clicked;
}

void show_entries(UiApp& app, const std::vector<MenuEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& entry = entries[i];
    switch (entry.kind) {
      case MenuEntry::Kind::Separator:
        ImGui::Separator();
        break;
      case MenuEntry::Kind::SubMenu:
        if (ui::begin_menu(entry.label + "##menu-entry-" + std::to_string(i))) {
          show_entries(app, entry.children);
          ui::end_menu();
        }
        break;
      case MenuEntry::Kind::Item:
        if (entry_row(entry, i)) {
          // The entry is copied: running it may rebuild the list it is in.
          MenuEntry chosen = entry;
          activate_menu_entry(app, chosen);
          ImGui::CloseCurrentPopup();
        }
        break;
    }
  }
}

}  // namespace

std::string workspace_button_label(const UiApp& app) {
  std::string label(workspace_display_name(menus_french(app), app.state.workspace, true));
  label += " ▾";
  return label;
}

std::vector<MenuEntry> workspace_menu_entries(const UiApp& app) {
  const bool french = menus_french(app);
  const std::string& current = app.state.workspace;
  std::vector<MenuEntry> entries;
  for (std::string_view name : builtin_workspace_names()) {
    MenuEntry e = item(std::string(workspace_display_name(french, name, true)), "window.workspace",
                       one_member("name", name));
    e.selected = name == current;
    entries.push_back(std::move(e));
  }
  for (const SavedWorkspace& saved : app.state.customWorkspaces) {
    // A saved name is the user's own, even when it matches a built-in one.
    MenuEntry e = item(saved.name, "window.workspace", one_member("name", saved.name));
    e.users_name = true;
    e.selected = saved.name == current;
    entries.push_back(std::move(e));
  }
  MenuEntry separator;
  separator.kind = MenuEntry::Kind::Separator;
  entries.push_back(std::move(separator));

  // The current workspace counts as built-in when it bears a built-in name.
  std::string reset(localize_text(french, "Reset"));
  reset += ' ';
  reset += workspace_display_name(french, current, true);
  MenuEntry reset_entry = item(std::move(reset), "window.resetWorkspace", json::Object{});
  reset_entry.users_name = !is_builtin_workspace(current);
  entries.push_back(std::move(reset_entry));
  entries.push_back(
      item(std::string(localize_text(french, "New Workspace…")), "window.newWorkspace", json::Object{}));
  if (!app.state.customWorkspaces.empty()) {
    MenuEntry sub;
    sub.kind = MenuEntry::Kind::SubMenu;
    sub.label = localize_text(french, "Delete Workspace");
    sub.children = delete_workspace_menu_entries(app);
    entries.push_back(std::move(sub));
  }
  return entries;
}

std::vector<MenuEntry> delete_workspace_menu_entries(const UiApp& app) {
  std::vector<MenuEntry> entries;
  for (const SavedWorkspace& saved : app.state.customWorkspaces) {
    MenuEntry e = item(saved.name, "window.deleteWorkspace", one_member("name", saved.name));
    e.users_name = true;
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<MenuEntry> zoom_menu_entries() {
  std::vector<MenuEntry> entries;
  for (double factor : kZoomMenuLevels) {
    MenuEntry e = item(percent_label(factor), "view.zoom", one_member("zoom", factor));
    e.users_name = true;  // digits and "%": the same in every language
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<MenuEntry> task_bar_menu_entries(const UiApp& app) {
  const bool french = menus_french(app);
  MenuEntry hide;
  hide.label = localize_text(french, "Hide Bar");
  hide.hides_task_bar = true;
  return {std::move(hide), item(std::string(localize_text(french, "Properties Panel")), "window.panel",
                                one_member("panel", "properties"))};
}

void activate_menu_entry(UiApp& app, const MenuEntry& entry) {
  if (entry.hides_task_bar) app.state.taskBar = false;
  // A failure is reported in the status bar by the runner.
  if (!entry.command.empty()) (void)run_ui_command(app, entry.command, entry.args);
}

void show_workspace_menu(UiApp& app) { show_entries(app, workspace_menu_entries(app)); }
void show_delete_workspace_menu(UiApp& app) { show_entries(app, delete_workspace_menu_entries(app)); }
void show_zoom_menu(UiApp& app) { show_entries(app, zoom_menu_entries()); }
void show_task_bar_menu(UiApp& app) { show_entries(app, task_bar_menu_entries(app)); }

namespace detail {

namespace {
constexpr float kSwatchListMaxHeight = 300.0f;
constexpr float kSwatchListMinSize = 64.0f;
}  // namespace

// The child's height follows last frame's list height within the limits, so
// a short list takes no more room than it needs.
bool begin_swatch_list_scroll() {
  ImGuiID key = ImGui::GetID("swatch-list-height");
  float last = ImGui::GetStateStorage()->GetFloat(key, kSwatchListMaxHeight);
  float height = std::clamp(last, kSwatchListMinSize, kSwatchListMaxHeight);
  float width = std::max(ImGui::GetContentRegionAvail().x, kSwatchListMinSize);
  ImGui::PushID("swatch-list");
  return ImGui::BeginChild("scroll", ImVec2(width, height), false);
}

void end_swatch_list_scroll() {
  float content = ImGui::GetCursorPosY() + ImGui::GetStyle().WindowPadding.y;
  ImGui::EndChild();
  ImGui::PopID();
  ImGui::GetStateStorage()->SetFloat(ImGui::GetID("swatch-list-height"), content);
}

}  // namespace detail

}  // namespace pm
