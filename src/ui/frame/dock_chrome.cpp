#include "ui/frame/dock_chrome.h"

#include <imgui_internal.h>

#include <algorithm>

#include "ui/app_state.h"
#include "ui/canvas/canvas_view.h"
#include "ui/frame/frame_layout.h"
#include "ui/i18n/translate.h"
#include "ui/icons/icon_painter.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/json_helpers.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/widget_core.h"

namespace pm {

const std::array<DockTab, 3> kDockTabs{{
    {"properties", "Properties"},
    {"pages", "Pages"},
    {"layers", "Layers"},
}};

namespace {

ImU32 chrome_color(const UiPalette& p, std::size_t slot) { return ui::palette_color(p, slot); }

// The palette rows the chrome reads (their built-in dark values).
constexpr std::size_t kChromeDivider = 0;                            // #0A0F11
constexpr std::size_t kChromeStripFill = 2;                          // #12171A
constexpr std::size_t kChromeChosenFill = palette_slot::panel_fill;  // #171D21

// The ≡ menu of the chosen tab: what the tab's panel offers, with the page
// and spread in view as their target.
void dock_tab_menu(UiApp& app) {
  const bool document = active_document_index(app).has_value();
  auto entry = [&](std::string_view label, std::string_view id, json::Value args) {
    if (ui::menu_item(label, {}, false, document).clicked) activate_menu_entry(app, id, args);
  };
  const std::string& tab = app.state.dockTab;
  if (tab == "pages") {
    const std::uint64_t page = page_at_view_centre(app).value_or(0);
    entry("Insert Page", "layout.pages.insert",
          json_object_of({{"after", json::Value(page)}, {"count", 1u}}));
    const std::uint64_t spread =
        spread_at_view_centre(app, canvas::shared_canvas_layout(app)->placements).value_or(0);
    entry("Duplicate Spread", "layout.pages.duplicateSpread",
          json_object_of({{"spread", json::Value(spread)}}));
    entry("Go to Page\u2026", "view.goToPage", json::Value());
  } else if (tab == "layers") {
    entry("New Layer\u2026", "layer.new", json::Value());
  } else {
    entry("Document Setup\u2026", "layout.documentSetup", json::Value());
  }
}

}  // namespace

void dock_tab_strip(const UiPalette& palette, UiApp& app, const std::function<void()>& tab_body) {
  frame::dock_header_strip(palette, "\u00bb");
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const float width = std::max(widget::available_width(), 1.0f);
  const ui::Response strip = widget::allocate(ImVec2(width, 27), 0, false);
  list.AddRectFilled(strip.min, strip.max, chrome_color(palette, kChromeStripFill));
  float x = strip.min.x;
  for (const DockTab& tab : kDockTabs) {
    const bool chosen = app.state.dockTab == tab.id;
    const ui::GalleyRef label = widget::label_galley(
        tab.label, 11.5f, "semibold",
        chosen ? IM_COL32(0xF3, 0xF3, 0xF3, 255) : chrome_color(palette, palette_slot::text_muted));
    const ImRect r(ImVec2(x, strip.min.y), ImVec2(x + label->size().x + 26, strip.max.y));
    const std::string key = "docktab" + std::string(tab.id);
    const ui::Response click = widget::interact(r, widget::auto_id(key), true);
    props::note_control(key);
    if (chosen) list.AddRectFilled(r.Min, r.Max, chrome_color(palette, kChromeChosenFill));
    widget::paint_galley_at(list, *label, ImVec2(r.Min.x + 13, (r.Min.y + r.Max.y) / 2), 0, 0.5f);
    list.AddLine(ImVec2(r.Max.x - 0.5f, r.Min.y), ImVec2(r.Max.x - 0.5f, r.Max.y),
                 chrome_color(palette, kChromeDivider));
    if (click.clicked) app.state.dockTab = std::string(tab.id);
    x = r.Max.x;
  }
  const ImVec2 icon(strip.max.x - 24, strip.min.y + 4);
  const ui::Response menu =
      widget::interact(ImRect(icon, ImVec2(icon.x + 18, icon.y + 18)), widget::auto_id("dockmenu"), true);
  props::note_control("dockmenu");
  if (menu.hovered) {
    list.AddRectFilled(icon, ImVec2(icon.x + 18, icon.y + 18),
                       chrome_color(palette, palette_slot::hover_fill));
    ui::show_tooltip("Panel menu");
  }
  paint_icon(list, icon, ImVec2(icon.x + 18, icon.y + 18), "menu", chrome_color(palette, palette_slot::icon));
  if (menu.clicked) ImGui::OpenPopup("dock_tab_menu");
  ui::push_menu_style();
  if (ImGui::BeginPopup("dock_tab_menu")) {
    ui::keep_popup_inside_window();
    dock_tab_menu(app);
    ImGui::EndPopup();
  }
  ui::pop_menu_style();

  // The chosen tab's panel, inside the body frame's margins.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  ImGui::SetCursorScreenPos(ImVec2(at.x + 10, at.y + 4));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  if (ImGui::BeginChild("dock_scroll", ImVec2(std::max(avail.x - 20, 1.0f), std::max(avail.y - 10, 1.0f)),
                        false))
    if (tab_body) tab_body();
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

void icon_column_header(const UiPalette& palette, const std::function<void()>& icon_column) {
  frame::dock_header_strip(palette, "\u00ab");
  ImGui::Dummy(ImVec2(0, 4));
  if (icon_column) icon_column();
}

void floating_panel_title_bar(const FloatingTitleColors& colors, std::string_view title, UiApp& app,
                              bool& open, bool& dock_request, const std::function<void()>& body) {
  (void)app;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = std::max(widget::available_width(), 200.0f);
  const ImRect bar(at, ImVec2(at.x + width, at.y + 24));
  ImGui::ItemSize(bar.GetSize());
  list.AddRectFilled(bar.Min, bar.Max, colors.bar);
  {
    const VerbatimTexts verbatim;  // the host hands the title in translated
    const ui::GalleyRef t = widget::label_galley(title, 12, "semibold", colors.title);
    widget::paint_galley_at(list, *t, ImVec2(bar.Min.x + 10, bar.Min.y + 12), 0, 0.5f);
  }

  const ImRect close(ImVec2(bar.Max.x - 22, bar.Min.y + 3), ImVec2(bar.Max.x - 4, bar.Min.y + 21));
  const ui::Response c = widget::interact(close, widget::auto_id("fclose"), true);
  props::note_control("fclose");
  if (c.hovered) ui::show_tooltip("Close");
  const ui::GalleyRef cross = widget::plain_galley("\u00d7", 15, colors.glyph);
  widget::paint_galley_at(list, *cross, close.GetCenter(), 0.5f, 0.5f);
  if (c.clicked) open = false;

  const ImRect dock(ImVec2(bar.Max.x - 44, bar.Min.y + 3), ImVec2(bar.Max.x - 26, bar.Min.y + 21));
  const ui::Response d = widget::interact(dock, widget::auto_id("fdock"), true);
  props::note_control("fdock");
  if (d.hovered) ui::show_tooltip("Dock panel");
  const ImVec2 o = dock.Min;
  list.AddRect(ImVec2(o.x + 3.5f, o.y + 4.5f), ImVec2(o.x + 14.5f, o.y + 13.5f), colors.glyph, 0, 0, 1);
  list.AddRectFilled(ImVec2(o.x + 11, o.y + 4.5f), ImVec2(o.x + 14.5f, o.y + 13.5f), colors.glyph);
  if (d.clicked) dock_request = true;

  if (body) body();
}

}  // namespace pm
