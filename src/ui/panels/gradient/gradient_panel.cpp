#include "ui/panels/gradient/gradient_panel.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "color/convert.h"
#include "color/swatch.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/choice_lists.h"
#include "ui/shared/json_helpers.h"
#include "ui/widgets/spin_field.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr float kBarHeight = 34;
constexpr float kRampHeight = 18;

void send_gradient(UiApp& app, json::Value args) {
  (void)run_ui_command(app, "object.gradient", std::move(args));
}

void send_stops(UiApp& app, json::Value stops) {
  send_gradient(app, json_object_of({{"stops", std::move(stops)}}));
}

ImU32 stop_display(const Color& c, float alpha) {
  const Rgb3 rgb = color_to_srgb(c);
  auto b = [](float v) {
    return int(std::clamp(std::lround(double(std::isnan(v) ? 0 : v) * 255), 0L, 255L));
  };
  return IM_COL32(b(rgb[0] * alpha), b(rgb[1] * alpha), b(rgb[2] * alpha), b(alpha));
}

// Every stop, one of them changed.
json::Value stops_with(std::span<const GradientStop> stops, std::size_t index, std::string_view key,
                       json::Value v) {
  json::Value all = gradient_stops_json(stops);
  if (index < all.as_array().size()) all.as_array()[index][key] = std::move(v);
  return all;
}

}  // namespace

json::Value gradient_color_json(const Color& color) {
  if (const Cmyk* c = std::get_if<Cmyk>(&color))
    return json_object_of({{"c", json::Value(double(c->c) * 100)},
                           {"m", json::Value(double(c->m) * 100)},
                           {"y", json::Value(double(c->y) * 100)},
                           {"k", json::Value(double(c->k) * 100)}});
  if (const Gray* g = std::get_if<Gray>(&color))
    return json_object_of({{"gray", json::Value(double(g->k) * 100)}});
  return json::Value(color_to_hex(color));
}

json::Value gradient_stop_json(const GradientStop& stop) {
  return json_object_of({{"location", json::Value(double(stop.offset) * 100)},
                         {"color", gradient_color_json(stop.color)},
                         {"opacity", json::Value(double(stop.opacity) * 100)},
                         {"midpoint", json::Value(double(stop.midpoint) * 100)}});
}

json::Value gradient_stops_json(std::span<const GradientStop> stops) {
  json::Array out;
  for (const GradientStop& s : stops) out.push_back(gradient_stop_json(s));
  return json::Value(std::move(out));
}

double gradient_fill_angle(const std::optional<double>& angle,
                           const std::optional<std::array<double, 4>>& v) {
  if (v) return std::atan2(-((*v)[3] - (*v)[1]), (*v)[2] - (*v)[0]) * 57.29577951308232;
  return angle.value_or(0);
}

void show_gradient_panel(UiApp& app) {
  const std::optional<std::size_t> active = active_document_index(app);
  if (!active) return;
  const UiPalette p = widget_palette();
  const ImU32 muted = widget_color(p, palette_slot::text_muted);
  const DocSlot& slot = app.engine.docs[*active];
  const Shared<Document> doc_ref = slot.document;
  const Document& doc = *doc_ref;
  Shared<Item> item = slot.selection.items.empty() ? nullptr : item_by_id(doc, slot.selection.items.front());
  if (!item) {
    ui::label_wrapped_colored("Select an object to give its fill a gradient.", muted);
    return;
  }
  const Gradient* gradient = nullptr;
  for (const Swatch& s : doc.swatches)
    if (s.name == item->fill.swatch) {
      if (const auto* g = std::get_if<SwatchGradient>(&s.value)) gradient = &g->gradient;
      break;
    }
  if (!gradient) {
    ui::label_colored("The fill isn't a gradient.", muted);
    if (ui::button("Apply Gradient").clicked) send_gradient(app, json::Object{});
    return;
  }
  const std::vector<GradientStop>& stops = gradient->stops;
  // Type row.
  ui::label("Type:");
  ImGui::SameLine();
  static constexpr const char* kKinds[] = {"Linear", "Radial", "Freeform"};
  ImGui::SetNextItemWidth(100);
  if (ImGui::BeginCombo("##grad_type",
                        ui::widget_display_text(kKinds[std::size_t(gradient->kind)]).c_str())) {
    gradient_type_list(app, std::uint8_t(gradient->kind));
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  if (ui::button("Reverse").clicked) send_gradient(app, json_object_of({{"reverse", json::Value(true)}}));

  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID sel_key = ui::global_id("grad_sel"), drag_key = ui::global_id("grad_drag");
  std::size_t selected = std::min(ui::memory_get_temp<std::size_t>(ctx, sel_key).value_or(0),
                                  stops.empty() ? std::size_t(0) : stops.size() - 1);
  std::optional<GradientDragState> drag =
      ui::memory_get_temp<std::optional<GradientDragState>>(ctx, drag_key).value_or(std::nullopt);

  // Location and angle.
  ui::label("Location:");
  ImGui::SameLine();
  SpinField loc;
  if (selected < stops.size()) loc.value = double(stops[selected].offset) * 100;
  loc.id_salt = "grad_loc";
  loc.format = SpinCustom{" %", 0};
  loc.step = 1;
  loc.width = 54;
  if (std::optional<double> v = spin_field(loc); v && selected < stops.size())
    send_stops(app, stops_with(stops, selected, "location", json::Value(std::clamp(*v, 0.0, 100.0))));
  if (gradient->kind != GradientKind::Radial) {
    ImGui::SameLine();
    ui::label("Angle:");
    ImGui::SameLine();
    SpinField angle;
    angle.value = gradient_fill_angle(item->fill.gradientAngle, item->fill.gradientVector);
    angle.id_salt = "grad_angle";
    angle.format = SpinCustom{"°", 0};
    angle.step = 1;
    angle.width = 54;
    if (std::optional<double> v = spin_field(angle))
      send_gradient(app, json_object_of({{"angle", json::Value(*v)}}));
  }
  ImGui::Dummy(ImVec2(0, 4));

  // The bar.
  const float f = std::min(widget::available_width(), 240.0f);
  const ui::Response r = widget::allocate(ImVec2(f, kBarHeight), widget::auto_id("grad_bar"), true);
  const float left = r.min.x, top = r.min.y, span = std::max(f - 12, 1.0f);
  auto x_of = [&](float location) { return left + 6 + location * span; };
  const ImGuiIO& io = ImGui::GetIO();
  auto stop_under = [&](float x) -> std::optional<std::size_t> {
    std::optional<std::size_t> best;
    float best_d = 7;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const float sx = x_of(drag && drag->index == i ? drag->location : stops[i].offset);
      const float d = std::fabs(sx - x);
      if (d < best_d) {
        best_d = d;
        best = i;
      }
    }
    return best;
  };
  const ImGuiID bar_id = r.id;
  const bool active_now = ctx.ActiveId == bar_id;
  if (active_now && ImGui::IsMouseClicked(0) && !drag)
    if (std::optional<std::size_t> hit = stop_under(io.MousePos.x)) {
      drag = GradientDragState{*hit, stops[*hit].offset, false};
      selected = *hit;
    }
  if (drag && ImGui::IsMouseDown(0)) {
    drag->location = std::clamp((io.MousePos.x - left - 6) / span, 0.0f, 1.0f);
    drag->removing = io.MousePos.y > r.max.y + 16 && stops.size() > 2;
  }
  bool drag_ended = false;
  if (drag && !ImGui::IsMouseDown(0)) {
    const GradientDragState d = *drag;
    drag.reset();
    drag_ended = true;
    if (d.removing) {
      std::vector<GradientStop> rest;
      for (std::size_t i = 0; i < stops.size(); ++i)
        if (i != d.index) rest.push_back(stops[i]);
      send_stops(app, gradient_stops_json(rest));
      selected = 0;
    } else {
      send_stops(app, stops_with(stops, d.index, "location", json::Value(double(d.location) * 100)));
    }
  }
  if (r.clicked && !drag_ended && ImGui::IsMousePosValid(&io.MousePos)) {
    if (std::optional<std::size_t> hit = stop_under(io.MousePos.x)) {
      selected = *hit;
    } else if (io.MousePos.y > top + kRampHeight) {
      const float t = std::clamp((io.MousePos.x - left - 6) / span, 0.0f, 1.0f);
      const auto [c, opacity] = gradient_color_at(stops, t);
      json::Value all = gradient_stops_json(stops);
      all.as_array().push_back(json_object_of({{"location", json::Value(double(t) * 100)},
                                               {"color", json::Value(color_to_hex(c))},
                                               {"opacity", json::Value(double(opacity) * 100)},
                                               {"midpoint", json::Value(50)}}));
      send_stops(app, std::move(all));
      selected = std::size_t(
          std::count_if(stops.begin(), stops.end(), [&](const GradientStop& s) { return s.offset <= t; }));
    }
  }
  ImDrawList& list = *ImGui::GetWindowDrawList();
  for (int j = 0; j < 64; ++j) {
    const auto [c, opacity] = gradient_color_at(stops, (float(j) + 0.5f) / 64);
    list.AddRectFilled(ImVec2(left + 6 + float(j) * span / 64, top),
                       ImVec2(left + 6 + float(j + 1) * span / 64 + 0.5f, top + kRampHeight),
                       stop_display(c, opacity));
  }
  list.AddRect(ImVec2(left + 6, top), ImVec2(left + 6 + span, top + kRampHeight),
               widget_color(p, palette_slot::selected_fill));
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (drag && drag->index == i && drag->removing) continue;
    const float x = x_of(drag && drag->index == i ? drag->location : stops[i].offset);
    const ImVec2 pts[5] = {ImVec2(x, top + 20), ImVec2(x + 6, top + 27), ImVec2(x + 6, top + 33),
                           ImVec2(x - 6, top + 33), ImVec2(x - 6, top + 27)};
    list.AddConvexPolyFilled(pts, 5, stop_display(stops[i].color, 1));
    if (i == selected)
      list.AddPolyline(pts, 5, widget_color(p, palette_slot::accent), ImDrawFlags_Closed, 2);
    else
      list.AddPolyline(pts, 5, muted, ImDrawFlags_Closed, 1);
  }
  ui::memory_insert_temp(ctx, sel_key, selected);
  ui::memory_insert_temp(ctx, drag_key, drag);

  if (selected < stops.size()) {
    ui::label("Stop Color:");
    ImGui::SameLine();
    const Rgb3 rgb = color_to_srgb(stops[selected].color);
    float edit[3] = {std::clamp(rgb[0], 0.0f, 1.0f), std::clamp(rgb[1], 0.0f, 1.0f),
                     std::clamp(rgb[2], 0.0f, 1.0f)};
    ImGui::ColorEdit3("##stop_color", edit, ImGuiColorEditFlags_NoInputs);
    if (ImGui::IsItemDeactivatedAfterEdit())
      send_stops(app, stops_with(stops, selected, "color",
                                 json::Value(color_to_hex(Rgb{edit[0], edit[1], edit[2]}))));
  }
}

}  // namespace pm
