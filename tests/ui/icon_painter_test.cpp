#include "ui/icons/icon_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui/lib/range_lists.h"
#include "ui/widgets/widgets.h"
#include "ui_test_context.h"

namespace pm {
namespace {

constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
using Kind = IconShape::Kind;

std::uint8_t alpha(ImU32 c) { return std::uint8_t(c >> IM_COL32_A_SHIFT); }

void expect_point(ImVec2 got, float x, float y) {
  EXPECT_NEAR(got.x, x, 1e-4);
  EXPECT_NEAR(got.y, y, 1e-4);
}

TEST(IconPainter, TheGridFillsTheLargestCentredSquare) {
  struct Case {
    ImVec2 min, max;
    float x0, y0, x1, y1, width;  // the fallback square and its stroke
  } cases[] = {
      {{0, 0}, {20, 20}, 4, 4, 16, 16, 1.3f},
      {{100, 50}, {140, 70}, 114, 54, 126, 66, 1.3f},  // 10 points of margin left and right
      {{0, 0}, {60, 30}, 21, 6, 39, 24, 1.95f},
      {{0, 0}, {0, 20}, 0, 10, 0, 10, 0},  // collapsed on the centre, no stroke
      {{5, 5}, {45, 5}, 25, 5, 25, 5, 0},
  };
  for (const Case& c : cases) {
    std::vector<IconShape> shapes = trace_icon(c.min, c.max, "format-container", kWhite);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].kind, Kind::RectOutline);
    expect_point(shapes[0].points[0], c.x0, c.y0);
    expect_point(shapes[0].points[1], c.x1, c.y1);
    EXPECT_NEAR(shapes[0].width, c.width, 1e-5);
  }
  // The same mapping for any list of grid points.
  std::vector<ImVec2> grid = {{0, 0}, {20, 20}};
  std::vector<ImVec2> wide = icon_grid_points(grid, {0, 0}, {40, 20});
  expect_point(wide[0], 10, 0);
  expect_point(wide[1], 30, 20);
}

TEST(IconPainter, ASideThatIsNotANumberIsIgnored) {
  EXPECT_FLOAT_EQ(icon_grid_scale({0, 0}, {40, NAN}), 2);
  EXPECT_FLOAT_EQ(icon_grid_scale({0, 0}, {NAN, 30}), 1.5f);
}

TEST(IconPainter, UnknownNamesDrawTheFallbackSquare) {
  const std::vector<IconShape> fallback = trace_icon({0, 0}, {20, 20}, "format-container", kWhite);
  for (std::string name :
       {std::string(), std::string("zz"), std::string("Tool-pen"), std::string("tool-pen "),
        std::string("tool-PEN"), std::string(30, 'a'), std::string("tool-pen-add-and-more-x")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(is_known_icon(name));
    std::vector<IconShape> shapes = trace_icon({0, 0}, {20, 20}, name, kWhite);
    ASSERT_EQ(shapes.size(), fallback.size());
    EXPECT_EQ(shapes[0].kind, fallback[0].kind);
    expect_point(shapes[0].points[0], 4, 4);
    expect_point(shapes[0].points[1], 16, 16);
  }
  EXPECT_TRUE(is_known_icon("tool-pen"));
}

TEST(IconPainter, EveryNameIsKnownAndWellFormed) {
  ASSERT_EQ(icon_names().size(), 158u);
  for (std::string_view name : icon_names()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(is_known_icon(name));
    EXPECT_GE(name.size(), 2u);
    EXPECT_LE(name.size(), 23u);
    for (char ch : name) EXPECT_TRUE((ch >= 'a' && ch <= 'z') || ch == '-');
    EXPECT_FALSE(trace_icon({0, 0}, {20, 20}, name, kWhite).empty());
  }
}

bool same_shapes(const std::vector<IconShape>& a, const std::vector<IconShape>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].points.size() != b[i].points.size() || a[i].width != b[i].width ||
        a[i].color != b[i].color || a[i].text != b[i].text)
      return false;
    for (std::size_t k = 0; k < a[i].points.size(); ++k)
      if (a[i].points[k].x != b[i].points[k].x || a[i].points[k].y != b[i].points[k].y) return false;
  }
  return true;
}

TEST(IconPainter, AliasesDrawOnePicture) {
  const std::pair<const char*, const char*> aliases[] = {
      {"tool-pen", "tool-anchor"},
      {"tool-type-path", "tool-type-vertical"},
      {"tool-pencil", "tool-erase"},
      {"tool-collector", "tool-placer"},
      {"wrap-jump", "wrap-next"},
      {"align-to", "frame-dashed"},
      {"frame-options", "content-collector-frame"},
      {"screen-normal", "tool-rect"},
      {"tool-gradient", "tool-gradient-feather"},
      {"tool-eyedropper", "tool-color-theme"},
  };
  for (auto [a, b] : aliases)
    EXPECT_TRUE(same_shapes(trace_icon({0, 0}, {20, 20}, a, kWhite), trace_icon({0, 0}, {20, 20}, b, kWhite)))
        << a << " / " << b;
  EXPECT_FALSE(same_shapes(trace_icon({0, 0}, {20, 20}, "tool-pen", kWhite),
                           trace_icon({0, 0}, {20, 20}, "tool-pen-add", kWhite)));
}

TEST(IconPainter, ArrowPointerOutlinedOrFilled) {
  std::vector<IconShape> outlined = trace_icon({0, 0}, {20, 20}, "tool-selection", kWhite);
  std::vector<IconShape> filled = trace_icon({0, 0}, {20, 20}, "tool-direct", kWhite);
  ASSERT_EQ(outlined.size(), 1u);
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_EQ(outlined[0].kind, Kind::Polygon);
  EXPECT_EQ(filled[0].kind, Kind::Fill);
  ASSERT_EQ(filled[0].points.size(), 7u);
  expect_point(filled[0].points[0], 5, 2.5f);
  expect_point(filled[0].points[6], 15, 11.6f);
}

TEST(IconPainter, FadedAndFixedColours) {
  struct Case {
    const char* name;
    std::vector<int> alphas;  // of the first shapes, in order
  } cases[] = {
      {"tool-gradient", {36, 78, 120, 162, 204, 246, 255}},
      {"panel-gradient", {38, 74, 110, 145, 181, 217, 252}},
      {"tool-scale", {115, 255}},
      {"tool-shear", {115, 255}},
  };
  for (const Case& c : cases) {
    std::vector<IconShape> shapes = trace_icon({0, 0}, {20, 20}, c.name, kWhite);
    ASSERT_GE(shapes.size(), c.alphas.size()) << c.name;
    for (std::size_t i = 0; i < c.alphas.size(); ++i)
      EXPECT_EQ(alpha(shapes[i].color), c.alphas[i]) << c.name;
  }
  EXPECT_EQ(fade_icon_color(IM_COL32(10, 20, 30, 200), 0.5f), IM_COL32(10, 20, 30, 100));

  const ImU32 blue = IM_COL32(0, 0, 255, 255);
  std::vector<IconShape> none = trace_icon({0, 0}, {20, 20}, "none", blue);
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ(none[0].color, blue);
  EXPECT_FLOAT_EQ(none[0].width, 1.3f);
  EXPECT_EQ(none[1].kind, Kind::Segment);
  EXPECT_EQ(none[1].color, IM_COL32(230, 40, 40, 255));
  EXPECT_FLOAT_EQ(none[1].width, 1.6f);

  std::vector<IconShape> defaults = trace_icon({0, 0}, {20, 20}, "default-colors", blue);
  ASSERT_EQ(defaults.size(), 6u);
  const ImU32 expected[] = {IM_COL32(0, 0, 0, 255),       IM_COL32(83, 83, 83, 255),  blue,
                            IM_COL32(255, 255, 255, 255), IM_COL32(230, 30, 30, 255), blue};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(defaults[i].color, expected[i]) << i;
  expect_point(defaults[0].points[1], 19, 19);
  expect_point(defaults[3].points[0], 1, 1);
}

TEST(IconPainter, StrokeWidthsAreOwnedByOneCall) {
  std::vector<IconShape> stroke = trace_icon({0, 0}, {20, 20}, "panel-stroke", kWhite);
  ASSERT_EQ(stroke.size(), 3u);
  EXPECT_FLOAT_EQ(stroke[0].width, 0.8f);
  EXPECT_FLOAT_EQ(stroke[1].width, 1.6f);
  EXPECT_FLOAT_EQ(stroke[2].width, 2.8f);
  EXPECT_FLOAT_EQ(trace_icon({0, 0}, {20, 20}, "menu", kWhite)[0].width, 1.3f);
  // The spine lines are as thin as the text lines.
  for (const IconShape& s : trace_icon({0, 0}, {20, 20}, "palign-spine-away", kWhite))
    EXPECT_FLOAT_EQ(s.width, 1.1f);
}

TEST(IconPainter, TransparentColourDropsEveryStroke) {
  for (std::string_view name : icon_names())
    for (const IconShape& s : trace_icon({0, 0}, {20, 20}, name, 0))
      if (s.kind != IconShape::Kind::Segment) {
        EXPECT_EQ(s.width, 0) << name;
      }
}

TEST(IconPainter, TextsScaleAndPassTheHook) {
  std::vector<IconShape> shapes = trace_icon({0, 0}, {40, 40}, "font-size", kWhite);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[1].kind, Kind::Text);
  EXPECT_EQ(shapes[1].text, "T");
  EXPECT_FLOAT_EQ(shapes[1].size, 34);
  expect_point(shapes[1].points[0], 26, 21);

  ui::install_text_hook([](std::string_view t) -> std::optional<std::string> {
    if (t == "fx") return std::string("ƒx");
    return std::nullopt;
  });
  std::vector<IconShape> fx = trace_icon({0, 0}, {20, 20}, "panel-effects", kWhite);
  ui::install_text_hook({});
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_EQ(fx[0].text, "ƒx");
}

TEST(IconPainter, RotateArcAndDashedFrame) {
  std::vector<ImVec2> arc = rotate_arc_points(0, 24);
  ASSERT_EQ(arc.size(), 24u);
  EXPECT_NEAR(arc[0].x, 15.365f, 1e-3);
  EXPECT_NEAR(arc[0].y, 13.670f, 1e-3);
  EXPECT_NEAR(arc[23].x, 5.751f, 1e-3);
  EXPECT_NEAR(arc[23].y, 14.919f, 1e-3);

  std::vector<IconShape> dashed = trace_icon({0, 0}, {20, 20}, "align-to", kWhite);
  ASSERT_EQ(dashed.size(), 17u);  // four dashes per side, then the drop-down marker
  expect_point(dashed[0].points[0], 3, 3);
  expect_point(dashed[0].points[1], 4.8f, 3);
  EXPECT_FLOAT_EQ(dashed[0].width, 1);
  EXPECT_EQ(dashed[16].kind, Kind::Fill);
  expect_point(dashed[16].points[1], 19.5f, 17);
}

TEST(IconPainter, PaintsIntoADrawListAndIsTheWidgetsIconSet) {
  ui::testing::UiTestContext ui;
  ui.begin_frame();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  for (std::string_view name : icon_names()) {
    const int before = list.VtxBuffer.Size;
    paint_icon(list, {10, 10}, {42, 42}, name, kWhite);
    EXPECT_GT(list.VtxBuffer.Size, before) << name;
  }
  const int before = list.VtxBuffer.Size;
  paint_icon_slot(list, {10, 10}, {42, 42}, "home", kWhite);
  EXPECT_GT(list.VtxBuffer.Size, before);
  ui.end_frame();
}

}  // namespace
}  // namespace pm
