#include "ui/panels/properties/properties_panel.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pickers.h"
#include "ui/shared/properties_menus.h"
#include "ui/shared/style_names.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

using props::attrs1;
using props::obj1;
using props::send;

namespace {

// A section ends with 8 points of space and a separator before the next
// header.
void end_props_section() {
  props::vspace(8);
  panel_separator();
}

void props_header(std::string_view text) { group_label(text); }

// The three dots under a section; a click shows `panel` in the flyout.
void props_more_options(UiApp& app, std::string_view panel) {
  if (more_button("More Options").clicked) app.state.openPanel = std::string(panel);
}

ImVec2 props_cursor() { return ImGui::GetCursorScreenPos(); }
void props_place(ImVec2 origin, float x, float y) {
  ImGui::SetCursorScreenPos(ImVec2(origin.x + x, origin.y + y));
}
// Ends a block of fixed size drawn from `origin`.
void props_block_end(ImVec2 origin, float height) {
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(std::max(widget::available_width(), 1.0f), height));
}

ImU32 props_color(std::size_t slot) { return widget_color(widget_palette(), slot); }

void props_icon(ImVec2 min, float size, std::string_view name, ImU32 color) {
  paint_icon_slot(*ImGui::GetWindowDrawList(), min, ImVec2(min.x + size, min.y + size), name, color);
}

const json::Value* para_of(const json::Value& attrs) { return props::member_of(&attrs, "para"); }
const json::Value* chars_of(const json::Value& attrs) { return props::member_of(&attrs, "chars"); }

}  // namespace

// ------------------------------------------------------------------ frame

std::string_view properties_panel_title(bool text_selection, const std::optional<SelectionSummary>& summary) {
  if (text_selection) return "Characters";
  if (!summary) return "No Selection";
  if (summary->count >= 2) return "Multiple Objects";
  const std::string& k = summary->kind_label;
  if (k == "<line>") return "Line";
  if (k == "<group>") return "Group";
  if (k == "<image>") return "Image";
  if (k == "<ellipse>") return "Ellipse";
  if (k == "<polygon>") return "Polygon";
  if (k == "<rectangle>") return "Rectangle";
  if (k == "<text frame>") return "Text Frame";
  return "Path";
}

void show_properties_panel(UiApp& app) {
  const DocSlot* slot = props::active_slot_of(app);
  if (!slot) {
    props::muted_label("No document open");
    return;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 5));
  const std::optional<SelectionSummary> summary = selection_summary(app);
  const bool text = slot->selection.text.has_value();
  // A group here names what is selected: the noun, not the command
  // "Group" ("Grouper") of the table.
  const std::string_view title = properties_panel_title(text, summary);
  section_header(app.french && title == "Group" ? "Groupe" : title);

  if (text) {
    show_text_style_section(app);
    end_props_section();
    props_header("Appearance");
    if (std::optional<json::Value> attrs = selection_text_attrs(app)) show_text_fill_stroke_rows(app, *attrs);
    end_props_section();
    props_header("Character");
    show_character_section(app);
    end_props_section();
    props_header("Paragraph");
    show_paragraph_align_row(app);
    end_props_section();
    props_header("Bullets and Numbering");
    if (std::optional<json::Value> attrs = selection_text_attrs(app)) {
      const std::string list =
          props::string_of(props::member_of(para_of(*attrs), "listType")).value_or("none");
      show_list_type_row(app, list);
    }
    end_props_section();
    props_header("Quick Actions");
    show_text_quick_actions(app);
  } else if (!summary) {
    show_document_section(app);
  } else {
    const bool single_text_frame = summary->count == 1 && summary->text_frame;
    props_header("Transform");
    show_transform_section(app, *summary);
    props_more_options(app, "info");
    end_props_section();
    if (single_text_frame) {
      show_text_style_section(app);
      end_props_section();
    }
    props_header("Appearance");
    show_fill_stroke_section(app, *summary);
    end_props_section();
    if (single_text_frame) {
      props_header("Character");
      show_character_section(app);
      end_props_section();
      props_header("Paragraph");
      show_paragraph_align_row(app);
      end_props_section();
    }
    props_header("Align");
    show_align_row(app);
    end_props_section();
    if (!single_text_frame) {
      if (summary->graphic_frame) {
        props_header("Frame Fitting");
        show_frame_fitting_row(app);
        end_props_section();
      }
      props_header("Text Wrap");
      show_text_wrap_row(app, *summary);
      props_more_options(app, "textWrap");
      props::vspace(8);
    } else {
      props_header("Text Frame");
      show_text_frame_rows(app);
      props::vspace(8);
    }
    panel_separator();
    props_header("Quick Actions");
    show_object_quick_actions(app, *summary);
  }
  ImGui::PopStyleVar();
}

// -------------------------------------------------------------- Transform

TransformValues transform_values(const SelectionSummary& s, std::uint8_t ref) {
  const double w = s.right - s.left, h = s.bottom - s.top;
  const double col = ref % 3, row = ref / 3;
  return {s.left + col * 0.5 * w, s.top + row * 0.5 * h, w, h};
}

std::string refused_size_message(bool french, bool height) {
  return std::string(localize_text(french, height ? "H: type a size above 0 pt and at most 1,000,000 pt"
                                                  : "W: type a size above 0 pt and at most 1,000,000 pt"));
}

void show_transform_section(UiApp& app, const SelectionSummary& summary) {
  const std::uint8_t ref = app.state.refPoint <= 8 ? app.state.refPoint : 0;
  const TransformValues v = transform_values(summary, ref);
  const Unit unit = props::doc_units(app);
  const ImVec2 o = props_cursor();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImU32 icon = props_color(palette_slot::icon);

  // The reference-point proxy.
  const float cell = 26.0f / 3;
  std::optional<std::uint8_t> clicked_ref;
  auto centre = [&](int i) {
    return ImVec2(o.x + 5 + (float(i % 3) + 0.5f) * cell, o.y + 10 + (float(i / 3) + 0.5f) * cell);
  };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) {
      const ImVec2 a = centre(r * 3 + c), b = centre(r * 3 + c + 1);
      list.AddLine(ImVec2(a.x + 3, a.y), ImVec2(b.x - 3, b.y), icon, 1);
      const ImVec2 p = centre(c * 3 + r), q = centre(c * 3 + r + 3);
      list.AddLine(ImVec2(p.x, p.y + 3), ImVec2(q.x, q.y - 3), icon, 1);
    }
  for (int i = 0; i < 9; ++i) {
    const ImVec2 c = centre(i);
    const ImRect hit(ImVec2(c.x - 4.5f, c.y - 4.5f), ImVec2(c.x + 4.5f, c.y + 4.5f));
    const ui::Response r = widget::interact(hit, widget::auto_id("refpt" + std::to_string(i)), true);
    props::note_control("refpt" + std::to_string(i));
    if (i == ref)
      list.AddRectFilled(ImVec2(c.x - 3.5f, c.y - 3.5f), ImVec2(c.x + 3.5f, c.y + 3.5f), IM_COL32_WHITE);
    else
      list.AddRect(ImVec2(c.x - 3, c.y - 3), ImVec2(c.x + 3, c.y + 3),
                   r.hovered ? props_color(palette_slot::text_strong) : icon);
    if (r.clicked) clicked_ref = static_cast<std::uint8_t>(i);
  }
  if (clicked_ref) app.state.refPoint = *clicked_ref;

  const ImGuiID link_id = ui::global_id("constrain_wh");
  const bool linked = ui::memory_get_temp<bool>(*ImGui::GetCurrentContext(), link_id).value_or(false);

  json::Value args = json::Object{};
  auto position_field = [&](std::string_view id, double value, float x, float y, std::string_view key) {
    props_place(o, x, y);
    SpinField f = props::spin(std::string(id), value, unit, 54);
    if (std::optional<double> n = spin_field(f)) args[key] = props::num(*n);
    props::note_control(id);
  };
  auto size_field = [&](std::string_view id, double value, float x, float y, bool height) {
    props_place(o, x, y);
    SpinField f = props::spin(std::string(id), value, unit, 54, 0, kMaxObjectSize);
    f.refuse_outside = true;
    f.above_min = true;
    const SpinOutcome out = spin_field_checked(f);
    props::note_control(id);
    if (out.refused || (out.value && !(*out.value > 0))) {
      set_status_message(app, refused_size_message(app.french, height));
      return;
    }
    if (!out.value) return;
    const double n = *out.value;
    args[height ? "height" : "width"] = props::num(n);
    const double old = height ? v.height : v.width;
    if (linked && old > 0) {
      const double other = height ? v.width : v.height;
      args[height ? "width" : "height"] = props::num(other * (n / old));
    }
  };
  props_place(o, 40, 0);
  right_aligned_label("X:", 18);
  position_field("x", v.x, 59, 0, "x");
  props_place(o, 120, 0);
  right_aligned_label("W:", 19);
  size_field("width", v.width, 140, 0, false);
  props_place(o, 40, 25);
  right_aligned_label("Y:", 18);
  position_field("y", v.y, 59, 25, "y");
  props_place(o, 120, 25);
  right_aligned_label("H:", 19);
  size_field("height", v.height, 140, 25, true);

  props_place(o, 200, 12);
  if (tooltip_icon_button(linked ? "link" : "link-broken", linked,
                          "Constrain proportions for width and height", 22, 21)
          .clicked)
    ui::memory_insert_temp(*ImGui::GetCurrentContext(), link_id, !linked);
  props::note_control("constrain_wh");
  props_block_end(o, 46);

  if (!args.as_object().empty()) {
    args["ref"] = static_cast<std::uint64_t>(ref);
    send(app, "transform.set", std::move(args));
  }
}

// ---------------------------------------------------- text fill and stroke

void show_text_fill_stroke_rows(UiApp& app, const json::Value& attrs) {
  const Document* doc = props::active_doc_of(app);
  if (!doc) return;
  const json::Value* chars = chars_of(attrs);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  for (int row = 0; row < 2; ++row) {
    const bool fill = row == 0;
    const std::string key = fill ? "fill" : "stroke";
    const std::string name = props::string_of(props::member_of(chars, key)).value_or("[None]");
    const ImVec2 o = props_cursor();
    const std::string salt = "tchip" + std::to_string(row);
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
    ui::painter_add_rect(list, chip.Min, chip.Max, 0, 0, props_color(palette_slot::swatch_frame));
    if (fill) {
      const auto* solid = std::get_if<ChipSolid>(&chip_fill);
      const bool light = solid && int(solid->color.r) + solid->color.g + solid->color.b >= 381;
      ui::GalleyRef t = widget::plain_galley("T", 12, light ? IM_COL32_BLACK : IM_COL32_WHITE);
      widget::paint_galley_at(list, *t, chip.GetCenter(), 0.5f, 0.5f);
    }
    if (r.hovered) {
      const VerbatimTexts verbatim;
      ui::show_tooltip(swatch_chip_hover(app.french, fill, name));
    }
    if (props::popup_below(salt, r.clicked, r, 200)) {
      if (std::optional<std::string> picked = swatch_picker_menu(*doc, name))
        send(app, "type.char", attrs1(key, *picked));
      ImGui::EndPopup();
    }
    if (fill) {
      props_place(o, 34, 0);
      props::row_label("Fill");
    } else {
      props_place(o, 34, 0);
      if (link_label_button("Stroke", 56).clicked) app.state.openPanel = "stroke";
      props_place(o, 96, 0);
      SpinField f = props::spin("tsw", props::number_of(props::member_of(chars, "strokeWeight")),
                                props::suffix(" pt", 3), 69, 0, 100);
      f.step = 1;
      f.show_stepper = true;
      f.presets = {0, 0.25, 0.5, 0.75, 1, 2, 3, 4, 5, 10};
      if (std::optional<double> w = spin_field(f))
        send(app, "type.char", attrs1("strokeWeight", props::num(*w)));
      props::note_control("tsw");
    }
    props_block_end(o, 21);
    props::gap(4);
  }
}

// ------------------------------------------------ text frame and fitting

void show_text_frame_rows(UiApp& app) {
  const DocSlot* slot = props::active_slot_of(app);
  if (!slot || slot->selection.items.empty()) return;
  Shared<Item> item = item_by_id(*slot->document, slot->selection.items.front());
  const auto* frame = item ? std::get_if<TextFrame>(&item->content) : nullptr;
  if (!frame) return;
  const ImVec2 o = props_cursor();
  const float x1 = o.x + widget::available_width();
  const ImU32 icon = props_color(palette_slot::icon);
  props_icon(ImVec2(o.x, o.y + 1), 19, "text-columns", icon);
  props_place(o, 22, 0);
  SpinField cols = props::spin("tfcols", double(frame->options.columns), props::suffix("", 0), 54, 1, 40);
  cols.step = 1;
  cols.show_stepper = true;
  if (std::optional<double> n = spin_field(cols))
    send(app, "object.textFrameOptions",
         obj1("columns", static_cast<std::uint64_t>(std::max(std::floor(*n), 1.0))));
  props::note_control("tfcols");
  props_icon(ImVec2(o.x + 83, o.y + 1), 19, "text-gutter", icon);
  props_place(o, 105, 0);
  SpinField gut = props::spin("tfgut", frame->options.gutter, props::doc_units(app), 54, 0, 1440);
  gut.show_stepper = true;
  if (std::optional<double> g = spin_field(gut))
    send(app, "object.textFrameOptions", obj1("gutter", props::num(*g)));
  props::note_control("tfgut");
  props_place(o, 164, 0.5f);
  if (small_text_button("Options", std::max(x1 - 8 - (o.x + 164), 20.0f)).clicked)
    open_ui_dialog(app, "textFrameOptions");
  props::note_control("tfoptions");
  props_block_end(o, 21);
}

void show_frame_fitting_row(UiApp& app) {
  struct FitEntry {
    std::string_view icon, hover, mode;
  };
  static constexpr std::array<FitEntry, 5> entries{{
      {"fit-fill", "Fill Frame Proportionally", "fillProportionally"},
      {"fit-prop", "Fit Content Proportionally", "fitProportionally"},
      {"fit-content", "Fit Content to Frame", "fitContentToFrame"},
      {"fit-frame", "Fit Frame to Content", "fitFrameToContent"},
      {"fit-center", "Center Content", "centerContent"},
  }};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) ImGui::SameLine(0, 8);
    if (tooltip_icon_button(entries[i].icon, false, entries[i].hover, 23, 21).clicked)
      send(app, "object.fit", obj1("mode", entries[i].mode));
    props::note_control(entries[i].icon);
  }
}

// ---------------------------------------------------------- quick actions

QuickActionWidths quick_action_widths(float available) {
  const float full = std::max(available - 8, 60.0f);
  return {full, (full - 10) / 2};
}

namespace {

// A button whose popup is `body`.
template <class Body>
void props_menu_button(std::string_view label, float width, Body&& body) {
  const ui::Response r = small_text_button(label, width);
  props::note_control(label);
  if (props::popup_below(label, r.clicked, r, 0)) {
    body();
    ImGui::EndPopup();
  }
}

bool props_action_button(std::string_view label, float width) {
  const bool clicked = small_text_button(label, width).clicked;
  props::note_control(label);
  return clicked;
}

}  // namespace

void show_text_quick_actions(UiApp& app) {
  const QuickActionWidths w = quick_action_widths(widget::available_width());
  props_menu_button("Change Case", w.half, [&] { change_case_menu(app); });
  ImGui::SameLine(0, 10);
  if (props_action_button("Story Editor", w.half))
    (void)run_ui_command(app, "app.storyEditor", json::Object{});
  props::gap(4);
  if (props_action_button("Fill with Placeholder Text", w.full))
    send(app, "type.fillWithPlaceholder", json::Object{});
}

void show_object_quick_actions(UiApp& app, const SelectionSummary& summary) {
  const QuickActionWidths w = quick_action_widths(widget::available_width());
  if (summary.text_frame) {
    props_menu_button("Convert Shape", w.half, [&] { convert_shape_menu(app); });
    ImGui::SameLine(0, 10);
    props_menu_button("Arrange", w.half, [&] { arrange_menu(app); });
    props::gap(4);
    if (props_action_button("Fill with Placeholder Text", w.full))
      send(app, "type.fillWithPlaceholder", json::Object{});
    props::gap(4);
    if (props_action_button("Edit in Story Editor", w.full))
      (void)run_ui_command(app, "app.storyEditor", json::Object{});
    return;
  }
  props_menu_button("Arrange", w.half, [&] { arrange_menu(app); });
  ImGui::SameLine(0, 10);
  if (summary.count > 1) {
    if (props_action_button("Group", w.half)) send(app, "object.group", json::Object{});
  } else {
    if (props_action_button("Lock", w.half)) send(app, "object.lock", json::Object{});
  }
  props::gap(4);
  if (summary.kind_label == "<group>") {
    if (props_action_button("Ungroup", w.full)) send(app, "object.ungroup", json::Object{});
  } else {
    props_menu_button("Convert Shape", w.full, [&] { convert_shape_menu(app); });
  }
}

}  // namespace pm
