#include "ui/bars/app_bar.h"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/bars/popup_menus.h"
#include "ui/i18n/translate.h"
#include "ui/lib/text_layout.h"
#include "ui/rtl/rtl_text.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr float kBrandSize = 13;
constexpr ImU32 kLightBrandName = IM_COL32(0xE9, 0xE7, 0xE0, 255);
constexpr ImU32 kEditionColor = IM_COL32(0xFF, 0x00, 0xBA, 255);

ui::GalleyRef plain_text(std::string_view text, std::string_view family, float size, ImU32 color) {
  ui::TextFormat format;
  format.family = std::string(family);
  format.size = size;
  format.color = color;
  return ui::ctx_layout_text(*ImGui::GetCurrentContext(), text, format);
}

// Allocates w × h at (x, y) of the screen, inside the current layout.
ui::Response place(float x, float y, float w, float h, ImGuiID id, bool click) {
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  return widget::allocate(ImVec2(w, h), id, click);
}

}  // namespace

float brand_name_width(float size) {
  return plain_text("Kestrova", "semibold", size, 0)->size().x + 0.3f * size +
         plain_text("Dive Ridider", "", size, 0)->size().x;
}

void paint_brand_name(ImDrawList& list, float x, float cy, float size, ImU32 color, ImU32 second_color) {
  const ui::GalleyRef family = plain_text("Kestrova", "semibold", size, color);
  widget::paint_galley_at(list, *family, ImVec2(x, cy), 0, 0.5f);
  const ui::GalleyRef edition = plain_text("Dive Ridider", "", size, second_color);
  widget::paint_galley_at(list, *edition, ImVec2(x + family->size().x + 0.3f * size, cy), 0, 0.5f);
}

void show_app_bar_end(UiApp& app, const AppBarEndInputs& inputs, const BrandArt& art) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImDrawList& list = *window->DrawList;
  const ImVec2 origin = window->DC.CursorPos;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float cy = origin.y + std::max(avail.y, 26.0f) / 2;
  float x = origin.x + avail.x;

  // Search box: the entry to Quick Apply, whose field takes what is typed
  // (a box that looked like a field and took nothing misled the user).
  x -= 4 + 125;
  const ui::Response box = place(x, cy - 9, 125, 18, widget::auto_id("##search_box"), true);
  if (box.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
  if (box.clicked) app.palette_query = std::string();
  ui::painter_add_rect(list, box.min, box.max, 1, inputs.box_fill, inputs.box_outline);
  paint_icon_slot(list, ImVec2(box.min.x + 3, box.min.y + 2), ImVec2(box.min.x + 17, box.min.y + 16),
                  "search", inputs.search_icon);
  const ui::GalleyRef search = widget::label_galley("Search", 11, "", inputs.placeholder);
  widget::paint_galley_at(list, *search, ImVec2(box.min.x + 20, box.min.y + 9), 0, 0.5f);

  // Workspace button: the name is the user's (or a built-in one, already
  // in the interface language), never translated again.
  ui::TextFormat format;
  format.family = "semibold";
  format.size = 11.5f;
  format.color = inputs.workspace_label;
  const ui::GalleyRef label = ui::layout_rtl_text(*ImGui::GetCurrentContext(),
                                                  ui::LayoutJob::single(workspace_button_label(app), format));
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const float button_w = label->size().x + 2 * padding.x;
  const float button_h = label->size().y + 2 * padding.y;
  x -= 8 + button_w;
  const ui::Response button =
      place(x, cy - button_h / 2, button_w, button_h, widget::auto_id("##workspace"), true);
  if (button.hovered)
    ui::painter_add_rect(list, button.min, button.max, 2,
                         widget_color(widget_palette(), palette_slot::hover_fill));
  widget::paint_galley_at(list, *label, ImVec2(button.min.x + padding.x, cy), 0, 0.5f);
  if (button.clicked) ImGui::OpenPopup("##workspace_menu");
  ImGui::SetNextWindowPos(ImVec2(button.min.x, button.max.y), ImGuiCond_Appearing);
  if (ImGui::BeginPopup("##workspace_menu")) {
    show_workspace_menu(app);
    ImGui::EndPopup();
  }

  // Brand mark: the small logo, and the name only beside a logo.
  const float brand_w = brand_name_width(kBrandSize) + 30;
  x -= 10 + brand_w;
  const ui::Response brand = place(x, cy - 13, brand_w, 26, 0, false);
  if (art.paint_icon) {
    if (std::optional<float> w = art.paint_icon(list, brand.min.x, cy, 22, inputs.brand))
      paint_brand_name(list, brand.min.x + *w + 7, cy, kBrandSize,
                       inputs.light_brand_name ? kLightBrandName : inputs.brand, kEditionColor);
  }
  if (inputs.left_edge) *inputs.left_edge = x;
}

void show_app_bar_home_cluster(UiApp& app, float& right_edge, const AppBarEndInputs& end_inputs,
                               const BrandArt& art, const std::function<void(UiApp&)>& menu_bar) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float top = window->DC.CursorPos.y;
  const float height = std::max(ImGui::GetContentRegionAvail().y, 30.0f);
  auto centre_next = [&](float h) {
    ImGui::SetCursorScreenPos(ImVec2(window->DC.CursorPos.x, top + (height - h) / 2));
  };

  centre_next(30);
  const ui::Response logo = widget::allocate(ImVec2(30, 30), 0, false);
  if (art.paint_logo) art.paint_logo(*window->DrawList, logo.min.x, (logo.min.y + logo.max.y) / 2, 30);

  ImGui::SameLine(0, 4);
  centre_next(24);
  if (icon_button("home", 24, start_screen_shown(app), "Home").clicked) {
    set_status_message(app, "Home");
    // The start screen over the open documents, which stay as they are;
    // the document's tab brings it back.
    if (const std::optional<std::size_t> index = active_document_index(app))
      app.home_over = app.engine.docs[*index].uid;
  }

  ImGui::SameLine(0, 6);
  if (!app.menu_bar_hidden && menu_bar) {
    // The menu titles sit side by side, 7 points in from their sides and 3
    // from top and bottom.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(7, 3));
    centre_next(ImGui::GetFrameHeight());
    menu_bar(app);
    ImGui::PopStyleVar(3);
  }
  right_edge = ImGui::GetItemRectMax().x;

  ImGui::SameLine(0, 0);
  ImGui::SetCursorScreenPos(ImVec2(window->DC.CursorPos.x, top));
  const float rest = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground;
  if (ImGui::BeginChild("##app_bar_end", ImVec2(rest, height), false, flags))
    show_app_bar_end(app, end_inputs, art);
  ImGui::EndChild();
}

void show_menu_body(UiApp& app, bool french, const std::function<std::size_t()>& show_entries) {
  ImGui::Dummy(ImVec2(240, 0));
  const std::size_t hidden = show_entries ? show_entries() : 0;
  if (hidden == 0 || app.state.showFullMenus) return;
  ImGui::Separator();
  const VerbatimTexts verbatim;  // localized here already
  if (ui::button(localize_text(french, "Show All Menu Items")).clicked) app.state.showFullMenus = true;
}

}  // namespace pm
