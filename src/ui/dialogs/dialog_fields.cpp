#include "ui/dialogs/dialog_fields.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/json/writer.h"
#include "base/strings.h"
#include "geom/units.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/panel_support.h"

namespace pm {

namespace {

const json::Value* dialog_field_find(const json::Value& fields, std::string_view key) {
  return fields.is_object() ? fields.find(key) : nullptr;
}

}  // namespace

bool dialog_field_bool(const json::Value& fields, std::string_view key) {
  const json::Value* v = dialog_field_find(fields, key);
  return v && v->is_bool() && v->as_bool();
}

std::optional<double> dialog_field_measure(const json::Value& fields, std::string_view key, Unit shown) {
  const json::Value* v = dialog_field_find(fields, key);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->as_f64();
  if (!v->is_string()) return std::nullopt;
  Result<double> points = parse_measurement_text(v->as_string(), shown);
  if (!points) return std::nullopt;
  return *points;
}

std::optional<double> dialog_field_length(const json::Value& fields, std::string_view key, Unit shown,
                                          std::optional<double> start) {
  std::optional<double> read = dialog_field_measure(fields, key, shown);
  const json::Value* v = dialog_field_find(fields, key);
  if (read && start && v && v->is_string() && v->as_string() == format_measurement(*start, shown, 3))
    return start;
  return read;
}

std::optional<double> dialog_field_number(const json::Value& fields, std::string_view key) {
  const json::Value* v = dialog_field_find(fields, key);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->as_f64();
  if (v->is_string()) return parse_decimal_text(v->as_string());
  return std::nullopt;
}

std::string dialog_field_text(const json::Value& fields, std::string_view key) {
  const json::Value* v = dialog_field_find(fields, key);
  if (!v) return {};
  if (v->is_string()) return v->as_string();
  return json::to_compact(*v);
}

json::Value dialog_field_or_default(const json::Value& fields, std::string_view key,
                                    const json::Value& fallback) {
  const json::Value* v = dialog_field_find(fields, key);
  return v ? *v : fallback;
}

bool dialog_field_untouched(const OpenDialog& dialog, std::string_view key) {
  const json::Value* now = dialog_field_find(dialog.values, key);
  const json::Value* start = dialog_field_find(dialog.start, key);
  if (start && !start->is_null()) return now && *now == *start;
  return !now || now->is_null() || (now->is_string() && now->as_string().empty());
}

bool dialog_untouched(const OpenDialog& dialog) {
  for (const json::Value* fields : {&dialog.values, &dialog.start})
    if (fields->is_object())
      for (const auto& [key, value] : fields->as_object())
        if (key != "status" && !dialog_field_untouched(dialog, key)) return false;
  return true;
}

bool dialog_field_mixed(const OpenDialog& dialog, std::string_view key) {
  const json::Value* start = dialog_field_find(dialog.start, key);
  return start && start->is_null() && dialog_field_untouched(dialog, key);
}

void set_dialog_field(json::Value& fields, std::string_view key, json::Value value) {
  if (!fields.is_object()) fields = json::Object{};
  fields.as_object().insert_or_assign(std::string(key), std::move(value));
}

json::Value json_number_or_null(double x) { return std::isfinite(x) ? json::Value(x) : json::Value(); }

std::uint64_t saturating_count(double x) {
  if (std::isnan(x) || x <= 0) return 0;
  if (x >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

std::string_view dialog_text(const UiApp& app, std::string_view english) {
  return localize_text(app.french, english);
}

void dialog_heading(const UiApp& app, std::string_view english) {
  ImGui::Dummy(ImVec2(0, 4));
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  ui::ResolvedFont font = ui::resolve_font(*ctx, "semibold", 12);
  const bool pushed = font.atlas_font != nullptr && font.atlas_font->IsLoaded();
  if (pushed) {
    ImGui::PushFont(font.atlas_font);
    ImGui::SetWindowFontScale(font.scale);
  }
  const VerbatimTexts verbatim;  // already in the interface language
  ui::label(dialog_text(app, english));
  if (pushed) {
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
  }
}

bool dialog_field_text_edit(json::Value& fields, std::string_view key, float width) {
  return dialog_field_text_edit(fields, key, width, {});
}

bool dialog_field_text_edit(json::Value& fields, std::string_view key, float width, std::string_view hint) {
  std::string text = dialog_field_text(fields, key);
  ImGui::SetNextItemWidth(width);
  const std::string id = cat("##field.", key);
  const std::string shown_hint(hint);
  const bool changed = ImGui::InputTextWithHint(id.c_str(), shown_hint.c_str(), &text);
  props::note_control(id);  // where tests driving the pointer find it
  if (!changed) return false;
  set_dialog_field(fields, key, json::Value(std::move(text)));
  return true;
}

namespace {
constexpr std::string_view kMultilineActiveKey = "dialog.multiline_active_frame";
}  // namespace

bool dialog_field_multiline_edit(json::Value& fields, std::string_view key, float width, float height) {
  std::string text = dialog_field_text(fields, key);
  const std::string id = cat("##lines.", key);
  const bool changed = ImGui::InputTextMultiline(id.c_str(), &text, ImVec2(width, height));
  if (ImGui::IsItemActive())
    ui::memory_insert_temp<int>(*ImGui::GetCurrentContext(), ui::global_id(kMultilineActiveKey),
                                ImGui::GetFrameCount());
  if (changed) set_dialog_field(fields, key, json::Value(std::move(text)));
  return changed;
}

bool multiline_field_active() {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (!ctx) return false;
  const std::optional<int> frame = ui::memory_get_temp<int>(*ctx, ui::global_id(kMultilineActiveKey));
  return frame && *frame == ImGui::GetFrameCount();
}

bool dialog_field_checkbox(json::Value& fields, std::string_view key, std::string_view label) {
  bool on = dialog_field_bool(fields, key);
  const VerbatimTexts verbatim;  // the caller gives the label in the interface language
  const bool changed = ui::checkbox(cat(label, "##check.", key), &on).changed;
  props::note_control(cat("##check.", key));
  if (!changed) return false;
  set_dialog_field(fields, key, json::Value(on));
  return true;
}

bool dialog_field_combo(const UiApp& app, json::Value& fields, std::string_view key,
                        std::span<const DialogChoice> choices, float width) {
  const std::string current = dialog_field_text(fields, key);
  std::string face = current;
  for (const DialogChoice& c : choices)
    if (c.value == current) {
      face = std::string(dialog_text(app, c.label));
      break;
    }
  ImGui::SetNextItemWidth(width);
  const std::string id = cat("##combo.", key);
  bool changed = false;
  if (ImGui::BeginCombo(id.c_str(), face.c_str())) {
    const VerbatimTexts verbatim;
    for (std::size_t i = 0; i < choices.size(); ++i) {
      const DialogChoice& c = choices[i];
      if (ui::selectable(cat(dialog_text(app, c.label), "##", i), c.value == current).clicked) {
        set_dialog_field(fields, key, json::Value(c.value));
        changed = true;
      }
    }
    ImGui::EndCombo();
  }
  return changed;
}

std::array<int, 3> dialog_field_rgb(const json::Value& fields, std::string_view key) {
  constexpr std::array<int, 3> kGrey{128, 128, 128};
  const json::Value* v = dialog_field_find(fields, key);
  if (!v || !v->is_array() || v->as_array().size() != 3) return kGrey;
  std::array<int, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    const json::Value& c = v->as_array()[i];
    if (!c.is_integer()) return kGrey;
    if (c.kind() == json::Kind::I64 || c.as_u64() > 255) return kGrey;
    out[i] = static_cast<int>(c.as_u64());
  }
  return out;
}

bool dialog_field_color(json::Value& fields, std::string_view key) {
  const std::array<int, 3> rgb = dialog_field_rgb(fields, key);
  float f[3] = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
  const std::string id = cat("##color.", key);
  if (!ImGui::ColorEdit3(id.c_str(), f, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_Uint8))
    return false;
  json::Array out;
  for (float c : f)
    out.emplace_back(static_cast<std::uint64_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)));
  set_dialog_field(fields, key, json::Value(std::move(out)));
  return true;
}

}  // namespace pm

namespace pm {

void dialog_label(const UiApp& app, std::string_view english) {
  const VerbatimTexts verbatim;
  ui::label(dialog_text(app, english));
}

bool begin_dialog_grid(std::string_view id, int columns) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 3));
  const std::string name(id);
  if (ImGui::BeginTable(name.c_str(), columns, ImGuiTableFlags_SizingFixedFit)) return true;
  ImGui::PopStyleVar();
  return false;
}

void end_dialog_grid() {
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

void dialog_grid_cell() { ImGui::TableNextColumn(); }

void dialog_grid_next_row() { ImGui::TableNextRow(); }

}  // namespace pm
