#include "ui/bars/control_bar.h"

#include <imgui_internal.h>

#include <cfloat>
#include <cmath>

#include "engine/engine.h"
#include "engine/runner.h"
#include "tools/lib/tool.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/icons/icon_painter.h"
#include "ui/rtl/rtl_widgets.h"
#include "ui/shared/control_strip.h"
#include "ui/shared/font_dropdowns.h"
#include "ui/shared/panel_helpers.h"
#include "ui/shared/pickers.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

constexpr float kBarLabelSize = 11;

const json::Value* bar_member(const json::Value* v, std::string_view key) {
  return v && v->is_object() ? v->find(key) : nullptr;
}

// A member as a number only when it is a JSON number.
std::optional<double> bar_number(const json::Value* v, std::string_view key) {
  const json::Value* m = bar_member(v, key);
  if (!m || !m->is_number()) return std::nullopt;
  return m->as_f64();
}

json::Value bar_one(std::string_view key, json::Value value) {
  json::Value args = json::Object{};
  args[key] = std::move(value);
  return args;
}

// A number argument: whole numbers as integers (14, not 14.0); one that is
// not finite travels as null.
json::Value bar_number_value(double v) {
  if (!std::isfinite(v)) return json::Value();
  if (v == std::trunc(v) && std::fabs(v) < 9.0e15)
    return v < 0 ? json::Value(static_cast<long long>(v)) : json::Value(static_cast<unsigned long long>(v));
  return json::Value(v);
}

std::string replace_placeholder(std::string text, std::string_view key, std::string_view value) {
  const std::size_t at = text.find(key);
  if (at != std::string::npos) text.replace(at, key.size(), value);
  return text;
}

// A label cell of the bar's grids: `width` wide, the text centred on the
// field's height. Translated unless `verbatim`.
void bar_grid_label(std::string_view text, float width, bool verbatim, std::string_view family = "") {
  const UiPalette p = widget_palette();
  const std::string shown =
      verbatim ? std::string(text) : std::string(localize_text(french_interface(), text));
  const ui::GalleyRef g = widget::plain_galley(shown, kBarLabelSize, widget_color(p, palette_slot::text));
  const ui::Response r = widget::allocate(ImVec2(width, 21), 0, false);
  if (family.empty()) {
    widget::paint_galley_at(*ImGui::GetWindowDrawList(), *g, ImVec2(r.min.x, (r.min.y + r.max.y) / 2), 0,
                            0.5f);
  } else {
    const ui::GalleyRef bold =
        widget::label_galley(shown, kBarLabelSize + 1, family, widget_color(p, palette_slot::text));
    widget::paint_galley_at(*ImGui::GetWindowDrawList(), *bold, ImVec2(r.min.x, (r.min.y + r.max.y) / 2), 0,
                            0.5f);
  }
}

// A 16 × 16 icon cell with its hover text.
void bar_grid_icon(std::string_view icon, std::string_view hover) {
  const UiPalette p = widget_palette();
  const ui::Response r = widget::allocate(ImVec2(16, 16), widget::auto_id(hover), true);
  paint_icon(*ImGui::GetWindowDrawList(), r.min, r.max, icon, widget_color(p, palette_slot::icon));
  if (r.hovered) ui::show_tooltip(hover);
}

struct BarField {
  std::string_view id;
  std::string_view name;  // for the refusal message
  std::optional<double> value;
  SpinFormat format = Unit::Points;
  float width = 54;
  BarFieldLimit limit = BarFieldLimit::Number;
};

// The field; answers a committed value the field's kind allows. A refused
// value (or a text that does not read) sends nothing and says why on the
// status line; the field shows the engine's value again.
std::optional<double> bar_field(UiApp& app, const BarField& f) {
  SpinField request;
  request.value = f.value;
  request.id_salt = std::string(f.id);
  request.format = f.format;
  request.width = f.width;
  const SpinCommit commit = spin_field_commit(request);
  if (commit.unreadable || (commit.value && !bar_value_allowed(f.limit, *commit.value))) {
    set_status_message(app, bar_refusal_message(f.name, f.limit, f.format));
    return std::nullopt;
  }
  return commit.value;
}

// 9 × 46 with a vertical line through its centre, in the bar's deep fill.
void bar_divider() {
  ImGui::SameLine(0, 0);
  const ui::Response r = widget::allocate(ImVec2(9, 46), 0, false);
  const float x = std::floor((r.min.x + r.max.x) / 2) + 0.5f;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(x, r.min.y + 4), ImVec2(x, r.max.y - 4),
                                      IM_COL32(13, 18, 20, 255));
  ImGui::SameLine(0, 0);
}

void reference_point_proxy() {
  const UiPalette p = widget_palette();
  const ui::Response r = widget::allocate(ImVec2(30, 44), 0, false);
  const ImVec2 c((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  paint_icon(list, ImVec2(c.x - 13, c.y - 13), ImVec2(c.x + 13, c.y + 13), "ref-point",
             widget_color(p, palette_slot::icon));
  // X and Y always name the box's top-left corner.
  const ImVec2 m(c.x - 7.8f, c.y - 7.8f);
  list.AddRectFilled(ImVec2(m.x - 2, m.y - 2), ImVec2(m.x + 2, m.y + 2),
                     widget_color(p, palette_slot::text_strong));
}

void position_and_size_grid(UiApp& app, const std::optional<SelectionSummary>& summary, Unit unit) {
  struct Cell {
    std::string_view label, id, name, key;
    BarFieldLimit limit;
  };
  static constexpr Cell kCells[2][2] = {
      {{"X:", "cx", "X Location", "x", BarFieldLimit::Length},
       {"W:", "cw", "Width", "width", BarFieldLimit::Size}},
      {{"Y:", "cy", "Y Location", "y", BarFieldLimit::Length},
       {"H:", "ch", "Height", "height", BarFieldLimit::Size}},
  };
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
  for (const auto& row : kCells) {
    for (std::size_t k = 0; k < 2; ++k) {
      const Cell& c = row[k];
      if (k > 0) ImGui::SameLine();
      bar_grid_label(c.label, 16, false);
      ImGui::SameLine();
      std::optional<double> value;
      if (summary) {
        const Rect b = summary->bounds();
        value = c.key == "x" ? b.x0 : c.key == "y" ? b.y0 : c.key == "width" ? b.x1 - b.x0 : b.y1 - b.y0;
      }
      if (std::optional<double> v = bar_field(app, {c.id, c.name, value, unit, 64, c.limit}))
        (void)run_ui_command(app, "transform.set", bar_one(c.key, bar_number_value(*v)));
    }
  }
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

void scale_rotation_shear_grid(UiApp& app, const json::Value* info) {
  struct Cell {
    std::string_view icon, hover, id, member, suffix;
    float width;
  };
  static constexpr Cell kCells[2][2] = {
      {{"tool-scale", "Scale X Percentage", "csx", "scaleX", "%", 56},
       {"tool-rotate", "Rotation Angle", "crot", "rotation", "°", 50}},
      {{"tool-scale", "Scale Y Percentage", "csy", "scaleY", "%", 56},
       {"tool-shear", "Shear X Angle", "cshr", "shear", "°", 50}},
  };
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
  for (const auto& row : kCells) {
    for (std::size_t k = 0; k < 2; ++k) {
      const Cell& c = row[k];
      if (k > 0) ImGui::SameLine();
      bar_grid_icon(c.icon, c.hover);
      ImGui::SameLine();
      const BarField f{c.id,
                       c.hover,
                       bar_number(info, c.member),
                       SpinCustom{std::string(c.suffix), 1},
                       c.width,
                       BarFieldLimit::Number};
      if (std::optional<double> v = bar_field(app, f))
        (void)run_ui_command(app, "transform.set", bar_one(c.member, bar_number_value(*v)));
    }
  }
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

void show_object_mode(UiApp& app) {
  const Unit unit = active_horizontal_unit(app);
  const std::optional<SelectionSummary> summary = selection_summary(app);
  const SelectionSummary* s = summary ? &*summary : nullptr;
  reference_point_proxy();
  ImGui::SameLine();
  position_and_size_grid(app, summary, unit);
  bar_divider();
  std::optional<json::Value> info;
  if (summary) {
    CommandResult r = run_command(app.engine, "transform.info", json::Object{});
    if (r && r->is_object()) info = std::move(*r);
  }
  scale_rotation_shear_grid(app, info ? &*info : nullptr);
  bar_divider();
  ControlStripFields fields;
  fields.swatch_picker_chip = [&app](std::string_view id, const std::string& current, const ChipFill&) {
    const std::optional<std::size_t> active = active_document_index(app);
    return active ? document_swatch_dropdown(*app.engine.docs[*active].document, id, current)
                  : std::optional<std::string>();
  };
  show_two_row_group([&] { show_rotate_left_and_flip_horizontal(app); },
                     [&] { show_rotate_right_and_flip_vertical(app); });
  bar_divider();
  show_two_row_group([&] { show_fill_row(app, s, fields); }, [&] { show_stroke_row(app, s, fields); });
  bar_divider();
  show_two_row_group([&] { show_opacity_row(app, s); }, [&] { show_drop_shadow_row(app, s); });
  bar_divider();
  show_two_row_group([&] { show_fit_buttons(app); }, [&] { show_fit_frame_buttons(app); });
  bar_divider();
  show_two_row_group([&] { show_wrap_buttons(app, s); }, [&] { show_wrap_jump_buttons(app, s); });
  bar_divider();
  show_columns_field(app, s);
}

void run_char_attr(UiApp& app, std::string_view key, json::Value value) {
  (void)run_ui_command(app, "type.char", bar_one("attrs", bar_one(key, std::move(value))));
}

void character_grid(UiApp& app, const json::Value* chars, const json::Value* para) {
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 3));
  // Row 1: size and tracking. The bold T stands for U+1D413, which the
  // toolkit's 16-bit characters cannot hold.
  bar_grid_label("T", 14, true, "semibold");
  ImGui::SameLine();
  if (auto v = bar_field(app, {"csize", "Font Size", bar_number(chars, "size"), SpinCustom{" pt", 2}, 54,
                               BarFieldLimit::Size}))
    run_char_attr(app, "size", bar_number_value(*v));
  ImGui::SameLine();
  bar_grid_label("VA", 16, false);
  ImGui::SameLine();
  if (auto v = bar_field(app, {"ctrack", "Tracking", bar_number(chars, "tracking"), SpinCustom{"", 0}, 48,
                               BarFieldLimit::Number}))
    run_char_attr(app, "tracking", bar_number_value(*v));
  // Row 2: leading and horizontal scale.
  bar_grid_label("\u0100", 14, true);
  ImGui::SameLine();
  if (auto v = bar_field(app, {"clead", "Leading", shown_leading(chars, para).value, SpinCustom{" pt", 2}, 54,
                               BarFieldLimit::Size})) {
    json::Value leading = json::Object{};
    leading["kind"] = "points";
    leading["value"] = bar_number_value(*v);
    run_char_attr(app, "leading", std::move(leading));
  }
  ImGui::SameLine();
  bar_grid_label("IT", 16, false);
  ImGui::SameLine();
  std::optional<double> hscale = bar_number(chars, "hScale");
  if (hscale) *hscale *= 100;
  if (auto v =
          bar_field(app, {"chs", "Horizontal Scale", hscale, SpinCustom{"%", 0}, 48, BarFieldLimit::Number}))
    run_char_attr(app, "hScale", bar_number_value(*v / 100));
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

void paragraph_grid(UiApp& app, const json::Value* para, Unit unit) {
  struct Cell {
    std::string_view label, id, member, name;
  };
  static constexpr Cell kCells[4] = {
      {"→|", "cli", "leftIndent", "Left Indent"},
      {"↑¶", "csb", "spaceBefore", "Space Before"},
      {"→¶", "cfi", "firstLineIndent", "First Line Left Indent"},
      {"↓¶", "csa", "spaceAfter", "Space After"},
  };
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 3));
  for (std::size_t i = 0; i < 4; ++i) {
    const Cell& c = kCells[i];
    if (i % 2 == 1) ImGui::SameLine();
    bar_grid_label(c.label, 18, true);
    ImGui::SameLine();
    if (auto v = bar_field(app, {c.id, c.name, bar_number(para, c.member), unit, 54, BarFieldLimit::Length}))
      (void)run_ui_command(app, "type.para", bar_one("attrs", bar_one(c.member, bar_number_value(*v))));
  }
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

void show_text_mode(UiApp& app) {
  const Unit unit = active_horizontal_unit(app);
  const std::optional<json::Value> attrs = selection_text_attrs(app);
  const json::Value* all = attrs ? &*attrs : nullptr;
  const json::Value* chars = bar_member(all, "chars");
  const json::Value* para = bar_member(all, "para");
  const UiPalette p = widget_palette();
  ImGui::BeginGroup();
  show_char_mode_label(widget_color(p, palette_slot::text_strong));
  show_para_mode_label(widget_color(p, palette_slot::text_muted));
  ImGui::EndGroup();
  bar_divider();
  ControlStripFields fields;
  fields.font_family_field = [](UiApp& a, const std::string& family, float width) {
    font_family_dropdown(a, family, width);
  };
  fields.font_style_field = [](UiApp& a, const std::string& family, const std::string& style, float width) {
    font_style_dropdown(a, family, style, width);
  };
  fields.paragraph_style_field = [](UiApp& a, const std::string& name, bool overridden, float width) {
    paragraph_style_dropdown(a, name, overridden, width);
  };
  ImGui::BeginGroup();
  show_font_fields(app, all, fields);
  ImGui::EndGroup();
  ImGui::SameLine();
  character_grid(app, chars, para);
  bar_divider();
  show_alignment_group(app, all);
  bar_divider();
  paragraph_grid(app, para, unit);
  bar_divider();
  ImGui::BeginGroup();
  show_paragraph_style_and_hyphenate(app, all, fields);
  ImGui::EndGroup();
}

}  // namespace

bool control_bar_text_mode(const UiApp& app) {
  if (app.engine.tool) {
    const std::string_view id = app.engine.tool->id();
    if (id == "type" || id == "verticalType") return true;
  }
  const std::optional<std::size_t> active = active_document_index(app);
  return active && app.engine.docs[*active].selection.text.has_value();
}

bool bar_value_allowed(BarFieldLimit limit, double v) {
  if (!std::isfinite(v)) return false;
  switch (limit) {
    case BarFieldLimit::Size:
      return v > 0 && v <= kMaxBarLength;
    case BarFieldLimit::Length:
      return std::fabs(v) <= kMaxBarLength;
    case BarFieldLimit::Number:
      return std::fabs(v) <= kMaxBarLength;
  }
  return false;
}

std::string bar_refusal_message(std::string_view field, BarFieldLimit limit, const SpinFormat& format) {
  const bool french = french_interface();
  const std::string name(localize_text(french, field));
  const auto shown = [&](double v) {
    std::string text = format_spin_value(format, v);
    return french ? with_decimal_comma(std::move(text)) : text;
  };
  const std::string max = shown(kMaxBarLength);
  const std::string min = shown(-kMaxBarLength);
  if (limit == BarFieldLimit::Size) {
    std::string text(localize_text(french, "{field}: enter a value above 0 and at most {max}."));
    return replace_placeholder(replace_placeholder(std::move(text), "{field}", name), "{max}", max);
  }
  std::string text(localize_text(french, "{field}: enter a value from {min} to {max}."));
  text = replace_placeholder(std::move(text), "{field}", name);
  return replace_placeholder(replace_placeholder(std::move(text), "{min}", min), "{max}", max);
}

void show_control_bar(UiApp& app) {
  if (control_bar_text_mode(app))
    show_text_mode(app);
  else
    show_object_mode(app);
}

void show_control_bar_host(UiApp& app) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 2));
  ImGui::BeginGroup();
  show_control_bar(app);
  ImGui::EndGroup();
  ImGui::PopStyleVar();
}

}  // namespace pm
