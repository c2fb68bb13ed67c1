#include "ui/panels/table_sections.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/spin_field.h"
#include "ui/widgets/widgets.h"

namespace pm {

using props::obj1;
using props::send;

namespace {

std::size_t table_index_member(const json::Value* range, std::string_view key) {
  const json::Value* v = props::member_of(range, key);
  return v && v->kind() == json::Kind::U64 ? static_cast<std::size_t>(v->as_u64()) : 0;
}

void table_cell_label(std::string_view text) {
  ImGui::TableNextColumn();
  props::row_label(text);
  ImGui::TableNextColumn();
}

}  // namespace

TableSectionData table_section_data(const json::Value& got, Unit unit) {
  TableSectionData d;
  if (const json::Value* t = props::member_of(&got, "table")) d.table = *t;
  if (const json::Value* r = props::member_of(&got, "rows"); r && r->is_array()) d.rows = r->as_array();
  if (const json::Value* c = props::member_of(&got, "columns"); c && c->is_array()) d.columns = c->as_array();
  const json::Value* range = props::member_of(&got, "range");
  d.row = table_index_member(range, "r0");
  d.column = table_index_member(range, "c0");
  d.unit = unit;
  d.insets = {4, 4, 4, 4};
  if (const json::Value* cells = props::member_of(&got, "cells"); cells && cells->is_array())
    for (const json::Value& cell : cells->as_array()) {
      const json::Value* r = props::member_of(&cell, "row");
      const json::Value* c = props::member_of(&cell, "col");
      if (!r || !c || !r->is_number() || !c->is_number() || r->as_f64() != double(d.row) ||
          c->as_f64() != double(d.column))
        continue;
      if (const json::Value* in = props::member_of(&cell, "insets"); in && in->is_array()) {
        d.insets.clear();
        for (const json::Value& v : in->as_array()) d.insets.push_back(v.is_number() ? v.as_f64() : 0);
      }
    }
  return d;
}

std::optional<TableCountCommand> table_count_command(bool rows, double typed, std::size_t current,
                                                     const json::Value& table) {
  const double r = std::round(typed);                                             // halves away from zero
  const std::size_t n = r >= 1 ? static_cast<std::size_t>(std::min(r, 1e9)) : 1;  // NaN fails r >= 1
  if (n == current || current == 0) return std::nullopt;
  const std::string_view range_key = rows ? "rows" : "cols";
  json::Value args = obj1("table", table);
  if (n < current) {
    args[range_key] = json::Array{json::Value(std::uint64_t(n)), json::Value(std::uint64_t(current - 1))};
    return TableCountCommand{rows ? "table.deleteRow" : "table.deleteColumn", std::move(args)};
  }
  args[range_key] =
      json::Array{json::Value(std::uint64_t(current - 1)), json::Value(std::uint64_t(current - 1))};
  args["where"] = rows ? "below" : "right";
  args["count"] = std::uint64_t(n - current);
  return TableCountCommand{rows ? "table.insertRow" : "table.insertColumn", std::move(args)};
}

bool table_style_list(UiApp& app, const std::vector<std::string>& names, std::string_view current,
                      std::string_view kind, const json::Value& table) {
  bool clicked = false;
  const VerbatimTexts verbatim;  // style names as the user typed them
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!ui::selectable(names[i] + "##tp_style_entry" + std::to_string(i), names[i] == current).clicked)
      continue;
    json::Value args = obj1("name", names[i]);
    args["table"] = table;
    send(app, kind == "cell" ? "style.cell.apply" : "style.table.apply", std::move(args));
    clicked = true;
  }
  return clicked;
}

void table_rows_columns_grid(UiApp& app, const TableSectionData& data) {
  const std::size_t rows = data.rows.size(), cols = data.columns.size();
  table_cell_label("Rows");
  if (auto v = spin_field(props::spin("tp_rows", double(rows), props::suffix("", 0), 52)))
    if (auto cmd = table_count_command(true, *v, rows, data.table)) send(app, cmd->id, std::move(cmd->args));
  props::note_control("tp_rows");
  table_cell_label("Columns");
  if (auto v = spin_field(props::spin("tp_cols", double(cols), props::suffix("", 0), 52)))
    if (auto cmd = table_count_command(false, *v, cols, data.table)) send(app, cmd->id, std::move(cmd->args));
  props::note_control("tp_cols");
  ImGui::TableNextRow();

  const json::Value* row = data.row < rows ? &data.rows[data.row] : nullptr;
  const bool exactly =
      props::string_of(props::member_of(row, "mode")) == std::optional<std::string>("exactly");
  table_cell_label("Row Height");
  const ui::Response box = props::dropdown_face("tp_rowmode", exactly ? "Exactly" : "At Least", 70);
  if (props::popup_below("tp_rowmode", box.clicked, box, 70)) {
    for (const auto& [label, value] :
         {std::pair<std::string_view, std::string_view>{"At Least", "atLeast"}, {"Exactly", "exactly"}})
      if (ui::selectable(label, (value == "exactly") == exactly).clicked) {
        send(app, "table.setRowHeight", obj1("mode", value));
        ImGui::CloseCurrentPopup();
      }
    ImGui::EndPopup();
  }
  ImGui::TableNextColumn();
  if (auto v = spin_field(
          props::spin("tp_rowh", props::number_of(props::member_of(row, "height")), data.unit, 64)))
    send(app, "table.setRowHeight", obj1("height", props::num(*v)));
  props::note_control("tp_rowh");
  ImGui::TableNextRow();

  const json::Value* col = data.column < cols ? &data.columns[data.column] : nullptr;
  table_cell_label("Column Width");
  ImGui::TableNextColumn();
  if (auto v =
          spin_field(props::spin("tp_colw", props::number_of(props::member_of(col, "width")), data.unit, 64)))
    send(app, "table.setColumnWidth", obj1("width", props::num(*v)));
  props::note_control("tp_colw");
  ImGui::TableNextRow();
}

void table_cell_insets_grid(UiApp& app, const TableSectionData& data) {
  static constexpr std::array<std::string_view, 4> labels{"Top", "Left", "Bottom", "Right"};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    table_cell_label(labels[i]);
    const std::string id = "tp_inset" + std::to_string(i);
    const std::optional<double> value =
        i < data.insets.size() ? std::optional<double>(data.insets[i]) : std::nullopt;
    if (auto v = spin_field(props::spin(id, value, data.unit, 56))) {
      std::vector<double> insets = data.insets;
      while (insets.size() < 4) insets.push_back(4);
      insets[i] = *v < 0 ? 0 : *v;
      json::Array list;
      for (std::size_t k = 0; k < 4; ++k) list.push_back(props::num(insets[k]));
      send(app, "table.setCell", obj1("insets", std::move(list)));
    }
    props::note_control(id);
    if (i == 1 || i == 3) ImGui::TableNextRow();
  }
}

}  // namespace pm
