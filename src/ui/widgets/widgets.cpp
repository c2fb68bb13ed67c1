#include "ui/widgets/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "color/convert.h"
#include "color/swatch.h"
#include "doc/document.h"
#include "ui/icons/icon_painter.h"
#include "ui/lib/fonts.h"
#include "ui/lib/palette.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/themes.h"
#include "ui/rtl/rtl_text.h"
#include "ui/widgets/widget_core.h"

namespace pm {

// ------------------------------------------------------------------ palette

UiPalette widget_palette() {
  if (ImGuiContext* ctx = ImGui::GetCurrentContext())
    if (std::optional<UiPalette> p = ui::ui_palette(*ctx)) return *p;
  static const UiPalette dark = palette_for_brightness(Brightness::Dark);
  return dark;
}

ImU32 widget_color(const UiPalette& palette, std::size_t slot) { return ui::palette_color(palette, slot); }

// ------------------------------------------------------------------- icons

namespace {
std::shared_mutex g_icon_mutex;
IconPainter& icon_painter_slot() {
  static IconPainter* slot = new IconPainter(&paint_icon);
  return *slot;
}
}  // namespace

void install_icon_painter(IconPainter painter) {
  std::unique_lock lock(g_icon_mutex);
  icon_painter_slot() = painter ? std::move(painter) : IconPainter(&paint_icon);
}

void paint_icon_slot(ImDrawList& list, ImVec2 min, ImVec2 max, std::string_view name, ImU32 color) {
  IconPainter painter;
  {
    std::shared_lock lock(g_icon_mutex);
    painter = icon_painter_slot();
  }
  if (painter) painter(list, min, max, name, color);
}

// ------------------------------------------------------------ shared pieces

namespace widget {

ui::Response interact(const ImRect& bb, ImGuiID id, bool click) {
  ui::Response r;
  r.id = id;
  r.min = bb.Min;
  r.max = bb.Max;
  if (!ImGui::ItemAdd(bb, id)) return r;
  if (click && id != 0) {
    bool hovered = false, held = false;
    r.clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held);
    r.hovered = hovered;
    r.active = held;
    r.double_clicked = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  } else {
    r.hovered = ImGui::IsItemHovered();
  }
  return r;
}

ui::Response allocate(ImVec2 size, ImGuiID id, bool click) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect bb(pos, ImVec2(pos.x + size.x, pos.y + size.y));
  ImGui::ItemSize(size);
  return interact(bb, id, click);
}

ImGuiID auto_id(std::string_view salt) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  return window->GetID(salt.data(), salt.data() + salt.size());
}

float available_width() { return std::max(ImGui::GetContentRegionAvail().x, 0.0f); }

ui::GalleyRef label_galley(std::string_view text, float size, std::string_view family, ImU32 color) {
  ui::TextFormat format;
  format.family = std::string(family);
  format.size = size;
  format.color = color;
  return ui::layout_ui_label(*ImGui::GetCurrentContext(), text, format);
}

ui::GalleyRef plain_galley(std::string_view text, float size, ImU32 color) {
  ui::TextFormat format;
  format.size = size;
  format.color = color;
  return ui::ctx_layout_text(*ImGui::GetCurrentContext(), ui::apply_text_hook(text), format);
}

void paint_galley_at(ImDrawList& list, const ui::Galley& galley, ImVec2 anchor, float ax, float ay) {
  const ImVec2 size = galley.size();
  ui::painter_galley(list, ImVec2(anchor.x - size.x * ax, anchor.y - size.y * ay), galley);
}

void paint_chevron(ImDrawList& list, ImVec2 c, float dx, float dy, ImU32 color) {
  const ImVec2 points[3] = {{c.x - dx, c.y - dy}, {c.x, c.y + dy}, {c.x + dx, c.y - dy}};
  ui::painter_add(list, points, 3, color, 1.0f);
}

ScopedFont::ScopedFont(std::string_view family, float size) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ui::ResolvedFont resolved = ui::resolve_font(ctx, family, size);
  ImFont* font = resolved.atlas_font;
  // The toolkit sizes text by the font's scale when it is pushed.
  const float saved = font->Scale;
  font->Scale = resolved.size / (ctx.IO.FontGlobalScale * font->FontSize);
  ImGui::PushFont(font);
  font->Scale = saved;
}

ScopedFont::~ScopedFont() { ImGui::PopFont(); }

bool key_pressed(ImGuiKey key) {
  const int index = ImGui::GetKeyIndex(key);
  return index >= 0 && ImGui::IsKeyPressed(index, true);
}

bool take_key_press(ImGuiKey key) {
  ImGuiIO& io = ImGui::GetIO();
  const int index = ImGui::GetKeyIndex(key);
  if (index < 0 || index >= IM_ARRAYSIZE(io.KeysDownDuration) || io.KeysDownDuration[index] != 0.0f)
    return false;
  // Held, but no longer "pressed in this frame" (a duration of exactly 0).
  io.KeysDownDuration[index] = FLT_MIN;
  return true;
}

}  // namespace widget

namespace {

using widget::allocate;
using widget::paint_galley_at;

ImVec2 centre(const ui::Response& r) { return {(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f}; }

ImU32 rgba(Rgba8 c) { return IM_COL32(c.r, c.g, c.b, c.a); }

constexpr float kLabelSize = 11.0f;
constexpr float kGroupLabelSize = 11.5f;

}  // namespace

// ----------------------------------------------------------------- buttons

ui::Response small_text_button(std::string_view label, float width) {
  const UiPalette p = widget_palette();
  ui::Response r = allocate(ImVec2(width, 20), widget::auto_id(label), true);
  if (!ImGui::IsItemVisible()) return r;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  if (r.active)
    ui::painter_add_rect(list, r.min, r.max, 2, widget_color(p, palette_slot::selected_fill));
  else if (r.hovered)
    ui::painter_add_rect(list, r.min, r.max, 2, widget_color(p, palette_slot::hover_fill));
  ui::painter_add_rect(list, r.min, r.max, 2, 0, widget_color(p, palette_slot::border));
  ui::GalleyRef g = widget::label_galley(label, kLabelSize, "", widget_color(p, palette_slot::text));
  paint_galley_at(list, *g, centre(r), 0.5f, 0.5f);
  return r;
}

std::pair<bool, bool> button_pair(std::string_view first, std::string_view second) {
  const float width = (std::max(widget::available_width() - 8, 60.0f) - 10) / 2;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10, ImGui::GetStyle().ItemSpacing.y));
  const bool a = small_text_button(first, width).clicked;
  ImGui::SameLine();
  const bool b = small_text_button(second, width).clicked;
  ImGui::PopStyleVar();
  return {a, b};
}

ui::Response tooltip_icon_button(std::string_view icon, bool selected, std::string_view hover_text,
                                 float width, float height) {
  const UiPalette p = widget_palette();
  ui::Response r = allocate(ImVec2(width, height), widget::auto_id(icon), true);
  if (ImGui::IsItemVisible()) {
    ImDrawList& list = *ImGui::GetWindowDrawList();
    ImU32 icon_color = widget_color(p, palette_slot::icon);
    if (selected) {
      ui::painter_add_rect(list, r.min, r.max, 2, widget_color(p, palette_slot::selected_fill),
                           widget_color(p, palette_slot::selected_border));
      icon_color = widget_color(p, palette_slot::text_strong);
    } else if (r.hovered) {
      ui::painter_add_rect(list, r.min, r.max, 2, widget_color(p, palette_slot::hover_fill));
    }
    const float side = std::min(height - 4, 17.0f);
    const ImVec2 c = centre(r);
    paint_icon_slot(list, ImVec2(c.x - side / 2, c.y - side / 2), ImVec2(c.x + side / 2, c.y + side / 2),
                    icon, icon_color);
  }
  if (r.hovered && !hover_text.empty()) ui::show_tooltip(hover_text);
  return r;
}

ui::Response icon_button(std::string_view icon, float size, bool selected, std::string_view hover_text) {
  return tooltip_icon_button(icon, selected, hover_text, size, size);
}

ui::Response link_label_button(std::string_view text, float width) {
  const UiPalette p = widget_palette();
  ui::Response r = allocate(ImVec2(width, 21), widget::auto_id(text), true);
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (!ImGui::IsItemVisible()) return r;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  ui::GalleyRef g = widget::label_galley(text, kLabelSize, "", widget_color(p, palette_slot::text));
  const float cy = centre(r).y;
  paint_galley_at(list, *g, ImVec2(r.min.x, cy), 0, 0.5f);
  const ImU32 line = widget_color(p, r.hovered ? palette_slot::text_strong : palette_slot::text_muted);
  ui::painter_line(list, ImVec2(r.min.x, cy + 6.5f), ImVec2(r.min.x + g->size().x, cy + 6.5f), line, 1);
  return r;
}

ui::Response dropdown_button_face(std::string_view label, float width, float height) {
  const UiPalette p = widget_palette();
  ui::Response r = allocate(ImVec2(width, height), widget::auto_id(label), true);
  if (!ImGui::IsItemVisible()) return r;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImU32 border = widget_color(p, palette_slot::border);
  ui::painter_add_rect(list, r.min, r.max, 0,
                       widget_color(p, r.hovered ? palette_slot::hover_fill : palette_slot::field_fill),
                       border);
  ui::painter_line(list, ImVec2(r.max.x - 18, r.min.y), ImVec2(r.max.x - 18, r.max.y), border, 1);
  const float cy = centre(r).y;
  widget::paint_chevron(list, ImVec2(r.max.x - 9, cy), 4, 2, widget_color(p, palette_slot::icon));
  ui::GalleyRef g = widget::plain_galley(label, kLabelSize, widget_color(p, palette_slot::text));
  list.PushClipRect(r.min, ImVec2(r.max.x - 20, r.max.y), true);
  paint_galley_at(list, *g, ImVec2(r.min.x + 7, cy), 0, 0.5f);
  list.PopClipRect();
  return r;
}

namespace detail {

void place_list_popup(const ui::Response& face, float min_width, float tallest) {
  constexpr float kEdge = 8;
  const float window_height = ImGui::GetIO().DisplaySize.y;
  const float below = window_height - face.max.y - kEdge, above = face.min.y - kEdge;
  const bool upwards = below < 200 && above > below;
  const float room = std::max(std::min(upwards ? above : below, tallest), 60.0f);
  if (upwards)
    ImGui::SetNextWindowPos(ImVec2(face.min.x, face.min.y), ImGuiCond_Always, ImVec2(0, 1));
  else
    ImGui::SetNextWindowPos(ImVec2(face.min.x, face.max.y));
  ImGui::SetNextWindowSizeConstraints(ImVec2(std::max(min_width, 0.0f), 0), ImVec2(FLT_MAX, room));
}

bool begin_dropdown_button(std::string_view label, float width) {
  const ui::Response face = dropdown_button_face(label, width, 21);
  const ImGuiID popup_id = ImGui::GetCurrentWindow()->GetID(static_cast<int>(face.id));
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool open = ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None);
  if (face.clicked) {
    if (open)
      ImGui::ClosePopupToLevel(g.BeginPopupStack.Size, true);
    else
      ImGui::OpenPopupEx(popup_id, ImGuiPopupFlags_None);
  }
  if (!ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None)) return false;
  place_list_popup(face, std::max(width, 64.0f), 320);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
  if (!ImGui::BeginPopupEx(popup_id, flags)) return false;
  return true;
}

void end_dropdown_button() { ImGui::EndPopup(); }

void widen_dropdown_popup(float width) {
  // The popup sizes itself to its content: claiming the button's width
  // (less the popup's padding) as content holds it open that wide without
  // moving the list.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float inner = width - 2 * ImGui::GetStyle().WindowPadding.x;
  window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, window->DC.CursorStartPos.x + inner);
}

}  // namespace detail

ui::Response more_button(std::string_view hover_text) {
  const UiPalette p = widget_palette();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 pos = window->DC.CursorPos;
  const ImVec2 size(widget::available_width(), 14);
  const ImGuiID row_id = widget::auto_id("more_row");
  ImGui::ItemSize(size);
  ImGui::ItemAdd(ImRect(pos, ImVec2(pos.x + size.x, pos.y + size.y)), 0);
  const float x1 = pos.x + size.x;
  // Rows of one list differ in their top edge, so each gets its own id.
  const auto top = static_cast<long long>(std::trunc(pos.y));
  const ImGuiID id = ui::ahash_str_seeded(row_id, "more" + std::to_string(top));
  ui::Response r = widget::interact(ImRect(ImVec2(x1 - 26, pos.y), ImVec2(x1 - 4, pos.y + 14)), id, true);
  if (ImGui::IsItemVisible()) {
    ImDrawList& list = *window->DrawList;
    const ImU32 dots = widget_color(p, r.hovered ? palette_slot::text_strong : palette_slot::icon);
    const float cy = pos.y + 7;
    for (float dx : {22.0f, 15.0f, 8.0f}) ui::painter_circle_filled(list, ImVec2(x1 - dx, cy), 1.9f, dots);
  }
  if (r.hovered && !hover_text.empty()) ui::show_tooltip(hover_text);
  return r;
}

ui::Response swatch_chip_button(float size, const ChipFill& fill) {
  const UiPalette p = widget_palette();
  ui::Response r = allocate(ImVec2(size, size), widget::auto_id("swatch_chip"), true);
  if (!ImGui::IsItemVisible()) return r;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  paint_swatch_chip(list, r.min, r.max, fill);
  ui::painter_add_rect(list, r.min, r.max, 0, 0, widget_color(p, palette_slot::swatch_frame));
  return r;
}

// --------------------------------------------------------- labels and lines

void section_header(std::string_view text) {
  const UiPalette p = widget_palette();
  ui::Response r = allocate(ImVec2(widget::available_width(), 33), 0, false);
  if (ImGui::IsItemVisible()) {
    ui::GalleyRef g =
        widget::label_galley(text, kGroupLabelSize, "semibold", widget_color(p, palette_slot::text_strong));
    paint_galley_at(*ImGui::GetWindowDrawList(), *g, ImVec2(r.min.x, centre(r).y + 1), 0, 0.5f);
  }
  panel_separator();
}

void group_label(std::string_view text) {
  const UiPalette p = widget_palette();
  ImGui::Dummy(ImVec2(0, 7));
  ui::Response r = allocate(ImVec2(widget::available_width(), 16), 0, false);
  if (ImGui::IsItemVisible()) {
    ui::GalleyRef g =
        widget::label_galley(text, kGroupLabelSize, "", widget_color(p, palette_slot::text_strong));
    paint_galley_at(*ImGui::GetWindowDrawList(), *g, ImVec2(r.min.x, centre(r).y), 0, 0.5f);
  }
  ImGui::Dummy(ImVec2(0, 3));
}

void right_aligned_label(std::string_view text, float width) {
  const UiPalette p = widget_palette();
  ui::Response r = allocate(ImVec2(width, 21), 0, false);
  if (!ImGui::IsItemVisible()) return;
  ui::GalleyRef g = widget::label_galley(text, kGroupLabelSize, "", widget_color(p, palette_slot::text));
  paint_galley_at(*ImGui::GetWindowDrawList(), *g, ImVec2(r.max.x - 2, centre(r).y), 1, 0.5f);
}

void panel_separator() {
  const UiPalette p = widget_palette();
  ui::Response r = allocate(ImVec2(widget::available_width(), 1.5f), 0, false);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  // The line runs across the panel's side margins.
  const ImVec2 clip_min = list.GetClipRectMin(), clip_max = list.GetClipRectMax();
  list.PushClipRect(ImVec2(clip_min.x - 12, clip_min.y), ImVec2(clip_max.x + 12, clip_max.y), false);
  ui::painter_add_rect(list, ImVec2(r.min.x - 12, r.min.y), ImVec2(r.max.x + 12, r.max.y), 0,
                       widget_color(p, palette_slot::separator));
  list.PopClipRect();
}

// ------------------------------------------------------------------ choices

ui::Response themed_checkbox(bool& flag, std::string_view label) {
  const UiPalette p = widget_palette();
  ui::GalleyRef g = widget::plain_galley(label, kLabelSize, widget_color(p, palette_slot::text));
  ui::Response r = allocate(ImVec2(g->size().x + 18, 21), widget::auto_id(label), true);
  if (r.clicked) {
    flag = !flag;
    r.changed = true;
  }
  if (!ImGui::IsItemVisible()) return r;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const float cy = centre(r).y;
  const ImVec2 box_min(r.min.x + 0.5f, cy - 6), box_max(r.min.x + 12.5f, cy + 6);
  if (flag) {
    ui::painter_add_rect(list, box_min, box_max, 2, widget_color(p, palette_slot::icon));
    const float bx = box_min.x, by = box_min.y;
    const ImVec2 tick[3] = {{bx + 2.5f, by + 6}, {bx + 5, by + 8.5f}, {bx + 9.5f, by + 3.5f}};
    ui::painter_add(list, tick, 3, widget_color(p, palette_slot::panel_fill), 1.5f);
  } else {
    ui::painter_add_rect(list, box_min, box_max, 2, 0, widget_color(p, palette_slot::border));
  }
  paint_galley_at(list, *g, ImVec2(r.min.x + 18, cy), 0, 0.5f);
  return r;
}

std::optional<std::size_t> segmented_control(std::span<const std::string_view> options, std::size_t selected,
                                             float width) {
  const UiPalette p = widget_palette();
  ui::Response whole = allocate(ImVec2(width, 20), 0, false);
  const bool visible = ImGui::IsItemVisible();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImU32 border = widget_color(p, palette_slot::border);
  std::optional<std::size_t> clicked;
  const float segment = options.empty() ? 0 : width / static_cast<float>(options.size());
  for (std::size_t i = 0; i < options.size(); ++i) {
    const float x0 = whole.min.x + segment * static_cast<float>(i);
    const ImRect bb(ImVec2(x0, whole.min.y), ImVec2(x0 + segment, whole.max.y));
    ui::Response r = widget::interact(bb, widget::auto_id(options[i]), true);
    if (r.clicked) clicked = i;
    if (!visible) continue;
    const bool is_selected = i == selected;
    if (is_selected)
      ui::painter_add_rect(list, bb.Min, bb.Max, 0, widget_color(p, palette_slot::selected_fill));
    else if (r.hovered)
      ui::painter_add_rect(list, bb.Min, bb.Max, 0, widget_color(p, palette_slot::hover_fill));
    const ImU32 text = widget_color(p, is_selected ? palette_slot::accent : palette_slot::text);
    ui::GalleyRef g = widget::label_galley(options[i], kLabelSize, "", text);
    paint_galley_at(list, *g, bb.GetCenter(), 0.5f, 0.5f);
    if (i > 0) ui::painter_line(list, ImVec2(x0, bb.Min.y), ImVec2(x0, bb.Max.y), border, 1);
  }
  if (visible) ui::painter_add_rect(list, whole.min, whole.max, 0, 0, border);
  return clicked;
}

// ------------------------------------------------------------- colour chips

std::array<ChipStrip, 12> gradient_chip_strips(float x0, float x1, Rgba8 first, Rgba8 last) {
  std::array<ChipStrip, 12> strips{};
  const float w = x1 - x0;
  auto mix = [](std::uint8_t a, std::uint8_t b, double t) {
    const double v = (1 - t) * a + t * b;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
  };
  for (int i = 0; i < 12; ++i) {
    const double t = i / 11.0;
    ChipStrip& s = strips[static_cast<std::size_t>(i)];
    s.x0 = x0 + w * static_cast<float>(i) / 12;
    s.x1 = s.x0 + w / 12 + 0.5f;
    s.color = {mix(first.r, last.r, t), mix(first.g, last.g, t), mix(first.b, last.b, t), 255};
  }
  return strips;
}

namespace {

void paint_none_chip(ImDrawList& list, ImVec2 min, ImVec2 max) {
  ui::painter_add_rect(list, min, max, 0, IM_COL32(255, 255, 255, 255));
  ui::painter_line(list, ImVec2(min.x, max.y), ImVec2(max.x, min.y), IM_COL32(0xE6, 0x1E, 0x1E, 255), 1.5f);
}

Rgba8 display_rgb(const Color& color) {
  const Rgb3 rgb = color_to_srgb(color);
  auto channel = [](float v) {
    return static_cast<std::uint8_t>(std::clamp(std::round(static_cast<double>(v) * 255), 0.0, 255.0));
  };
  return {channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), 255};
}

}  // namespace

void paint_swatch_chip(ImDrawList& list, ImVec2 min, ImVec2 max, const ChipFill& fill) {
  if (const auto* solid = std::get_if<ChipSolid>(&fill)) {
    ui::painter_add_rect(list, min, max, 0, rgba(solid->color));
  } else if (const auto* gradient = std::get_if<ChipGradient>(&fill)) {
    for (const ChipStrip& s : gradient_chip_strips(min.x, max.x, gradient->first, gradient->last))
      ui::painter_add_rect(list, ImVec2(s.x0, min.y), ImVec2(s.x1, max.y), 0, rgba(s.color));
  } else {
    paint_none_chip(list, min, max);
  }
}

void paint_swatch_chip_framed(ImDrawList& list, ImVec2 min, ImVec2 max, std::optional<Rgba8> color,
                              Rgba8 hole) {
  const float d = 0.3f * (max.x - min.x);
  const ImVec2 hole_min(min.x + d, min.y + d), hole_max(max.x - d, max.y - d);
  if (color) {
    ui::painter_add_rect(list, min, max, 0, rgba(*color));
    ui::painter_add_rect(list, hole_min, hole_max, 0, rgba(hole));
    return;
  }
  paint_none_chip(list, min, max);
  // Centred on the hole's edge: half a point on either side of it.
  list.AddRect(hole_min, hole_max, IM_COL32(0x28, 0x28, 0x28, 255), 0, 0, 1.0f);
}

ChipFill swatch_chip_fill(const Document& doc, std::string_view name, float tint) {
  for (const Swatch& s : doc.swatches) {
    if (s.name != name) continue;
    if (const auto* g = std::get_if<SwatchGradient>(&s.value); g && !g->gradient.stops.empty())
      return ChipGradient{display_rgb(g->gradient.stops.front().color),
                          display_rgb(g->gradient.stops.back().color)};
    break;
  }
  if (std::optional<Color> c = resolve_swatch_color(doc.swatches, name, tint))
    return ChipSolid{display_rgb(*c)};
  return ChipNone{};
}

}  // namespace pm
