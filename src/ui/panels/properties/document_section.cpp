// The properties panel with nothing selected: the document's page size and
// count, margins, pages, grids and guides.

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "doc/document.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/panels/properties/properties_panel.h"
#include "ui/shared/page_sizes.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pickers.h"
#include "ui/widgets/view_toggles.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

using props::obj1;
using props::send;

namespace {

void doc_place(ImVec2 origin, float x, float y) {
  ImGui::SetCursorScreenPos(ImVec2(origin.x + x, origin.y + y));
}
void doc_block_end(ImVec2 origin, float height) {
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(std::max(widget::available_width(), 1.0f), height));
}

// The Document Setup dialog with the document's current setup.
void open_document_setup(UiApp& app) {
  CommandResult setup = run_command(app.engine, "layout.documentSetup", json::Object{});
  if (!setup) return;
  open_ui_dialog(app, "documentSetup", std::move(*setup));
}

// Three toggles after a label: 23 × 21 icon buttons 14 apart.
void doc_toggle_note(std::string_view icon) { props::note_control(icon); }

// A 23-point row: the title in its 100-point cell, then the button group.
template <class Group>
void doc_toggle_row(std::string_view label, Group&& group) {
  props::vspace(8);
  const ImVec2 o = ImGui::GetCursorScreenPos();
  doc_place(o, 0, 1);
  props::row_label(label);
  doc_place(o, 100, 1);
  group();
  doc_block_end(o, 23);
  props::vspace(6);
}

}  // namespace

void show_document_section(UiApp& app) {
  const DocSlot* slot = props::active_slot_of(app);
  if (!slot) return;
  const Shared<Document> snapshot = slot->document;  // every value of the frame comes from this one
  const Document& doc = *snapshot;
  const DocSettings& set = doc.settings;
  const Unit unit = set.horizontalUnits;
  std::size_t total = 0;
  for (const Shared<Spread>& s : doc.spreads) total += s->pages.size();
  const std::size_t current = std::min(page_at_view_centre(app).value_or(0), total ? total - 1 : 0);
  const bool landscape = set.pageWidth > set.pageHeight;

  group_label("Document");
  {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const ui::Response box =
        props::dropdown_face("pagesize", page_size_preset_name(set.pageWidth, set.pageHeight), 93);
    if (props::popup_below("pagesize", box.clicked, box, 140)) {
      if (auto picked = page_size_menu(set.pageWidth, set.pageHeight)) {
        const PageSizePreset preset{"", picked->first, picked->second};
        send(app, "layout.documentSetup", preset_setup_args(preset, set.pageWidth, set.pageHeight));
      }
      ImGui::EndPopup();
    }
    doc_place(o, 126, 0);
    const bool portrait_clicked =
        tooltip_icon_button("orient-portrait", !landscape, "Portrait", 23, 21).clicked;
    props::note_control("orient-portrait");
    doc_place(o, 126 + 27, 0);
    const bool landscape_clicked =
        tooltip_icon_button("orient-landscape", landscape, "Landscape", 23, 21).clicked;
    props::note_control("orient-landscape");
    if ((portrait_clicked && landscape) || (landscape_clicked && !landscape)) {
      json::Value args = json::Object{};
      args["width"] = set.pageHeight;
      args["height"] = set.pageWidth;
      send(app, "layout.documentSetup", std::move(args));
    }
    doc_block_end(o, 21);
  }
  props::gap(3);
  {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    for (int row = 0; row < 2; ++row) {
      const bool height = row == 1;
      doc_place(o, 0, float(row) * 26);
      right_aligned_label(height ? "H:" : "W:", 20);
      doc_place(o, 21, float(row) * 26);
      SpinField f = props::spin(height ? "height" : "width", height ? set.pageHeight : set.pageWidth, unit,
                                72, 1, 15552);
      f.show_stepper = true;
      if (std::optional<double> v = spin_field(f))
        send(app, "layout.documentSetup", obj1(height ? "height" : "width", props::num(*v)));
      props::note_control(height ? "height" : "width");
    }
    paint_icon_slot(*ImGui::GetWindowDrawList(), ImVec2(o.x + 127, o.y + 2), ImVec2(o.x + 144, o.y + 19),
                    "page-count", widget_color(widget_palette(), palette_slot::icon));
    doc_place(o, 150, 0);
    if (std::optional<double> v =
            spin_field(props::spin("pagecount", double(total), props::suffix("", 0), 68)))
      if (auto cmd = page_count_command(page_count_from_value(*v), total))
        send(app, cmd->id, std::move(cmd->args));
    props::note_control("pagecount");
    doc_place(o, 126, 26);
    bool facing = set.facingPages;
    if (themed_checkbox(facing, "Facing Pages").changed)
      send(app, "layout.documentSetup", obj1("facingPages", facing));
    props::note_control("Facing Pages");
    doc_block_end(o, 47);
  }

  group_label("Margins");
  if (current < total) {
    // The current page's margins.
    Margins m;
    std::size_t index = current;
    for (const Shared<Spread>& s : doc.spreads) {
      if (index < s->pages.size()) {
        m = s->pages[index].margins;
        break;
      }
      index -= s->pages.size();
    }
    ImGuiContext& ctx = *ImGui::GetCurrentContext();
    const ImGuiID link_id = ui::global_id("margins_linked");
    const bool linked = ui::memory_get_temp<bool>(ctx, link_id).value_or(true);
    struct Cell {
      float x, y;
      std::string_view icon, name;
      double value;
    };
    const std::array<Cell, 4> cells{{
        {0, 0, "margin-top", "Top", m.top},
        {0, 26, "margin-bottom", "Bottom", m.bottom},
        {127, 0, "margin-outside", set.facingPages ? "Outside" : "Right", m.outside},
        {127, 26, "margin-inside", set.facingPages ? "Inside" : "Left", m.inside},
    }};
    const ImVec2 o = ImGui::GetCursorScreenPos();
    std::optional<std::pair<std::size_t, double>> edited;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Cell& c = cells[i];
      const ImVec2 at(o.x + c.x, o.y + c.y);
      paint_icon_slot(*ImGui::GetWindowDrawList(), ImVec2(at.x, at.y + 2), ImVec2(at.x + 17, at.y + 19),
                      c.icon, widget_color(widget_palette(), palette_slot::icon));
      doc_place(o, c.x + 20, c.y);
      SpinField f = props::spin(std::string(c.name), c.value, unit, 73, 0, 8000);
      f.show_stepper = true;
      if (std::optional<double> v = spin_field(f)) edited = std::pair(i, *v);
      props::note_control(c.name);
    }
    doc_place(o, 99, 12.5f);
    if (tooltip_icon_button(linked ? "link" : "link-broken", linked, "Make all settings the same", 22, 21)
            .clicked)
      ui::memory_insert_temp(ctx, link_id, !linked);
    props::note_control("margins_linked");
    doc_block_end(o, 47);
    if (edited) {
      std::array<double, 4> values{m.top, m.bottom, m.outside, m.inside};
      if (linked)
        values.fill(edited->second);
      else
        values[edited->first] = edited->second;
      json::Value margins = json::Object{};
      margins["top"] = props::num(values[0]);
      margins["bottom"] = props::num(values[1]);
      margins["inside"] = props::num(values[3]);
      margins["outside"] = props::num(values[2]);
      send(app, "layout.marginsAndColumns", obj1("margins", std::move(margins)));
    }
  }
  props::gap(6);
  if (small_text_button("Adjust Layout", props::full_width()).clicked) open_document_setup(app);
  props::note_control("Adjust Layout");
  props::vspace(8);
  panel_separator();

  group_label("Page");
  {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    std::vector<std::string> labels;
    labels.reserve(total);
    for (std::size_t i = 0; i < total; ++i) labels.push_back(page_label(app.engine, i));
    const ui::Response box = props::dropdown_face("pagelist", total ? labels[current] : std::string(), 93);
    if (props::popup_below("pagelist", box.clicked, box, 93)) {
      const VerbatimTexts verbatim;
      for (std::size_t i = 0; i < labels.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ui::selectable(labels[i], i == current).clicked) {
          go_to_page(app, i);
          ImGui::CloseCurrentPopup();
        }
        ImGui::PopID();
      }
      ImGui::EndPopup();
    }
    json::Value insert = json::Object{};
    insert["after"] = static_cast<std::uint64_t>(current);
    insert["count"] = 1u;
    doc_place(o, 172, 0);
    if (tooltip_icon_button("style-new", false, "Insert Page", 22, 21).clicked)
      send(app, "layout.pages.insert", insert);
    props::note_control("Insert Page");
    doc_place(o, 172 + 26, 0);
    if (tooltip_icon_button("trash", false, "Delete Page", 22, 21).clicked)
      send(app, "layout.pages.delete",
           obj1("pages", json::Array{json::Value(static_cast<std::uint64_t>(current))}));
    props::note_control("Delete Page");
    doc_block_end(o, 21);
    props::gap(3);
    if (small_text_button("Edit Page", props::full_width()).clicked) open_document_setup(app);
    props::note_control("Edit Page");
    props::vspace(8);
    panel_separator();

    const bool french = french_interface();
    bool document_grid = app.state.documentGrid, baseline_grid = app.state.baselineGrid,
         rulers = app.state.rulers;
    doc_toggle_row("Rulers & Grids",
                   [&] { grid_toggles_ui(french, document_grid, baseline_grid, rulers, &doc_toggle_note); });
    // The actions flip their own state: send one only for a flip here.
    if (rulers != app.state.rulers) (void)run_ui_command(app, "view.rulers", json::Object{});
    if (baseline_grid != app.state.baselineGrid)
      (void)run_ui_command(app, "view.baselineGrid", json::Object{});
    app.state.documentGrid = document_grid;
    panel_separator();
    bool smart = app.state.smartGuides, locked = app.state.guidesLocked, shown = app.state.guides;
    doc_toggle_row("Guides", [&] { guide_toggles_ui(french, smart, locked, shown, &doc_toggle_note); });
    if (shown != app.state.guides) (void)run_ui_command(app, "view.guides", json::Object{});
    if (smart != app.state.smartGuides) (void)run_ui_command(app, "view.smartGuides", json::Object{});
    app.state.guidesLocked = locked;
    panel_separator();

    group_label("Quick Actions");
    const auto [import_file, insert_page] = button_pair("Import File", "Insert Page");
    if (import_file) (void)run_ui_command(app, "app.placeDialog", json::Object{});
    if (insert_page) send(app, "layout.pages.insert", insert);
  }
}

}  // namespace pm
