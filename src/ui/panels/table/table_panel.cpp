#include "ui/panels/table/table_panel.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/styles.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/table_sections.h"
#include "ui/shared/json_helpers.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/spin_field.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

const json::Value* tp_member(const json::Value* v, std::string_view key) {
  return v && v->is_object() ? v->find(key) : nullptr;
}

std::uint64_t tp_index(const json::Value* v, std::string_view key) {
  const json::Value* m = tp_member(v, key);
  return m && m->is_number() && m->as_f64() > 0 ? std::uint64_t(m->as_f64()) : 0;
}

std::size_t tp_count(const json::Value* v, std::string_view key) {
  const json::Value* m = tp_member(v, key);
  return m && m->is_array() ? m->as_array().size() : 0;
}

std::string tp_text(const json::Value* v, std::string_view key, std::string fallback) {
  const json::Value* m = tp_member(v, key);
  return m && m->is_string() ? m->as_string() : fallback;
}

void tp_section(std::string_view label, float min_width = 70) {
  const ui::GalleyRef g =
      widget::label_galley(label, 11, "", widget_color(widget_palette(), palette_slot::text));
  const ui::Response r = widget::allocate(ImVec2(std::max(g->size().x, min_width), 21), 0, false);
  widget::paint_galley_at(*ImGui::GetWindowDrawList(), *g, ImVec2(r.min.x, (r.min.y + r.max.y) / 2), 0, 0.5f);
}

bool tp_button(std::string_view label, bool enabled = true) {
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked = ui::button(label).clicked;
  if (!enabled) ImGui::EndDisabled();
  return clicked && enabled;
}

// The move buttons name the table in a refusal.
void tp_move(UiApp& app, std::string_view id, std::uint64_t from, std::int64_t to) {
  const CommandResult r =
      run_ui_command(app, id, json_object_of({{"from", json::Value(from)}, {"to", json::Value(to)}}));
  if (!r) set_status_message(app, "Table: " + app.status_message);
}

std::optional<double> tp_count_field(const char* id, const json::Value* v) {
  SpinField f;
  if (v && v->is_number()) f.value = v->as_f64();
  f.id_salt = id;
  f.format = SpinCustom{"", 0};
  f.width = 40;
  return spin_field(f);
}

// A four-column grid, 6 points between its columns and rows. A grid of
// `scroll_rows` rows wider than the panel scrolls sideways rather than
// running past the panel's edge.
bool tp_begin_grid(const char* id, int scroll_rows = 0) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(3, 3));
  ImGuiTableFlags flags = ImGuiTableFlags_SizingFixedFit;
  ImVec2 outer(0, 0);
  if (scroll_rows > 0) {
    flags |= ImGuiTableFlags_ScrollX;
    outer = ImVec2(ImGui::GetContentRegionAvail().x,
                   float(scroll_rows) * (ImGui::GetFrameHeight() + 6) + ImGui::GetStyle().ScrollbarSize + 2);
  }
  const bool open = ImGui::BeginTable(id, 4, flags, outer);
  ImGui::PopStyleVar();
  return open;
}

// The label, the style drop-down and its "plus" button.
void tp_style_row(UiApp& app, std::string_view label, float label_width, std::string_view kind,
                  const std::vector<std::string>& names, const std::string& current,
                  const json::Value& table) {
  tp_section(label, label_width);
  ImGui::SameLine();
  const std::string salt = cat("tp_style", kind);
  // 130 points where the panel has them, so that the "plus" stays inside.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float width = std::clamp(ImGui::GetContentRegionAvail().x - 20 - spacing, 60.0f, 130.0f);
  ui::Response face;
  {
    const VerbatimTexts verbatim;  // a style's name as typed
    face = props::dropdown_face(salt, current, width);
  }
  if (props::popup_below(salt, face.clicked, face, width)) {
    if (table_style_list(app, names, current, kind, table)) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  ImGui::SameLine();
  // One row per kind: each plus needs an id of its own, or neither takes
  // a click.
  ImGui::PushID(kind.data(), kind.data() + kind.size());
  const bool plus = icon_button("plus", 20, false, cat("New ", label)).clicked;
  props::note_control(cat("tp_new", kind));
  ImGui::PopID();
  if (plus && kind == "table")
    (void)run_ui_command(app, "style.table.create", json_object_of({{"name", json::Value("Table Style 1")}}));
  if (plus && kind == "cell")
    (void)run_ui_command(
        app, "style.cell.create",
        json_object_of({{"name", json::Value("Cell Style 1")}, {"fromSelection", json::Value(true)}}));
}

}  // namespace

std::uint64_t table_row_count_value(double v) {
  if (!std::isfinite(v) || v <= 0) return 0;
  if (v >= double(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return std::uint64_t(v);
}

void show_table_panel(UiApp& app) {
  const UiPalette p = widget_palette();
  CommandResult got = run_command(app.engine, "table.get", json::Object{});
  if (!got || !got->is_object()) {
    ui::label_wrapped_colored("Place the insertion point in a table, or create one.",
                              widget_color(p, palette_slot::text_muted));
    ImGui::Dummy(ImVec2(0, 6));
    if (ui::button("Create Table…").clicked)
      (void)run_ui_action(app, "app.insertTableDialog", json::Object{});
    return;
  }
  const json::Value& t = *got;
  const std::size_t rows = tp_count(&t, "rows"), cols = tp_count(&t, "columns");
  const json::Value* range = tp_member(&t, "range");
  const std::uint64_t row = tp_index(range, "r0"), col = tp_index(range, "c0");
  const json::Value* cell = nullptr;
  if (const json::Value* cells = tp_member(&t, "cells"); cells && cells->is_array())
    for (const json::Value& c : cells->as_array())
      if (tp_index(&c, "row") == row && tp_index(&c, "col") == col) {
        cell = &c;
        break;
      }
  tp_section("Cell Type");
  ImGui::SameLine();
  if (ui::button("Graphic…").clicked) {
    const std::optional<CommandResult> r = run_ui_action(app, "app.graphicCell", json::Object{});
    if (r && !*r) set_status_message(app, "Table: " + fmt_command_error(r->error()));
  }
  ImGui::SameLine();
  if (ui::button("Text").clicked) (void)run_ui_command(app, "table.textCell", json::Object{});

  tp_section("Move");
  ImGui::SameLine();
  // Four buttons do not fit the flyout's width: the column pair goes under
  // the row pair.
  const float move_x = ImGui::GetCursorPosX();
  if (tp_button("Row ↑", row > 0)) tp_move(app, "table.moveRow", row, std::int64_t(row) - 1);
  ImGui::SameLine();
  if (tp_button("Row ↓", row + 1 < rows)) tp_move(app, "table.moveRow", row, std::int64_t(row) + 1);
  ImGui::SetCursorPosX(move_x);
  if (tp_button("Col ←", col > 0)) tp_move(app, "table.moveColumn", col, std::int64_t(col) - 1);
  ImGui::SameLine();
  if (tp_button("Col →", col + 1 < cols)) tp_move(app, "table.moveColumn", col, std::int64_t(col) + 1);

  const Document* doc = props::active_doc_of(app);
  if (doc != nullptr) {
    const json::Value table_id = t.find("table") ? *t.find("table") : json::Value();
    std::vector<std::string> table_styles, cell_styles;
    for (const TableStyle& style : doc->styles->table) table_styles.push_back(style.name);
    for (const CellStyle& style : doc->styles->cell) cell_styles.push_back(style.name);
    // Both drop-downs start where the longer label ends.
    float label_width = 0;
    for (std::string_view label : {"Table Style", "Cell Style"})
      label_width = std::max(label_width, widget::label_galley(label, 11, "", 0)->size().x);
    tp_style_row(app, "Table Style", label_width, "table", table_styles,
                 tp_text(&t, "style", "[Basic Table]"), table_id);
    tp_style_row(app, "Cell Style", label_width, "cell", cell_styles, tp_text(cell, "style", "[None]"),
                 table_id);
  }
  const TableSectionData grid = table_section_data(t, props::doc_units(app));
  if (tp_begin_grid("table_panel", 3)) {
    table_rows_columns_grid(app, grid);
    ImGui::EndTable();
  }
  ImGui::Dummy(ImVec2(0, 8));
  panel_separator();
  tp_section("Cell Text");
  const std::string vj = tp_text(cell, "vj", "");
  static constexpr std::pair<std::string_view, std::string_view> kVj[] = {
      {"Top", "top"}, {"Center", "center"}, {"Bottom", "bottom"}, {"Justify", "justify"}};
  for (std::size_t i = 0; i < 4; ++i) {
    if (i > 0) ImGui::SameLine();
    if (ui::selectable(kVj[i].first, vj == kVj[i].second, ImVec2(52, 0)).clicked)
      (void)run_ui_command(app, "table.setCell", json_object_of({{"vj", json::Value(kVj[i].second)}}));
  }
  ImGui::Dummy(ImVec2(0, 4));
  if (tp_begin_grid("table_insets")) {
    table_cell_insets_grid(app, grid);
    ImGui::EndTable();
  }
  ImGui::Dummy(ImVec2(0, 8));
  panel_separator();
  static constexpr std::array<std::array<std::pair<std::string_view, std::string_view>, 2>, 3> kPairs{{
      {{{"Merge Cells", "table.merge"}, {"Unmerge", "table.unmerge"}}},
      {{{"Insert Row", "table.insertRowBelow"}, {"Insert Column", "table.insertColumnRight"}}},
      {{{"Delete Row", "table.deleteRow"}, {"Delete Column", "table.deleteColumn"}}},
  }};
  for (const auto& pair : kPairs) {
    const auto [first, second] = button_pair(pair[0].first, pair[1].first);
    if (first) (void)run_ui_command(app, pair[0].second, json::Object{});
    if (second) (void)run_ui_command(app, pair[1].second, json::Object{});
  }
  ImGui::Dummy(ImVec2(0, 8));
  panel_separator();
  const json::Value* options = tp_member(&t, "options");
  const json::Value* alt = tp_member(options, "altRows");
  bool alt_on = alt && !alt->is_null();
  if (ui::checkbox("Alternating Row Fills", &alt_on).changed) {
    json::Value pattern;
    if (alt_on)
      pattern = json_object_of({{"first", json::Value(1)},
                                {"firstColor", json::Value("[Black]")},
                                {"firstTint", json::Value(0.1)},
                                {"next", json::Value(1)},
                                {"nextColor", json::Value("[None]")}});
    (void)run_ui_command(app, "table.options", json_object_of({{"altRows", std::move(pattern)}}));
  }
  const json::Value* repeat = tp_member(options, "repeatHeader");
  bool repeat_on = repeat && repeat->is_bool() ? repeat->as_bool() : true;
  if (ui::checkbox("Repeat Header Rows", &repeat_on).changed)
    (void)run_ui_command(app, "table.options", json_object_of({{"repeatHeader", json::Value(repeat_on)}}));
  tp_section("Header Rows");
  ImGui::SameLine();
  if (std::optional<double> v = tp_count_field("tp_hdr", tp_member(&t, "headerRows")))
    (void)run_ui_command(app, "table.options",
                         json_object_of({{"headerRows", json::Value(table_row_count_value(*v))}}));
  ImGui::SameLine();
  tp_section("Footer Rows");
  ImGui::SameLine();
  if (std::optional<double> v = tp_count_field("tp_ftr", tp_member(&t, "footerRows")))
    (void)run_ui_command(app, "table.options",
                         json_object_of({{"footerRows", json::Value(table_row_count_value(*v))}}));
}

}  // namespace pm
