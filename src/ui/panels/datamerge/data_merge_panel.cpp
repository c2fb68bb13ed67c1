#include "ui/panels/datamerge/data_merge_panel.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/json_helpers.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/panel_rows.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

using MergeChoice = std::pair<std::string_view, std::string_view>;
constexpr MergeChoice kRecordsChoices[] = {{"all", "All records"}, {"one", "One record"}, {"range", "Range"}};
constexpr MergeChoice kPerPageChoices[] = {{"single", "Single record"}, {"multiple", "Multiple records"}};
constexpr MergeChoice kArrangeChoices[] = {{"rows", "Rows first"}, {"columns", "Columns first"}};
constexpr MergeChoice kFittingChoices[] = {{"fitProportionally", "Fit proportionally"},
                                           {"fillProportionally", "Fill proportionally"},
                                           {"fitContentToFrame", "Fit content to frame"},
                                           {"none", "None"}};

constexpr std::string_view kChooseSourceHint =
    "To choose a source, click Select Data Source… and pick a CSV, TSV, text or Excel file; its first row "
    "names the fields.";

void dm_option(UiApp& app, std::string_view key, json::Value value) {
  (void)run_ui_command(app, "data.options", json_object_of({{key, std::move(value)}}));
}

// Runs a data command that may read a large file or make many pages, with
// the busy pointer, and puts the warnings it answers in the status line.
void dm_run_with_warnings(UiApp& app, std::string_view id, json::Value args) {
  const CommandResult r = while_busy(app, [&] { return run_ui_command(app, id, std::move(args)); });
  const json::Value* warnings = r && r->is_object() ? r->find("warnings") : nullptr;
  if (!warnings || !warnings->is_array() || warnings->as_array().empty()) return;
  // The line names the first three; the document's list keeps them all.
  std::vector<std::string> list = localized_warnings(app, *r);
  std::string text;
  for (std::size_t i = 0; i < list.size() && i < 3; ++i) text += (text.empty() ? "" : " ") + list[i];
  if (list.size() > 3) text += cat(" (+", list.size() - 3, ")");
  set_status_message(app, std::move(text));
  keep_document_report(app, std::string(localize_text(app.french, "Data merge, with warnings")),
                       std::move(list));
}

// A drag field whose value goes to the document once, when the drag or the
// typing into it ends, so that one drag is one undo step. While it is held,
// the dragged value is kept in the toolkit's storage under the field's id.
template <class T>
bool drag_sent_on_release(const char* label, T& value, float speed, T low, T high, const char* format) {
  const ImGuiID id = ImGui::GetID(label);
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  if (ImGui::GetActiveID() == id) {
    if constexpr (std::is_same_v<T, int>)
      value = storage.GetInt(id, value);
    else
      value = storage.GetFloat(id, value);
  }
  if constexpr (std::is_same_v<T, int>)
    ImGui::DragInt(label, &value, speed, low, high, format, ImGuiSliderFlags_AlwaysClamp);
  else
    ImGui::DragFloat(label, &value, speed, low, high, format);
  if (ImGui::IsItemActive()) {
    if constexpr (std::is_same_v<T, int>)
      storage.SetInt(id, value);
    else
      storage.SetFloat(id, value);
  }
  return ImGui::IsItemDeactivatedAfterEdit();
}

std::optional<std::string> merge_choice_dropdown(const char* id, const std::string& current,
                                                 std::span<const MergeChoice> choices) {
  std::string shown = current;
  for (const auto& [value, label] : choices)
    if (value == current) shown = std::string(localize_text(french_interface(), label));
  std::optional<std::string> picked;
  ImGui::SetNextItemWidth(std::min(widget::available_width(), 200.0f));
  ImGui::PushID(id);
  if (ImGui::BeginCombo("##choice", shown.c_str())) {
    for (const auto& [value, label] : choices)
      if (ui::selectable(label, value == current).clicked && value != current) picked = std::string(value);
    ImGui::EndCombo();
  }
  ImGui::PopID();
  return picked;
}

// Whether a widget `width` wide fits beside the last one. The row may reach
// the window's inner edge less a scroll bar's width whether a scroll bar
// shows or not: the scroll bar comes in the frame after the content grew
// taller than the host (a panel opened in place of a shorter one), and a
// row decided with and without it put the buttons in one place in the frame
// drawn and in another in the frame that took the click. A window that
// sizes itself to its content never cuts a row (its width follows the rows,
// and rows decided from it would move with every frame), so there
// everything goes beside.
// Where a row may reach on the screen (see fits_beside); none in a window
// that sizes itself to its content.
std::optional<float> row_edge() {
  const ImGuiWindow& window = *ImGui::GetCurrentWindow();
  if (window.Flags & ImGuiWindowFlags_AlwaysAutoResize) return std::nullopt;
  const float scroll_bar = window.ScrollbarY                               ? window.ScrollbarSizes.x
                           : (window.Flags & ImGuiWindowFlags_NoScrollbar) ? 0.0f
                                                                           : ImGui::GetStyle().ScrollbarSize;
  return window.Pos.x + window.Size.x - window.WindowPadding.x - scroll_bar;
}

bool fits_beside(float width) {
  const std::optional<float> edge = row_edge();
  if (!edge) return true;
  return width <= *edge - ImGui::GetItemRectMax().x - ImGui::GetStyle().ItemSpacing.x;
}

// The text cut at a character with "…" so that it is at most `width` wide.
std::string elided_to_width(const std::string& text, float width) {
  if (ImGui::CalcTextSize(text.c_str()).x <= width) return text;
  std::size_t lo = 0, hi = text.size();  // the longest prefix that fits lies in [lo, hi)
  while (lo + 1 < hi) {
    const std::size_t mid = utf8::floor_char_boundary(text, (lo + hi) / 2);
    if (mid <= lo) break;
    if (ImGui::CalcTextSize(cat(std::string_view(text).substr(0, mid), "\u2026").c_str()).x <= width)
      lo = mid;
    else
      hi = mid;
  }
  return cat(std::string_view(text).substr(0, lo), "\u2026");
}

float button_width(std::string_view label) {
  const std::string shown(localize_text(french_interface(), label));
  return ImGui::CalcTextSize(shown.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
}

// Beside the last widget when the button, its label in the interface
// language, fits in what is left of the row; on the next row otherwise, so
// a longer French label is never cut at the panel's edge.
void same_line_if_fits(std::string_view label) {
  if (fits_beside(button_width(label))) ImGui::SameLine();
}

// One field's name and use count: the count stays in view at the right of
// the row (before the button when that fits beside), a name too long for
// what is left cut with "…" and shown whole on hover. Answers whether the
// button goes beside.
bool field_name_and_count(const std::string& name, std::uint64_t uses, std::string_view button_label,
                          ImU32 muted) {
  const VerbatimTexts verbatim;
  const std::string count = std::to_string(uses);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const std::optional<float> edge = row_edge();
  if (!edge) {
    ui::label(name);
    ImGui::SameLine();
    ui::label_colored(count, muted);
    return true;
  }
  const float start = ImGui::GetCursorScreenPos().x;
  const float count_width = ImGui::CalcTextSize(count.c_str()).x;
  const float button = button_width(button_label);
  // The button beside while a few characters of the name still show.
  constexpr float kShortestName = 60;
  const bool beside = *edge - start - count_width - button - 2 * spacing >= kShortestName;
  const float right = beside ? *edge - button - spacing : *edge;
  const std::string shown = elided_to_width(name, std::max(right - count_width - spacing - start, 0.0f));
  ui::label(shown);
  props::note_control("field_name");
  if (shown != name && ImGui::IsItemHovered()) ui::show_tooltip(name);
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(
      ImVec2(std::max(right - count_width, ImGui::GetCursorScreenPos().x), ImGui::GetCursorScreenPos().y));
  ui::label_colored(count, muted);
  props::note_control("field_count");
  return beside;
}

std::optional<std::uint32_t> record_navigation_row(std::uint32_t current, std::uint32_t count) {
  std::optional<std::int64_t> wanted;
  if (ui::small_button("First").clicked) wanted = 1;
  ImGui::SameLine();
  if (ui::small_button("Previous").clicked) wanted = std::int64_t(current) - 1;
  ImGui::SameLine();
  int value = int(current);
  ImGui::SetNextItemWidth(60);
  if (ImGui::DragInt("##dm_record", &value, 1, 1, int(count), "%d", ImGuiSliderFlags_AlwaysClamp))
    wanted = value;
  props::note_control("dm_record");  // where tests driving the pointer find it
  // What does not fit the panel's width goes on the next line.
  const std::string record_label(localize_text(french_interface(), "Record"));
  if (fits_beside(ImGui::CalcTextSize(record_label.c_str()).x)) ImGui::SameLine();
  ui::label("Record");
  if (fits_beside(button_width("Next") + ImGui::GetStyle().ItemSpacing.x + button_width("Last")))
    ImGui::SameLine();
  if (ui::small_button("Next").clicked) wanted = std::int64_t(current) + 1;
  ImGui::SameLine();
  if (ui::small_button("Last").clicked) wanted = count;
  if (!wanted) return std::nullopt;
  return clamp_merge_record(*wanted, count);
}

}  // namespace

std::optional<std::uint32_t> clamp_merge_record(std::int64_t wanted, std::uint32_t count) {
  return std::uint32_t(std::clamp<std::int64_t>(wanted, 1, std::max<std::int64_t>(count, 1)));
}

json::Value merge_limit_value(std::int64_t limit) {
  if (limit <= 0) return json::Value();
  return json::Value(static_cast<std::uint64_t>(limit));
}

void show_data_merge_panel(UiApp& app) {
  const UiPalette p = widget_palette();
  const ImU32 muted = widget_color(p, palette_slot::text_muted);
  const std::optional<std::size_t> active = active_document_index(app);
  if (!active) {
    ui::label_colored("No data source", muted);
    return;
  }
  const DocSlot& slot = app.engine.docs[*active];
  const Shared<Document> doc_ref = slot.document;
  const DataMerge& dm = doc_ref->dataMerge;
  const DataSource* source = dm.sources.empty() ? nullptr : &dm.sources.front();
  const std::uint32_t count = source && !source->rows.empty() ? std::uint32_t(source->rows.size()) : 1;
  const std::uint32_t preview = slot.preview_record.value_or(0);
  const MergeOptions& o = dm.options;
  json::Array fields;
  if (CommandResult r = run_command(app.engine, "data.fields", json::Object{}); r && r->is_array())
    fields = r->as_array();

  if (source) {
    const VerbatimTexts verbatim;
    ui::label_colored(source->name, widget_color(p, palette_slot::text_strong));
  } else {
    ui::label_colored("No data source", muted);
  }
  if (ui::button("Select Data Source…").clicked) {
    std::optional<std::string> path;
    if (app.services.pick_file) path = app.services.pick_file("dataMerge");
    if (path)
      dm_run_with_warnings(app, "data.source.select", json_object_of({{"path", json::Value(*path)}}));
    else
      set_status_message(app, std::string(localize_text(french_interface(), kChooseSourceHint)));
  }
  if (!source) ImGui::BeginDisabled();
  same_line_if_fits("Update");
  if (ui::button("Update").clicked) dm_run_with_warnings(app, "data.source.update", json::Object{});
  same_line_if_fits("Remove");
  if (ui::button("Remove").clicked) (void)run_ui_command(app, "data.source.remove", json::Object{});
  if (!source) ImGui::EndDisabled();
  ImGui::Separator();
  if (fields.empty()) {
    ui::label_wrapped_colored(kChooseSourceHint, muted);
  } else {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const json::Value& f = fields[i];
      const json::Value* n = f.is_object() ? f.find("name") : nullptr;
      const json::Value* k = f.is_object() ? f.find("kind") : nullptr;
      const json::Value* u = f.is_object() ? f.find("uses") : nullptr;
      const std::string name = n && n->is_string() ? n->as_string() : std::string();
      const std::string kind = k && k->is_string() ? k->as_string() : std::string("text");
      const std::uint64_t uses = u && u->is_number() ? std::uint64_t(std::max(u->as_f64(), 0.0)) : 0;
      ImGui::PushID(int(i));
      const ui::Response icon = widget::allocate(ImVec2(16, 16), 0, false);
      ImDrawList& list = *ImGui::GetWindowDrawList();
      const ImU32 ic = widget_color(p, palette_slot::icon);
      if (kind == "qr") {
        for (const ImVec2 off : {ImVec2(2, 2), ImVec2(10, 2), ImVec2(2, 10), ImVec2(10, 10), ImVec2(6, 6)})
          list.AddRectFilled(ImVec2(icon.min.x + off.x, icon.min.y + off.y),
                             ImVec2(icon.min.x + off.x + 3, icon.min.y + off.y + 3), ic);
      } else if (kind == "image") {
        list.AddRect(ImVec2(icon.min.x + 1.5f, icon.min.y + 1.5f),
                     ImVec2(icon.max.x - 1.5f, icon.max.y - 1.5f), ic);
        list.AddCircle(ImVec2(icon.min.x + 5.5f, icon.min.y + 5.5f), 1.5f, ic);
        list.AddLine(ImVec2(icon.min.x + 3, icon.max.y - 4), ImVec2(icon.min.x + 8, icon.min.y + 8), ic);
        list.AddLine(ImVec2(icon.min.x + 8, icon.min.y + 8), ImVec2(icon.max.x - 3, icon.max.y - 4), ic);
      } else {
        const ui::GalleyRef t = widget::label_galley("T", 13, "semibold", ic);
        widget::paint_galley_at(
            list, *t, ImVec2((icon.min.x + icon.max.x) / 2, (icon.min.y + icon.max.y) / 2), 0.5f, 0.5f);
      }
      ImGui::SameLine();
      const bool bind = kind == "image" || kind == "qr";
      if (field_name_and_count(name, uses, bind ? "Bind to frame" : "Insert field", muted)) ImGui::SameLine();
      if (ui::small_button(bind ? "Bind to frame" : "Insert field").clicked)
        (void)run_ui_command(
            app, "data.placeholder.add",
            bind ? json_object_of({{"field", json::Value(name)}})
                 : json_object_of({{"field", json::Value(name)}, {"role", json::Value("text")}}));
      ImGui::PopID();
    }
  }
  ImGui::Separator();
  bool previewing = preview != 0;
  if (ui::checkbox("Preview", &previewing).changed) {
    if (previewing)
      (void)run_ui_command(app, "data.preview", json_object_of({{"record", json::Value(1)}}));
    else
      (void)run_ui_command(app, "data.preview.stop", json::Object{});
  }
  const std::uint32_t current = preview == 0 ? 1 : std::min(preview, count);
  std::optional<std::uint32_t> r;
  record_navigation_group_ui(preview != 0, [&] { r = record_navigation_row(current, count); });
  if (r && *r != preview && preview != 0)
    (void)run_ui_command(app, "data.preview", json_object_of({{"record", json::Value(*r)}}));
  ImGui::Separator();
  ui::label_colored("Merge options", widget_color(p, palette_slot::text_strong));
  if (auto v = merge_choice_dropdown("dm_records", o.records, kRecordsChoices)) dm_option(app, "records", *v);
  if (o.records == "one") {
    int one = int(std::max<std::uint32_t>(o.one, 1));
    const std::string format = std::string(localize_text(french_interface(), "Record")) + " %d";
    if (drag_sent_on_release("##dm_one", one, 1, 1, int(count), format.c_str()))
      dm_option(app, "one", json::Value(one));
  } else if (o.records == "range") {
    // The range is sent once the edit ends, not at every keystroke: one
    // history entry per edit.
    const ImGuiID id = ImGui::GetID("##dm_range");
    ImGuiContext& ctx = *ImGui::GetCurrentContext();
    std::string text = ui::memory_get_temp_string(ctx, id).value_or(o.range);
    ImGui::SetNextItemWidth(std::min(widget::available_width(), 200.0f));
    ImGui::InputText("##dm_range", &text);
    if (ImGui::IsItemActive())
      ui::memory_insert_temp_string(ctx, id, text);
    else
      ui::memory_remove_temp(ctx, id);
    if (ImGui::IsItemDeactivatedAfterEdit() && text != o.range) dm_option(app, "range", json::Value(text));
  }
  ui::label("Records per page");
  if (auto v = merge_choice_dropdown("dm_per_page", o.perPage, kPerPageChoices))
    dm_option(app, "perPage", *v);
  if (o.perPage == "multiple") {
    if (auto v = merge_choice_dropdown("dm_arrange", o.arrange, kArrangeChoices))
      dm_option(app, "arrange", *v);
    std::array<double, 4> insets = o.insets;
    bool changed = false;
    static constexpr const char* kSides[] = {"Top", "Right", "Bottom", "Left"};
    for (std::size_t i = 0; i < 4; ++i) {
      ImGui::PushID(int(i));
      ui::label(kSides[i]);
      ImGui::SameLine(70);
      float v = float(insets[i]);
      ImGui::SetNextItemWidth(90);
      if (drag_sent_on_release("##inset", v, 1, 0.0f, 0.0f, "%.3f")) {
        insets[i] = v;
        changed = true;
      }
      ImGui::PopID();
    }
    if (changed)
      dm_option(app, "insets",
                json::Value(json::Array{json::Value(insets[0]), json::Value(insets[1]),
                                        json::Value(insets[2]), json::Value(insets[3])}));
    float cs = float(o.columnSpacing), rs = float(o.rowSpacing);
    const std::string cs_format = std::string(localize_text(french_interface(), "Column spacing")) + " %.2f";
    const std::string rs_format = std::string(localize_text(french_interface(), "Row spacing")) + " %.2f";
    if (drag_sent_on_release("##dm_cs", cs, 1, 0.0f, 0.0f, cs_format.c_str()))
      dm_option(app, "columnSpacing", std::isfinite(cs) ? json::Value(double(cs)) : json::Value());
    if (drag_sent_on_release("##dm_rs", rs, 1, 0.0f, 0.0f, rs_format.c_str()))
      dm_option(app, "rowSpacing", std::isfinite(rs) ? json::Value(double(rs)) : json::Value());
  }
  if (auto v = merge_choice_dropdown("dm_fitting", o.fitting, kFittingChoices)) dm_option(app, "fitting", *v);
  bool center = o.center, link = o.linkImages;
  if (ui::checkbox("Center in frame", &center).changed) dm_option(app, "center", json::Value(center));
  if (ui::checkbox("Link images", &link).changed) dm_option(app, "linkImages", json::Value(link));
  int limit = int(o.limit.value_or(0));
  const std::string limit_format = std::string(localize_text(french_interface(), "Limit")) + " %d";
  if (drag_sent_on_release("##dm_limit", limit, 1, 0, 100000, limit_format.c_str()))
    dm_option(app, "limit", merge_limit_value(limit));
  ImGui::Dummy(ImVec2(0, 6));
  if (ui::button("Create Merged Document…").clicked)
    dm_run_with_warnings(
        app, "data.merge",
        json_object_of({{"titleSuffix", json::Value(std::string(localize_text(app.french, " merged")))}}));
}

}  // namespace pm
