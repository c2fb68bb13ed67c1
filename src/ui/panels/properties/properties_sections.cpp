// The sections of the properties panel below the Transform block: object
// fill and stroke, text style, character, document setup, paragraph
// alignment and lists, align and text wrap rows.

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "fonts/catalogue.h"
#include "fonts/font_lists.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/panels/properties/properties_panel.h"
#include "ui/shared/control_strip.h"
#include "ui/shared/font_family_list.h"
#include "ui/shared/page_sizes.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pick_lists.h"
#include "ui/shared/pickers.h"
#include "ui/shared/properties_menus.h"
#include "ui/shared/style_names.h"
#include "ui/widgets/panel_rows.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

using props::attrs1;
using props::obj1;
using props::send;

namespace {

ImU32 section_color(std::size_t slot) { return widget_color(widget_palette(), slot); }
void section_place(ImVec2 origin, float x, float y) {
  ImGui::SetCursorScreenPos(ImVec2(origin.x + x, origin.y + y));
}
void section_block_end(ImVec2 origin, float height) {
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(std::max(widget::available_width(), 1.0f), height));
}
void section_icon(ImVec2 min, float size, std::string_view name, ImU32 color) {
  paint_icon_slot(*ImGui::GetWindowDrawList(), min, ImVec2(min.x + size, min.y + size), name, color);
}

// A preview box of 54 × 21 at the cursor: the light preview area, the
// drop-down strip and a frame; answers its response and the preview area.
ui::Response preview_box(std::string_view salt, ImRect& preview) {
  const ui::Response r = widget::allocate(ImVec2(54, 21), widget::auto_id(salt), true);
  props::note_control(salt);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  preview = ImRect(r.min, ImVec2(r.max.x - 18, r.max.y));
  list.AddRectFilled(preview.Min, preview.Max, IM_COL32(223, 223, 223, 255));
  list.AddRectFilled(ImVec2(r.max.x - 18, r.min.y), r.max,
                     r.hovered ? IM_COL32(37, 45, 49, 255) : IM_COL32(10, 15, 17, 255));
  const float c = r.max.x - 9, m = (r.min.y + r.max.y) / 2;
  const ImU32 icon = section_color(palette_slot::icon);
  list.AddLine(ImVec2(c - 4, m - 2), ImVec2(c, m + 2), icon, 1);
  list.AddLine(ImVec2(c, m + 2), ImVec2(c + 4, m - 2), icon, 1);
  list.AddRect(r.min, r.max, section_color(palette_slot::swatch_frame));
  return r;
}

void paint_stroke_preview(const ImRect& area, std::string_view kind) {
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const float x0 = area.Min.x + 5, x1 = area.Max.x - 5, y = (area.Min.y + area.Max.y) / 2;
  const ImU32 black = IM_COL32_BLACK;
  if (kind == "dashed") {
    for (float x = x0; x < x1; x += 9) list.AddLine(ImVec2(x, y), ImVec2(std::min(x + 6, x1), y), black, 4);
  } else if (kind == "dotted") {
    for (float x = area.Min.x + 7; x < x1; x += 6) list.AddCircleFilled(ImVec2(x, y), 2, black);
  } else if (kind == "thinThin" || kind == "thickThin" || kind == "thinThick" || kind == "thickThick") {
    const float up = kind == "thickThin" ? 3 : kind == "thickThick" ? 2.5f : 1;
    const float down = kind == "thinThick" ? 3 : kind == "thickThick" ? 2.5f : 1;
    list.AddLine(ImVec2(x0, y - 3), ImVec2(x1, y - 3), black, up);
    list.AddLine(ImVec2(x0, y + 3), ImVec2(x1, y + 3), black, down);
  } else {
    list.AddLine(ImVec2(x0, y), ImVec2(x1, y), black, 5);
  }
}

void paint_corner_preview(const ImRect& box, std::uint8_t shape) {
  const float left = box.Min.x, top = box.Min.y, bottom = box.Max.y, e = box.Max.x + 18 - 27;
  std::vector<ImVec2> pts{ImVec2(left + 4, top + 4)};
  switch (shape) {
    case 0:
      pts.push_back(ImVec2(e, top + 4));
      break;
    case 3:
      pts.insert(pts.end(), {ImVec2(e - 8, top + 4), ImVec2(e - 8, top + 12), ImVec2(e, top + 12)});
      break;
    case 4:
      pts.insert(pts.end(), {ImVec2(e - 8, top + 4), ImVec2(e, top + 12)});
      break;
    case 2:
      for (int k = 0; k <= 8; ++k) {
        const double a = k * std::numbers::pi / 16;
        pts.push_back(ImVec2(e - 8 * float(std::cos(a)), top + 4 + 8 * float(std::sin(a))));
      }
      break;
    default:
      for (int k = 0; k <= 8; ++k) {
        const double a = k * std::numbers::pi / 16;
        pts.push_back(ImVec2(e - 8 + 8 * float(std::sin(a)), top + 12 - 8 * float(std::cos(a))));
      }
  }
  pts.push_back(ImVec2(e, bottom - 3));
  ImGui::GetWindowDrawList()->AddPolyline(pts.data(), int(pts.size()), IM_COL32_BLACK, 0, 1.5f);
}

constexpr std::array<std::string_view, 6> kSectionCornerNames{"none",  "rounded", "inverseRounded",
                                                              "inset", "bevel",   "fancy"};

}  // namespace

double opacity_percent(double opacity) { return std::round(opacity * 100); }

// ---------------------------------------------------------- fill and stroke

void show_fill_stroke_section(UiApp& app, const SelectionSummary& summary) {
  const Document* doc = props::active_doc_of(app);
  if (!doc) return;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImU32 frame = section_color(palette_slot::swatch_frame);
  const ImU32 icon = section_color(palette_slot::icon);

  // Fill and stroke chips.
  for (int row = 0; row < 2; ++row) {
    const bool fill = row == 0;
    const std::string& name = fill ? summary.fill_swatch : summary.stroke_swatch;
    const std::string salt = fill ? "fillchip" : "strokechip";
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const ImRect chip(ImVec2(o.x + 4, o.y + 2), ImVec2(o.x + 21, o.y + 19));
    const ui::Response r = widget::interact(chip, widget::auto_id(salt), true);
    props::note_control(salt);
    const ChipFill chip_fill = swatch_chip_fill(*doc, name, 1);
    if (fill) {
      paint_swatch_chip(list, chip.Min, chip.Max, chip_fill);
    } else {
      const auto* solid = std::get_if<ChipSolid>(&chip_fill);
      paint_swatch_chip_framed(list, chip.Min, chip.Max,
                               solid ? std::optional<Rgba8>(solid->color) : std::nullopt,
                               Rgba8{20, 20, 20, 255});
    }
    ui::painter_add_rect(list, chip.Min, chip.Max, 0, 0, frame);
    if (r.hovered) {
      const VerbatimTexts verbatim;
      ui::show_tooltip(swatch_chip_hover(app.french, fill, name));
    }
    if (props::popup_below(salt, r.clicked, r, 200)) {
      if (std::optional<std::string> picked = swatch_picker_menu(*doc, name))
        send(app, fill ? "object.fill" : "object.stroke", obj1("swatch", *picked));
      ImGui::EndPopup();
    }
    section_place(o, 34, 0);
    if (fill) {
      props::row_label("Fill");
    } else {
      if (link_label_button("Stroke", 56).clicked) app.state.openPanel = "stroke";
      section_place(o, 96, 0);
      SpinField f = props::spin("sw", summary.stroke_weight, props::suffix(" pt", 3), 69, 0, 800);
      f.step = 1;
      f.show_stepper = true;
      f.presets = {0, 0.25, 0.5, 0.75, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 100};
      if (std::optional<double> w = spin_field(f)) send(app, "object.stroke", obj1("weight", props::num(*w)));
      props::note_control("sw");
      section_place(o, 171, 0);
      ImRect area;
      const ui::Response box = preview_box("stroketype", area);
      paint_stroke_preview(area, summary.stroke_type);
      if (props::popup_below("stroketype", box.clicked, box, 140)) {
        stroke_type_menu(app, summary.stroke_type);
        ImGui::EndPopup();
      }
    }
    section_block_end(o, 21);
    props::gap(4);
  }

  // Corners.
  {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    section_icon(ImVec2(o.x + 3, o.y + 1), 19, "corner", section_color(palette_slot::accent));
    section_place(o, 34, 0);
    if (link_label_button("Corner", 56).clicked) open_ui_dialog(app, "frameSize");
    props::note_control("Corner");
    section_place(o, 96, 0);
    SpinField f = props::spin("corner", summary.corner_size, Unit::Points, 69, 0, 1000);
    f.show_stepper = true;
    if (std::optional<double> size = spin_field(f)) {
      const std::string_view shape =
          summary.corner_shape > 0 && summary.corner_shape < kSectionCornerNames.size()
              ? kSectionCornerNames[summary.corner_shape]
              : std::string_view("rounded");
      json::Value args = obj1("shape", shape);
      args["size"] = props::num(*size);
      send(app, "object.cornerOptions", std::move(args));
    }
    props::note_control("corner");
    section_place(o, 171, 0);
    ImRect area;
    const ui::Response box = preview_box("cornerbox", area);
    paint_corner_preview(area, summary.corner_shape);
    if (props::popup_below("cornerbox", box.clicked, box, 140)) {
      corner_shape_menu(app, summary.corner_shape, summary.corner_size);
      ImGui::EndPopup();
    }
    section_block_end(o, 21);
    props::gap(4);
  }

  // Opacity.
  {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    section_icon(ImVec2(o.x + 3, o.y + 1), 19, "opacity", icon);
    section_place(o, 34, 0);
    if (link_label_button("Opacity", 56).clicked) app.state.openPanel = "effects";
    section_place(o, 96, 0);
    SpinField f = props::spin("opacity", opacity_percent(summary.opacity), props::suffix("%", 0), 51, 0, 100);
    if (std::optional<double> v = spin_field(f))
      send(app, "object.opacity", obj1("opacity", props::num(*v / 100)));
    props::note_control("opacity");
    const ImRect more(ImVec2(o.x + 147, o.y), ImVec2(o.x + 165, o.y + 21));
    const ui::Response r = widget::interact(more, widget::auto_id("opmore"), true);
    props::note_control("opmore");
    list.AddRectFilled(more.Min, more.Max, r.hovered ? IM_COL32(37, 45, 49, 255) : IM_COL32(10, 15, 17, 255));
    list.AddRect(more.Min, more.Max, frame);
    section_icon(ImVec2(more.Min.x + 4, more.Min.y + 4), 10, "chevron-right", icon);
    if (r.clicked) app.state.openPanel = "effects";
    section_block_end(o, 21);
    props::gap(6);
  }

  // Wrap and shadow.
  if (tooltip_icon_button("frame-dashed", false, "Frame Fitting", 23, 21).clicked)
    app.state.openPanel = "textWrap";
  props::note_control("frame-dashed");
  ImGui::SameLine(0, 10);
  if (tooltip_icon_button("fx", summary.drop_shadow, "Effects: Drop Shadow", 23, 21).clicked)
    send(app, "object.dropShadow", obj1("on", !summary.drop_shadow));
  props::note_control("fx");
}

// ------------------------------------------------------------ text style

std::string text_style_shown_name(const json::Value& attrs, std::uint8_t tab, bool french) {
  auto count = [&](std::string_view key) {
    const json::Value* v = props::member_of(&attrs, key);
    return v && v->kind() == json::Kind::U64 ? v->as_u64() : 0;
  };
  if (tab == 0) {
    const std::string name = props::string_of(props::member_of(&attrs, "paragraphStyle")).value_or("");
    const bool marker = count("paraOverrides") + count("charOverrides") != 0;
    return std::string(localize_style_name(french ? "fr" : "", name)) + (marker ? "+" : "");
  }
  const std::string name = props::string_of(props::member_of(&attrs, "characterStyle")).value_or("[None]");
  return std::string(localize_style_name(french ? "fr" : "", name));
}

void show_text_style_section(UiApp& app) {
  group_label("Text Style");
  const std::optional<json::Value> attrs = selection_text_attrs(app);
  if (!attrs) return;
  const float w = props::full_width();
  const std::array<std::string_view, 2> tabs{"Paragraph Styles", "Character Styles"};
  const std::size_t tab = app.state.textStyleTab == 0 ? 0 : 1;
  if (std::optional<std::size_t> clicked = segmented_control(tabs, tab, w))
    app.state.textStyleTab = static_cast<std::uint8_t>(*clicked);
  props::note_control("textStyleTab");
  props::gap(5);
  const Document* doc = props::active_doc_of(app);
  if (!doc) return;
  std::vector<std::string> names;
  if (tab == 0) {
    for (const ParagraphStyle& s : doc->styles->paragraph)
      if (s.name != "[No Paragraph Style]") names.push_back(s.name);
  } else {
    for (const CharacterStyle& s : doc->styles->character) names.push_back(s.name);
  }
  const std::string current =
      tab == 0 ? props::string_of(props::member_of(&*attrs, "paragraphStyle")).value_or("")
               : props::string_of(props::member_of(&*attrs, "characterStyle")).value_or("[None]");
  const std::string shown = text_style_shown_name(*attrs, static_cast<std::uint8_t>(tab), app.french);
  const ui::Response box = props::dropdown_face("text_style_box", "", w, 34);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImVec2 sq(box.min.x + 6, box.min.y + 6);
  list.AddRectFilled(sq, ImVec2(sq.x + 22, sq.y + 22), IM_COL32_WHITE, 1);
  ui::GalleyRef ag = widget::plain_galley("Ag", 13, IM_COL32_BLACK);
  widget::paint_galley_at(list, *ag, ImVec2(sq.x + 11, sq.y + 11), 0.5f, 0.5f);
  {
    const VerbatimTexts verbatim;  // the name is localized above when built in
    ui::GalleyRef t = widget::plain_galley(shown, 11.5f, section_color(palette_slot::text));
    list.PushClipRect(box.min, ImVec2(box.max.x - 20, box.max.y), true);
    widget::paint_galley_at(list, *t, ImVec2(sq.x + 30, (box.min.y + box.max.y) / 2), 0, 0.5f);
    list.PopClipRect();
  }
  if (props::popup_below("text_style_box", box.clicked, box, w)) {
    std::optional<std::string> picked;
    wide_list_popup(w, kStyleListMaxHeight,
                    [&] { pick_style_list(names, current, french_interface() ? "fr" : "", picked); });
    if (picked) {
      json::Value args = obj1("name", *picked);
      if (tab == 0) {
        args["clearOverrides"] = false;
        send(app, "style.paragraph.apply", std::move(args));
      } else {
        send(app, "style.character.apply", std::move(args));
      }
    }
    ImGui::EndPopup();
  }
  props::gap(4);
  if (tooltip_icon_button("pilcrow-menu", false,
                          tab == 0 ? "Paragraph Styles panel" : "Character Styles panel", 23, 21)
          .clicked)
    app.state.openPanel = tab == 0 ? "paragraphStyles" : "characterStyles";
  style_panel_buttons(app, static_cast<std::uint8_t>(tab), current);
}

// -------------------------------------------------------------- character

std::string kerning_label(const json::Value* chars) {
  const json::Value* kerning = props::member_of(chars, "kerning");
  const std::string kind = props::string_of(props::member_of(kerning, "kind")).value_or("metrics");
  if (kind == "none") return "0";
  if (kind == "manual") {
    const double v = props::number_of(props::member_of(kerning, "value")).value_or(0);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
  if (kind == "optical") return "Optical";
  return "Metrics";
}

void show_character_section(UiApp& app) {
  const std::optional<json::Value> attrs = selection_text_attrs(app);
  if (!attrs) return;
  const json::Value* chars = props::member_of(&*attrs, "chars");
  const json::Value* para = props::member_of(&*attrs, "para");
  const float w = props::full_width();
  const std::optional<std::string> family = props::string_of(props::member_of(chars, "fontFamily"));
  const std::optional<std::string> style = props::string_of(props::member_of(chars, "fontStyle"));
  const ImU32 icon = section_color(palette_slot::icon);

  // Family and style boxes: the names are the fonts' own.
  {
    const ui::Response box = props::dropdown_face("char_family", "", w, 21);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    section_icon(ImVec2(box.min.x + 3, box.min.y + 3), 14, "search", icon);
    list.AddLine(ImVec2(box.min.x + 18, box.min.y + 8.5f), ImVec2(box.min.x + 22, box.min.y + 12.5f), icon,
                 1);
    list.AddLine(ImVec2(box.min.x + 22, box.min.y + 12.5f), ImVec2(box.min.x + 26, box.min.y + 8.5f), icon,
                 1);
    const VerbatimTexts verbatim;
    const FontSet fonts = active_font_set(app);
    FontFamilyListState families{font_family_entries(app), family.value_or("")};
    std::string shown = family ? *family : "—";
    for (const FontFamilyEntry& e : *families.entries)
      if (family && e.family == *family)
        shown = font_family_display_name(e, app.engine.prefs.showFontNamesInEnglish);
    ui::GalleyRef t = widget::plain_galley(shown, 11.5f, section_color(palette_slot::text));
    widget::paint_galley_at(list, *t, ImVec2(box.min.x + 30, box.min.y + 10.5f), 0, 0.5f);
    if (props::popup_below("char_family", box.clicked, box, w)) {
      std::optional<std::string> picked;
      wide_list_popup(w, kFontFamilyListMaxHeight, [&] { pick_font_family(app, families, picked); });
      if (picked) {
        json::Value a = json::Object{};
        a["fontFamily"] = *picked;
        a["fontStyle"] = starting_style_of_family(fonts, *picked, style.value_or("Regular"));
        send(app, "type.char", obj1("attrs", std::move(a)));
      }
      ImGui::EndPopup();
    }
  }
  props::gap(1);
  {
    const VerbatimTexts verbatim;
    const ui::Response box = props::dropdown_face("char_style", style ? *style : "—", w, 21);
    if (props::popup_below("char_style", box.clicked, box, w)) {
      const std::vector<std::string> styles =
          family ? family_styles(active_font_set(app), *family) : std::vector<std::string>{};
      for (std::size_t i = 0; i < styles.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ui::selectable(styles[i], style && *style == styles[i]).clicked) {
          send(app, "type.char", attrs1("fontStyle", styles[i]));
          ImGui::CloseCurrentPopup();
        }
        ImGui::PopID();
      }
      ImGui::EndPopup();
    }
  }
  props::gap(1);

  const ImVec2 o = ImGui::GetCursorScreenPos();
  const float c = (w - 10) / 2;
  const std::vector<double> sizes{6, 7, 8, 9, 10, 11, 12, 14, 18, 21, 24, 30, 36, 48, 60, 72};
  section_icon(ImVec2(o.x, o.y + 1), 19, "font-size", icon);
  section_place(o, 24, 0);
  SpinField size = props::spin("csize", props::number_of(props::member_of(chars, "size")),
                               props::suffix(" pt", 2), c - 24, 0.1, 1296);
  size.presets = sizes;
  size.show_stepper = true;
  size.step = 1;
  if (std::optional<double> v = spin_field(size)) send(app, "type.char", attrs1("size", props::num(*v)));
  props::note_control("csize");

  const ShownLeading leading = shown_leading(chars, para);
  section_icon(ImVec2(o.x + c + 10, o.y + 1), 19, "leading", icon);
  section_place(o, c + 10 + 24, 0);
  SpinField lead = props::spin(leading.automatic ? "cleadauto" : "clead", leading.value,
                               props::suffix(" pt", 2), c - 24, 0, 5000);
  lead.presets = sizes;
  lead.show_stepper = true;
  lead.step = 1;
  lead.parenthesised = leading.automatic;
  if (std::optional<double> v = spin_field(lead)) {
    json::Value l = obj1("kind", "points");
    l["value"] = props::num(*v);
    send(app, "type.char", attrs1("leading", std::move(l)));
  }
  props::note_control("clead");

  section_icon(ImVec2(o.x, o.y + 27), 19, "kerning", icon);
  section_place(o, 24, 26);
  const std::string kern = kerning_label(chars);
  const ui::Response kbox = props::dropdown_face("char_kerning", kern, c - 24, 21);
  if (props::popup_below("char_kerning", kbox.clicked, kbox, 0)) {
    kerning_menu(app, kern);
    ImGui::EndPopup();
  }
  section_icon(ImVec2(o.x + c + 10, o.y + 27), 19, "tracking", icon);
  section_place(o, c + 10 + 24, 26);
  SpinField track = props::spin("ctrack", props::number_of(props::member_of(chars, "tracking")),
                                props::suffix("", 0), c - 24, -1000, 10000);
  track.presets = {-100, -75, -50, -25, -10, -5, 0, 5, 10, 25, 50, 75, 100, 200};
  track.show_stepper = true;
  track.step = 5;
  if (std::optional<double> v = spin_field(track)) send(app, "type.char", attrs1("tracking", props::num(*v)));
  props::note_control("ctrack");
  section_block_end(o, 47);
  if (more_button("More Options").clicked) app.state.openPanel = "character";
}

// ---------------------------------------------------- paragraph and lists

void show_paragraph_align_row(UiApp& app) {
  const std::optional<json::Value> attrs = selection_text_attrs(app);
  if (!attrs) return;
  const std::size_t current = text_attrs_alignment(&*attrs);
  static constexpr std::array<std::string_view, 9> icons{
      "palign-left",         "palign-center",         "palign-right",
      "palign-justify-left", "palign-justify-center", "palign-justify-right",
      "palign-justify-all",  "palign-spine-towards",  "palign-spine-away"};
  const float c = std::max(widget::available_width() - 8, 60.0f) / 9;
  const float bw = std::min(c, 23.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 5));
  for (std::size_t i = 0; i < icons.size(); ++i) {
    if (i) ImGui::SameLine(0, c > 23 ? std::round((c - 23) * 32) / 32 : 0);
    if (tooltip_icon_button(icons[i], i == current, kAlignments[i].hover_text, bw, 21).clicked)
      send(app, "type.para", attrs1("align", kAlignments[i].name));
    props::note_control(icons[i]);
  }
  ImGui::PopStyleVar();
  if (more_button("More Options").clicked) app.state.openPanel = "paragraph";
}

void show_list_type_row(UiApp& app, std::string_view list_type) {
  struct ListButton {
    std::string_view icon, value, hover;
  };
  static constexpr std::array<ListButton, 2> buttons{{
      {"bullets", "bullets", "Bulleted List"},
      {"numbering", "numbers", "Numbered List"},
  }};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (i) ImGui::SameLine(0, 10);
    const bool on = list_type == buttons[i].value;
    if (tooltip_icon_button(buttons[i].icon, on, buttons[i].hover, 23, 21).clicked)
      send(app, "type.para", attrs1("listType", on ? std::string_view("none") : buttons[i].value));
    props::note_control(buttons[i].icon);
  }
  ImGui::SameLine(0, 10);
  paragraph_list_options_button(app);
}

// ------------------------------------------------------ align and wrap rows

namespace {
struct AlignEdge {
  std::string_view key, hover, glyph, icon;
};
constexpr std::array<AlignEdge, 6> kAlignEdges{{
    {"left", "Align left edges", "⇤", "objalign-left"},
    {"hcenter", "Align horizontal centers", "↔", "objalign-hcenter"},
    {"right", "Align right edges", "⇥", "objalign-right"},
    {"top", "Align top edges", "⤒", "objalign-top"},
    {"vcenter", "Align vertical centers", "↕", "objalign-vcenter"},
    {"bottom", "Align bottom edges", "⤓", "objalign-bottom"},
}};

struct WrapModeEntry {
  std::string_view icon, value, hover;
};
constexpr std::array<WrapModeEntry, 5> kWrapModes{{
    {"wrap-none", "none", "No Text Wrap"},
    {"wrap-bbox", "boundingBox", "Wrap Around Bounding Box"},
    {"wrap-contour", "contour", "Wrap Around Object Shape"},
    {"wrap-jump", "jumpObject", "Jump Object"},
    {"wrap-next", "jumpToNextColumn", "Jump to Next Column"},
}};
}  // namespace

void show_align_row(UiApp& app) {
  const std::string to = app.state.alignTo;
  std::string hover = "Align To: " + to;
  ui::Response r;
  {
    const VerbatimTexts verbatim;  // the stored value is shown as it is
    r = tooltip_icon_button("align-to", false, hover, 23, 21);
  }
  props::note_control("align-to");
  if (props::popup_below("align_to_menu", r.clicked, r, 0)) {
    align_to_menu(app, app.state.alignTo);
    ImGui::EndPopup();
  }
  ImGui::SameLine(0, 8);
  const ImVec2 d = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(1, 21));
  Rgba8 base = widget_palette()[palette_slot::separator];
  auto bright = [](std::uint8_t ch) {
    return static_cast<std::uint8_t>(std::clamp(ch * 1.6 + 0.5, 0.0, 255.0));
  };
  ImGui::GetWindowDrawList()->AddLine(
      ImVec2(d.x + 0.5f, d.y), ImVec2(d.x + 0.5f, d.y + 21),
      IM_COL32(bright(base.r), bright(base.g), bright(base.b), bright(base.a)), 1);
  for (const AlignEdge& e : kAlignEdges) {
    ImGui::SameLine(0, 8);
    if (tooltip_icon_button(e.icon, false, e.hover, 23, 21).clicked) {
      json::Value args = obj1("edge", e.key);
      args["to"] = to;
      send(app, "object.align", std::move(args));
    }
    props::note_control(e.icon);
  }
}

void show_text_wrap_row(UiApp& app, const SelectionSummary& summary) {
  for (std::size_t i = 0; i < kWrapModes.size(); ++i) {
    if (i) ImGui::SameLine(0, 7);
    if (tooltip_icon_button(kWrapModes[i].icon, summary.text_wrap == kWrapModes[i].value, kWrapModes[i].hover,
                            23, 21)
            .clicked)
      send(app, "object.textWrap", obj1("mode", kWrapModes[i].value));
    props::note_control(kWrapModes[i].icon);
  }
  ImGui::SameLine(0, 7 + 2);
  const bool enabled = summary.text_wrap != "none";
  bool invert = summary.wrap_invert;
  if (text_wrap_invert_ui(enabled, invert, french_interface()).changed) {
    json::Value args = obj1("mode", summary.text_wrap);
    args["invert"] = invert;
    send(app, "object.textWrap", std::move(args));
  }
  props::note_control("Invert");
}

void show_text_wrap_panel(UiApp& app) {
  const std::optional<SelectionSummary> summary = selection_summary(app);
  for (std::size_t i = 0; i < kWrapModes.size(); ++i) {
    if (i) ImGui::SameLine();
    if (icon_button(kWrapModes[i].icon, 26, summary && summary->text_wrap == kWrapModes[i].value,
                    kWrapModes[i].hover)
            .clicked)
      send(app, "object.textWrap", obj1("mode", kWrapModes[i].value));
    props::note_control(kWrapModes[i].icon);
  }
  const Document* doc = props::active_doc_of(app);
  const Unit unit = doc ? doc->settings.horizontalUnits : Unit::Picas;
  props::row_label("Offset");
  ImGui::SameLine();
  if (std::optional<double> v = spin_field(props::spin("wo", 0.0, unit, 60))) {
    json::Value args = obj1("mode", summary ? summary->text_wrap : std::string("boundingBox"));
    args["offset"] = props::num(*v);
    send(app, "object.textWrap", std::move(args));
  }
  props::note_control("wo");
}

void show_align_panel(UiApp& app) {
  for (std::size_t i = 0; i < kAlignEdges.size(); ++i) {
    if (i) ImGui::SameLine();
    bool clicked = false;
    {
      const VerbatimTexts verbatim;  // glyphs
      clicked = ui::small_button(kAlignEdges[i].glyph).clicked;
    }
    ui::hover_text(kAlignEdges[i].hover);
    props::note_control(kAlignEdges[i].key);
    if (clicked) send(app, "object.align", obj1("edge", kAlignEdges[i].key));
  }
  if (ui::small_button("Distribute ↔").clicked) send(app, "object.distribute", obj1("axis", "horizontal"));
  props::note_control("Distribute ↔");
  ImGui::SameLine();
  if (ui::small_button("Distribute ↕").clicked) send(app, "object.distribute", obj1("axis", "vertical"));
  props::note_control("Distribute ↕");
}

void paragraph_list_options_button(UiApp& app) {
  ImGui::SameLine(0, 0);
  ImGui::Dummy(ImVec2(8, 0));
  ImGui::SameLine(0, 0);
  const std::string label(localize_text(app.french, "Options"));
  const VerbatimTexts verbatim;
  if (small_text_button(label, 66).clicked) app.state.openPanel = "paragraph";
}

}  // namespace pm
