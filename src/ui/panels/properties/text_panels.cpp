// The Character panel with its OpenType menu, and the Paragraph panel.

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "doc/document.h"
#include "doc/opentype.h"
#include "engine/engine.h"
#include "fonts/catalogue.h"
#include "fonts/font_lists.h"
#include "fonts/style_lookup.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/panels/properties/properties_panel.h"
#include "ui/panels/properties/small_panels.h"
#include "ui/shared/control_strip.h"
#include "ui/shared/font_dropdowns.h"
#include "ui/shared/font_family_list.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pickers.h"
#include "ui/shared/style_names.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

using props::attrs1;
using props::obj1;
using props::send;

namespace {

constexpr std::array<std::string_view, 31> kCharacterLanguages{"[No Language]",
                                                               "English: USA",
                                                               "English: UK",
                                                               "English: Canadian",
                                                               "German: 2006 Reform",
                                                               "German: Swiss 2006 Reform",
                                                               "French",
                                                               "French: Canadian",
                                                               "Spanish",
                                                               "Italian",
                                                               "Portuguese",
                                                               "Portuguese: Brazilian",
                                                               "Dutch: 2005 Reform",
                                                               "Danish",
                                                               "Swedish",
                                                               "Norwegian: Bokmål",
                                                               "Finnish",
                                                               "Polish",
                                                               "Czech",
                                                               "Hungarian",
                                                               "Greek",
                                                               "Russian",
                                                               "Ukrainian",
                                                               "Turkish",
                                                               "Japanese",
                                                               "Chinese",
                                                               "Chinese: Simplified",
                                                               "Chinese: Traditional",
                                                               "Korean",
                                                               "Arabic",
                                                               "Hebrew"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kDigitChoices{{
    {"default", "Default"},
    {"arabic", "Arabic"},
    {"hindi", "Hindi"},
    {"farsi", "Farsi"},
    {"native", "Native"},
}};

std::vector<std::string> feature_list_of(const json::Value* chars) {
  std::vector<std::string> out;
  const json::Value* f = props::member_of(chars, "otfFeatures");
  if (f && f->is_array())
    for (const json::Value& e : f->as_array())
      if (e.is_string()) out.push_back(e.as_string());
  return out;
}

// The sliders' values while one is held.
struct AxisDrag {
  std::vector<float> values;
};

void variable_font_block(UiApp& app, const std::string& family, const std::string& style) {
  const FontSet set{&font_catalogue(), nullptr};
  const std::vector<VariationAxisInfo> axes = font_variation_axes(set, family, style);
  if (axes.empty()) return;
  // The face's own settings, written in the style's braces.
  std::vector<float> values;
  for (const VariationAxisInfo& a : axes) {
    float v = a.default_value;
    const std::size_t open = style.find('{');
    if (open != std::string::npos) {
      const std::string inside = style.substr(open + 1, style.find('}', open) - open - 1);
      const std::size_t at = inside.find(a.tag + ":");
      if (at != std::string::npos) v = std::strtof(inside.c_str() + at + a.tag.size() + 1, nullptr);
    }
    values.push_back(v);
  }
  props::row_label("Variable Font");
  const std::shared_ptr<AxisDrag> drag =
      ui::memory_shared<AxisDrag>(*ImGui::GetCurrentContext(), ui::global_id("vf_axes"));
  if (drag->values.size() == values.size()) values = drag->values;
  bool held = false;
  bool released = false;
  if (ImGui::BeginTable("vf_axes", 2)) {
    for (std::size_t i = 0; i < axes.size(); ++i) {
      ImGui::TableNextColumn();
      {
        const VerbatimTexts verbatim;
        props::row_label(axes[i].name);
      }
      ImGui::TableNextColumn();
      ImGui::PushID(static_cast<int>(i));
      ImGui::SliderFloat("##axis", &values[i], axes[i].min_value, axes[i].max_value, "%.0f");
      props::note_control("axis:" + axes[i].tag);
      values[i] = std::clamp(axes[i].min_value + std::round(values[i] - axes[i].min_value), axes[i].min_value,
                             axes[i].max_value);
      held = held || ImGui::IsItemActive();
      // One command when the slider is let go (or a typed value entered),
      // not one per frame of the drag: each would be an undo step.
      released = released || ImGui::IsItemDeactivatedAfterEdit();
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  drag->values = held ? values : std::vector<float>{};
  if (!released) return;
  std::string text = style_base_name(style) + " {";
  for (std::size_t i = 0; i < axes.size(); ++i) {
    if (i) text += ",";
    text += axes[i].tag + ":" + std::to_string(static_cast<long long>(std::llround(values[i])));
  }
  text += "}";
  send(app, "type.char", attrs1("fontStyle", text));
}

}  // namespace

void opentype_features_menu(UiApp& app, const std::vector<std::string>& features) {
  ImGui::Dummy(ImVec2(220, 0));
  for (const SwitchableFeature& f : switchable_features()) {
    bool on = otf_feature_enabled(features, f.tag);
    if (ui::checkbox(f.label, &on).changed) {
      json::Value args = obj1("feature", f.tag);
      args["on"] = on;
      send(app, "type.openType", std::move(args));
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::Separator();
  const std::string_view figures = otf_figure_style(features);
  for (const FigureStyle& s : figure_styles())
    if (ui::radio_button(s.label, s.name == figures).clicked) {
      send(app, "type.openType", obj1("figures", s.name));
      ImGui::CloseCurrentPopup();
    }
  ImGui::Separator();
  if (ui::begin_menu("Stylistic Sets")) {
    stylistic_sets_menu(app, features);
    ui::end_menu();
  }
}

namespace {

void character_decoration(UiApp& app, const json::Value* chars, std::string_view key,
                          std::string_view title) {
  if (!props::bool_of(props::member_of(chars, key)).value_or(false)) return;
  const std::string k(key);
  ImGui::PushID(k.c_str());
  if (ui::collapsing_header(title)) {
    ImGui::Indent();
    const double size = props::number_of(props::member_of(chars, "size")).value_or(12);
    const double factor = key == "underline" ? 0.12 : 0.3;
    props::row_label("Weight");
    ImGui::SameLine();
    if (auto v = spin_field(
            props::spin(k + "w", props::number_of(props::member_of(chars, k + "Weight")).value_or(size / 14),
                        props::suffix(" pt", 2), 60)))
      send(app, "type.char", attrs1(k + "Weight", props::num(std::max(*v, 0.0))));
    ImGui::SameLine();
    props::row_label("Offset");
    ImGui::SameLine();
    if (auto v = spin_field(props::spin(
            k + "o", props::number_of(props::member_of(chars, k + "Offset")).value_or(size * factor),
            props::suffix(" pt", 2), 60)))
      send(app, "type.char", attrs1(k + "Offset", props::num(*v)));
    props::row_label("Color");
    ImGui::SameLine();
    const std::optional<std::string> color = props::string_of(props::member_of(chars, k + "Color"));
    char_color_picker(app, k + "c", color, key);
    ImGui::SameLine();
    if (color) {
      const VerbatimTexts verbatim;
      props::row_label(*color);
    } else {
      props::row_label("(Text Color)");
    }
    ImGui::Unindent();
  }
  ImGui::PopID();
}

}  // namespace

// ---------------------------------------------------------------- character

void show_character_panel(UiApp& app) {
  const std::optional<json::Value> attrs = selection_text_attrs(app);
  if (!attrs) {
    props::row_label("Select text or a text frame.");
    return;
  }
  const json::Value* chars = props::member_of(&*attrs, "chars");
  const json::Value* para = props::member_of(&*attrs, "para");
  const std::string family = props::string_of(props::member_of(chars, "fontFamily")).value_or("");
  const std::string style = props::string_of(props::member_of(chars, "fontStyle")).value_or("");
  props::strong_label("Character");
  font_family_dropdown(app, family, 220);
  font_style_dropdown(app, family, style, 220);
  if (!family.empty()) variable_font_block(app, family, style);

  // Language and digits.
  const std::string language = props::string_of(props::member_of(chars, "language")).value_or("English: USA");
  props::row_label("Language");
  ImGui::SameLine();
  const ui::Response lang = props::dropdown_face("char_language", language, 170);
  if (props::popup_below("char_language", lang.clicked, lang, 170)) {
    for (std::string_view l : kCharacterLanguages)
      if (ui::selectable(l, l == language).clicked) {
        send(app, "type.char", attrs1("language", l));
        ImGui::CloseCurrentPopup();
      }
    ImGui::EndPopup();
  }
  const std::string digits = props::string_of(props::member_of(chars, "digits")).value_or("default");
  if (digits != "default" ||
      props::string_of(props::member_of(para, "direction")) == std::optional<std::string>("rightToLeft")) {
    props::row_label("Digits");
    ImGui::SameLine();
    std::string_view label = "Default";
    for (const auto& [value, l] : kDigitChoices)
      if (value == digits) label = l;
    const ui::Response box = props::dropdown_face("char_digits", label, 120);
    if (props::popup_below("char_digits", box.clicked, box, 120)) {
      for (const auto& [value, l] : kDigitChoices)
        if (ui::selectable(l, value == digits).clicked) {
          send(app, "type.char", attrs1("digits", value));
          ImGui::CloseCurrentPopup();
        }
      ImGui::EndPopup();
    }
  }

  // Size and leading keep to the ranges of the character section.
  if (ImGui::BeginTable("chargrid", 4)) {
    const ShownLeading leading = shown_leading(chars, para);
    ImGui::TableNextColumn();
    props::row_label("Size");
    ImGui::TableNextColumn();
    if (auto v = spin_field(props::spin("pcs", props::number_of(props::member_of(chars, "size")),
                                        props::suffix(" pt", 2), 60, 0.1, 1296)))
      send(app, "type.char", attrs1("size", props::num(*v)));
    props::note_control("pcs");
    ImGui::TableNextColumn();
    props::row_label("Leading");
    ImGui::TableNextColumn();
    const std::string lead_suffix =
        leading.automatic ? std::string(localize_text(app.french, " (auto)")) : " pt";
    if (auto v = spin_field(props::spin("pcl", leading.value, props::suffix(lead_suffix, 2), 70, 0, 5000))) {
      json::Value l = obj1("kind", "points");
      l["value"] = props::num(*v);
      send(app, "type.char", attrs1("leading", std::move(l)));
    }
    props::note_control("pcl");
    ImGui::TableNextColumn();
    props::row_label("Tracking");
    ImGui::TableNextColumn();
    if (auto v = spin_field(props::spin("pct", props::number_of(props::member_of(chars, "tracking")),
                                        props::suffix("", 0), 60)))
      send(app, "type.char", attrs1("tracking", props::num(*v)));
    props::note_control("pct");
    ImGui::TableNextColumn();
    props::row_label("Baseline");
    ImGui::TableNextColumn();
    if (auto v = spin_field(props::spin("pcb", props::number_of(props::member_of(chars, "baselineShift")),
                                        props::suffix(" pt", 2), 70)))
      send(app, "type.char", attrs1("baselineShift", props::num(*v)));
    props::note_control("pcb");
    ImGui::EndTable();
  }

  props::row_label("Color");
  ImGui::SameLine();
  const std::optional<std::string> fill = props::string_of(props::member_of(chars, "fill"));
  char_fill_picker(app, "tfill", fill);
  ImGui::SameLine();
  {
    const VerbatimTexts verbatim;
    props::row_label(fill.value_or(""));
  }

  struct StyleButton {
    std::string_view label, hover, key, on_value, off_value;
    bool on;
  };
  const std::string cap = props::string_of(props::member_of(chars, "capitalization")).value_or("");
  const std::string pos = props::string_of(props::member_of(chars, "position")).value_or("");
  const bool underline = props::bool_of(props::member_of(chars, "underline")).value_or(false);
  const bool strike = props::bool_of(props::member_of(chars, "strikethrough")).value_or(false);
  const std::array<StyleButton, 4> buttons{{
      {"TT", "All Caps", "capitalization", "allCaps", "normal", cap == "allCaps"},
      {"U", "Underline", "underline", "", "", underline},
      {"S", "Strikethrough", "strikethrough", "", "", strike},
      {"T¹", "Superscript", "position", "superscript", "normal", pos == "superscript"},
  }};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const StyleButton& b = buttons[i];
    if (i) ImGui::SameLine();
    bool clicked = false;
    {
      const VerbatimTexts verbatim;
      clicked = ui::selectable(b.label, b.on, ImVec2(24, 0)).clicked;
    }
    ui::hover_text(b.hover);
    props::note_control(b.key);
    if (!clicked) continue;
    if (b.on_value.empty())
      send(app, "type.char", attrs1(b.key, !b.on));
    else
      send(app, "type.char", attrs1(b.key, b.on ? b.off_value : b.on_value));
  }
  ImGui::SameLine();
  const ui::Response ot = props::dropdown_face("opentype", "OpenType", 90);
  if (props::popup_below("opentype", ot.clicked, ot, 220)) {
    opentype_features_menu(app, feature_list_of(chars));
    ImGui::EndPopup();
  }

  character_decoration(app, chars, "underline", "Underline Options");
  character_decoration(app, chars, "strikethrough", "Strikethrough Options");
}

// ---------------------------------------------------------------- paragraph

void show_paragraph_panel(UiApp& app) {
  const std::optional<json::Value> attrs = selection_text_attrs(app);
  if (!attrs) {
    props::row_label("Select text or a text frame.");
    return;
  }
  const json::Value* para = props::member_of(&*attrs, "para");
  const Unit unit = props::doc_units(app);
  const std::size_t align = text_attrs_alignment(&*attrs);
  props::strong_label("Paragraph");

  static constexpr std::array<std::pair<std::string_view, std::size_t>, 5> align_buttons{{
      {"align-left", 0},
      {"align-center", 1},
      {"align-right", 2},
      {"align-justify", 3},
      {"align-justify-all", 6},
  }};
  for (std::size_t i = 0; i < align_buttons.size(); ++i) {
    if (i) ImGui::SameLine();
    const auto& [icon, value] = align_buttons[i];
    if (icon_button(icon, 24, value == align, kAlignments[value].hover_text).clicked)
      send(app, "type.para", attrs1("align", kAlignments[value].name));
    props::note_control(icon);
  }

  const bool rtl =
      props::string_of(props::member_of(para, "direction")) == std::optional<std::string>("rightToLeft");
  props::row_label("Direction");
  for (const bool to_rtl : {false, true}) {
    ImGui::SameLine();
    const bool selected = to_rtl == rtl;
    const bool clicked =
        props::inline_selectable(to_rtl ? "Right to Left" : "Left to Right", selected).clicked;
    props::note_control(to_rtl ? "Right to Left" : "Left to Right");
    if (!clicked || selected) continue;
    std::string_view mirrored = kAlignments[align].name;
    if (mirrored == "left")
      mirrored = "right";
    else if (mirrored == "right")
      mirrored = "left";
    json::Value a = json::Object{};
    a["direction"] = to_rtl ? "rightToLeft" : "leftToRight";
    a["align"] = mirrored;
    send(app, "type.para", obj1("attrs", std::move(a)));
  }

  if (ImGui::BeginTable("paragrid", 4)) {
    static constexpr std::array<std::array<std::pair<std::string_view, std::string_view>, 2>, 3> rows{{
        {{{"Left", "leftIndent"}, {"Right", "rightIndent"}}},
        {{{"First", "firstLineIndent"}, {"Last", "lastLineIndent"}}},
        {{{"Before", "spaceBefore"}, {"After", "spaceAfter"}}},
    }};
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < 2; ++c) {
        const auto& [label, key] = rows[r][c];
        ImGui::TableNextColumn();
        props::row_label(label);
        ImGui::TableNextColumn();
        const std::string id = "pp" + std::to_string(r) + (c ? "b" : "a");
        if (auto v = spin_field(props::spin(id, props::number_of(props::member_of(para, key)), unit, 64)))
          send(app, "type.para", attrs1(key, props::num(*v)));
        props::note_control(id);
      }
    ImGui::EndTable();
  }

  bool hyphenate = props::bool_of(props::member_of(para, "hyphenate")).value_or(true);
  if (ui::checkbox("Hyphenate", &hyphenate).changed) send(app, "type.para", attrs1("hyphenate", hyphenate));
  ImGui::SameLine();
  bool grid = props::string_of(props::member_of(para, "gridAlign")) == std::optional<std::string>("allLines");
  if (ui::checkbox("Align to baseline grid", &grid).changed)
    send(app, "type.para", attrs1("gridAlign", grid ? "allLines" : "none"));

  const bool single =
      props::string_of(props::member_of(para, "composer")) == std::optional<std::string>("singleLine");
  props::row_label("Composer");
  ImGui::SameLine();
  if (props::inline_selectable("Paragraph", !single).clicked)
    send(app, "type.para", attrs1("composer", "paragraph"));
  ImGui::SameLine();
  if (props::inline_selectable("Single-line", single).clicked)
    send(app, "type.para", attrs1("composer", "singleLine"));

  std::vector<std::string> swatches;
  if (const Document* doc = props::active_doc_of(app))
    for (const Swatch& s : doc->swatches)
      if (!s.hidden) swatches.push_back(s.name);
  for (const bool border : {false, true}) {
    const std::string_view on_key = border ? "borderOn" : "shadingOn";
    const std::string_view color_key = border ? "borderColor" : "shadingColor";
    const std::string_view label = border ? "Border" : "Shading";
    bool on = props::bool_of(props::member_of(para, on_key)).value_or(false);
    if (ui::checkbox(label, &on).changed) send(app, "type.para", attrs1(on_key, on));
    if (!on) continue;
    ImGui::SameLine();
    const std::string color = props::string_of(props::member_of(para, color_key)).value_or("[Black]");
    const std::string salt = "pbs" + std::string(label);
    {
      const VerbatimTexts verbatim;
      const ui::Response box = props::dropdown_face(salt, color, 110);
      if (props::popup_below(salt, box.clicked, box, 110)) {
        for (const std::string& s : swatches)
          if (ui::selectable(s, s == color).clicked) {
            send(app, "type.para", obj1(color_key, s));
            ImGui::CloseCurrentPopup();
          }
        ImGui::EndPopup();
      }
    }
    ImGui::SameLine();
    if (border) {
      const json::Value* w = props::member_of(para, "borderWeights");
      std::optional<double> first;
      if (w && w->is_array() && !w->as_array().empty()) first = props::number_of(&w->as_array().front());
      if (auto v = spin_field(props::spin("pbw", first, props::suffix(" pt", 2), 50))) {
        const double x = *v < 0 ? 0 : *v;
        send(
            app, "type.para",
            attrs1("borderWeights", json::Array{props::num(x), props::num(x), props::num(x), props::num(x)}));
      }
    } else {
      std::optional<double> tint = props::number_of(props::member_of(para, "shadingTint"));
      if (tint) *tint *= 100;
      if (auto v = spin_field(props::spin("pshtint", tint, props::suffix("%", 0), 46)))
        send(app, "type.para", attrs1("shadingTint", props::num(std::clamp(*v / 100, 0.0, 1.0))));
    }
  }
  if (props::bool_of(props::member_of(para, "shadingOn")).value_or(false) ||
      props::bool_of(props::member_of(para, "borderOn")).value_or(false)) {
    auto first_of = [&](std::string_view key) -> std::optional<double> {
      const json::Value* a = props::member_of(para, key);
      if (a && a->is_array() && !a->as_array().empty()) return props::number_of(&a->as_array().front());
      return std::nullopt;
    };
    std::optional<double> shown = first_of("borderOffsets");
    if (!shown) shown = first_of("shadingOffsets");
    props::row_label("Offsets");
    ImGui::SameLine();
    if (auto v = spin_field(props::spin("pbo", shown, props::suffix(" pt", 2), 50))) {
      const json::Array four{props::num(*v), props::num(*v), props::num(*v), props::num(*v)};
      json::Value args = obj1("borderOffsets", four);
      args["shadingOffsets"] = four;
      send(app, "type.para", std::move(args));
    }
  }

  props::row_label("Style");
  ImGui::SameLine();
  const std::string style = props::string_of(props::member_of(&*attrs, "paragraphStyle")).value_or("");
  auto count = [&](std::string_view key) {
    const json::Value* v = props::member_of(&*attrs, key);
    return v && v->kind() == json::Kind::U64 ? v->as_u64() : 0;
  };
  const bool overridden = count("paraOverrides") + count("charOverrides") != 0;
  const std::string lang = app.french ? "fr" : "";
  const std::string shown = std::string(localize_style_name(lang, style)) + (overridden ? "+" : "");
  const VerbatimTexts verbatim;
  const ui::Response box = props::dropdown_face("para_style", shown, 190);
  if (props::popup_below("para_style", box.clicked, box, 190)) {
    if (const Document* doc = props::active_doc_of(app))
      for (const ParagraphStyle& s : doc->styles->paragraph) {
        if (s.name == "[No Paragraph Style]") continue;
        if (ui::selectable(localize_style_name(lang, s.name), s.name == style).clicked) {
          json::Value args = obj1("name", s.name);
          args["clearOverrides"] = true;
          send(app, "style.paragraph.apply", std::move(args));
          ImGui::CloseCurrentPopup();
        }
      }
    ImGui::EndPopup();
  }
}

}  // namespace pm
