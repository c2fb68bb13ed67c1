#include "ui/panels/properties/small_panels.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "geom/units.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/icons/icon_painter.h"
#include "ui/panels/properties/arrowhead_row.h"
#include "ui/shared/control_strip.h"
#include "ui/shared/panel_helpers.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pickers.h"
#include "ui/shared/style_names.h"
#include "ui/shared/style_pieces.h"
#include "ui/widgets/spin_field.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

using props::obj1;
using props::send;

namespace {

// The first selected item of the active document, copied for the frame.
std::optional<Item> selected_item_copy(const UiApp& app) {
  const DocSlot* slot = props::active_slot_of(app);
  if (!slot || slot->selection.items.empty()) return std::nullopt;
  Shared<Item> item = item_by_id(*slot->document, slot->selection.items.front());
  if (!item) return std::nullopt;
  return *item;
}

// A row of selectable buttons for a named choice; a click sends its name
// (also when already chosen).
template <std::size_t N>
void choice_buttons(UiApp& app, std::string_view key,
                    const std::array<std::pair<std::string_view, std::string_view>, N>& rows,
                    std::size_t current) {
  // Cap and Join both offer "Round": each row has ids of its own.
  ImGui::PushID(std::string(key).c_str());
  for (std::size_t i = 0; i < N; ++i) {
    if (i) ImGui::SameLine();
    if (props::inline_selectable(rows[i].second, i == current).clicked)
      send(app, "object.stroke", obj1(key, rows[i].first));
    props::note_control(std::string(key) + ":" + std::string(rows[i].first));
  }
  ImGui::PopID();
}

std::string_view stroke_type_label(const StrokeType& type) {
  static constexpr std::array<std::string_view, 12> labels{"Solid",
                                                           "Dashed",
                                                           "Dotted",
                                                           "Thick - Thin",
                                                           "Thin - Thick",
                                                           "Thin - Thin",
                                                           "Thick - Thick",
                                                           "Thin - Thick - Thin",
                                                           "Thick - Thin - Thick",
                                                           "Wavy",
                                                           "Straight Hash",
                                                           "Stripes"};
  if (const auto* style = std::get_if<StrokeStyle>(&type)) return style->name;
  return labels[std::min<std::size_t>(type.index(), labels.size() - 1)];
}

void arrowhead_combo(UiApp& app, std::string_view key, Arrowhead current, ImU32 color) {
  const std::size_t cur = static_cast<std::size_t>(current);
  const ui::Response box = props::dropdown_face(
      key, arrowhead_label(static_cast<std::uint8_t>(std::min<std::size_t>(cur, 255))), 140);
  if (!props::popup_below(key, box.clicked, box, 140)) return;
  static constexpr std::array<std::size_t, 12> order{0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (std::size_t v : order) {
    ImGui::PushID(static_cast<int>(v));
    if (arrowhead_menu_row(static_cast<std::uint8_t>(v), key == "start", static_cast<std::uint8_t>(cur),
                           color, app, key))
      ImGui::CloseCurrentPopup();
    ImGui::PopID();
  }
  ImGui::EndPopup();
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kBlendModes{{
    {"Normal", "Normal"},
    {"Multiply", "Multiply"},
    {"Screen", "Screen"},
    {"Overlay", "Overlay"},
    {"SoftLight", "Soft Light"},
    {"HardLight", "Hard Light"},
    {"ColorDodge", "Color Dodge"},
    {"ColorBurn", "Color Burn"},
    {"Darken", "Darken"},
    {"Lighten", "Lighten"},
    {"Difference", "Difference"},
    {"Exclusion", "Exclusion"},
    {"Hue", "Hue"},
    {"Saturation", "Saturation"},
    {"Color", "Color"},
    {"Luminosity", "Luminosity"},
}};

}  // namespace

// ------------------------------------------------------------------ stroke

void show_stroke_panel(UiApp& app) {
  const std::optional<SelectionSummary> summary = selection_summary(app);
  if (!summary) {
    props::row_label("Select an object.");
    return;
  }
  const std::optional<Item> item = selected_item_copy(app);
  if (!item) return;
  const Stroke& stroke = item->stroke;
  const ImU32 heading = widget_color(widget_palette(), palette_slot::text_strong);
  if (!ImGui::BeginTable("stroke_panel", 2)) return;
  auto row = [](std::string_view label) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    props::row_label(label);
    ImGui::TableNextColumn();
  };
  row("Weight:");
  if (std::optional<double> v =
          spin_field(props::spin("sw", summary->stroke_weight, props::suffix(" pt", 3), 60)))
    send(app, "object.stroke", obj1("weight", props::num(*v)));
  props::note_control("sw");
  row("Cap:");
  choice_buttons<3>(app, "cap", {{{"butt", "Butt"}, {"round", "Round"}, {"projecting", "Projecting"}}},
                    static_cast<std::size_t>(stroke.cap));
  row("Join:");
  choice_buttons<3>(app, "join", {{{"miter", "Miter"}, {"round", "Round"}, {"bevel", "Bevel"}}},
                    static_cast<std::size_t>(stroke.join));
  row("Miter Limit:");
  if (std::optional<double> v =
          spin_field(props::spin("smiter", stroke.miterLimit, props::suffix(" x", 0), 60)))
    send(app, "object.stroke", obj1("miterLimit", props::num(*v)));
  props::note_control("smiter");
  row("Align Stroke:");
  choice_buttons<3>(app, "align", {{{"center", "Center"}, {"inside", "Inside"}, {"outside", "Outside"}}},
                    static_cast<std::size_t>(stroke.align));
  row("Type:");
  {
    const std::string_view current = stroke_type_label(stroke.type);
    std::optional<VerbatimTexts> verbatim;
    if (std::holds_alternative<StrokeStyle>(stroke.type)) verbatim.emplace();
    const ui::Response box = props::dropdown_face("stype", current, 140);
    verbatim.reset();
    if (props::popup_below("stype", box.clicked, box, 140)) {
      static constexpr std::array<std::string_view, 11> kinds{
          "solid",      "dashed",        "dotted",         "thickThin", "thinThick", "thinThin",
          "thickThick", "thinThickThin", "thickThinThick", "wavy",      "hashed"};
      static constexpr std::array<std::string_view, 11> labels{"Solid",
                                                               "Dashed",
                                                               "Dotted",
                                                               "Thick - Thin",
                                                               "Thin - Thick",
                                                               "Thin - Thin",
                                                               "Thick - Thick",
                                                               "Thin - Thick - Thin",
                                                               "Thick - Thin - Thick",
                                                               "Wavy",
                                                               "Straight Hash"};
      for (std::size_t i = 0; i < kinds.size(); ++i) {
        const bool clicked = ui::selectable(labels[i], labels[i] == current).clicked;
        props::note_control("stype:" + std::string(kinds[i]));
        if (clicked) {
          send(app, "object.stroke", quick_stroke_type_args(kinds[i]));
          ImGui::CloseCurrentPopup();
        }
      }
      if (const Document* doc = props::active_doc_of(app); doc && !doc->strokeStyles.empty()) {
        ImGui::Separator();
        const VerbatimTexts names;
        for (const StrokeStyleDef& s : doc->strokeStyles)
          if (ui::selectable(s.name, s.name == current).clicked) {
            json::Value type = obj1("kind", "style");
            type["name"] = s.name;
            send(app, "object.stroke", obj1("type", std::move(type)));
            ImGui::CloseCurrentPopup();
          }
      }
      ImGui::EndPopup();
    }
  }
  row("Start/End:");
  arrowhead_combo(app, "start", stroke.start, heading);
  row("");
  arrowhead_combo(app, "end", stroke.end, heading);
  row("Gap Color:");
  stroke_gap_swatch_picker(app, "sgap", stroke.gapSwatch);
  row("Color:");
  stroke_swatch_picker(app, "spick", summary->stroke_swatch);
  ImGui::EndTable();
}

// ----------------------------------------------------------------- effects

void show_effects_panel(UiApp& app) {
  if (!props::active_slot_of(app)) return;
  const std::optional<Item> item = selected_item_copy(app);
  if (!item) {
    props::row_label("Select an object.");
    return;
  }
  const double opacity = item->opacity;
  const std::size_t blend = static_cast<std::size_t>(item->blend);
  const std::string_view blend_name = json::EnumInfo<BlendMode>::wire[blend];
  std::string_view blend_label = "Normal";
  for (const auto& [name, label] : kBlendModes)
    if (name == blend_name) blend_label = label;
  const ui::Response box = props::dropdown_face("blend", blend_label, 130);
  if (props::popup_below("blend", box.clicked, box, 130)) {
    for (const auto& [name, label] : kBlendModes)
      if (ui::selectable(label, name == blend_name).clicked) {
        // The blend mode alone: each selected item keeps its own opacity.
        send(app, "object.opacity", obj1("blend", name));
        ImGui::CloseCurrentPopup();
      }
    ImGui::EndPopup();
  }
  ImGui::SameLine();
  props::row_label("Opacity");
  ImGui::SameLine();
  if (std::optional<double> v = spin_field(props::spin("eop", opacity * 100, props::suffix("%", 0), 46)))
    send(app, "object.opacity", obj1("opacity", props::num(std::clamp(*v / 100, 0.0, 1.0))));
  props::note_control("eop");
  props::vspace(8);
  panel_separator();
  const DropShadow& shadow = item->effects.dropShadow;
  bool on = shadow.on;
  if (ui::checkbox("Drop Shadow", &on).changed) send(app, "object.dropShadow", obj1("on", on));
  props::note_control("Drop Shadow");
  if (!shadow.on || !ImGui::BeginTable("dsg", 4)) return;
  auto shadow_args = [](std::string_view key, json::Value v) {
    json::Value args = obj1("on", true);
    args[key] = std::move(v);
    return args;
  };
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  props::row_label("Distance");
  ImGui::TableNextColumn();
  if (auto v = spin_field(props::spin("dsd", shadow.distance, props::suffix(" pt", 1), 56)))
    send(app, "object.dropShadow", shadow_args("distance", props::num(*v)));
  props::note_control("dsd");
  ImGui::TableNextColumn();
  props::row_label("Angle");
  ImGui::TableNextColumn();
  const Document* doc = props::active_doc_of(app);
  const double angle = shadow.globalLight && doc ? doc->settings.globalLight : shadow.angle;
  if (auto v = spin_field(props::spin("dsa", angle, props::suffix("°", 0), 50))) {
    if (shadow.globalLight)
      send(app, "object.globalLight", obj1("angle", props::num(*v)));
    else
      send(app, "object.dropShadow", shadow_args("angle", props::num(*v)));
  }
  props::note_control("dsa");
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(3);
  bool global = shadow.globalLight;
  if (ui::checkbox("Use Global Light", &global).changed)
    send(app, "object.dropShadow", shadow_args("globalLight", global));
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  props::row_label("Opacity");
  ImGui::TableNextColumn();
  // The shadow's opacity is a fraction like every opacity: kept to 0–100 %.
  if (auto v = spin_field(props::spin("dso", shadow.opacity * 100.0, props::suffix("%", 0), 56, 0, 100)))
    send(app, "object.dropShadow", shadow_args("opacity", props::num(*v / 100)));
  props::note_control("dso");
  ImGui::TableNextColumn();
  props::row_label("Size");
  ImGui::TableNextColumn();
  if (auto v = spin_field(props::spin("dss", shadow.size, props::suffix(" pt", 1), 50)))
    send(app, "object.dropShadow", shadow_args("size", props::num(*v)));
  props::note_control("dss");
  ImGui::EndTable();
}

// ---------------------------------------------------- attributes, pathfinder

void show_attributes_panel(UiApp& app) {
  const std::optional<Item> item = selected_item_copy(app);
  if (!item) {
    props::row_label("Select an object.");
    return;
  }
  const std::array<std::tuple<std::string_view, std::string_view, bool>, 4> rows{{
      {"overprintFill", "Overprint Fill", item->fill.overprint},
      {"overprintStroke", "Overprint Stroke", item->stroke.overprint},
      {"nonprinting", "Nonprinting", item->nonprinting},
      {"overprintGap", "Overprint Gap", item->stroke.gapOverprint},
  }};
  if (!ImGui::BeginTable("attributes_panel", 2)) return;
  for (const auto& [key, label, value] : rows) {
    ImGui::TableNextColumn();
    bool v = value;
    if (ui::checkbox(label, &v).changed) send(app, "object.attributes", obj1(key, v));
    props::note_control(key);
  }
  ImGui::EndTable();
}

void show_pathfinder_panel(UiApp& app) {
  props::strong_label("Pathfinder");
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> ops{{
      {"Add", "add"},
      {"Subtract", "subtract"},
      {"Intersect", "intersect"},
      {"Exclude Overlap", "exclude"},
      {"Minus Back", "minusBack"},
  }};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const std::string label = ui::widget_display_text(ops[i].first);
    const float width = ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
    if (i && ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <
                 ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x)
      ImGui::SameLine();
    if (ui::button(ops[i].first).clicked) send(app, "object.pathfinder", obj1("op", ops[i].second));
    props::note_control(ops[i].first);
  }
  props::vspace(4);
  props::strong_label("Paths");
  if (ui::button("Make Compound").clicked) send(app, "object.makeCompoundPath", json::Object{});
  ImGui::SameLine();
  if (ui::button("Release").clicked) send(app, "object.releaseCompoundPath", json::Object{});
}

// ------------------------------------------------------ preflight and info

namespace {
std::vector<PreflightRow> rows_of(const std::vector<PreflightIssue>& issues) {
  std::vector<PreflightRow> rows;
  rows.reserve(issues.size());
  for (const PreflightIssue& i : issues) rows.push_back(PreflightRow{i.severity, i.message, i.item, i.page});
  return rows;
}
}  // namespace

std::optional<std::vector<PreflightRow>> preflight_rows(UiApp& app, double now) {
  const std::shared_ptr<const std::vector<PreflightIssue>> issues = preflight_findings(app, now);
  if (!issues) return std::nullopt;
  return rows_of(*issues);
}

namespace {
// The panel's rows, made again only for new findings: a long document can
// have thousands, and the panel is drawn every frame.
struct PreflightRowsMemo {
  std::shared_ptr<const std::vector<PreflightIssue>> from;
  std::optional<std::vector<PreflightRow>> rows;
};
}  // namespace

std::string preflight_summary_text(bool french, std::span<const PreflightRow> issues) {
  if (issues.empty()) return std::string(localize_text(french, "No errors"));
  const std::size_t errors = std::size_t(std::count_if(
      issues.begin(), issues.end(), [](const PreflightRow& i) { return i.severity == "error"; }));
  // Counted whole, so that each language takes its own singular: "1 error".
  const std::size_t warnings = issues.size() - errors;
  return cat(localize_text(french, cat(errors, errors == 1 ? " error" : " errors")), ", ",
             localize_text(french, cat(warnings, warnings == 1 ? " warning" : " warnings")));
}

void show_preflight_panel(UiApp& app) {
  // The findings of the status line's count, made on its thread: the
  // checks compose every story, seconds for a long document. Until it
  // answers for an edit the findings before stand.
  const DocSlot* active = props::active_slot_of(app);
  const std::shared_ptr<PreflightRowsMemo> memo =
      ui::memory_shared<PreflightRowsMemo>(*ImGui::GetCurrentContext(), ui::global_id("preflight_panel"));
  if (std::shared_ptr<const std::vector<PreflightIssue>> now = preflight_findings(app, ImGui::GetTime());
      now != memo->from) {
    memo->rows = now ? std::optional(rows_of(*now)) : std::nullopt;
    memo->from = std::move(now);
  }
  const std::optional<std::vector<PreflightRow>>& findings = memo->rows;
  static const std::vector<PreflightRow> kNone;
  const std::vector<PreflightRow>& issues = findings ? *findings : kNone;
  const bool error =
      std::any_of(issues.begin(), issues.end(), [](const PreflightRow& i) { return i.severity == "error"; });
  {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(10, 10));
    props::note_control("preflight_dot");
    ImGui::GetWindowDrawList()->AddCircleFilled(
        ImVec2(at.x + 5, at.y + 5), 4.5f, error ? IM_COL32(235, 50, 50, 255) : IM_COL32(60, 200, 90, 255));
    ImGui::SameLine();
    const VerbatimTexts verbatim;  // translated piece by piece
    ui::label(active && !findings ? std::string(localize_text(app.french, "Checking…"))
                                  : preflight_summary_text(app.french, issues));
    props::note_control("preflight_summary");
  }
  props::vspace(8);
  panel_separator();
  const bool has_document = active != nullptr;
  for (std::size_t i = 0; i < issues.size(); ++i) {
    const PreflightRow& issue = issues[i];
    ImGui::PushID(static_cast<int>(i));
    bool clicked = false;
    {
      const VerbatimTexts verbatim;  // the engine's message, in the interface's language
      widget::ScopedFont font("", 11);
      clicked = ui::button(std::string(issue.severity == "error" ? "⛔" : "⚠") + "  " +
                           localize_warning(app.french, issue.message))
                    .clicked;
    }
    props::note_control("issue" + std::to_string(i));
    if (issue.page && has_document) {
      const VerbatimTexts verbatim;
      widget::ScopedFont font("", 10);
      props::muted_label("   " + std::string(localize_text(app.french, "page")) + " " +
                         page_label(app.engine, *issue.page));
    }
    if (clicked) {
      if (issue.item) send(app, "selection.set", obj1("ids", json::Array{json::Value(*issue.item)}));
      if (issue.page) go_to_page(app, *issue.page);
    }
    ImGui::PopID();
  }
}

std::string document_counts_text(const UiApp& app) {
  const Document* doc = props::active_doc_of(app);
  if (!doc) return {};
  std::size_t pages = 0;
  std::vector<Id> ids;
  for (const Shared<Spread>& s : doc->spreads) {
    pages += s->pages.size();
    for (const Shared<Item>& item : s->items) collect_item_ids(*item, ids);
  }
  return std::to_string(pages) + " " + std::string(localize_text(app.french, "pages")) + " · " +
         std::to_string(doc->stories.size()) + " " + std::string(localize_text(app.french, "stories")) +
         " · " + std::to_string(ids.size()) + " " + std::string(localize_text(app.french, "items"));
}

std::vector<std::string> selection_info_lines(const UiApp& app) {
  const std::optional<SelectionSummary> s = selection_summary(app);
  if (!s) return {};
  const Unit unit = props::doc_units(app);
  auto m = [&](double v) {
    std::string text = format_measurement(v, unit, 3);
    return app.french ? with_decimal_comma(std::move(text)) : text;
  };
  // French puts a space before the colon ("X :", "Fond :").
  const std::string_view colon = app.french ? " : " : ": ";
  return {cat(localize_text(app.french, "X:"), " ", m(s->left), "   ", localize_text(app.french, "Y:"), " ",
              m(s->top)),
          cat(localize_text(app.french, "W:"), " ", m(s->right - s->left), "   ",
              localize_text(app.french, "H:"), " ", m(s->bottom - s->top)),
          cat(localize_text(app.french, "Fill"), colon, s->fill_swatch, "   ",
              localize_text(app.french, "Stroke"), colon, s->stroke_swatch)};
}

void show_fallback_panel(UiApp& app) {
  const VerbatimTexts verbatim;  // the lines are translated piece by piece
  const std::vector<std::string> lines = selection_info_lines(app);
  if (!lines.empty()) {
    for (const std::string& line : lines) ui::label(line);
  } else if (props::active_slot_of(app)) {
    ui::label(document_counts_text(app));
  }
  const double ms = last_canvas_render_ms(app);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %.1f ms", std::string(localize_text(app.french, "Render")).c_str(), ms);
  props::muted_label(buf);
}

// -------------------------------------------------------------- style list

void show_style_list(UiApp& app, bool paragraph) {
  const Document* doc = props::active_doc_of(app);
  if (!doc) return;
  std::vector<std::string> names;
  if (paragraph)
    for (const ParagraphStyle& s : doc->styles->paragraph) names.push_back(s.name);
  else
    for (const CharacterStyle& s : doc->styles->character) names.push_back(s.name);
  const std::optional<json::Value> attrs = selection_text_attrs(app);
  const std::optional<std::string> current =
      attrs ? props::string_of(props::member_of(&*attrs, paragraph ? "paragraphStyle" : "characterStyle"))
            : std::nullopt;
  const json::Value* overrides =
      attrs ? props::member_of(&*attrs, paragraph ? "paraOverrides" : "charOverrides") : nullptr;
  const bool marker = overrides && overrides->kind() == json::Kind::U64 && overrides->as_u64() > 0;
  const std::string lang = app.french ? "fr" : "";
  {
    const VerbatimTexts verbatim;
    widget::ScopedFont font("", 11);
    props::muted_label(current ? std::string(localize_style_name(lang, *current)) + (marker ? "+" : "")
                               : std::string(localize_text(app.french, "No text selected")));
  }
  std::vector<std::string> groups;
  for (const std::string& n : names)
    if (const std::size_t slash = n.rfind('/'); slash != std::string::npos)
      groups.push_back(n.substr(0, slash));
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  auto style_row = [&](const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::string shown =
        slash == std::string::npos ? std::string(localize_style_name(lang, name)) : name.substr(slash + 1);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ui::Response r = widget::allocate(ImVec2(std::max(widget::available_width(), 1.0f), 22),
                                            widget::auto_id("row:" + name), true);
    props::note_control("style:" + name);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    if (current && *current == name)
      list.AddRectFilled(r.min, r.max, IM_COL32(107, 10, 82, 255));
    else if (r.hovered)
      list.AddRectFilled(r.min, r.max, IM_COL32(37, 45, 49, 255));
    ui::painter_text(list, ImVec2(at.x + 8, at.y + 11 - 8), shown, "", 12.5f,
                     widget_color(widget_palette(), palette_slot::text));
    if (r.double_clicked && paragraph) {
      open_ui_dialog(app, "paragraphStyleOptions", obj1("name", name));
    } else if (r.clicked) {
      json::Value args = obj1("name", name);
      args["clearOverrides"] = ImGui::GetIO().KeyAlt;
      send(app, paragraph ? "style.paragraph.apply" : "style.character.apply", std::move(args));
    }
    const ImGuiID menu = widget::auto_id("style_menu:" + name);
    if (r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) ImGui::OpenPopupEx(menu);
    if (ImGui::BeginPopupEx(menu, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                      ImGuiWindowFlags_NoSavedSettings)) {
      style_row_context_menu(app, name, shown, paragraph, current, groups);
      ImGui::EndPopup();
    }
  };
  for (const std::string& n : names)
    if (n.rfind('/') == std::string::npos && !(paragraph && n == "[No Paragraph Style]")) style_row(n);
  for (const std::string& g : groups) {
    const VerbatimTexts verbatim;
    ImGui::PushID(paragraph ? 1 : 0);
    if (ui::collapsing_header(g + "##group", ImGuiTreeNodeFlags_DefaultOpen))
      for (const std::string& n : names)
        if (n.rfind('/') != std::string::npos && n.substr(0, n.rfind('/')) == g) style_row(n);
    ImGui::PopID();
  }
  props::vspace(6);
  {
    widget::ScopedFont font("", 10.5f);
    ui::label_colored("Alt+click clears overrides", IM_COL32(90, 99, 102, 255));
  }
  ImGui::SameLine();
  new_style_from_selection_button(app, paragraph ? TextStyleKind::paragraph : TextStyleKind::character);
}

// ---------------------------------------------------------------- dispatch

bool show_small_panel_if_known(UiApp& app, std::string_view id) {
  using Body = void (*)(UiApp&);
  static constexpr std::array<std::pair<std::string_view, Body>, 12> panels{{
      {"paragraphStyles", [](UiApp& a) { show_style_list(a, true); }},
      {"characterStyles", [](UiApp& a) { show_style_list(a, false); }},
      {"character", &show_character_panel},
      {"paragraph", &show_paragraph_panel},
      {"stroke", &show_stroke_panel},
      {"effects", &show_effects_panel},
      {"attributes", &show_attributes_panel},
      {"pathfinder", &show_pathfinder_panel},
      {"align", &show_align_panel},
      {"textWrap", &show_text_wrap_panel},
      {"links", &show_links_panel},
      {"preflight", &show_preflight_panel},
  }};
  for (const auto& [name, body] : panels)
    if (name == id) {
      body(app);
      return true;
    }
  return false;
}

}  // namespace pm
