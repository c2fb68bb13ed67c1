#include "ui/panels/properties/arrowhead_row.h"

#include <array>
#include <string>

#include "base/strings.h"
#include "doc/enums.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/icons/icon_painter.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

constexpr std::array<std::string_view, 12> kArrowheadMenuLabels{
    "None",   "Simple - Wide", "Simple",         "Triangle", "Triangle - Wide", "Barbed",
    "Curved", "Circle",        "Circle - Solid", "Square",   "Square - Solid",  "Bar"};

}  // namespace

std::string_view arrowhead_label(std::uint8_t arrowhead) {
  return arrowhead < kArrowheadMenuLabels.size() ? kArrowheadMenuLabels[arrowhead] : kArrowheadMenuLabels[0];
}

bool arrowhead_menu_row(std::uint8_t arrowhead, bool start, std::uint8_t current, ImU32 color, UiApp& app,
                        std::string_view key) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(56, 14));
  paint_arrowhead_preview(*ImGui::GetWindowDrawList(), at, arrowhead, start, color);
  ImGui::SameLine();
  const VerbatimTexts verbatim;
  if (!ui::selectable(
           cat(localize_text(app.french, arrowhead_label(arrowhead)), "##arrow", key, int(arrowhead)),
           arrowhead == current)
           .clicked)
    return false;
  const auto& wire = json::EnumInfo<Arrowhead>::wire;
  const std::string_view name = arrowhead < wire.size() ? wire[arrowhead] : wire[0];
  json::Object args;
  args.insert_or_assign(std::string(key), json::Value(name));
  (void)run_ui_command(app, "object.stroke", json::Value(std::move(args)));
  return true;
}

}  // namespace pm
