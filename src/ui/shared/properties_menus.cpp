#include "ui/shared/properties_menus.h"

#include <imgui.h>

#include <algorithm>
#include <optional>

#include "base/json/value.h"
#include "ui/app_state.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pick_lists.h"

namespace pm {

const std::array<PropertiesMenuEntry, 3> kChangeCaseEntries{{
    {"UPPERCASE", "allCaps"},
    {"Small Caps", "smallCaps"},
    {"Normal", "normal"},
}};

const std::array<PropertiesMenuEntry, 5> kAlignToEntries{{
    {"Align to Selection", "selection"},
    {"Align to Key Object", "keyObject"},
    {"Align to Margins", "margins"},
    {"Align to Page", "page"},
    {"Align to Spread", "spread"},
}};

const std::array<PropertiesMenuEntry, 4> kArrangeEntries{{
    {"Bring to Front", "object.bringToFront"},
    {"Bring Forward", "object.bringForward"},
    {"Send Backward", "object.sendBackward"},
    {"Send to Back", "object.sendToBack"},
}};

const std::array<PropertiesMenuEntry, 9> kConvertShapeEntries{{
    {"Rectangle", "rectangle"},
    {"Rounded Rectangle", "roundedRectangle"},
    {"Beveled Rectangle", "beveledRectangle"},
    {"Inverse Rounded Rectangle", "inverseRoundedRectangle"},
    {"Ellipse", "ellipse"},
    {"Triangle", "triangle"},
    {"Polygon", "polygon"},
    {"Line", "line"},
    {"Orthogonal Line", "orthogonalLine"},
}};

namespace {

// A plain button of a menu, as wide as the widest entry; a click closes the
// popup after the caller's action (the rows below still draw this frame).
template <std::size_t N>
const PropertiesMenuEntry* props_menu_buttons(const std::array<PropertiesMenuEntry, N>& entries) {
  float width = 0;
  for (const PropertiesMenuEntry& e : entries)
    width = std::max(width, ImGui::CalcTextSize(ui::widget_display_text(e.label).c_str()).x);
  width += 2 * ImGui::GetStyle().FramePadding.x;
  const PropertiesMenuEntry* clicked = nullptr;
  for (const PropertiesMenuEntry& e : entries) {
    if (ui::button(e.label, ImVec2(width, 0)).clicked) clicked = &e;
    props::note_control(e.label);
  }
  return clicked;
}

}  // namespace

void change_case_menu(UiApp& app) {
  if (const PropertiesMenuEntry* e = props_menu_buttons(kChangeCaseEntries)) {
    props::send(app, "type.char", props::attrs1("capitalization", e->value));
    close_enclosing_popup();
  }
}

void align_to_menu(UiApp& app, std::string& choice) {
  (void)app;
  std::optional<std::string_view> picked;
  for (const PropertiesMenuEntry& e : kAlignToEntries) {
    if (ui::selectable(e.label, choice == e.value).clicked) picked = e.value;
    props::note_control(e.label);
  }
  if (picked) {
    choice = std::string(*picked);
    close_enclosing_popup();
  }
}

void arrange_menu(UiApp& app) {
  if (const PropertiesMenuEntry* e = props_menu_buttons(kArrangeEntries)) {
    props::send(app, e->value, json::Object{});
    close_enclosing_popup();
  }
}

void convert_shape_menu(UiApp& app) {
  if (const PropertiesMenuEntry* e = props_menu_buttons(kConvertShapeEntries)) {
    props::send(app, "object.convertShape", props::obj1("to", e->value));
    close_enclosing_popup();
  }
}

void wide_list_popup(float button_width, float max_height, const std::function<void()>& list) {
  popup_list_frame(button_width > 0 ? std::optional<float>(button_width) : std::nullopt, max_height, list);
}

}  // namespace pm
