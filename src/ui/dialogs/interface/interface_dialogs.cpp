#include "ui/dialogs/interface/interface_dialogs.h"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "base/strings.h"
#include "doc/text/text_unicode.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/menu_tables.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

// "Edit/Spelling" shown as "Édition › Orthographe": each level translated.
std::string menu_path_label(const UiApp& app, std::string_view path) {
  std::string out;
  std::size_t begin = 0;
  while (true) {
    const std::size_t slash = path.find('/', begin);
    const std::string_view part =
        path.substr(begin, slash == std::string_view::npos ? path.npos : slash - begin);
    if (!out.empty()) out += " \u203a ";
    out += dialog_text(app, part);
    if (slash == std::string_view::npos) break;
    begin = slash + 1;
  }
  return out;
}

}  // namespace

std::vector<MenuCustomizationRow> menu_customization_rows(const UiApp& app, const std::string& query) {
  std::vector<MenuCustomizationRow> rows;
  const std::string filter = unicode_lower(query);
  for (const MenuItemPath& item : list_menu_items()) {
    if (!filter.empty() && unicode_lower(item.path).find(filter) == std::string::npos &&
        unicode_lower(item.label).find(filter) == std::string::npos)
      continue;
    MenuCustomizationRow row;
    row.key = cat(item.path, "/", item.label);
    row.label = cat(menu_path_label(app, item.path), " \u203a ", dialog_text(app, item.label));
    const auto& hidden = app.state.hiddenMenuItems;
    row.shown = std::find(hidden.begin(), hidden.end(), row.key) == hidden.end();
    rows.push_back(std::move(row));
  }
  return rows;
}

void menu_customization_body(UiApp& app, OpenDialog& dialog) {
  dialog_field_text_edit(dialog.values, "query", 260);
  const std::string query = dialog_field_text(dialog.values, "query");
  // The list is as tall as its items up to 320 points, then scrolls.
  const float row = ImGui::GetFrameHeightWithSpacing();
  const float height = std::min(320.0f, row * float(menu_customization_rows(app, query).size()) + 8);
  if (ImGui::BeginChild("menu_items", ImVec2(520, std::max(height, row)), true)) menu_item_list(app, query);
  ImGui::EndChild();
}

void menu_item_list(UiApp& app, const std::string& query) {
  const std::vector<MenuCustomizationRow> rows = menu_customization_rows(app, query);
  const VerbatimTexts verbatim;  // translated above, piece by piece
  for (const MenuCustomizationRow& row : rows) {
    bool shown = row.shown;
    if (ImGui::Checkbox(cat(row.label, "##", row.key).c_str(), &shown)) {
      json::Object args;
      args.insert_or_assign("item", row.key);
      args.insert_or_assign("hidden", !shown);
      (void)run_ui_command(app, "window.hideMenuItem", json::Value(std::move(args)));
    }
  }
}

void new_workspace_body(UiApp& app, OpenDialog& dialog) {
  workspace_name_row(app, dialog);
  const widget::ScopedFont hint("", 10.5f);
  ui::label(dialog_text(app, "Saves which bars show and where the panels are."));
}

void workspace_name_row(UiApp& app, OpenDialog& dialog) {
  dialog_label(app, "Name:");
  ImGui::SameLine();
  dialog_field_text_edit(dialog.values, "name", 220);
}

}  // namespace pm
