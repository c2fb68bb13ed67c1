#include "ui/shared/pickers.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "doc/document.h"
#include "doc/opentype.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/shared/page_sizes.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pick_lists.h"
#include "ui/shared/style_names.h"
#include "ui/shared/style_pieces.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

std::string swatch_chip_hover(bool french, bool fill, std::string_view swatch) {
  return localize_format(french, fill ? "Fill: {}" : "Stroke: {}", std::array{std::string(swatch)});
}

const std::array<NamedValue, 7> kQuickStrokeTypes{{
    {"Solid", "solid"},
    {"Dashed", "dashed"},
    {"Dotted", "dotted"},
    {"Thick - Thin", "thickThin"},
    {"Thin - Thick", "thinThick"},
    {"Thin - Thin", "thinThin"},
    {"Thick - Thick", "thickThick"},
}};

const std::array<NamedValue, 6> kCornerShapeRows{{
    {"None", "none"},
    {"Fancy", "fancy"},
    {"Bevel", "bevel"},
    {"Inset", "inset"},
    {"Inverse Rounded", "inverseRounded"},
    {"Rounded", "rounded"},
}};

namespace {

using props::send;

// A selectable row of an open popup; a click closes the popup.
bool picker_row(std::string_view label, bool selected) {
  if (!ui::selectable(label, selected).clicked) return false;
  ImGui::CloseCurrentPopup();
  return true;
}

constexpr float kPageJumpListMaxHeight = 300;

// The code order of the corner shapes, as the document stores them.
constexpr std::array<std::string_view, 6> kCornerNamesByCode{"none",  "rounded", "inverseRounded",
                                                             "inset", "bevel",   "fancy"};

}  // namespace

void show_swatch_picker_list(const Document& doc, std::string_view current,
                             std::optional<std::string>& chosen) {
  std::vector<SwatchPickEntry> entries;
  entries.reserve(doc.swatches.size());
  for (const Swatch& s : doc.swatches) entries.push_back({s.name, swatch_chip_fill(doc, s.name, 1)});
  popup_list_frame(kSwatchPopupWidth, kSwatchPopupMaxHeight,
                   [&] { swatch_pick_list(entries, 0, current, chosen); });
}

std::optional<std::string> swatch_picker_menu(const Document& doc, std::string_view current) {
  std::optional<std::string> picked;
  show_swatch_picker_list(doc, current, picked);
  return picked;
}

void show_page_jump_list(UiApp& app, std::size_t page_count) {
  std::vector<std::string> labels;
  labels.reserve(page_count);
  for (std::size_t i = 0; i < page_count; ++i) labels.push_back(page_label(app.engine, i));
  std::optional<std::size_t> picked;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row = ImGui::GetFrameHeightWithSpacing();
  // As wide as the widest label: a list as wide as an auto-sized popup
  // offers would be a sliver the buttons overflow.
  float width = 80;
  for (const std::string& label : labels)
    width = std::max(width, ImGui::CalcTextSize(label.c_str()).x + 2 * style.FramePadding.x +
                                2 * style.WindowPadding.x + style.ScrollbarSize);
  ImGui::BeginChild("##page_list",
                    ImVec2(width, std::clamp(row * float(page_count), row, kPageJumpListMaxHeight)));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const VerbatimTexts verbatim;  // the document's page labels
    if (ui::button(labels[i], ImVec2(-FLT_MIN, 0)).clicked) picked = i;
    ImGui::PopID();
  }
  ImGui::EndChild();
  if (!picked) return;
  go_to_page(app, *picked);
  close_enclosing_popup();
}

std::optional<std::string> document_swatch_dropdown(const Document& doc, std::string_view id,
                                                    std::string_view current,
                                                    const std::function<void()>& on_button) {
  std::vector<SwatchPickEntry> entries;
  entries.reserve(doc.swatches.size());
  for (const Swatch& s : doc.swatches) entries.push_back({s.name, swatch_chip_fill(doc, s.name, 1)});
  std::optional<std::string> picked;
  swatch_dropdown_button(id, current, swatch_chip_fill(doc, current, 1),
                         widget_color(widget_palette(), palette_slot::swatch_frame), entries, picked,
                         on_button);
  return picked;
}

std::optional<std::string> swatch_chip_picker(UiApp& app, std::string_view salt, std::string_view current,
                                              float width, float height) {
  const Document* doc = props::active_doc_of(app);
  if (!doc) return std::nullopt;
  std::optional<std::string> picked;
  if (width == 30 && height == 18)  // the swatch drop-down button every owner of this size shares
    return document_swatch_dropdown(*doc, salt, current, [&] { props::note_control(salt); });
  const ui::Response r = widget::allocate(ImVec2(width, height), widget::auto_id(salt), true);
  props::note_control(salt);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const UiPalette p = widget_palette();
  const float chip = std::min(height, width - 12);
  paint_swatch_chip(list, r.min, ImVec2(r.min.x + chip, r.min.y + chip), swatch_chip_fill(*doc, current, 1));
  ui::painter_add_rect(list, r.min, ImVec2(r.min.x + chip, r.min.y + chip), 0, 0,
                       widget_color(p, palette_slot::swatch_frame));
  widget::paint_chevron(list, ImVec2(r.max.x - 5, (r.min.y + r.max.y) / 2), 3, 1.5f,
                        widget_color(p, palette_slot::icon));
  if (props::popup_below(salt, r.clicked, r, 200)) {
    picked = swatch_picker_menu(*doc, current);
    ImGui::EndPopup();
  }
  return picked;
}

void stroke_swatch_picker(UiApp& app, std::string_view salt, std::string_view current) {
  if (auto s = swatch_chip_picker(app, salt, current)) send(app, "object.stroke", props::obj1("swatch", *s));
}

void stroke_gap_swatch_picker(UiApp& app, std::string_view salt, std::string_view current) {
  if (auto s = swatch_chip_picker(app, salt, current))
    send(app, "object.stroke", props::obj1("gapSwatch", *s));
}

void char_fill_picker(UiApp& app, std::string_view salt, std::optional<std::string> current) {
  if (auto s = swatch_chip_picker(app, salt, current.value_or("")))
    send(app, "type.char", props::attrs1("fill", *s));
}

void char_color_picker(UiApp& app, std::string_view salt, std::optional<std::string> current,
                       std::string_view prefix) {
  if (auto s = swatch_chip_picker(app, salt, current.value_or("")))
    send(app, "type.char", props::attrs1(std::string(prefix) + "Color", *s));
}

json::Value quick_stroke_type_args(std::string_view kind) {
  json::Value type = props::obj1("kind", kind);
  if (kind == "dashed") type["pattern"] = json::Array{json::Value(12.0), json::Value(4.0)};
  return props::obj1("type", std::move(type));
}

void stroke_type_menu(UiApp& app, std::string_view current_kind) {
  ImGui::Dummy(ImVec2(140, 0));
  for (const NamedValue& row : kQuickStrokeTypes)
    if (picker_row(row.label, row.value == current_kind))
      send(app, "object.stroke", quick_stroke_type_args(row.value));
}

json::Value corner_shape_args(std::string_view shape, double current_size) {
  json::Value args = props::obj1("shape", shape);
  args["size"] = current_size > 0 ? current_size : 12.0;
  return args;
}

void corner_shape_menu(UiApp& app, std::uint8_t current_shape, double current_size) {
  ImGui::Dummy(ImVec2(140, 0));
  const std::string_view current =
      current_shape < kCornerNamesByCode.size() ? kCornerNamesByCode[current_shape] : "";
  for (const NamedValue& row : kCornerShapeRows)
    if (picker_row(row.label, row.value == current))
      send(app, "object.cornerOptions", corner_shape_args(row.value, current_size));
}

std::optional<std::pair<double, double>> page_size_menu(double width, double height) {
  ImGui::Dummy(ImVec2(140, 0));
  const std::string_view current = page_size_preset_name(width, height);
  std::optional<std::pair<double, double>> picked;
  for (const PageSizePreset& preset : page_size_presets())
    if (picker_row(preset.name, preset.name == current)) picked = std::pair(preset.width, preset.height);
  return picked;
}

void kerning_menu(UiApp& app, std::string_view current_label) {
  static constexpr std::array<NamedValue, 3> rows{{
      {"Metrics", "metrics"},
      {"Optical", "optical"},
      {"0", "none"},
  }};
  for (const NamedValue& row : rows)
    if (picker_row(row.label, row.label == current_label))
      send(app, "type.char", props::attrs1("kerning", props::obj1("kind", row.value)));
}

json::Value stylistic_sets_args(std::uint32_t mask, std::uint32_t flipped) {
  if (flipped >= 1 && flipped <= 20) mask ^= 1u << (flipped - 1);
  json::Array sets;
  for (std::uint32_t n = 1; n <= 20; ++n)
    if (mask & (1u << (n - 1))) sets.emplace_back(n);
  return props::obj1("stylisticSets", std::move(sets));
}

void stylistic_sets_menu(UiApp& app, const std::vector<std::string>& features) {
  const std::uint32_t mask = otf_stylistic_set_mask(features);
  // "Set" alone is the verb elsewhere: the whole label is the key here.
  const std::string pattern(localize_text(app.french, "Set {n}"));
  const std::size_t slot = pattern.find("{n}");
  const VerbatimTexts verbatim;  // translated above
  for (std::uint32_t n = 1; n <= 20; ++n) {
    bool on = (mask & (1u << (n - 1))) != 0;
    ImGui::PushID(static_cast<int>(n));
    ImGui::PushItemFlag(ImGuiItemFlags_SelectableDontClosePopup, true);
    std::string label = pattern;
    if (slot != std::string::npos) label.replace(slot, 3, std::to_string(n));
    if (ui::checkbox(label, &on).changed) send(app, "type.openType", stylistic_sets_args(mask, n));
    ImGui::PopItemFlag();
    ImGui::PopID();
  }
}

std::optional<std::string> style_picker_menu(float width, std::span<const std::string> names,
                                             std::string_view current) {
  ImGui::Dummy(ImVec2(width, 0));
  std::optional<std::string> picked;
  pick_style_list(names, current, french_interface() ? "fr" : "", picked);
  return picked;
}

void style_panel_buttons(UiApp& app, std::uint8_t tab, std::string_view current) {
  ImGui::SameLine(0, 4);
  style_header_buttons(app, tab == 0 ? TextStyleKind::paragraph : TextStyleKind::character, current);
}

}  // namespace pm
