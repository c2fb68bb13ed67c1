#include "ui/panels/interactive/liquid_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "doc/edit/doc_items.h"
#include "doc/text/variable_values.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/choice_lists.h"
#include "ui/panels/panel_common.h"

namespace pm {

namespace {

struct LiquidRuleChoice {
  LiquidRule rule;
  std::string_view label;
  std::string_view sent;
};
constexpr std::array<LiquidRuleChoice, 5> kLiquidRules{{
    {LiquidRule::Off, "Off", "off"},
    {LiquidRule::Scale, "Scale", "scale"},
    {LiquidRule::ReCenter, "Re-center", "reCenter"},
    {LiquidRule::GuideBased, "Guide-based", "guideBased"},
    {LiquidRule::ObjectBased, "Object-based", "objectBased"},
}};

struct LiquidFlag {
  std::string_view label;
  std::string_view key;
  bool ObjectLiquid::*member;
};
constexpr std::array<LiquidFlag, 6> kLiquidFlags{{
    {"Resize width", "resizeWidth", &ObjectLiquid::resizeWidth},
    {"Resize height", "resizeHeight", &ObjectLiquid::resizeHeight},
    {"Pin top", "pinTop", &ObjectLiquid::pinTop},
    {"Pin bottom", "pinBottom", &ObjectLiquid::pinBottom},
    {"Pin left", "pinLeft", &ObjectLiquid::pinLeft},
    {"Pin right", "pinRight", &ObjectLiquid::pinRight},
}};

// The alternate-layout entries, kept between frames.
struct AltLayoutEntries {
  std::string name = "Tablet H";
  float width = 1024.0f;
  float height = 768.0f;
};

json::Value liquid_finite_or_null(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

void liquid_object_row(UiApp& app, const Document& doc, const Selection& selection) {
  if (selection.items.empty()) return;
  const Shared<Item> item = item_by_id(doc, selection.items.front());
  if (!item) return;
  ObjectLiquid flags;
  if (item->liquid) {
    flags = *item->liquid;
  } else {
    flags.resizeWidth = true;
    flags.resizeHeight = true;
  }
  ImGui::Separator();
  const float right = ImGui::GetWindowContentRegionMax().x;
  for (std::size_t i = 0; i < kLiquidFlags.size(); ++i) {
    const LiquidFlag& f = kLiquidFlags[i];
    bool on = flags.*f.member;
    if (i > 0) {
      // Wraps onto the next row when the box would pass the right edge.
      const float w = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x +
                      ImGui::CalcTextSize(ui::widget_display_text(f.label).c_str()).x;
      const float after =
          ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetStyle().ItemSpacing.x;
      if (after + w <= right) ImGui::SameLine();
    }
    if (ui::checkbox(f.label, &on).changed)
      (void)run_ui_command(app, "liquid.object", interactive::panel_args({{f.key, json::Value(on)}}));
  }
}

}  // namespace

std::string liquid_guide_label(const Guide& guide) {
  char position[64];
  std::snprintf(position, sizeof position, "%.1f", guide.position);
  return std::string(guide.orientation == Orientation::Horizontal ? "Horizontal" : "Vertical") + " at " +
         position;
}

void show_liquid_panel(UiApp& app) {
  const DocSlot* slot = interactive::active_doc_slot(app);
  const std::optional<std::size_t> page = slot ? page_at_view_centre(app) : std::nullopt;
  if (!page) {
    interactive::hint_label("No document.", 11);
    return;
  }
  const Shared<Document> doc = slot->document;
  const std::optional<interactive::PageSpot> spot = interactive::locate_page(*doc, *page);
  if (!spot) return;
  const Page& pg = doc->spreads[spot->spread]->pages[spot->in_spread];
  {
    const VerbatimTexts verbatim;
    ui::label_colored(
        std::string(localize_text(french_interface(), "Page")) + " " + section_page_label(*doc, *page),
        interactive::strong_color());
  }
  LiquidRule rule = pg.liquid;
  std::string shown;
  for (const LiquidRuleChoice& c : kLiquidRules)
    if (c.rule == rule) shown = std::string(localize_text(french_interface(), c.label));
  ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x, 180.0f));
  if (ImGui::BeginCombo("##liquid_rule", shown.c_str())) {
    std::uint8_t chosen = std::uint8_t(rule);
    liquid_page_rule_list(chosen);
    for (const LiquidRuleChoice& c : kLiquidRules)
      if (std::uint8_t(c.rule) == chosen && c.rule != rule) {
        rule = c.rule;
        (void)run_ui_command(
            app, "liquid.pageRule",
            interactive::panel_args({{"rule", json::Value(c.sent)},
                                     {"pages", json::Array{json::Value(std::uint64_t(*page + 1))}}}));
      }
    ImGui::EndCombo();
  }
  if (rule == LiquidRule::ObjectBased) liquid_object_row(app, *doc, slot->selection);
  if (!pg.guides.empty()) {
    ImGui::Separator();
    interactive::hint_label("Liquid guides", 11);
    for (std::size_t g = 0; g < pg.guides.size(); ++g) {
      bool on = pg.guides[g].liquid;
      ImGui::PushID(int(g));
      const VerbatimTexts verbatim;
      if (ui::checkbox(liquid_guide_label(pg.guides[g]), &on).changed)
        (void)run_ui_command(app, "guide.liquid",
                             interactive::panel_args({{"spread", json::Value(std::uint64_t(spot->spread))},
                                                      {"page", json::Value(std::uint64_t(spot->in_spread))},
                                                      {"index", json::Value(std::uint64_t(g))},
                                                      {"on", json::Value(on)}}));
      ImGui::PopID();
    }
  }
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID alt_id = ui::global_id("alt_layout");
  AltLayoutEntries alt = ui::memory_get_temp<AltLayoutEntries>(ctx, alt_id).value_or(AltLayoutEntries{});
  // The name proposed until the user types one is in the interface's language.
  const std::string proposed = AltLayoutEntries{}.name;
  if (alt.name == proposed || alt.name == localize_text(true, proposed))
    alt.name = std::string(localize_text(app.french, proposed));
  ImGui::Separator();
  interactive::hint_label("Create Alternate Layout", 11);
  ImGui::SetNextItemWidth(90);
  ImGui::InputText("##alt_name", &alt.name);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(70);
  ImGui::DragFloat("##alt_width", &alt.width, 1.0f, 1.0f, 15552.0f, "%.0f pt", ImGuiSliderFlags_AlwaysClamp);
  ImGui::SameLine();
  ui::label("\u00d7");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(70);
  ImGui::DragFloat("##alt_height", &alt.height, 1.0f, 1.0f, 15552.0f, "%.0f pt",
                   ImGuiSliderFlags_AlwaysClamp);
  if (ui::button("Create").clicked) {
    CommandResult r =
        run_ui_command(app, "layout.createAlternate",
                       interactive::panel_args({{"name", json::Value(alt.name)},
                                                {"width", liquid_finite_or_null(alt.width)},
                                                {"height", liquid_finite_or_null(alt.height)}}));
    if (!r) set_status_message(app, "Alternate layout: " + fmt_command_error(r.error()));
  }
  ui::memory_insert_temp(ctx, alt_id, std::move(alt));
}

}  // namespace pm
