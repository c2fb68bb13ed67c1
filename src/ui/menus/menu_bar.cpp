#include "ui/menus/menu_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/input/shortcuts.h"
#include "ui/lib/toolkit.h"
#include "ui/menus/menu_states.h"
#include "ui/shared/panel_pieces.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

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
        if (std::optional<std::string> reason = menu_item_unready_reason(app, item.id))
          row.reason = menu_text(app, *reason);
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
          if (!row.enabled && !row.reason.empty() &&
              ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            ui::show_tooltip(row.reason);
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

namespace {

constexpr std::string_view kOpenMenuKey = "menu_bar_open";
constexpr std::string_view kBarBottomKey = "menu_bar_bottom";

std::string popup_name(const Menu& menu) { return "##menu-popup-" + menu.title; }

}  // namespace

void set_menu_bar_bottom(ImGuiContext& ctx, float y) {
  ui::memory_insert_temp(ctx, ui::global_id(kBarBottomKey), y);
}

std::optional<std::string> open_menu_bar_title(ImGuiContext& ctx) {
  return ui::memory_get_temp_string(ctx, ui::global_id(kOpenMenuKey));
}

void show_menu_bar(UiApp& app) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const std::vector<Menu>& menus = menu_trees();
  const ImGuiID open_key = ui::global_id(kOpenMenuKey);

  // The menu open on the last frame, unless the toolkit closed it since (a
  // click elsewhere, an entry chosen).
  std::optional<std::size_t> open;
  if (std::optional<std::string> title = ui::memory_get_temp_string(ctx, open_key))
    for (std::size_t k = 0; k < menus.size(); ++k)
      if (menus[k].title == *title && ImGui::IsPopupOpen(popup_name(menus[k]).c_str())) open = k;
  const std::optional<std::size_t> was_open = open;
  bool reopen = false;

  // While a menu is open the bar must still see the pointer (an open pop-up
  // blocks hovering elsewhere), so that sliding along it switches menus.
  ImGuiWindow* nav_window = ctx.NavWindow;
  if (open) ctx.NavWindow = window;
  const UiPalette palette = widget_palette();
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const float height = ImGui::GetFrameHeight();
  std::vector<ImVec2> corners(menus.size());
  for (std::size_t k = 0; k < menus.size(); ++k) {
    if (k > 0) ImGui::SameLine(0, 0);
    std::string text;
    {
      VerbatimTexts verbatim;
      text = menu_text(app, menus[k].title);
    }
    const ui::GalleyRef label = [&] {
      VerbatimTexts verbatim;  // translated above
      return widget::plain_galley(text, ImGui::GetFontSize(), widget_color(palette, palette_slot::text));
    }();
    const ImVec2 size(label->size().x + 2 * padding.x, height);
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect bb(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    ImGui::ItemSize(size);
    const ImGuiID id = window->GetID(("##menu-" + menus[k].title).c_str());
    bool hovered = false, held = false, pressed = false;
    if (ImGui::ItemAdd(bb, id))
      pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
    if (pressed) {
      if (was_open == k) {
        open.reset();  // a second press closes the menu
      } else {
        open = k;
        reopen = true;
      }
    } else if (hovered && open && *open != k) {
      open = k;
      reopen = true;
    }
    ImDrawList& list = *window->DrawList;
    if (open == k || hovered)
      list.AddRectFilled(
          bb.Min, bb.Max,
          widget_color(palette, open == k ? palette_slot::selected_fill : palette_slot::hover_fill), 2);
    widget::paint_galley_at(list, *label, ImVec2(bb.Min.x + padding.x, (bb.Min.y + bb.Max.y) / 2), 0, 0.5f);
    corners[k] = ImVec2(bb.Min.x, bb.Max.y);
  }
  ctx.NavWindow = nav_window;

  if (was_open && !open) {
    // Pressing a title focuses the bar, which may have closed it already.
    if (ctx.OpenPopupStack.Size > ctx.BeginPopupStack.Size)
      ImGui::ClosePopupToLevel(ctx.BeginPopupStack.Size, true);
  } else if (open && reopen) {
    ImGui::OpenPopup(popup_name(menus[*open]).c_str());
  }
  if (open) {
    const float bottom =
        ui::memory_get_temp<float>(ctx, ui::global_id(kBarBottomKey)).value_or(corners[*open].y);
    ImGui::SetNextWindowPos(ImVec2(corners[*open].x, std::max(bottom, corners[*open].y)));
    // The bar lays its titles out without spacing or padding; a menu needs
    // both.
    ui::push_menu_style();
    if (ImGui::BeginPopup(popup_name(menus[*open]).c_str())) {
      add_minimum_width();
      std::size_t hidden = show_menu_items(app, menus[*open].items, menus[*open].title);
      show_all_button(app, hidden);
      if (widget::key_pressed(ImGuiKey_Escape)) ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    } else {
      open.reset();
    }
    ui::pop_menu_style();
  }
  if (open)
    ui::memory_insert_temp_string(ctx, open_key, menus[*open].title);
  else
    ui::memory_remove_temp(ctx, open_key);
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
  std::vector<Menu> menus = build_menus();
  if (auto object = take_object_menu(menus)) show_menu_items(app, object->second, object->first);
}

}  // namespace pm
