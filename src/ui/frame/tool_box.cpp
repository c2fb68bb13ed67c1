#include "ui/frame/tool_box.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/frame/frame_layout.h"
#include "ui/i18n/translate.h"
#include "ui/icons/icon_painter.h"
#include "ui/shared/control_strip.h"
#include "ui/shared/panel_helpers.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr ImU32 kToolBoxSelectedIcon = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kProxyLine = IM_COL32(76, 75, 75, 255);

float tb_grid(float v) { return std::round(v * 32.0f) / 32.0f; }

ImU32 tb_color(std::size_t slot) { return widget_color(widget_palette(), slot); }

json::Value tb_swatch_args(std::string_view name) {
  json::Value args = json::Object{};
  args["swatch"] = std::string(name);
  return args;
}

// A double-click on some tools opens their options.
void tool_double_click(UiApp& app, std::string_view id) {
  if (id == "polygonFrame" || id == "polygon") {
    CommandResult r = run_command(app.engine, "tool.polygonSettings", json::Object{});
    const json::Value reply = r ? std::move(*r) : json::Value();
    OpenDialog dialog;
    dialog.dialog = "polygonSettings";
    dialog.values = app.dialog_defaults ? app.dialog_defaults(dialog.dialog, reply)
                                        : (reply.is_object() ? reply : json::Value(json::Object{}));
    app.open_dialog = std::move(dialog);
    return;
  }
  std::string_view command;
  if (id == "selection") command = "transform.move";
  if (id == "rotate") command = "transform.rotate";
  if (id == "scale") command = "transform.scale";
  if (id == "shear") command = "transform.shear";
  if (!command.empty()) activate_menu_entry(app, command, json::Value());
}

void tool_group_row(const ToolSpec& tool, std::string_view current, std::optional<std::string_view>& chosen) {
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ui::Response r = widget::allocate(ImVec2(210, 24), widget::auto_id(tool.id), true);
  if (r.hovered) list.AddRectFilled(r.min, r.max, tb_color(palette_slot::hover_fill), 2);
  paint_icon(list, ImVec2(r.min.x + 4, r.min.y + 3), ImVec2(r.min.x + 22, r.min.y + 21), tool.icon,
             tb_color(palette_slot::icon));
  if (tool.id == current)
    list.AddCircleFilled(ImVec2(r.min.x - 2, r.min.y + 12), 2, tb_color(palette_slot::accent));
  const ui::GalleyRef label = widget::label_galley(tool.label, 12.5f, "", tb_color(palette_slot::text));
  widget::paint_galley_at(list, *label, ImVec2(r.min.x + 28, r.min.y + 12), 0, 0.5f);
  if (tool.shortcut) {
    const VerbatimTexts verbatim;  // key names are not translated
    const ui::GalleyRef key = widget::plain_galley(*tool.shortcut, 11.5f, tb_color(palette_slot::text_muted));
    widget::paint_galley_at(list, *key, ImVec2(r.max.x - 6, r.min.y + 12), 1, 0.5f);
  }
  if (r.clicked) chosen = tool.id;
}

// The rows of a tool group's pop-out, in list order.
void tool_group_rows(const std::vector<ToolSpec>& group, std::string_view current,
                     std::optional<std::string_view>& chosen) {
  for (const ToolSpec& t : group) tool_group_row(t, current, chosen);
}

void show_tool_flyout(const std::vector<ToolSpec>& group, ImVec2 at, std::size_t slot,
                      std::string_view current, std::optional<std::string_view>& chosen) {
  ImGui::SetNextWindowPos(at);
  const std::string id = "flyout" + std::to_string(slot);
  if (ImGui::Begin(id.c_str(), nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_NoFocusOnAppearing)) {
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    tool_group_rows(group, current, chosen);
  }
  ImGui::End();
}

// Groups and the press that opened a flyout by holding: its release is not
// a click on the group.
struct ToolRowState {
  std::optional<std::string_view> chosen;
};

void show_tools_header(UiApp& app, float width) {
  ImGui::Dummy(ImVec2(0, 3));
  ImGui::SetCursorPosX(tb_grid(width / 2 - 8));
  const bool double_column = app.state.toolsDoubleColumn;
  if (icon_button(double_column ? "double-chevron-left" : "double-chevron-right", 16, false,
                  "Toggle double column")
          .clicked)
    app.state.toolsDoubleColumn = !double_column;
  ImGui::Dummy(ImVec2(0, 2));
}

void show_tool_group_row(UiApp& app, std::size_t& cursor, int columns, std::string_view current,
                         ToolRowState& row) {
  const auto& slots = tool_groups();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID held_key = ui::global_id("tool_flyout_held");
  ImGui::SetCursorPosX(8);
  for (int c = 0; c < columns && cursor < slots.size() && !slots[cursor].empty(); ++c, ++cursor) {
    if (c > 0) ImGui::SameLine(0, 4);
    const auto& group = slots[cursor];
    const ToolSpec& tool = shown_tool(group, current);
    const bool selected =
        std::any_of(group.begin(), group.end(), [&](const ToolSpec& t) { return t.id == current; });
    ImGui::PushID(int(cursor));
    const ui::Response r = frame::tool_button(tool.icon, selected, tool_hover_text(tool));
    ImGui::PopID();
    const bool multi = group.size() > 1;
    if (multi)
      list.AddTriangleFilled(ImVec2(r.max.x - 3, r.max.y - 3), ImVec2(r.max.x - 7, r.max.y - 3),
                             ImVec2(r.max.x - 3, r.max.y - 7), tb_color(palette_slot::icon));
    // The release of a press that opened the flyout by holding is no click.
    const bool held_open = ui::memory_get_temp<std::size_t>(ctx, held_key) == cursor;
    if (r.clicked && !held_open) row.chosen = tool.id;
    if (r.hovered && ImGui::IsMouseDoubleClicked(0)) tool_double_click(app, tool.id);
    if (multi) {
      const bool secondary = r.hovered && ImGui::IsMouseClicked(1);
      const bool held = r.active && ImGui::GetIO().MouseDownDuration[0] > kToolFlyoutHoldSeconds;
      if (secondary || held) app.state.tool_flyout = cursor;
      if (held) ui::memory_insert_temp(ctx, held_key, cursor);
    }
    if (app.state.tool_flyout == cursor)
      show_tool_flyout(group, ImVec2(r.max.x + 4, r.min.y), cursor, current, row.chosen);
  }
}

// ------------------------------------------------------- proxy and view

std::optional<ChipFill> proxy_chip(const UiApp& app, std::string_view name) {
  const std::optional<std::size_t> active = active_document_index(app);
  if (!active) return std::nullopt;
  return swatch_chip_fill(*app.engine.docs[*active].document, name, 1);
}

void paint_fill_proxy(ImDrawList& list, ImVec2 min, ImVec2 max, const std::optional<ChipFill>& chip) {
  paint_swatch_chip(list, min, max, chip.value_or(ChipFill{ChipNone{}}));
  list.AddRect(min, max, tb_color(palette_slot::selected_fill));
}

}  // namespace

void paint_stroke_proxy(ImDrawList& list, ImVec2 min, ImVec2 max, const std::optional<ChipFill>& chip,
                        ImU32 panel_fill, ImU32 outline) {
  const ImVec2 in0(min.x + 5.5f, min.y + 5.5f), in1(max.x - 5.5f, max.y - 5.5f);
  const ChipSolid* solid = chip ? std::get_if<ChipSolid>(&*chip) : nullptr;
  if (solid) {
    list.AddRectFilled(min, max, IM_COL32(solid->color.r, solid->color.g, solid->color.b, solid->color.a));
    list.AddRectFilled(in0, in1, panel_fill);
    list.AddRect(in0, in1, outline);
  } else {
    paint_swatch_chip(list, min, max, ChipFill{ChipNone{}});
    list.AddRectFilled(in0, in1, panel_fill);
  }
  list.AddRect(min, max, outline);
}

namespace {

void apply_swatch_menu(UiApp& app, std::string_view command) {
  if (ui::button("Apply Color").clicked) {
    (void)run_ui_command(app, command, tb_swatch_args("[Black]"));
    ImGui::CloseCurrentPopup();
  }
  if (ui::button("Apply None").clicked) {
    (void)run_ui_command(app, command, tb_swatch_args("[None]"));
    ImGui::CloseCurrentPopup();
  }
}

void screen_mode_menu(UiApp& app) {
  static constexpr std::pair<std::string_view, std::string_view> kModes[] = {
      {"Normal", "normal"},
      {"Preview", "preview"},
      {"Bleed", "bleed"},
      {"Slug", "slug"},
      {"Presentation", "presentation"}};
  for (const auto& [label, mode] : kModes) {
    if (ui::button(label).clicked) {
      json::Value args = json::Object{};
      args["mode"] = std::string(mode);
      (void)run_ui_command(app, "view.screenMode", std::move(args));
      ImGui::CloseCurrentPopup();
    }
  }
}

// The apply and screen-mode buttons: a framed 28 × 21 face with a corner
// mark; a secondary click toggles their menu.
ui::Response proxy_face_button(std::string_view id, float centre_x, float top) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImRect bb(ImVec2(centre_x - 14, top), ImVec2(centre_x + 14, top + 21));
  const ui::Response r = widget::interact(bb, widget::auto_id(id), true);
  ImDrawList& list = *window->DrawList;
  list.AddRectFilled(bb.Min, bb.Max, tb_color(palette_slot::selected_fill), 2);
  list.AddRect(bb.Min, bb.Max, tb_color(palette_slot::selected_border), 2);
  list.AddTriangleFilled(ImVec2(bb.Max.x - 2, bb.Max.y - 2), ImVec2(bb.Max.x - 6, bb.Max.y - 2),
                         ImVec2(bb.Max.x - 2, bb.Max.y - 6), tb_color(palette_slot::icon));
  return r;
}

void proxy_separator(float left, float width) {
  const float y = tb_grid(ImGui::GetCursorScreenPos().y);
  ImGui::GetWindowDrawList()->AddLine(ImVec2(tb_grid(left + 6), y), ImVec2(tb_grid(left + width - 6), y),
                                      kProxyLine);
}

void show_proxy_and_view(UiApp& app, float width) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImDrawList& list = *window->DrawList;
  const float left = window->Pos.x;
  const float x0 = left + (width - 30) / 2;
  const std::optional<SelectionSummary> summary = selection_summary(app);
  const std::string fill_name = summary ? summary->fill_swatch : "[None]";
  const std::string stroke_name = summary ? summary->stroke_swatch : "[Black]";
  const ImGuiID front_key = ui::global_id("proxy_stroke_front");
  const ImGuiID text_key = ui::global_id("proxy_text");
  bool stroke_front = ui::memory_get_temp<bool>(ctx, front_key).value_or(false);
  const bool text_target = ui::memory_get_temp<bool>(ctx, text_key).value_or(false);

  // 1. Default colours and swap.
  float top = ImGui::GetCursorScreenPos().y;
  {
    const ui::Response def = widget::interact(ImRect(ImVec2(x0, top), ImVec2(x0 + 10, top + 10)),
                                              widget::auto_id("proxy_default"), true);
    paint_icon(list, def.min, def.max, "default-colors", tb_color(palette_slot::icon));
    if (def.hovered) ui::show_tooltip("Default Fill and Stroke (D)");
    const ui::Response swap = widget::interact(ImRect(ImVec2(x0 + 19, top), ImVec2(x0 + 30, top + 11)),
                                               widget::auto_id("proxy_swap_btn"), true);
    paint_icon(list, swap.min, swap.max, "swap", tb_color(palette_slot::icon));
    if (swap.hovered) ui::show_tooltip("Swap Fill and Stroke (Shift+X)");
    // Each command runs on its own: the second runs when the first fails.
    if (def.clicked) {
      (void)run_ui_command(app, "object.fill", tb_swatch_args("[None]"));
      (void)run_ui_command(app, "object.stroke", tb_swatch_args("[Black]"));
    }
    if (swap.clicked) {
      (void)run_ui_command(app, "object.fill", tb_swatch_args(stroke_name));
      (void)run_ui_command(app, "object.stroke", tb_swatch_args(fill_name));
    }
    ImGui::Dummy(ImVec2(0, 11));
  }
  // 2. Fill and stroke squares.
  ImGui::Dummy(ImVec2(0, 2));
  top = ImGui::GetCursorScreenPos().y;
  {
    const ImRect fill_bb(ImVec2(x0, top), ImVec2(x0 + 19.5f, top + 19.5f));
    const ImRect stroke_bb(ImVec2(x0 + 10, top + 10), ImVec2(x0 + 29.5f, top + 29.5f));
    const ui::Response fill = widget::interact(fill_bb, widget::auto_id("proxy_fill"), true);
    const ui::Response stroke = widget::interact(stroke_bb, widget::auto_id("proxy_stroke"), true);
    if (fill.hovered && !stroke.hovered) ui::show_tooltip("Fill (X)");
    if (stroke.hovered) ui::show_tooltip("Stroke (X)");
    const std::optional<ChipFill> fill_chip = proxy_chip(app, fill_name);
    const std::optional<ChipFill> stroke_chip = proxy_chip(app, stroke_name);
    const ImU32 panel_fill = tb_color(palette_slot::panel_fill);
    const ImU32 outline = tb_color(palette_slot::selected_fill);
    if (fill.clicked || stroke.clicked) {
      // Where the squares overlap the click is the stroke square's, which
      // lies over the fill square's corner.
      const ImVec2 at = ImGui::GetIO().MousePos;
      const bool on_stroke = stroke_bb.Contains(at);
      if (stroke_front)
        stroke_front = on_stroke || !fill.clicked;
      else
        stroke_front = on_stroke && !fill_bb.Contains(at);
      ui::memory_insert_temp(ctx, front_key, stroke_front);
    }
    const bool double_click = ImGui::IsMouseDoubleClicked(0) && (fill.hovered || stroke.hovered);
    if (double_click) {
      json::Value args = json::Object{};
      args["panel"] = "swatches";
      (void)run_ui_command(app, "window.panel", std::move(args));
    }
    if (stroke_front) {
      paint_fill_proxy(list, fill_bb.Min, fill_bb.Max, fill_chip);
      paint_stroke_proxy(list, stroke_bb.Min, stroke_bb.Max, stroke_chip, panel_fill, outline);
    } else {
      paint_stroke_proxy(list, stroke_bb.Min, stroke_bb.Max, stroke_chip, panel_fill, outline);
      paint_fill_proxy(list, fill_bb.Min, fill_bb.Max, fill_chip);
    }
    ImGui::Dummy(ImVec2(0, 31));
  }
  // 3. Formatting target.
  ImGui::Dummy(ImVec2(0, 3));
  top = ImGui::GetCursorScreenPos().y;
  {
    static constexpr std::pair<std::string_view, std::string_view> kTargets[] = {
        {"format-container", "Formatting affects container (J)"},
        {"format-text", "Formatting affects text (J)"}};
    for (int k = 0; k < 2; ++k) {
      const float l = x0 - 1 + 18.0f * float(k);
      const ImRect bb(ImVec2(l, top), ImVec2(l + 13, top + 13));
      const std::string id = "proxy_fmt" + std::to_string(k);
      const ui::Response r = widget::interact(bb, widget::auto_id(id), true);
      const bool selected = (k == 1) == text_target;
      if (selected) {
        list.AddRectFilled(bb.Min, bb.Max, tb_color(palette_slot::selected_fill), 2);
        list.AddRect(bb.Min, bb.Max, tb_color(palette_slot::selected_border), 2);
      }
      paint_icon(list, ImVec2(bb.Min.x + 1.5f, bb.Min.y + 1.5f), ImVec2(bb.Max.x - 1.5f, bb.Max.y - 1.5f),
                 kTargets[k].first, selected ? kToolBoxSelectedIcon : tb_color(palette_slot::icon));
      if (r.hovered) ui::show_tooltip(kTargets[k].second);
      if (r.clicked) ui::memory_insert_temp(ctx, text_key, k == 1);
    }
    ImGui::Dummy(ImVec2(0, 13));
  }
  // 4. Apply button.
  ImGui::Dummy(ImVec2(0, 5));
  top = ImGui::GetCursorScreenPos().y;
  {
    const std::string_view front_command = stroke_front ? "object.stroke" : "object.fill";
    const ui::Response r = proxy_face_button("proxy_apply", left + width / 2, top);
    const ImVec2 c((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    paint_swatch_chip(list, ImVec2(c.x - 7, c.y - 7), ImVec2(c.x + 7, c.y + 7), ChipFill{ChipNone{}});
    if (r.hovered) ui::show_tooltip("Apply None (/)");
    const ImGuiID menu = widget::auto_id("proxy_apply_menu");
    if (r.hovered && ImGui::IsMouseClicked(1)) ImGui::OpenPopupEx(menu);
    if (r.clicked) {
      if (ImGui::IsPopupOpen(menu, 0)) ImGui::ClosePopupToLevel(ctx.BeginPopupStack.Size, true);
      (void)run_ui_command(app, front_command, tb_swatch_args("[None]"));
    }
    if (ImGui::BeginPopupEx(menu, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                      ImGuiWindowFlags_NoSavedSettings)) {
      apply_swatch_menu(app, front_command);
      ImGui::EndPopup();
    }
    ImGui::Dummy(ImVec2(0, 21));
  }
  // 5. Separator, text frame options, separator.
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::Dummy(ImVec2(0, 4));
  proxy_separator(left, width);
  ImGui::Dummy(ImVec2(0, 5));
  ImGui::SetCursorPosX(tb_grid((width - 24) / 2));
  show_text_frame_options_button(app);
  ImGui::Dummy(ImVec2(0, 4));
  proxy_separator(left, width);
  // 6. Screen mode.
  ImGui::Dummy(ImVec2(0, 5));
  top = ImGui::GetCursorScreenPos().y;
  {
    const bool preview = app.state.screenMode == ScreenMode::Preview;
    const ui::Response r = proxy_face_button("screen_mode", left + width / 2, top + 0.5f);
    const ImVec2 c((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    paint_icon(list, ImVec2(c.x - 7.5f, c.y - 7.5f), ImVec2(c.x + 7.5f, c.y + 7.5f),
               preview ? "screen-preview" : "screen-normal", kToolBoxSelectedIcon);
    if (r.hovered) ui::show_tooltip(preview ? "Preview (W)" : "Normal (W)");
    const ImGuiID menu = widget::auto_id("screen_mode_menu");
    if (r.hovered && ImGui::IsMouseClicked(1)) ImGui::OpenPopupEx(menu);
    if (r.clicked) {
      if (ImGui::IsPopupOpen(menu, 0)) ImGui::ClosePopupToLevel(ctx.BeginPopupStack.Size, true);
      (void)run_ui_command(app, "view.togglePreview", json::Object{});
    }
    if (ImGui::BeginPopupEx(menu, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                      ImGuiWindowFlags_NoSavedSettings)) {
      screen_mode_menu(app);
      ImGui::EndPopup();
    }
    ImGui::Dummy(ImVec2(0, 22));
  }
}

}  // namespace

const std::vector<std::vector<ToolSpec>>& tool_groups() { return toolbox_tools(); }

const ToolSpec& shown_tool(const std::vector<ToolSpec>& group, std::string_view current) {
  for (const ToolSpec& t : group)
    if (t.id == current) return t;
  return group.front();
}

std::string tool_hover_text(const ToolSpec& tool) {
  std::string text(localize_text(french_interface(), tool.label));
  if (tool.shortcut) text += " (" + std::string(*tool.shortcut) + ")";
  return text;
}

void select_tool(UiApp& app, std::string_view id) {
  json::Value args = json::Object{};
  args["tool"] = std::string(id);
  (void)run_ui_command(app, "tool.select", std::move(args));
  app.state.tool_flyout.reset();
}

void tools_column_content(UiApp& app, float width) { show_tools_panel(app, width); }

void show_tools_panel(UiApp& app, float width) {
  const int columns = app.state.toolsDoubleColumn ? 2 : 1;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 1));
  show_tools_header(app, width);
  const std::string current = app.engine.tool ? std::string(app.engine.tool->id()) : std::string();
  const auto& slots = tool_groups();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  ToolRowState row;
  std::size_t cursor = 0;
  while (cursor < slots.size()) {
    if (slots[cursor].empty()) {
      const float x0 = ImGui::GetWindowPos().x;
      const float y = tb_grid(ImGui::GetCursorScreenPos().y + 2);
      list.AddLine(ImVec2(tb_grid(x0 + 6), y), ImVec2(tb_grid(x0 + width - 6), y),
                   tb_color(palette_slot::separator));
      ImGui::Dummy(ImVec2(0, 5));
      ++cursor;
      continue;
    }
    show_tool_group_row(app, cursor, columns, current, row);
  }
  // Every row has seen the release; the next press starts afresh.
  if (!ImGui::IsMouseDown(0))
    ui::memory_remove_temp(*ImGui::GetCurrentContext(), ui::global_id("tool_flyout_held"));
  if (row.chosen) {
    select_tool(app, *row.chosen);
  } else if (app.state.tool_flyout) {
    // A click that ends over no part of the interface closes the flyout.
    const ImGuiIO& io = ImGui::GetIO();
    const bool released =
        std::any_of(std::begin(io.MouseReleased), std::end(io.MouseReleased), [](bool b) { return b; });
    if (released && !ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow)) app.state.tool_flyout.reset();
  }
  ImGui::Dummy(ImVec2(0, 8));
  show_proxy_and_view(app, width);
  ImGui::PopStyleVar();
}

}  // namespace pm
