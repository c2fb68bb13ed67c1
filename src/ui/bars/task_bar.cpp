#include "ui/bars/task_bar.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine.h"
#include "fonts/catalogue.h"
#include "fonts/folder_fonts.h"
#include "fonts/font_lists.h"
#include "ui/app_state.h"
#include "ui/bars/popup_menus.h"
#include "ui/bars/task_bar_body.h"
#include "ui/i18n/translate.h"
#include "ui/icons/icon_painter.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/font_family_list.h"
#include "ui/shared/panel_helpers.h"
#include "ui/shared/pickers.h"
#include "ui/state/widget_state.h"
#include "ui/widgets/spin_field.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr float kTaskBarGap = 14;
constexpr float kTaskBarMargin = 8;

ImU32 tbar_color(std::size_t slot) { return widget_color(widget_palette(), slot); }

json::Value tbar_one(std::string_view key, json::Value value) {
  json::Value v = json::Object{};
  v[key] = std::move(value);
  return v;
}
// Whole numbers as integers (1296, not 1296.0); not finite as null.
json::Value tbar_number(double v) {
  if (!std::isfinite(v)) return json::Value();
  if (v == std::trunc(v) && std::fabs(v) < 9.0e15)
    return v < 0 ? json::Value(static_cast<long long>(v)) : json::Value(static_cast<unsigned long long>(v));
  return json::Value(v);
}

const json::Value* tbar_member(const json::Value* v, std::string_view key) {
  return v && v->is_object() ? v->find(key) : nullptr;
}
std::optional<std::string> tbar_text(const json::Value* v, std::string_view key) {
  const json::Value* m = tbar_member(v, key);
  if (!m || !m->is_string()) return std::nullopt;
  return m->as_string();
}

void tbar_divider() {
  const ui::Response r = widget::allocate(ImVec2(1, 24), 0, false);
  ImGui::GetWindowDrawList()->AddLine(ImVec2(r.min.x + 0.5f, r.min.y), ImVec2(r.min.x + 0.5f, r.max.y),
                                      tbar_color(21));
}

const Document* tbar_document(const UiApp& app) {
  const std::optional<std::size_t> active = active_document_index(app);
  return active ? app.engine.docs[*active].document.get() : nullptr;
}

FontSet tbar_font_set(const UiApp& app) {
  const Document* doc = tbar_document(app);
  return font_set_for_id(font_catalogue(), doc ? doc->font_set_id : 0);
}

// A chip that opens the document's swatch names below it; answers the
// name picked this frame.
std::optional<std::string> tbar_swatch_chip(const UiApp& app, const char* id, const std::string& current,
                                            bool framed, std::string_view hover_word) {
  const Document* doc = tbar_document(app);
  if (!doc) return std::nullopt;
  const ui::Response r = widget::allocate(ImVec2(17, 17), widget::auto_id(id), true);
  const ChipFill fill = swatch_chip_fill(*doc, current, 1);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  if (framed) {
    const ChipSolid* solid = std::get_if<ChipSolid>(&fill);
    paint_swatch_chip_framed(list, r.min, r.max, solid ? std::optional(solid->color) : std::nullopt,
                             Rgba8{20, 20, 20, 255});
  } else {
    paint_swatch_chip(list, r.min, r.max, fill);
  }
  if (r.hovered) {
    const VerbatimTexts verbatim;  // in the interface's language already; the name as it is
    ui::show_tooltip(swatch_chip_hover(app.french, hover_word == "Fill", current));
  }
  const ImGuiID popup = widget::auto_id(std::string(id) + "_popup");
  if (r.clicked) {
    if (ImGui::IsPopupOpen(popup, 0))
      ImGui::ClosePopupToLevel(ImGui::GetCurrentContext()->BeginPopupStack.Size, true);
    else
      ImGui::OpenPopupEx(popup);
  }
  std::optional<std::string> chosen;
  ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y + 2));
  if (ImGui::BeginPopupEx(popup, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                     ImGuiWindowFlags_NoSavedSettings)) {
    if (ImGui::BeginChild("swatch_names",
                          ImVec2(200, std::min(300.0f, 22.0f * float(doc->swatches.size()) + 8))))
      swatch_name_list(*doc, current, chosen);
    ImGui::EndChild();
    ImGui::EndPopup();
  }
  return chosen;
}

std::string_view align_icon(std::string_view align) {
  if (align == "right") return "palign-right";
  if (align == "center") return "palign-center";
  if (align == "leftJustified" || align == "centerJustified" || align == "rightJustified" ||
      align == "fullyJustified")
    return "palign-justify-left";
  return "palign-left";
}

void text_frame_auto_size_menu(UiApp& app) {
  static constexpr std::pair<std::string_view, std::string_view> kModes[] = {
      {"Off", "off"},
      {"Height Only", "heightOnly"},
      {"Width Only", "widthOnly"},
      {"Height and Width", "heightAndWidth"}};
  for (const auto& [label, value] : kModes)
    if (ui::button(label).clicked) {
      (void)run_ui_command(app, "object.textFrameOptions", tbar_one("autoSize", json::Value(value)));
      ImGui::CloseCurrentPopup();
    }
}

void paragraph_align_menu(UiApp& app, std::string_view current) {
  static constexpr std::pair<std::string_view, std::string_view> kAligns[] = {
      {"Align Left", "left"},
      {"Align Center", "center"},
      {"Align Right", "right"},
      {"Justify", "leftJustified"},
      {"Justify All", "fullyJustified"}};
  for (const auto& [label, value] : kAligns)
    if (ui::selectable(label, current == value).clicked) {
      (void)run_ui_command(app, "type.para", tbar_one("attrs", tbar_one("align", json::Value(value))));
      ImGui::CloseCurrentPopup();
    }
}

// Opens or closes the popup below the last item.
void toggle_popup_below(ImGuiID popup, const ui::Response& r) {
  if (ImGui::IsPopupOpen(popup, 0))
    ImGui::ClosePopupToLevel(ImGui::GetCurrentContext()->BeginPopupStack.Size, true);
  else
    ImGui::OpenPopupEx(popup);
  ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y + 2));
}

void fit_text_button(UiApp& app) {
  const ImGuiContext& ctx = *ImGui::GetCurrentContext();
  (void)ctx;
  const ui::GalleyRef label = widget::label_galley("Fit Text", 11, "", tbar_color(palette_slot::text));
  const float w = label->size().x + 52;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 pos = window->DC.CursorPos;
  widget::allocate(ImVec2(w, 21), 0, false);
  const ImRect main_bb(pos, ImVec2(pos.x + w - 18, pos.y + 21));
  const ImRect arrow_bb(ImVec2(pos.x + w - 18, pos.y), ImVec2(pos.x + w, pos.y + 21));
  const ui::Response main = widget::interact(main_bb, widget::auto_id("fit_text_main"), true);
  const ui::Response arrow = widget::interact(arrow_bb, widget::auto_id("fit_text_arrow"), true);
  ImDrawList& list = *window->DrawList;
  if (main.hovered) list.AddRectFilled(main_bb.Min, main_bb.Max, tbar_color(palette_slot::hover_fill));
  if (arrow.hovered) list.AddRectFilled(arrow_bb.Min, arrow_bb.Max, tbar_color(palette_slot::hover_fill));
  paint_icon(list, ImVec2(pos.x + 5, pos.y + 2.5f), ImVec2(pos.x + 21, pos.y + 18.5f), "fit-text",
             tbar_color(palette_slot::icon));
  widget::paint_galley_at(list, *label, ImVec2(pos.x + 26, pos.y + 10.5f), 0, 0.5f);
  const ImVec2 c = arrow_bb.GetCenter();
  list.AddLine(ImVec2(c.x - 4, c.y - 2), ImVec2(c.x, c.y + 2), tbar_color(palette_slot::icon));
  list.AddLine(ImVec2(c.x, c.y + 2), ImVec2(c.x + 4, c.y - 2), tbar_color(palette_slot::icon));
  list.AddRect(pos, ImVec2(pos.x + w, pos.y + 21), tbar_color(palette_slot::border));
  list.AddLine(ImVec2(arrow_bb.Min.x, pos.y), ImVec2(arrow_bb.Min.x, pos.y + 21),
               tbar_color(palette_slot::border));
  if (main.hovered) ui::show_tooltip("Fit frame height to text");
  if (main.clicked)
    (void)run_ui_command(app, "object.textFrameOptions", tbar_one("autoSize", json::Value("heightOnly")));
  const ImGuiID menu = widget::auto_id("fit_text_menu");
  if (arrow.clicked) toggle_popup_below(menu, arrow);
  if (ImGui::BeginPopupEx(menu, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                    ImGuiWindowFlags_NoSavedSettings)) {
    text_frame_auto_size_menu(app);
    ImGui::EndPopup();
  }
}

}  // namespace

ImVec2 task_bar_position(ImVec4 s, ImVec4 c, float w) {
  const float lo = c.x + kTaskBarMargin;
  const float hi = std::max(c.z - w - kTaskBarMargin, lo);
  const float x = std::clamp((s.x + s.z) / 2 - w / 2, lo, hi);
  float y = s.w + kTaskBarGap;
  if (y + kTaskBarRowHeight > c.w - kTaskBarMargin)
    y = std::max(s.y - kTaskBarRowHeight - kTaskBarGap, c.y + kTaskBarMargin);
  if (y + kTaskBarRowHeight > c.w - 4) y = c.w - 44;
  return ImVec2(x, y);
}

void place_task_bar(UiApp& app, ImVec4 selection, ImVec4 canvas) {
  if (!app.state.taskBar) return;
  const std::optional<std::size_t> active = active_document_index(app);
  if (!active) return;
  const Selection& sel = app.engine.docs[*active].selection;
  if (!sel.text && sel.items.empty()) return;
  const bool editing = sel.text.has_value();
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImVec2 at = task_bar_position(selection, canvas, ui::task_bar_width(ctx));
  ImGui::SetNextWindowPos(at);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, tbar_color(palette_slot::panel_fill));
  ImGui::PushStyleColor(ImGuiCol_Border, tbar_color(21));
  if (ImGui::Begin("task_bar", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_NoFocusOnAppearing)) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    // The shadow: black at alpha 80, two points down, blurred over eight.
    ImDrawList& bg = *ImGui::GetBackgroundDrawList();
    for (int k = 8; k >= 1; k -= 2)
      bg.AddRectFilled(ImVec2(w->Pos.x - float(k) / 2, w->Pos.y + 2 - float(k) / 2),
                       ImVec2(w->Pos.x + w->Size.x + float(k) / 2, w->Pos.y + w->Size.y + 2 + float(k) / 2),
                       IM_COL32(0, 0, 0, 80 / 4), 6 + float(k) / 2);
    ImGui::SetCursorPos(ImVec2(4, 0));
    ImGui::BeginGroup();
    task_bar_row(app, tbar_color(palette_slot::icon), editing);
    ImGui::EndGroup();
    ImGui::SameLine(0, 0);
    ImGui::Dummy(ImVec2(8, kTaskBarRowHeight));
    ui::record_area_rect(ctx, "task_bar", w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y));
  }
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
}

void task_bar_row(UiApp& app, ImU32 icon_color, bool editing) {
  // Items centred on a row exactly 36 points high.
  ImGui::Dummy(ImVec2(0, kTaskBarRowHeight));
  ImGui::SameLine(0, 0);
  const float top = ImGui::GetCursorPosY();
  ImGui::SetCursorPosY(top + (kTaskBarRowHeight - 24) / 2);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 0));
  ImGui::BeginGroup();
  task_bar_body(app, icon_color, editing);
  ImGui::EndGroup();
  ImGui::PopStyleVar();
}

void task_bar_more_button(UiApp& app) {
  const ui::Response r = widget::allocate(ImVec2(22, 21), widget::auto_id("task_bar_more"), true);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  if (r.hovered) list.AddRectFilled(r.min, r.max, tbar_color(palette_slot::hover_fill), 2);
  const float cy = (r.min.y + r.max.y) / 2;
  for (float dx : {4.0f, 11.0f, 18.0f})
    list.AddCircleFilled(ImVec2(r.min.x + dx, cy), 1.8f, tbar_color(palette_slot::icon));
  if (r.hovered) ui::show_tooltip("More Options");
  const ImGuiID menu = widget::auto_id("task_bar_more_menu");
  if (r.clicked) toggle_popup_below(menu, r);
  if (ImGui::BeginPopupEx(menu, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                    ImGuiWindowFlags_NoSavedSettings)) {
    show_task_bar_menu(app);
    ImGui::EndPopup();
  }
}

void show_task_bar(UiApp& app, bool editing) {
  if (!editing) {
    fit_text_button(app);
    ImGui::SameLine();
    tbar_divider();
    ImGui::SameLine();
  }
  const std::optional<json::Value> attrs = selection_text_attrs(app);
  if (!attrs) return;
  const json::Value* chars = tbar_member(&*attrs, "chars");
  const json::Value* para = tbar_member(&*attrs, "para");
  const FontSet set = tbar_font_set(app);
  // Family and style.
  const std::string family = tbar_text(chars, "fontFamily").value_or("");
  const Shared<std::vector<FontMenuEntry>> kept_entries =
      sorted_font_menu_entries(set, app.engine.prefs.showFontNamesInEnglish);
  const std::vector<FontMenuEntry>& entries = *kept_entries;
  auto display = [&](const FontMenuEntry& e) {
    return !app.engine.prefs.showFontNamesInEnglish && e.localized_family ? *e.localized_family : e.family;
  };
  std::string shown = family.empty() ? "—" : family;
  for (const FontMenuEntry& e : entries)
    if (e.family == family) shown = display(e);
  {
    const VerbatimTexts verbatim;  // font names
    ImGui::PushID("tb_family");
    const std::optional<std::optional<std::size_t>> picked = dropdown_button(shown, 150, [&] {
      std::optional<std::size_t> pick;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        ImGui::PushID(int(i));
        if (ui::selectable(display(entries[i]), entries[i].family == family).clicked) pick = i;
        ImGui::PopID();
      }
      return pick;
    });
    ImGui::PopID();
    if (picked && *picked) {
      const std::string chosen = entries[**picked].family;
      json::Value a = json::Object{};
      a["fontFamily"] = chosen;
      // The text keeps its style (Bold stays bold) when the family has it.
      a["fontStyle"] = style_for_family_change(family_styles(set, chosen),
                                               tbar_text(chars, "fontStyle").value_or("Regular"));
      (void)run_ui_command(app, "type.char", tbar_one("attrs", std::move(a)));
    }
    ImGui::SameLine();
    const std::string style = tbar_text(chars, "fontStyle").value_or("");
    const std::vector<std::string> styles =
        family.empty() ? std::vector<std::string>{} : family_styles(set, family);
    ImGui::PushID("tb_style");
    const std::optional<std::optional<std::string>> picked_style =
        dropdown_button(style.empty() ? std::string("—") : style, 90, [&] {
          std::optional<std::string> pick;
          for (const std::string& s : styles)
            if (ui::selectable(s, s == style).clicked) pick = s;
          return pick;
        });
    ImGui::PopID();
    if (picked_style && *picked_style)
      (void)run_ui_command(app, "type.char",
                           tbar_one("attrs", tbar_one("fontStyle", json::Value(**picked_style))));
  }
  ImGui::SameLine();
  {
    const ui::Response icon = widget::allocate(ImVec2(18, 18), 0, false);
    paint_icon(*ImGui::GetWindowDrawList(), icon.min, icon.max, "font-size", tbar_color(palette_slot::icon));
  }
  ImGui::SameLine();
  SpinField size;
  const json::Value* size_value = tbar_member(chars, "size");
  if (size_value && size_value->is_number()) size.value = size_value->as_f64();
  size.id_salt = "tb_size";
  size.presets = {6, 8, 9, 10, 11, 12, 14, 18, 24, 30, 36, 48, 60, 72};
  size.format = SpinCustom{" pt", 2};
  size.min = kTaskBarSizeMin;
  size.max = kTaskBarSizeMax;
  size.width = 70;
  if (std::optional<double> v = spin_field(size))
    (void)run_ui_command(app, "type.char", tbar_one("attrs", tbar_one("size", tbar_number(*v))));
  ImGui::SameLine();
  tbar_divider();
  ImGui::SameLine();
  const std::string fill = tbar_text(chars, "fill").value_or("[Black]");
  if (std::optional<std::string> picked = tbar_swatch_chip(app, "tb_fill", fill, false, "Fill"))
    (void)run_ui_command(app, "type.char", tbar_one("attrs", tbar_one("fill", json::Value(*picked))));
  ImGui::SameLine();
  const std::string align = tbar_text(para, "align").value_or("left");
  const ui::Response align_button =
      tooltip_icon_button(align_icon(align), false, "Paragraph alignment", 23, 21);
  const ImGuiID align_menu = widget::auto_id("tb_align_menu");
  if (align_button.clicked) toggle_popup_below(align_menu, align_button);
  if (ImGui::BeginPopupEx(align_menu, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                          ImGuiWindowFlags_NoSavedSettings)) {
    paragraph_align_menu(app, align);
    ImGui::EndPopup();
  }
  ImGui::SameLine();
  if (tooltip_icon_button("frame-options", false, "Text Frame Options", 23, 21).clicked)
    open_ui_dialog(app, "textFrameOptions");
}

void show_graphic_task_bar(UiApp& app) {
  const std::optional<SelectionSummary> s = selection_summary(app);
  if (!s || !tbar_document(app)) return;
  if (s->graphic_frame) {
    static constexpr std::array<std::array<std::string_view, 3>, 4> kFits{{
        {"fit-fill", "fillProportionally", "Fill Frame Proportionally"},
        {"fit-prop", "fitProportionally", "Fit Content Proportionally"},
        {"fit-frame", "fitFrameToContent", "Fit Frame to Content"},
        {"fit-center", "centerContent", "Center Content"},
    }};
    for (const auto& [icon, mode, hover] : kFits) {
      if (tooltip_icon_button(icon, false, hover, 23, 21).clicked)
        (void)run_ui_command(app, "object.fit", tbar_one("mode", json::Value(mode)));
      ImGui::SameLine();
    }
    tbar_divider();
    ImGui::SameLine();
  }
  if (std::optional<std::string> picked = tbar_swatch_chip(app, "tb_gfill", s->fill_swatch, false, "Fill"))
    (void)run_ui_command(app, "object.fill", tbar_one("swatch", json::Value(*picked)));
  ImGui::SameLine();
  if (std::optional<std::string> picked =
          tbar_swatch_chip(app, "tb_gstroke", s->stroke_swatch, true, "Stroke"))
    (void)run_ui_command(app, "object.stroke", tbar_one("swatch", json::Value(*picked)));
  ImGui::SameLine();
  SpinField weight;
  weight.value = s->stroke_weight;
  weight.id_salt = "tb_sw";
  weight.presets = {0.25, 0.5, 1, 2, 3, 4, 6, 8, 10};
  weight.format = SpinCustom{" pt", 3};
  weight.min = 0;
  weight.max = 800;
  weight.width = 64;
  weight.show_stepper = true;
  if (std::optional<double> v = spin_field(weight))
    (void)run_ui_command(app, "object.stroke", tbar_one("weight", tbar_number(*v)));
  ImGui::SameLine();
  tbar_divider();
  ImGui::SameLine();
  if (tooltip_icon_button("objalign-top", false, "Bring to Front", 23, 21).clicked)
    (void)run_ui_command(app, "object.bringToFront", json::Object{});
  ImGui::SameLine();
  if (tooltip_icon_button("objalign-bottom", false, "Send to Back", 23, 21).clicked)
    (void)run_ui_command(app, "object.sendToBack", json::Object{});
  if (s->count >= 2) {
    ImGui::SameLine();
    if (small_text_button("Group", 52).clicked) (void)run_ui_command(app, "object.group", json::Object{});
  }
}

}  // namespace pm
