#include "ui/panels/color/color_panel.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "color/convert.h"
#include "color/swatch.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/color/channel_rows.h"
#include "ui/shared/json_helpers.h"
#include "ui/shared/panel_helpers.h"
#include "ui/widgets/color_value_panel.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

std::uint8_t ramp_byte(float v) { return std::uint8_t(std::clamp(std::lround(double(v) * 255), 0L, 255L)); }

std::string color_hex_of(const Document& doc, const std::string& name) {
  const std::optional<Color> c = resolve_swatch_color(doc.swatches, name, 1);
  return c ? color_to_hex(*c) : std::string("#000000");
}

// The channel values being edited: the document's colour comes back only
// when the edit is applied, so a drag or a typed number is held here
// between frames until then.
struct HeldChannelValues {
  std::string target;
  int mode = 0;
  std::array<float, 4> values{};
};

ImGuiID held_channel_key() { return ui::global_id("color_panel_channels"); }

std::array<float, 4> held_channel_values(ImGuiContext& ctx, const std::string& target, int mode,
                                         std::array<float, 4> document_values) {
  const std::optional<HeldChannelValues> held =
      ui::memory_get_temp<HeldChannelValues>(ctx, held_channel_key());
  if (held && held->target == target && held->mode == mode) return held->values;
  return document_values;
}

void keep_channel_values(ImGuiContext& ctx, const std::string& target, int mode, std::array<float, 4> values,
                         bool finished) {
  if (!finished && ImGui::IsAnyItemActive())
    ui::memory_insert_temp(ctx, held_channel_key(), HeldChannelValues{target, mode, values});
  else
    ui::memory_remove_temp(ctx, held_channel_key());
}

}  // namespace

std::array<float, 3> ramp_hsv_to_rgb(float h, float s, float v) {
  const float h6 = h * 6;
  const float fl = std::floor(h6);
  const int sector = ((int(fl) % 6) + 6) % 6;
  const float f = h6 - fl;
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0:
      return {v, t, p};
    case 1:
      return {q, v, p};
    case 2:
      return {p, v, t};
    case 3:
      return {p, q, v};
    case 4:
      return {t, p, v};
    default:
      return {v, p, q};
  }
}

std::array<std::uint8_t, 3> color_ramp_pick(float x, float y) {
  x = std::clamp(x, 0.0f, 1.0f);
  y = std::clamp(y, 0.0f, 1.0f);
  const float hue = x >= 1 ? 0 : x;
  const float v = 2 * y;
  const float s = std::clamp(std::min(v, 1.0f), 0.0f, 1.0f);
  const std::array<float, 3> rgb = ramp_hsv_to_rgb(hue, s, std::min(2 - v, 1.0f));
  return {ramp_byte(rgb[0]), ramp_byte(rgb[1]), ramp_byte(rgb[2])};
}

std::array<float, 4> color_panel_cmyk(const Color& color) {
  if (const Cmyk* c = std::get_if<Cmyk>(&color)) return {c->c, c->m, c->y, c->k};
  const Rgb3 rgb = color_to_srgb(color);
  const float k = 1 - std::max({rgb[0], rgb[1], rgb[2]});
  if (k >= 1) return {0, 0, 0, 1};
  return {(1 - rgb[0] - k) / (1 - k), (1 - rgb[1] - k) / (1 - k), (1 - rgb[2] - k) / (1 - k), k};
}

void color_ramp(UiApp& app, std::string_view target) {
  const float w = std::max(widget::available_width(), 1.0f);
  const ui::Response r = widget::allocate(ImVec2(w, 36), widget::auto_id("color_ramp"), true);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const float h = r.max.y - r.min.y;
  for (int c = 0; c < 48; ++c)
    for (int row = 0; row < 8; ++row) {
      const float v = (float(row) + 0.5f) / 4;
      const std::array<float, 3> rgb =
          ramp_hsv_to_rgb((float(c) + 0.5f) / 48, std::min(v, 1.0f), std::min(2 - v, 1.0f));
      auto cut = [](float x) { return int(std::clamp(x * 255, 0.0f, 255.0f)); };
      list.AddRectFilled(
          ImVec2(r.min.x + float(c) * w / 48, r.min.y + float(row) * h / 8),
          ImVec2(r.min.x + float(c + 1) * w / 48 + 0.5f, r.min.y + float(row + 1) * h / 8 + 0.5f),
          IM_COL32(cut(rgb[0]), cut(rgb[1]), cut(rgb[2]), 255));
    }
  const ImGuiIO& io = ImGui::GetIO();
  if (r.clicked && ImGui::IsMousePosValid(&io.MousePos)) {
    const std::array<std::uint8_t, 3> rgb =
        color_ramp_pick((io.MousePos.x - r.min.x) / w, (io.MousePos.y - r.min.y) / h);
    (void)run_ui_command(app, "object.color",
                         json_object_of({{"color", json::Value(json::Array{json::Value(unsigned(rgb[0])),
                                                                           json::Value(unsigned(rgb[1])),
                                                                           json::Value(unsigned(rgb[2]))})},
                                         {"target", json::Value(target)}}));
  }
}

void show_color_panel(UiApp& app) {
  const UiPalette p = widget_palette();
  const ImU32 muted = widget_color(p, palette_slot::text_muted);
  const std::optional<SelectionSummary> summary = selection_summary(app);
  if (!summary) {
    ui::label_wrapped_colored("Select an object to color its fill or stroke.", muted);
    return;
  }
  const std::optional<std::size_t> active = active_document_index(app);
  const DocSlot& slot = app.engine.docs[*active];
  const Shared<Document> doc_ref = slot.document;
  const Document& doc = *doc_ref;
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID stroke_key = ui::global_id("color_panel_stroke"),
                mode_key = ui::global_id("color_panel_mode");
  bool stroke = ui::memory_get_temp<bool>(ctx, stroke_key).value_or(false);
  int mode = ui::memory_get_temp<int>(ctx, mode_key).value_or(doc.settings.intent == Intent::Print ? 0 : 1);

  // Target row.
  ImDrawList& list = *ImGui::GetWindowDrawList();
  for (int k = 0; k < 2; ++k) {
    const bool is_stroke = k == 1;
    const std::string& name = is_stroke ? summary->stroke_swatch : summary->fill_swatch;
    if (k > 0) ImGui::SameLine();
    const ui::Response r =
        widget::allocate(ImVec2(22, 22), widget::auto_id(is_stroke ? "chip_stroke" : "chip_fill"), true);
    paint_swatch_chip(list, ImVec2(r.min.x + 2, r.min.y + 2), ImVec2(r.max.x - 2, r.max.y - 2),
                      swatch_chip_fill(doc, name, 1));
    if (stroke == is_stroke) list.AddRect(r.min, r.max, widget_color(p, palette_slot::accent), 2, 0, 1.5f);
    if (r.hovered) {
      const std::string label(localize_text(french_interface(), is_stroke ? "Stroke" : "Fill"));
      const VerbatimTexts verbatim;
      ui::show_tooltip(label + ": " + name +
                       std::string(localize_text(french_interface(), " (double-click: Color Picker)")));
    }
    if (r.clicked) stroke = is_stroke;
    if (r.hovered && ImGui::IsMouseDoubleClicked(0)) {
      stroke = is_stroke;
      const json::Value fields = json_object_of({{"target", json::Value(is_stroke ? "stroke" : "fill")},
                                                 {"hex", json::Value(color_hex_of(doc, name))}});
      OpenDialog dialog;
      dialog.dialog = "colorPicker";
      dialog.values = app.dialog_defaults ? app.dialog_defaults(dialog.dialog, fields) : fields;
      app.open_dialog = std::move(dialog);
    }
  }
  const std::string target = stroke ? "stroke" : "fill";
  const std::string& current_name = stroke ? summary->stroke_swatch : summary->fill_swatch;
  ImGui::SameLine();
  {
    const VerbatimTexts verbatim;
    ui::label_colored(current_name, muted);
  }
  ImGui::SameLine();
  ImGui::SetNextItemWidth(64);
  if (ImGui::BeginCombo("##color_mode", kColorModeNames[std::size_t(std::clamp(mode, 0, 2))])) {
    color_mode_option_list(mode);
    ImGui::EndCombo();
  }
  ui::memory_insert_temp(ctx, stroke_key, stroke);
  ui::memory_insert_temp(ctx, mode_key, mode);

  const Swatch* swatch = nullptr;
  for (const Swatch& s : doc.swatches)
    if (s.name == current_name) {
      swatch = &s;
      break;
    }
  const std::optional<Color> color = resolve_swatch_color(doc.swatches, current_name, 1);
  if (!color) {
    ui::label_colored("[None] — choose a colour on the ramp.", muted);
    color_ramp(app, target);
    return;
  }
  // Tint of a listed, unlocked swatch.
  if (swatch && !swatch->hidden && !swatch->locked) {
    float tint = 1;
    if (Shared<Item> item = item_by_id(doc, slot.selection.items.front()))
      tint = stroke ? item->stroke.tint : item->fill.tint;
    // The document changes only on release: until then the slider holds
    // the dragged value, which the release frame sends.
    const ImGuiID tint_key = ui::global_id("color_panel_tint");
    int percent = ui::memory_get_temp<int>(ctx, tint_key).value_or(int(std::lround(double(tint) * 100)));
    ui::label("T");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(std::max(widget::available_width() - 4, 40.0f));
    ImGui::SliderInt("##tint", &percent, 0, 100, "%d%%");
    if (ImGui::IsItemActive())
      ui::memory_insert_temp(ctx, tint_key, percent);
    else
      ui::memory_remove_temp(ctx, tint_key);
    if (ImGui::IsItemDeactivatedAfterEdit())
      (void)run_ui_command(app, stroke ? "object.stroke" : "object.fill",
                           json_object_of({{"swatch", json::Value(current_name)},
                                           {"tint", json::Value(double(percent) / 100)}}));
  }
  if (mode == 2) {
    const Lab3 lab = color_to_lab(*color_engine(), *color);
    char text[96];
    std::snprintf(text, sizeof text, "L%ld   a%ld   b%ld", std::lround(double(lab[0])),
                  std::lround(double(lab[1])), std::lround(double(lab[2])));
    const VerbatimTexts verbatim;
    ui::label_colored(text, muted);
  } else if (mode == 1) {
    const Rgb3 shown = color_to_srgb(*color);
    std::array<float, 4> edit = held_channel_values(ctx, target, mode, {shown[0], shown[1], shown[2], 0});
    Rgb3 rgb{edit[0], edit[1], edit[2]};
    bool finished = false;
    const char* letters[] = {"R", "G", "B"};
    for (std::size_t i = 0; i < 3; ++i) rgb_channel_row(letters[i], i, rgb[i], finished, 255, "");
    keep_channel_values(ctx, target, mode, {rgb[0], rgb[1], rgb[2], 0}, finished);
    if (finished)
      (void)run_ui_command(
          app, "object.color",
          json_object_of({{"color", json::Value(json::Array{json::Value(unsigned(ramp_byte(rgb[0]))),
                                                            json::Value(unsigned(ramp_byte(rgb[1]))),
                                                            json::Value(unsigned(ramp_byte(rgb[2])))})},
                          {"target", json::Value(target)}}));
  } else {
    std::array<float, 4> cmyk = held_channel_values(ctx, target, mode, color_panel_cmyk(*color));
    bool finished = false;
    const char* letters[] = {"C", "M", "Y", "K"};
    for (std::size_t i = 0; i < 4; ++i) cmyk_channel_row(letters[i], i, cmyk[i], finished, 100, "%");
    keep_channel_values(ctx, target, mode, cmyk, finished);
    if (finished)
      (void)run_ui_command(
          app, "object.color",
          json_object_of({{"color", json_object_of({{"c", json::Value(double(cmyk[0]) * 100)},
                                                    {"m", json::Value(double(cmyk[1]) * 100)},
                                                    {"y", json::Value(double(cmyk[2]) * 100)},
                                                    {"k", json::Value(double(cmyk[3]) * 100)}})},
                          {"target", json::Value(target)}}));
  }
  color_ramp(app, target);
  const bool can_add = swatch && swatch->hidden;
  if (!can_add) ImGui::BeginDisabled();
  if (ui::button("Add to Swatches").clicked)
    (void)run_ui_command(app, "swatch.addToSwatches", json_object_of({{"target", json::Value(target)}}));
  if (!can_add) ImGui::EndDisabled();
}

}  // namespace pm
