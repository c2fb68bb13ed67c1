#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/app_state.h"
#include "ui/lib/painter.h"
#include "ui/lib/palette.h"
#include "ui/lib/toolkit.h"
#include "ui/lib/ui_style.h"
#include "ui/state/frame_input.h"
#include "ui_test_context.h"

namespace pm::ui {
namespace {

ImU32 rect_fill(const ShapeLayer& layer, std::size_t i) { return std::get<RectShape>(layer[i].shape).fill; }

RectShape rect(ImU32 fill) {
  RectShape r;
  r.max = ImVec2(10, 10);
  r.fill = fill;
  return r;
}

Painter painter_on(ShapeLayer& layer) {
  Painter p;
  p.layer = &layer;
  return p;
}

TEST(Painter, OpacityAndFade) {
  ShapeLayer layer;
  Painter none = painter_on(layer);
  none.opacity = 0;
  std::size_t a = painter_add_rect(none, rect(IM_COL32(200, 100, 50, 255)));
  EXPECT_TRUE(std::holds_alternative<EmptyShape>(layer[a].shape));
  painter_set(none, a, rect(IM_COL32(200, 100, 50, 255)));
  EXPECT_EQ(rect_fill(layer, a), IM_COL32(0, 0, 0, 0));  // set still lands, every colour times 0

  Painter half = painter_on(layer);
  half.opacity = 0.5f;
  std::size_t b = painter_add_rect(half, rect(IM_COL32(200, 100, 50, 254)));
  EXPECT_EQ(rect_fill(layer, b), IM_COL32(100, 50, 25, 127));

  Painter faded = painter_on(layer);
  faded.fade_to = IM_COL32(0, 0, 0, 255);
  std::size_t c = painter_circle_filled(faded, {0, 0}, 3, IM_COL32(200, 100, 50, 255));
  EXPECT_EQ(std::get<CircleShape>(layer[c].shape).fill, IM_COL32(100, 50, 25, 255));  // tinted, drawn

  Painter transparent = painter_on(layer);
  transparent.fade_to = 0;
  std::size_t before = layer.size();
  painter_extend(transparent, {LineShape{}, LineShape{}});
  EXPECT_EQ(layer.size(), before);
  std::size_t d = painter_circle_stroke(transparent, {0, 0}, 1, Stroke{1, IM_COL32_WHITE});
  EXPECT_TRUE(std::holds_alternative<EmptyShape>(layer[d].shape));
}

TEST(Painter, AnchoredTextRectangles) {
  struct Case {
    Anchor anchor;
    ImVec2 min;
  };
  const Case cases[] = {{{HAlign::Center, VAlign::Center}, {80, 45}},
                        {{HAlign::Right, VAlign::Bottom}, {60, 40}},
                        {{HAlign::Left, VAlign::Top}, {100, 50}}};
  for (const Case& c : cases) {
    auto [min, max] = anchored_rect({100, 50}, c.anchor, {40, 10});
    EXPECT_EQ(min.x, c.min.x);
    EXPECT_EQ(min.y, c.min.y);
    EXPECT_EQ(max.x, c.min.x + 40);
    EXPECT_EQ(max.y, c.min.y + 10);
  }
}

TEST(Painter, PaintedTextPassesTheHook) {
  testing::UiTestContext ui;
  ShapeLayer layer;
  Painter p = painter_on(layer);
  install_text_hook([](std::string_view t) -> std::optional<std::string> {
    if (t == "Open") return std::string("Ouvrir le fichier");
    return std::nullopt;
  });
  auto hooked = painter_text(ui.ctx(), p, {0, 0}, {}, "Open", {"", 14}, IM_COL32_WHITE);
  install_text_hook({});
  auto plain = painter_text(ui.ctx(), p, {0, 0}, {}, "Open", {"", 14}, IM_COL32_WHITE);
  EXPECT_GT(hooked.second.x, plain.second.x);
  EXPECT_EQ(layer.size(), 2u);
}

TEST(Painter, DashesAndBindings) {
  std::vector<Shape> dashes =
      dashed_line_shapes({{0, 0}, {10, 0}, {10, 10}}, Stroke{1, IM_COL32_WHITE}, 3, 2);
  EXPECT_EQ(dashes.size(), 4u);  // 0-3 and 5-8 on each side
  std::uint32_t u = 5;
  NumberField f = number_field_u32(u);
  struct Case {
    double given;
    std::uint32_t stored;
  };
  const Case cases[] = {{-3, 0}, {4294967296.0, 4294967295u}, {std::nan(""), 0}, {7.9, 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(f.binding(c.given), static_cast<double>(c.stored));
    EXPECT_EQ(u, c.stored);
  }
  EXPECT_EQ(f.speed, 0.25);
  EXPECT_EQ(f.max_decimals, std::optional<std::uint32_t>(0));
  float r = 0;
  NumberField g = number_field_f32(r);
  EXPECT_EQ(g.binding(0.1), static_cast<double>(0.1f));
  EXPECT_TRUE(std::isinf(g.min) && g.clamp_existing && g.update_while_editing);
  EXPECT_TRUE(row_is_right_to_left(true, true, false));
  EXPECT_TRUE(row_is_right_to_left(false, false, true));
  EXPECT_FALSE(row_is_right_to_left(false, false, false));
}

TEST(UiStyle, PaletteBecomesTheToolkitsStyle) {
  testing::UiTestContext ui;
  UiPalette light = palette_for_theme(UiTheme::Dark);
  light.dark = false;
  apply_ui_style(ui.ctx(), light);
  ImGuiStyle& style = ImGui::GetStyle();
  EXPECT_EQ(style.Colors[ImGuiCol_Button].w, 0.0f);  // resting buttons show only their outline
  StyleColors c = style_colors(light);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_ButtonHovered]),
            IM_COL32(c.hoverFill.r, c.hoverFill.g, c.hoverFill.b, c.hoverFill.a));
  EXPECT_EQ(style.FrameRounding, 2);
  EXPECT_EQ(style.WindowRounding, 4);
  EXPECT_EQ(style.FrameBorderSize, 1);
  ImGuiStyle base;
  ImGui::StyleColorsLight(&base);
  EXPECT_EQ(style.Colors[ImGuiCol_PlotHistogram].x,
            base.Colors[ImGuiCol_PlotHistogram].x);  // light base kept
  ASSERT_TRUE(ui_palette(ui.ctx()).has_value());
  EXPECT_FALSE(ui_palette(ui.ctx())->dark);

  EXPECT_EQ(ui_text_styles().size(), 5u);
  EXPECT_EQ(ui_text_styles()[3].size, 15);
  EXPECT_EQ(ui_text_styles()[3].family, "semibold");
  EXPECT_EQ(ui_text_styles()[4].size, 11.5f);
  EXPECT_EQ(text_style_font(ui.ctx(), TextStyle::Heading).atlas_font,
            semibold_font_id(ui.ctx(), 15).atlas_font);
}

TEST(FrameInput, Queries) {
  testing::UiTestContext ui(false);
  KeyEvent release;
  release.pressed = false;
  KeyEvent press{Key::S, true, false, KeyModifiers{false, true, false, true}};
  set_frame_key_events(ui.ctx(), {release, press});
  EXPECT_EQ(first_key_press(ui.ctx()), press);
  EXPECT_EQ(frame_events(ui.ctx()).size(), 2u);
  set_frame_key_events(ui.ctx(), {release});
  EXPECT_EQ(first_key_press(ui.ctx()), std::nullopt);
  set_dropped_files(ui.ctx(), {"/tmp/a.png", "/tmp/Mon fichier été.png"});
  EXPECT_EQ(dropped_file_paths(ui.ctx()),
            (std::vector<std::string>{"/tmp/a.png", "/tmp/Mon fichier été.png"}));
  ImGui::GetIO().KeyShift = true;
  ImGui::GetIO().KeyCtrl = true;
  auto five = current_modifiers(ui.ctx(), 9);
  EXPECT_EQ(five, (std::array<std::uint8_t, 5>{1, 0, 1, 1, 9}));
}

}  // namespace
}  // namespace pm::ui
