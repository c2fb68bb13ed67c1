#include "ui/lib/ui_style.h"

#include "ui/lib/palette.h"

namespace pm::ui {

namespace {

constexpr TextStyleSpec kTextStyles[] = {
    {TextStyle::Small, 10, "proportional"},  {TextStyle::Body, 11, "proportional"},
    {TextStyle::Button, 11, "proportional"}, {TextStyle::Heading, 15, "semibold"},
    {TextStyle::Monospace, 11.5f, "mono"},
};

ImVec4 color(const Rgba8& c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

// The palette slots of each role.
namespace role {
constexpr std::size_t panel_fill = palette_slot::panel_fill;
constexpr std::size_t faint_fill = 2;  // panel header
constexpr std::size_t field_fill = palette_slot::field_fill;
constexpr std::size_t border = palette_slot::border;
constexpr std::size_t text = palette_slot::text;
constexpr std::size_t selection_stroke = palette_slot::selected_border;
constexpr std::size_t hover_fill = palette_slot::hover_fill;
constexpr std::size_t press_fill = 12;
constexpr std::size_t link = 19;  // the canvas selection blue
constexpr std::size_t selection_fill = palette_slot::selected_fill;
constexpr std::size_t widget_border = palette_slot::swatch_frame;
}  // namespace role

}  // namespace

std::span<const TextStyleSpec> ui_text_styles() { return kTextStyles; }

ResolvedFont text_style_font(ImGuiContext& ctx, TextStyle style) {
  const TextStyleSpec& spec = kTextStyles[static_cast<std::size_t>(style)];
  return resolve_font(ctx, spec.family, spec.size);
}

ResolvedFont semibold_font_id(ImGuiContext& ctx, float size) { return resolve_font(ctx, "semibold", size); }

StyleColors style_colors(const UiPalette& p) {
  return {p[role::panel_fill], p[role::faint_fill],       p[role::field_fill],   p[role::border],
          p[role::text],       p[role::selection_stroke], p[role::hover_fill],   p[role::press_fill],
          p[role::link],       p[role::selection_fill],   p[role::widget_border]};
}

void apply_ui_style(ImGuiContext& ctx, const UiPalette& palette) {
  set_ui_palette(ctx, palette);
  StyleColors c = style_colors(palette);

  ImGuiStyle style;
  if (palette.dark)
    ImGui::StyleColorsDark(&style);
  else
    ImGui::StyleColorsLight(&style);
  ImVec4* col = style.Colors;
  col[ImGuiCol_Text] = color(c.text);
  col[ImGuiCol_WindowBg] = color(c.panelFill);
  col[ImGuiCol_ChildBg] = color(c.panelFill);
  col[ImGuiCol_PopupBg] = color(c.panelFill);
  col[ImGuiCol_MenuBarBg] = color(c.faintFill);
  col[ImGuiCol_TitleBg] = color(c.faintFill);
  col[ImGuiCol_TitleBgActive] = color(c.faintFill);
  col[ImGuiCol_Border] = color(c.border);
  col[ImGuiCol_Separator] = color(c.border);
  // Text fields and wells: the extreme background; resting fields show it.
  col[ImGuiCol_FrameBg] = color(c.fieldFill);
  col[ImGuiCol_FrameBgHovered] = color(c.hoverFill);
  col[ImGuiCol_FrameBgActive] = color(c.pressFill);
  // Button-like widgets rest without a background, only their outline.
  col[ImGuiCol_Button] = ImVec4(0, 0, 0, 0);
  col[ImGuiCol_ButtonHovered] = color(c.hoverFill);
  col[ImGuiCol_ButtonActive] = color(c.pressFill);
  col[ImGuiCol_Header] = color(c.hoverFill);  // an open menu or combo box
  col[ImGuiCol_HeaderHovered] = color(c.hoverFill);
  col[ImGuiCol_HeaderActive] = color(c.pressFill);
  col[ImGuiCol_TextSelectedBg] = color(c.selectionFill);
  col[ImGuiCol_NavHighlight] = color(c.selectionStroke);
  col[ImGuiCol_CheckMark] = color(c.text);
  col[ImGuiCol_PlotLines] = color(c.link);

  style.WindowBorderSize = 1;
  style.ChildBorderSize = 1;
  style.PopupBorderSize = 1;
  style.FrameBorderSize = 1;  // widgets' 1-point outline
  style.WindowRounding = 4;
  style.PopupRounding = 4;
  style.ChildRounding = palette.corner_radius;
  style.FrameRounding = palette.corner_radius;
  style.GrabRounding = palette.corner_radius;
  style.TabRounding = palette.corner_radius;
  // The outline of resting widgets is the widget border, not the panels'.
  col[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);

  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&ctx);
  ImGui::GetStyle() = style;
  ImGui::SetCurrentContext(previous);
}

}  // namespace pm::ui
