#include "ui/panels/swatches/swatches_panel.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/icons/icon_painter.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/swatches/swatch_menus.h"
#include "ui/shared/json_helpers.h"
#include "ui/shared/panel_helpers.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr float kSwatchRowHeight = 22;

ImGuiID group_open_key(const std::string& name) {
  return ui::ahash_str_seeded(ui::global_id("color_group_open"), name);
}

void swatch_row(UiApp& app, const Document& doc, const Swatch& swatch, float indent,
                const std::optional<std::string>& highlighted, bool text_mode) {
  const UiPalette p = widget_palette();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ui::Response r = widget::allocate(ImVec2(std::max(widget::available_width(), 1.0f), kSwatchRowHeight),
                                          widget::auto_id("swatch:" + swatch.name), true);
  // The row's own response carries no secondary click.
  const bool row_menu = ImGui::IsItemClicked(ImGuiMouseButton_Right);
  if (highlighted && *highlighted == swatch.name)
    list.AddRectFilled(r.min, r.max, widget_color(p, palette_slot::selected_fill));
  else if (r.hovered)
    list.AddRectFilled(r.min, r.max, widget_color(p, palette_slot::hover_fill));
  const ImVec2 chip(r.min.x + 4 + indent, r.min.y + 3);
  paint_swatch_chip(list, chip, ImVec2(chip.x + 16, chip.y + 16), swatch_chip_fill(doc, swatch.name, 1));
  const float cy = (r.min.y + r.max.y) / 2;
  {
    const VerbatimTexts verbatim;  // the document's names
    const ui::GalleyRef name = widget::plain_galley(swatch.name, 12.5f, widget_color(p, palette_slot::text));
    widget::paint_galley_at(list, *name, ImVec2(r.min.x + indent + 28, cy), 0, 0.5f);
  }
  const std::string kind = swatch_kind_label(swatch);
  if (!kind.empty()) {
    const ui::GalleyRef g = widget::plain_galley(kind, 10.5f, widget_color(p, palette_slot::text_muted));
    widget::paint_galley_at(list, *g, ImVec2(r.max.x - 6, cy), 1, 0.5f);
  }
  if (swatch.locked)
    paint_icon(list, ImVec2(r.max.x - 64, r.min.y + 4), ImVec2(r.max.x - 51, r.min.y + 17), "lock",
               widget_color(p, palette_slot::text_muted));
  if (r.clicked) apply_swatch_click(app, swatch.name, text_mode);
  if (row_menu) ImGui::OpenPopup("swatch_menu");
  if (ImGui::BeginPopup("swatch_menu")) {
    swatch_context_menu(app, swatch, doc);
    ImGui::EndPopup();
  }
}

void color_group_header(UiApp& app, const ColorGroup& group, bool open) {
  const std::string& name = group.name;
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const UiPalette p = widget_palette();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ui::Response r = widget::allocate(ImVec2(std::max(widget::available_width(), 1.0f), kSwatchRowHeight),
                                          widget::auto_id("group:" + name), true);
  const bool header_menu = ImGui::IsItemClicked(ImGuiMouseButton_Right);
  if (r.hovered) list.AddRectFilled(r.min, r.max, widget_color(p, palette_slot::hover_fill));
  const ImU32 muted = widget_color(p, palette_slot::text_muted);
  paint_icon(list, ImVec2(r.min.x + 2, r.min.y + 3), ImVec2(r.min.x + 18, r.min.y + 19),
             open ? "chevron-down" : "chevron-right", muted);
  list.AddRect(ImVec2(r.min.x + 20, r.min.y + 5), ImVec2(r.min.x + 36, r.min.y + 17), muted, 2, 0, 1.2f);
  list.AddLine(ImVec2(r.min.x + 21, r.min.y + 8), ImVec2(r.min.x + 35, r.min.y + 8), muted);
  {
    const VerbatimTexts verbatim;
    const ui::GalleyRef g = widget::plain_galley(name, 12.5f, widget_color(p, palette_slot::text));
    widget::paint_galley_at(list, *g, ImVec2(r.min.x + 42, (r.min.y + r.max.y) / 2), 0, 0.5f);
  }
  if (r.clicked) ui::memory_insert_temp(ctx, group_open_key(name), !open);
  if (header_menu) ImGui::OpenPopup("group_menu");
  if (ImGui::BeginPopup("group_menu")) {
    color_group_context_menu(app, group);
    ImGui::EndPopup();
  }
}

}  // namespace

std::vector<SwatchPanelLine> swatch_panel_lines(const Document& doc,
                                                const std::function<bool(const std::string&)>& open) {
  std::vector<SwatchPanelLine> out;
  auto grouped = [&](const std::string& name) {
    return std::any_of(doc.colorGroups.begin(), doc.colorGroups.end(), [&](const ColorGroup& g) {
      return std::find(g.swatches.begin(), g.swatches.end(), name) != g.swatches.end();
    });
  };
  for (const Swatch& s : doc.swatches)
    if (!s.hidden && !grouped(s.name)) out.push_back({false, s.name, &s, 0, true});
  for (const ColorGroup& g : doc.colorGroups) {
    const bool is_open = !open || open(g.name);
    out.push_back({true, g.name, nullptr, 0, is_open, &g});
    if (!is_open) continue;
    for (const std::string& member : g.swatches) {
      auto it = std::find_if(doc.swatches.begin(), doc.swatches.end(),
                             [&](const Swatch& s) { return s.name == member; });
      if (it != doc.swatches.end()) out.push_back({false, it->name, &*it, 16, true});
    }
  }
  return out;
}

std::string swatch_kind_label(const Swatch& swatch) {
  if (const auto* c = std::get_if<SwatchColor>(&swatch.value)) {
    std::string model = std::holds_alternative<Rgb>(c->color) ? "RGB"
                        : std::holds_alternative<Cmyk>(c->color)
                            ? "CMYK"
                            : std::string(localize_text(french_interface(), "Gray"));
    return c->color_type == ColorType::Spot ? "\u25CF " + model : model;
  }
  if (const auto* t = std::get_if<SwatchTint>(&swatch.value))
    return std::to_string(static_cast<long>(std::lround(double(t->tint) * 100))) + "%";
  if (std::holds_alternative<SwatchGradient>(swatch.value))
    return std::string(localize_text(french_interface(), "Gradient"));
  return {};
}

void apply_swatch_click(UiApp& app, const std::string& name, bool text_mode) {
  if (text_mode)
    (void)run_ui_command(app, "type.char",
                         json_object_of({{"attrs", json_object_of({{"fill", json::Value(name)}})}}));
  else
    (void)run_ui_command(app, "object.fill", json_object_of({{"swatch", json::Value(name)}}));
}

void show_swatches_panel(UiApp& app) {
  const std::optional<std::size_t> active = active_document_index(app);
  if (!active) return;
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const DocSlot& slot = app.engine.docs[*active];
  const Shared<Document> doc_ref = slot.document;
  const Document& doc = *doc_ref;
  const bool text_mode = slot.selection.text.has_value();
  const UiPalette p = widget_palette();
  ui::label_colored(text_mode ? "Applies to text" : "Applies to fill",
                    widget_color(p, palette_slot::text_muted));
  std::optional<std::string> highlighted;
  if (const std::optional<SelectionSummary> s = selection_summary(app)) highlighted = s->fill_swatch;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  const auto lines = swatch_panel_lines(doc, [&](const std::string& name) {
    return ui::memory_get_temp<bool>(ctx, group_open_key(name)).value_or(true);
  });
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ImGui::PushID(int(i));
    if (lines[i].group)
      color_group_header(app, *lines[i].group_record, lines[i].open);
    else
      swatch_row(app, doc, *lines[i].swatch, lines[i].indent, highlighted, text_mode);
    ImGui::PopID();
  }
  ImGui::PopStyleVar();
  ImGui::Dummy(ImVec2(0, 6));
  ui::label_colored("Right-click: stroke, groups", widget_color(p, palette_slot::text_disabled));
  ImGui::SameLine();
  if (icon_button("plus", 20, false, "New Swatch").clicked) {
    json::Value color = json::Object{};
    color["c"] = 0;
    color["m"] = 50;
    color["y"] = 100;
    color["k"] = 0;
    (void)run_ui_command(app, "swatch.create", json_object_of({{"color", std::move(color)}}));
  }
  ImGui::SameLine();
  // The "☰" of the panel menu: the interface fonts lack U+2630, so the
  // three lines are the icon's.
  const bool open_menu = icon_button("menu", 20, false, "Panel menu").clicked;
  if (open_menu) ImGui::OpenPopup("swatches_panel_menu");
  if (ImGui::BeginPopup("swatches_panel_menu")) {
    swatches_panel_menu(app);
    ImGui::EndPopup();
  }
}

}  // namespace pm
