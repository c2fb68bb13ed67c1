#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/pages/pages_panel.h"
#include "ui/shared/json_helpers.h"

namespace pm {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

json::Value menu_u64(std::size_t v) { return json::Value(static_cast<std::uint64_t>(v)); }
json::Value menu_number(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }
json::Value menu_pages(const std::vector<std::size_t>& pages, std::size_t plus = 0) {
  json::Array a;
  for (std::size_t p : pages) a.emplace_back(static_cast<std::uint64_t>(p + plus));
  return json::Value(std::move(a));
}

// One entry: its command runs, then the menu closes, whatever the outcome.
void menu_run(UiApp& app, std::string_view id, json::Value args) {
  (void)run_ui_command(app, id, std::move(args));
  ImGui::CloseCurrentPopup();
}

const Page* menu_page_at(const Document& doc, std::size_t index) {
  for (const Shared<Spread>& s : doc.spreads) {
    if (index < s->pages.size()) return &s->pages[index];
    index -= s->pages.size();
  }
  return nullptr;
}

// A labelled drag field in millimetres, kept within its range also when a
// value is typed.
void menu_mm_field(std::string_view label, const char* id, float& value, float lo, float hi) {
  ui::label(label);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(90);
  ImGui::DragFloat(id, &value, 1.0f, lo, hi, "%.1f", ImGuiSliderFlags_AlwaysClamp);
  value = page_menu_clamp(value, lo, hi);
}

void selected_pages_size_menu(UiApp& app, const Document& doc, std::size_t page,
                              const std::vector<std::size_t>& selected) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID key = ImGui::GetID("page_selection_dimensions");
  std::array<float, 2> size = ui::memory_get_temp<std::array<float, 2>>(ctx, key).value_or([&] {
    const Page* p = menu_page_at(doc, page);
    return p ? std::array<float, 2>{float(p->width / kPointsPerMm), float(p->height / kPointsPerMm)}
             : std::array<float, 2>{210, 297};
  }());
  menu_mm_field("Largeur (mm)", "##w", size[0], 10, 2000);
  menu_mm_field("Hauteur (mm)", "##h", size[1], 10, 2000);
  ui::memory_insert_temp(ctx, key, size);
  if (ui::button("Appliquer aux pages sélectionnées").clicked)
    menu_run(app, "layout.pageSize",
             json_object_of({{"pages", menu_pages(selected, 1)},
                             {"width", menu_number(double(size[0]) * kPointsPerMm)},
                             {"height", menu_number(double(size[1]) * kPointsPerMm)}}));
}

void selected_pages_margins_menu(UiApp& app, const std::vector<std::size_t>& selected) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID key = ImGui::GetID("page_selection_margins");
  float margin = ui::memory_get_temp<float>(ctx, key).value_or(10);
  menu_mm_field("Marge uniforme (mm)", "##m", margin, 0, 500);
  ui::memory_insert_temp(ctx, key, margin);
  if (ui::button("Appliquer aux pages sélectionnées").clicked)
    menu_run(app, "layout.marginsAndColumns",
             json_object_of(
                 {{"pages", menu_pages(selected)}, {"margins", menu_number(double(margin) * kPointsPerMm)}}));
}

void selected_pages_parent_menu(UiApp& app, const Document& doc, const std::vector<std::size_t>& selected) {
  if (ui::button("[None]").clicked)
    menu_run(app, "layout.pages.applyParent",
             json_object_of({{"pages", menu_pages(selected)}, {"parent", json::Value()}}));
  for (std::size_t i = 0; i < doc.parents.size(); ++i) {
    const Spread& s = *doc.parents[i];
    const std::string label = s.parent ? s.parent->prefix + "-" + s.parent->name : std::string();
    ImGui::PushID(int(i));
    bool clicked = false;
    {
      const VerbatimTexts verbatim;  // the document's names
      clicked = ui::button(label + "##parent").clicked;
    }
    ImGui::PopID();
    if (clicked)
      menu_run(app, "layout.pages.applyParent",
               json_object_of({{"pages", menu_pages(selected)},
                               {"parent", s.parent ? json::Value(s.parent->prefix) : json::Value()}}));
  }
}

}  // namespace

float page_menu_clamp(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }

void page_context_menu(UiApp& app, const Document& doc, std::size_t page, std::size_t spread,
                       const std::vector<std::size_t>& selected) {
  ui::label(selected_pages_label(selected.size()));
  if (ui::begin_menu("Dimensions des pages sélectionnées…")) {
    selected_pages_size_menu(app, doc, page, selected);
    ui::end_menu();
  }
  if (ui::begin_menu("Marges des pages sélectionnées…")) {
    selected_pages_margins_menu(app, selected);
    ui::end_menu();
  }
  ImGui::Separator();
  if (ui::button("Insert Page After").clicked)
    menu_run(app, "layout.pages.insert", json_object_of({{"after", menu_u64(page)}, {"count", menu_u64(1)}}));
  if (ui::button("Delete Page").clicked)
    menu_run(app, "layout.pages.delete", json_object_of({{"pages", menu_pages(selected)}}));
  const bool duplicate = ui::button("Duplicate Spread").clicked;
  ui::hover_text("Duplique la double page du clic droit, pas toutes les pages sélectionnées.");
  if (duplicate)
    menu_run(app, "layout.pages.duplicateSpread", json_object_of({{"spread", menu_u64(spread)}}));
  if (spread > 0) {
    const bool add = ui::button("Add to Previous Spread").clicked;
    ui::hover_text("Spreads of up to 10 pages");
    if (add)
      menu_run(app, "layout.pages.toSpread",
               json_object_of({{"page", menu_u64(page + 1)}, {"spread", menu_u64(spread - 1)}}));
  }
  bool allow = spread < doc.spreads.size() ? doc.spreads[spread]->allowShuffle : true;
  if (ui::checkbox("Allow Spread to Shuffle", &allow).changed)
    (void)run_ui_command(app, "layout.spreadShuffle",
                         json_object_of({{"spread", menu_u64(spread)}, {"allow", json::Value(allow)}}));
  ImGui::Separator();
  static constexpr std::pair<std::string_view, std::string_view> kOverrides[] = {
      {"layout.overrideParentItems", "Override All Parent Page Items"},
      {"layout.removeOverrides", "Remove All Local Overrides"},
      {"layout.detachAll", "Detach All Objects from Parent"},
  };
  for (const auto& [id, label] : kOverrides)
    if (ui::button(label).clicked) menu_run(app, id, json_object_of({{"page", menu_u64(page)}}));
  if (ui::begin_menu("Apply Parent")) {
    selected_pages_parent_menu(app, doc, selected);
    ui::end_menu();
  }
}

}  // namespace pm
