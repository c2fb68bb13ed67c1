#include "ui/menus/menu_bar.h"

#include <imgui.h>

#include <algorithm>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/input/shortcuts.h"
#include "ui/lib/toolkit.h"
#include "ui/menus/menu_activate.h"
#include "ui/menus/menu_states.h"

namespace pm {

namespace {

constexpr float kMinMenuWidth = 240;

bool is_hidden(const UiApp& app, const std::string& key) {
  const std::vector<std::string>& hidden = app.state.hiddenMenuItems;
  return std::find(hidden.begin(), hidden.end(), key) != hidden.end();
}

void add_minimum_width() { ImGui::Dummy(ImVec2(kMinMenuWidth, 0)); }

// "Show All Menu Items" after a menu's own items, while some are hidden.
void show_all_button(UiApp& app, std::size_t hidden) {
  if (hidden == 0 || app.state.showFullMenus) return;
  ImGui::Separator();
  VerbatimTexts verbatim;
  if (ui::menu_item(menu_text(app, "Show All Menu Items") + "##show-all").clicked)
    app.state.showFullMenus = true;
}

}  // namespace

std::string menu_text(const UiApp& app, std::string_view english) {
  return std::string(localize_text(!app.state.language.empty(), english));
}

MenuRows menu_rows(const UiApp& app, const std::vector<MenuItem>& items, std::string_view path) {
  MenuRows out;
  for (const MenuItem& item : items) {
    MenuRow row;
    row.kind = item.kind;
    switch (item.kind) {
      case MenuItem::Kind::Separator:
        break;
      case MenuItem::Kind::Submenu: {
        row.text = menu_text(app, item.label);
        std::string sub_path = std::string(path) + "/" + item.label;
        MenuRows sub = menu_rows(app, item.children, sub_path);
        row.children = std::move(sub.rows);
        row.hidden = sub.hidden;
        break;
      }
      case MenuItem::Kind::Command: {
        // The key is made of English texts, whatever the interface language.
        if (!app.state.showFullMenus && is_hidden(app, std::string(path) + "/" + item.label)) {
          ++out.hidden;
          continue;
        }
        std::string label = menu_text(app, item.label);
        switch (menu_item_check_state(app, item.id, item.args)) {
          case CheckState::Checked:
            row.text = "✓ " + label;
            break;
          case CheckState::Unchecked:
            row.text = "   " + label;
            break;
          case CheckState::NotToggle:
            row.text = std::move(label);
            break;
        }
        if (std::optional<std::string> shortcut = effective_shortcut(app, item.id))
          row.shortcut = shortcut_display_text(*shortcut);
        row.enabled = menu_item_enabled(app, item.id);
        row.id = item.id;
        row.args = item.args;
        break;
      }
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

std::size_t show_menu_items(UiApp& app, const MenuRows& rows) {
  std::size_t hidden = rows.hidden;
  // Rows are texts already in the interface language: the hook must not
  // look them up a second time.
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    const MenuRow& row = rows.rows[i];
    std::string id = "##menu-row-" + std::to_string(i);
    switch (row.kind) {
      case MenuItem::Kind::Separator:
        ImGui::Separator();
        break;
      case MenuItem::Kind::Submenu: {
        bool open;
        {
          VerbatimTexts verbatim;
          open = ui::begin_menu(row.text + id);
        }
        if (open) {
          add_minimum_width();
          hidden += show_menu_items(app, MenuRows{row.children, row.hidden});
          ui::end_menu();
        }
        break;
      }
      case MenuItem::Kind::Command: {
        bool clicked;
        {
          VerbatimTexts verbatim;
          clicked = ui::menu_item(row.text + id, row.shortcut, false, row.enabled).clicked;
        }
        // The row is copied: running it may change what the menus show.
        if (clicked && row.enabled) activate_menu_entry(app, std::string(row.id), json::Value(row.args));
        break;
      }
    }
  }
  return hidden;
}

std::size_t show_menu_items(UiApp& app, const std::vector<MenuItem>& items, std::string_view path) {
  return show_menu_items(app, menu_rows(app, items, path));
}

void show_menu_bar(UiApp& app) {
  std::vector<Menu> menus = build_menus();
  for (const Menu& menu : menus) {
    bool open;
    {
      VerbatimTexts verbatim;
      open = ui::begin_menu(menu_text(app, menu.title) + "##menu-" + menu.title);
    }
    if (!open) {
      ImGui::SameLine();
      continue;
    }
    add_minimum_width();
    std::size_t hidden = show_menu_items(app, menu.items, menu.title);
    show_all_button(app, hidden);
    ui::end_menu();
    ImGui::SameLine();
  }
  ImGui::NewLine();
}

std::vector<MenuItem> canvas_context_clipboard_items(const UiApp& app) {
  std::vector<MenuItem> items;
  for (std::string_view id : {"edit.cut", "edit.copy", "edit.paste"})
    items.push_back(menu_command_item(id, json::Value()));
  std::optional<std::size_t> active = active_document_index(app);
  if (active && app.engine.docs[*active].selection.text)
    items.push_back(menu_command_item("edit.pasteWithoutFormatting", json::Value()));
  items.push_back(MenuItem::separator());
  return items;
}

void show_canvas_context_menu(UiApp& app) {
  show_menu_items(app, canvas_context_clipboard_items(app), "Edit");
  for (const Menu& menu : build_menus())
    if (menu.title == "Object") show_menu_items(app, menu.items, "Object");
}

}  // namespace pm
